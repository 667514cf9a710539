// The manifest's block of pictures of selection scenes, wars, the CG gallery, the rank, talk and party screens.
#include "tools/lib/pic_manifest.h"

#include "flow/content.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>
#include <utility>

const pic_block& pic_block_menus2()
{
    static const pic_block block = [] {
        pic_block b;
        // Opponent selection: boards, icon frame and mask, party frames.
        b.push_back(pic_panel("CID_CHRSEL_BG_CV", 1280, 720));
        b.push_back(pic_panel("CID_CHRSEL_BG_CV_ITA", 535, 597));
        b.push_back(pic_panel("CID_CHRSEL_BG_CV_ITA2A", 535, 597));
        b.push_back(pic_panel("CID_CHRSEL_BG_CV_ITA2B", 535, 597));
        b.push_back(pic_plate("CID_CV_CHR_BG", 64, 64));
        {
            // The mark over an opponent met for the first time: a tag along
            // the icon's top that leaves the face seen.
            pic_entry mark = pic_clear("CID_CHRSEL_MARK", 48, 48);
            mark.marks = {{0, 0, 48, 16, "ＮＥＷ", true, 0xe0c02020u}};
            b.push_back(mark);
        }
        b.push_back(pic_panel("CID_CHRSEL_INFO_BG", 368, 26));
        // The selection scenes' guide lines, by row: the opponent, partner
        // and special-match boards, the four-player picks (rows 1..4), the
        // start partner, the wars' members and the wars' ranks, each within
        // the 368 dots the narrowest of them shows. The four-player scene
        // has no other picture of its own on screen before the first pick,
        // so its rows also say how a pick is taken back and the scene left.
        const std::string back = std::string("　") + pic_back_words;
        b.push_back(pic_say(pic_captions("CID_CHRSEL_INFO_NAME", 1024, 192, 360, 24, 24, 8),
                            {"キャラクターを選んでください", "自分を選択" + back, "対戦相手１を選択" + back,
                             "対戦相手２を選択" + back, "対戦相手３を選択" + back,
                             "最初の仲間を選んでください", "ウォーズに出る仲間を選んでください",
                             "挑むランクを選んでください"}));
        // The board's cursor: a lit rim, so the hovered face and name still
        // show (its shape is the icons' hit area too).
        b.push_back(pic_glow("CID_CV_CHR_ACT", 64, 64));
        // The party bands: the hovered band's lit rim (over its members, so
        // they still show; a click makes the band's party current), and each
        // band's plate. The board's guide plate lies over the top 25 rows of
        // the second and third bands and its talk plate over the fourth
        // plate's right part, so what a band is goes on its tab below them:
        // the party's number, then, one character a line, whether it plays
        // (the current party, tabs from x 96) or waits.
        b.push_back(pic_glow("CID_PARTY_WAKU_ACT", 234, 120));
        for (const char* label : {"CID_PARTY_WAKU_ON", "CID_PARTY_WAKU_OFF"})
            b.push_back(pic_plate(label, 128, 34));
        {
            static const char* const numbers[4] = {"１", "２", "３", "４"};
            static const std::vector<const char*> plays = {"出", "場", "中"}, waits = {"控", "え"};
            pic_entry tabs = pic_clear("CID_PARTY_WAKU_NAME", 192, 112);
            for (uint32_t k = 0; k < 8; ++k) {
                const uint32_t x = 24 * k;
                tabs.marks.push_back({x, 26, 24, 22, numbers[k % 4], true, k < 4 ? 0xe0384058u : 0xe0b08018u});
                const std::vector<const char*>& word = k < 4 ? waits : plays;
                for (uint32_t i = 0; i < word.size(); ++i)
                    tabs.marks.push_back({x, 50 + 19 * i, 24, 19, word[i], true, 0xc0000000u});
            }
            b.push_back(tabs);
        }
        // The party members stand 52 dots apart along the band: each figure
        // keeps to the middle 52 of its 100-dot cell.
        b.push_back(pic_faces(pic_glyphs("CID_SD_CHR_PARTY", 800, 1000, 52, 100, 100, 100, 80, 24, 0)));
        // The special match's plate of the current party, by its number.
        static const char* const party_numbers[4] = {"１", "２", "３", "４"};
        for (int k = 1; k <= 4; ++k)
            b.push_back(pic_say(pic_plate("CID_PARTY_WAKU_SP_" + std::to_string(k), 128, 34),
                                {std::string("パーティ") + party_numbers[k - 1]}));
        // Four-player selection.
        // The pick slots, one 288 x 132 cell a seat from (0, 136 k): the
        // ground under the face, and over it a rim with the seat's tag.
        {
            static const char* const seats[4] = {"あなた", "対戦相手１", "対戦相手２", "対戦相手３"};
            static const uint32_t grounds[4] = {0xff284878u, 0xff783028u, 0xff286838u, 0xff685828u};
            pic_entry sita = pic_clear("CID_CHRSELV4_CHR_BG_SITA", 288, 544);
            pic_entry ue = pic_clear("CID_CHRSELV4_CHR_BG_UE", 288, 544);
            for (uint32_t k = 0; k < 4; ++k) {
                const uint32_t y = 136 * k;
                sita.marks.push_back({0, y, 288, 132, "", true, grounds[k]});
                pic_rim(ue, 0, y, 288, 132, 3, grounds[k] | 0x00303030u);
                ue.marks.push_back({6, y + 6, 112, 22, seats[k], true, 0xc0000000u});
            }
            b.push_back(sita);
            b.push_back(ue);
        }
        b.push_back(pic_name_sheet("CID_CHRSELV4_CHR_NAME", 256, 1024, 116, 20, 24, 128));
        // Special match and partner selection.
        b.push_back(pic_panel("CID_CHRSEL_BG_SP", 1280, 720));
        b.push_back(pic_panel("CID_VS_CHR_BG_A", 1280, 128));
        b.push_back(pic_panel("CID_VS_CHR_BG_B", 1280, 128));
        // Start partner selection.
        b.push_back(pic_panel("CID_CHRSEL_BG_ST", 1280, 720));
        b.push_back(pic_plate("CID_CHRSEL_ST_ITA", 414, 77));
        b.push_back(pic_glow("CID_CHRSEL_ST_ITA_ACT", 414, 77));
        b.push_back(pic_plate("CID_CHRSEL_ST_ITA_W", 414, 44));
        b.push_back(pic_glow("CID_CHRSEL_ST_ITA_ACT_W", 414, 44));
        // Names at (0, 32 id), titles beside them at x 160.
        b.push_back(pic_name_sheet("CID_CHRSEL_ST_CHRNAME", 1024, 1344, 128, 24, 32, 512, 160, 300));
        // Wars.
        // The wars' ground: how its screens are left, top right, clear of
        // the member grid, the opponents' plates and stand picture.
        {
            pic_entry ground = pic_panel("CID_CHRSEL_BG_WARS", 1280, 720);
            pic_back_line(ground, 848, 8, 400, 32);
            b.push_back(ground);
        }
        b.push_back(pic_plate("CID_CHRSEL_WARS_ITA", 414, 77));
        // The hovered opponent's plate: a lit rim, so its face and name read
        // (its shape is also the plates' hit mask).
        b.push_back(pic_glow("CID_CHRSEL_WARS_ITA_ACT", 414, 77));
        // The wars grid: the plate under all of its cells (a faint outline
        // for each place, so the grid's room shows), the frame of a held
        // member's cell and the lit rim on the hovered one (square, as the
        // cells are), by variant.
        {
            static const struct {
                const char *plate, *frame, *act;
                uint32_t columns, rows, pitch;
            } grids[3] = {{"CID_WARS_CHR_BG", "CID_WARS_CHR_ITA", "CID_WARS_CHR_ACT", 5, 8, 75},
                          {"CID_WARS_CHR_BG_W", "CID_WARS_CHR_ITA_W", "CID_WARS_CHR_ACT_W", 8, 9, 70},
                          {"CID_WARS_CHR_BG_W2", "CID_WARS_CHR_ITA_W", "CID_WARS_CHR_ACT_W", 5, 9, 70}};
            for (const auto& g : grids) {
                const uint32_t w = g.columns * g.pitch, h = g.rows * g.pitch;
                pic_entry plate = pic_clear(g.plate, w, h);
                plate.marks.push_back({0, 0, w, h, "", true, 0xd8101828u});
                for (uint32_t r = 0; r < g.rows; ++r)
                    for (uint32_t c = 0; c < g.columns; ++c)
                        pic_rim(plate, c * g.pitch + 3, r * g.pitch + 3, g.pitch - 6, g.pitch - 6, 1, 0x60a0b0d0u);
                pic_rim(plate, 0, 0, w, h, 2, 0xffa0a8c0u);
                b.push_back(plate);
                if (g.pitch == 70 && g.columns == 5)
                    continue;  // the narrow plate shares the wide grid's frame and cursor
                pic_entry frame = pic_clear(g.frame, g.pitch, g.pitch);
                frame.marks.push_back({2, 2, g.pitch - 4, g.pitch - 4, "", true, 0xd0283858u});
                pic_rim(frame, 2, 2, g.pitch - 4, g.pitch - 4, 2, 0xffa8b8d8u);
                b.push_back(frame);
                pic_entry act = pic_clear(g.act, g.pitch, g.pitch);
                act.marks.push_back({0, 0, g.pitch, g.pitch, "", true, 0x30ffd060u});
                pic_rim(act, 0, 0, g.pitch, g.pitch, 3, 0xffe0b030u);
                b.push_back(act);
            }
        }
        // The wars' rank plates, one a difficulty, and their lit form.
        {
            static const char* const ranks[4][2] = {{"ＥＡＳＹ", "七人の相手に挑む　入門"},
                                                    {"ＮＯＲＭＡＬ", "七人の相手に挑む　標準"},
                                                    {"ＨＡＲＤ", "七人の相手に挑む　上級"},
                                                    {"ＥＸＰＥＲＴ", "七人の相手に挑む　最上級"}};
            const char* const labels[4] = {"CID_WARS_RANK_ITA_A", "CID_WARS_RANK_ITA_B", "CID_WARS_RANK_ITA_C",
                                           "CID_WARS_RANK_ITA_D"};
            for (int r = 0; r < 4; ++r) {
                pic_entry plate = pic_plate(labels[r], 502, 140);
                plate.marks = {{60, 24, 382, 40, ranks[r][0], false}, {60, 76, 382, 28, ranks[r][1], false}};
                b.push_back(plate);
            }
            b.push_back(pic_glow("CID_WARS_RANK_ITA_ACT", 502, 140));
        }
        // The rank's clear gauge, by clear count (the tenth and on alike).
        {
            static const char* const digits[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
            std::vector<std::string> counts;
            for (int n = 0; n <= 10; ++n)
                counts.push_back(std::string("クリア　") + (n < 10 ? digits[n] : "１０以上") + "回");
            b.push_back(pic_say(pic_glyphs("CID_WARS_RANK_ITA_CLR", 330, 512, 330, 36, 0, 40, 11, 0, 74), counts));
        }
        // The wars grid's members: each figure and name keeps to the top of
        // its cell, above the row of clear marks the grid lays on it.
        b.push_back(pic_faces(pic_glyphs("CID_SD_CHR_WARS", 640, 800, 80, 50, 80, 80, 80)));
        b.push_back(pic_faces(pic_glyphs("CID_SD_CHR_WARS_W", 576, 720, 72, 45, 72, 72, 80)));
        // A character's clear mark per rank: a hollow star (not cleared)
        // at (0, 0), a full one (cleared) at (0, 48).
        {
            pic_entry stars = pic_clear("CID_WARS_CHR_HOSI", 20, 68);
            stars.marks = {{0, 0, 20, 20, "☆", false}, {0, 48, 20, 20, "★", false}};
            b.push_back(stars);
        }
        // Party screen: background, tab and slot icons (48 x 48, ten a
        // row; the current ones a row below), the formation view's dolls,
        // size headers and highlights, and the size backgrounds.
        b.push_back(pic_panel("CID_CHRSEL_BG_HENSEI", 1280, 720));
        // The face frames' sheet. Under a face: the list cell (0, 0) 48 x 48,
        // the rank grid's small cell (96, 0) 28 x 28 and the four-seat
        // choice's cell (176, 0) 44 x 44. Over a face (the party screen's
        // candidates and their cursor): the frame (128, 0) 48 x 48, clear
        // inside, whose 64 x 64 rim is also the tabs' hover highlight. The
        // tab and slot buttons' plates (64 x 64), plain at x 0 and current
        // at x 64, at y 64 (tabs) and 128 (slots).
        {
            pic_entry frames = pic_clear("CID_CHRSEL_FACE_BG", 256, 256);
            frames.marks.push_back({0, 0, 48, 48, "", true, 0xff283048u});
            pic_rim(frames, 0, 0, 48, 48, 2, 0xffa0b0d0u);
            pic_rim(frames, 96, 0, 28, 28, 1, 0xffa0b0d0u);
            pic_rim(frames, 176, 0, 44, 44, 1, 0xffa0b0d0u);
            pic_rim(frames, 128, 0, 48, 48, 2, 0xfff0d070u);
            pic_rim(frames, 128, 0, 64, 64, 2, 0xfff0d070u);
            for (const uint32_t y : {64u, 128u})
                for (const uint32_t x : {0u, 64u}) {
                    frames.marks.push_back({x, y, 64, 64, "", true, x ? 0xff6a5020u : 0xff283048u});
                    pic_rim(frames, x, y, 64, 64, 2, x ? 0xfff0d070u : 0xffa0b0d0u);
                }
            b.push_back(frames);
        }
        // The view tabs (members, formation, back) and the slot buttons (the
        // lead's and the three companions'), by icon number.
        static const struct {
            uint32_t n;
            const char* word;
        } icons[] = {{30, "仲間"}, {31, "陣形"}, {18, "戻る"}, {32, "主人公"}, {33, "仲間1"}, {34, "仲間2"}, {35, "仲間3"}};
        {
            // Icon n at (48 (n mod 10), 96 (n / 10)), its current form a row
            // below.
            pic_entry sheet = pic_clear("CID_MENU_ICON48", 480, 384);
            for (const auto& i : icons)
                for (uint32_t on = 0; on < 2; ++on)
                    sheet.marks.push_back({48 * (i.n % 10) + 2, 96 * (i.n / 10) + 48 * on + 8, 44, 32, i.word, true,
                                           on ? 0xffb08018u : 0xff384058u});
            b.push_back(sheet);
        }
        {
            // The hover sheet: the same icons lit, icon n at (48 (n mod 10),
            // 48 (n / 10)), laid over the hovered button's icon.
            pic_entry lit = pic_clear("CID_MENU_ICON48_ON", 480, 192);
            for (const auto& i : icons)
                lit.marks.push_back({48 * (i.n % 10) + 2, 48 * (i.n / 10) + 8, 44, 32, i.word, true, 0xffd8a028u});
            b.push_back(lit);
        }
        // The formation dolls, one a member (40 x 80 at 64 d): a small
        // figure in the member's colour with its number under it.
        {
            static const char* const numbers[4] = {"１", "２", "３", "４"};
            static const uint32_t colours[4] = {0xffd04848u, 0xff4878d0u, 0xff48a860u, 0xffd0a030u};
            pic_entry dolls = pic_clear("CID_CHRSEL_JIN_DOLL", 256, 80);
            for (uint32_t d = 0; d < 4; ++d) {
                const uint32_t x = 64 * d;
                dolls.marks.push_back({x + 13, 4, 14, 14, "", true, colours[d]});
                dolls.marks.push_back({x + 6, 20, 28, 34, "", true, colours[d]});
                dolls.marks.push_back({x, 56, 40, 22, numbers[d], true, 0xc0000000u});
            }
            b.push_back(dolls);
        }
        // The formation sheet: the hover cursor at (0, 0), a frame clear
        // inside, and the highlight of the current formation at (0, 128), a
        // tint, so the dolls in a cell show through both. The sizes'
        // headers (0, 280 + 24 k) are left blank: the camp's formation page
        // lays them under its tabs, and the dolls under them already count
        // the members.
        {
            pic_entry para = pic_clear("CID_CHRSEL_STAT_JIN_PARA", 256, 352);
            pic_rim(para, 0, 0, 204, 124, 4, 0xfff0d070u);
            para.marks.push_back({0, 128, 204, 124, "", true, 0x60f0c060u});
            b.push_back(para);
        }
        for (const char* l : {"CID_CHRSEL_JIN_BG_2", "CID_CHRSEL_JIN_BG_3", "CID_CHRSEL_JIN_BG_4"})
            b.push_back(pic_panel(l, 1050, 400));
        // Rank and talk panels.
        // The rank panel's board says what it asks along its top (the row
        // labels stand from y 42, the rows' hit areas from y 64).
        for (const char* l : {"CID_RANK_ITA", "CID_RANK_ITA_V2"}) {
            pic_entry board = pic_clear(l, 1280, 640);
            board.marks = {{0, 0, 1280, 640, "", true, 0xff4c4068u},
                           {135, 6, 1024, 30, "相手のランクを選んでください（右クリックで戻ります）", false}};
            // One set's layout leaves room right of each rank's special-match
            // rows: the units shown black are the locked ones.
            if (std::string(l) == "CID_RANK_ITA")
                for (const uint32_t y : {262u, 518u})
                    board.marks.push_back({1030, y, 230, 34, "黒いユニットは未解放", false});
            pic_rim(board, 0, 0, 1280, 640, 2, 0xffa0a8c0u);
            b.push_back(board);
        }
        b.push_back(pic_panel("CID_RANK_ITA_SP", 320, 640));
        // The hovered rank row: a lit rim, so its faces and marks still show.
        b.push_back(pic_glow("CID_RANK_ITA_ACT", 1024, 256));
        // The rank rows' labels (0, 32 row), the current rank's lit (0, 32
        // (row + 2)); the face frames at (64, 128) 48 dots and (128, 128) 32
        // dots are rims, so the name under each face shows.
        {
            pic_entry names = pic_clear("CID_RANK_NAME", 256, 256);
            const char* const* ranks = PIC_RANK_WORDS;
            for (uint32_t r = 0; r < 2; ++r) {
                names.marks.push_back({0, 32 * r, 192, 32, ranks[r], true, 0xe0202838u});
                names.marks.push_back({0, 64 + 32 * r, 192, 32, std::string(ranks[r]) + "（選択中）", true, 0xffb08018u});
            }
            pic_rim(names, 64, 128, 48, 48, 2, 0xffd8dcf0u);
            pic_rim(names, 128, 128, 32, 32, 1, 0xffd8dcf0u);
            b.push_back(names);
        }
        b.push_back(pic_clear("CID_RANK_ERR", 1024, 256));
        // The talk panel's rows (474 x 108 at (0, 128 row), the current
        // setting's at (512, 128 row)): which talk each setting plays before
        // a match; its frame asks the question over the rows (x 407..880,
        // from y 72).
        {
            static const char* const talks[3][2] = {{"会話：勝敗で変化", "勝ち負けに合わせて会話が進みます"},
                                                    {"会話：初対面", "いつも初めて会ったときの会話"},
                                                    {"会話：再会", "いつも再会したときの会話"}};
            pic_entry rows = pic_clear("CID_CHRSEL_TALK_BG", 1024, 384);
            for (uint32_t r = 0; r < 3; ++r)
                for (const uint32_t x : {0u, 512u}) {
                    const uint32_t y = 128 * r;
                    rows.marks.push_back({x, y, 474, 108, "", true, x ? 0xffb08018u : 0xf0283048u});
                    rows.marks.push_back({x + 24, y + 14, 426, 44, talks[r][0], false});
                    rows.marks.push_back({x + 24, y + 66, 426, 28, talks[r][1], false});
                }
            b.push_back(rows);
            pic_entry frame = pic_clear("CID_TALK_WAKU", 1280, 720);
            frame.marks = {{407, 24, 474, 36, "試合前の会話を選んでください（右クリックで戻ります）", true, 0xf0181c28u}};
            b.push_back(frame);
        }
        // Partner selection: ability windows (drawn clear: their frames lie
        // inside a full-screen sheet), group headers, skill plates and the
        // information panel's sheets.
        for (const char* l : {"A1", "A2", "A3", "A4", "A5", "A6", "B110", "B111", "B120", "B121", "B122"})
            b.push_back(pic_clear(std::string("CID_CHRSEL_VIEW_ABI_WIN_") + l, 1000, 576));
        for (const char* l : {"A", "B", "C", "D"})
            b.push_back(pic_panel(std::string("CID_CHRSEL_VIEW_ABI_NAME_") + l, 200, 20));
        for (const char* l : {"0", "2", "3", "4"})
            b.push_back(pic_plate(std::string("CID_ABI_ITA_VS_") + l, 213, 67));
        // Characters at (0, 32 id); the special-match units at (256, 24 (id - 80)).
        {
            pic_entry names = pic_name_sheet("CID_CHRSEL_VIEW_PARA_NAME", 512, 1344, 240, 28, 32, 0);
            pic_name_rows(names, 80, 107, 256, 240, 24, 24);
            b.push_back(names);
        }
        b.push_back(pic_glyphs("CID_CHRSEL_VS_RANK_NAME", 64, 128, 40, 16, 0, 0, 1, 0, 106));
        b.push_back(pic_glyphs("CID_ICON_SKL48", 480, 480, 48, 48, 48, 48, 100));
        // CG gallery: background, cursor, mode label, buttons, thumbnails and
        // the demo cast's pictures.
        b.push_back(pic_panel("CID_CGMODE_BACK_BG", 1280, 720));
        // The cursor: a lit rim, so the hovered button or thumbnail still
        // says what it is.
        b.push_back(pic_glow("CID_CGMODE_SEL", 172, 96));
        // The page's heading by mode (row 0 pictures, row 1 scenes), named as
        // the mode switch names them.
        b.push_back(pic_say(pic_glyphs("CID_CGMODE_MODE_MOJI", 112, 64, 112, 32, 0, 32, 2), {"ＣＧ鑑賞", "シーン回想"}));
        // An entry not seen yet says so under its question marks.
        b.push_back(pic_say(pic_panel("CID_CGMODE_OFF", 172, 96), {"？？？", "まだ見ていません"}));
        {
            static const char* const buttons[][2] = {
                {"CID_CGMODE_EXIT", "戻る"},
                {"CID_CGMODE_MODE_SEAN", "シーン回想へ"}, {"CID_CGMODE_MODE_CG", "ＣＧ鑑賞へ"},
                {"CID_CGMODE_ENDING_A", "エンディングＡ"}, {"CID_CGMODE_ENDING_B", "エンディングＢ"},
                {"CID_CGMODE_PAGE_NEXT", "次のページ"},  {"CID_CGMODE_PAGE_FRONT", "前のページ"}};
            for (const auto& [label, text] : buttons)
                b.push_back(pic_say(pic_panel(label, 172, 96), {text}));
        }
        // The thumbnails: whose picture, and which of theirs; the pictures
        // themselves: the character in the scene, titled the same, with the
        // picture's number within it.
        {
            static const char* const digits[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
            std::map<std::string, int> memory_no;
            int last = 0, n = 0;
            for (const char* l : {"C03_0", "C03_1", "C03_9", "C03_2", "C16_0", "C16_1", "C28_0"}) {
                const int id = std::atoi(l + 1);
                n = id == last ? n + 1 : 1;
                last = id;
                memory_no[l] = n;
                const char* name = pic_chr_label(id);
                b.push_back(pic_say(pic_panel(std::string("CID_CGS_") + l, 172, 96),
                                    {name, std::string("思い出　その") + digits[n % 10]}));
            }
            for (const std::string l : {"C03_0_1", "C03_0_2", "C03_1_1", "C03_9_1", "C03_2_1", "C16_0_1", "C16_0_2",
                                        "C16_1_1", "C28_0_1", "C38_2_1", "C213_2_1"}) {
                const int id = std::atoi(l.c_str() + 1);
                const std::string memory = l.substr(0, l.rfind('_'));
                const int no = memory_no.count(memory) ? memory_no[memory] : 1;
                pic_entry cg = pic_say(pic_panel("CID_CG_" + l, 1280, 720),
                                       {std::string(pic_chr_label(id)) + "　思い出　その" + digits[no % 10],
                                        std::string(digits[(l.back() - '0') % 10]) + "枚目"});
                cg.scene_chr = id;
                b.push_back(cg);
            }
        }
        // Faces of every cast id with a code name.
        for (int id = 1; id <= 40; ++id) {
            const char* code = chr_code_get(id);
            if (!code || !code[0])
                continue;
            const std::string c = code;
            b.push_back(pic_plate("CID_CHR_FACE_CV_" + c, 64, 64));
            b.push_back(pic_panel("CID_CHR_FACE_ST_" + c, 100, 77));
            b.push_back(pic_panel("CID_CHR_FACE28_" + c, 28, 28));
            b.push_back(pic_panel("CID_CHR_FACE40_" + c, 40, 40));
            b.push_back(pic_panel("CID_CHR_FACE42_" + c, 42, 42));
            b.push_back(pic_panel("CID_CHR_FACE46_" + c, 46, 46));
            // The pick slot's name plate lies over its bottom right.
            pic_entry pick = pic_panel("CID_CHR_V4_SEL_FACE_" + c, 288, 132);
            pick.bare = true;
            b.push_back(pick);
        }
        return b;
    }();
    return block;
}
