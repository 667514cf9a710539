// The manifest's block of pictures of the camp.
#include "tools/lib/pic_manifest.h"
#include "tools/lib/demo_camp.h"
#include "tools/lib/demo_chr.h"

#include "app/tga_text.h"
#include "camp/camp_common.h"
#include "camp/camp_cost.h"
#include "camp/camp_job.h"
#include "flow/content.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The abilities page's card (256 x 512 at (376, 102)) is drawn in its top
// left 160 x 368: the ember lines stand right of it (x 539) and the skill
// panels below it (y 472).
constexpr uint32_t CAMP_CARD_W = 160, CAMP_CARD_H = 368;

// The character panels of the party, featured and seal pages draw their
// picture and name plate 14 dots into a backdrop 256 wide: both keep to the
// left 228 of their 256-dot cells, so they end 14 dots inside its right edge.
constexpr uint32_t CAMP_PANEL_PIC_W = 256 - 2 * 14;

// The seal slots by number, as their buttons and the seal panel name them.
const char* seal_slot_name(uint32_t k)
{
    static const char* const names[5] = {"第一の印", "第二の印", "第三の印", "第四の印", "第五の印"};
    return k < 5 ? names[k] : "";
}

// What the thirteen value lines of the character panels (the party and
// featured pages) show, from the top: the five mahjong values, the NP per
// draw and at the start, the level of the skills and of the noble
// phantasm, and the charge a draw of each suit adds.
const char* const info_line_names[CAMP_INFO_LINES] = {
    "点数",     "ハイパイ", "テンパイ",   "リーチ１発",  "ツモアガリ", "ツモＮＰ",    "初期ＮＰ",
    "スキルＬｖ", "宝具Ｌｖ", "萬子チャージ", "索子チャージ", "筒子チャージ", "字牌チャージ"};

// Labels, left-aligned at (x, top of line) in a picture drawn with its top
// left at (px, py), for the lines of the screen's tops y0 + step k that the
// picture holds whole, at most max_w wide.
void line_labels(pic_entry& e, int px, int py, int x, int y0, int step, const char* const* names, int count,
                 int max_w)
{
    for (int k = 0; k < count; ++k) {
        const int y = y0 + step * k - py;
        if (y < 0 || y + 20 > int(e.h) || !names[k][0])
            continue;
        const int w = std::min(max_w, tga_text_width(names[k], 16) + 4);
        e.marks.push_back({uint32_t(x - px), uint32_t(y), uint32_t(w), 20, names[k], false});
    }
}

// The party page's backdrop and the featured page's: the panel, with the
// labels of the lines it holds (the party page's backdrop ends above the
// last ones; the featured page's reaches below its bond stones and points).
pic_entry info_backdrop(const char* label, int px, int h)
{
    pic_entry e = pic_panel(label, 256, uint32_t(h));
    line_labels(e, px, 69, px + 16, CAMP_INFO_Y0, CAMP_INFO_STEP, info_line_names, CAMP_INFO_LINES, 120);
    return e;
}

// The names of the three bonus lines a character panel's picture object
// writes (the card counts of kinds B, Q and A at its x 39, y 527 + 18 k),
// in a picture where that object's corner lies at (ox, oy): left of the
// counts, reaching into the first two of their four places of 12 dots
// (blank below 100), at the counts' own small size.
void bonus_labels(pic_entry& e, uint32_t ox, uint32_t oy)
{
    static const char* const kinds[CAMP_BONUS_LINES] = {"Ｂカード", "Ｑカード", "Ａカード"};
    for (uint32_t k = 0; k < CAMP_BONUS_LINES; ++k)
        e.marks.push_back({ox, oy + 527 + 18 * k, 62, 14, kinds[k], false});
}

// The featured page's backdrop: the value lines' names, then under the
// picture object's bonus band the names of its three lines (the card counts
// of kinds B, Q and A, left of their counts), of the bond stones (left of
// them) and of the bond points (above them, at the panel's right).
pic_entry okn_backdrop()
{
    pic_entry e = info_backdrop("CID_HENSEI_CHR_INFO_BG3", 364, CAMP_OKN_BG_H);
    bonus_labels(e, 378 - 364, CAMP_OKN_PIC_Y - CAMP_OKN_BG_Y);
    const uint32_t stones_y = CAMP_OKN_STONES_Y - CAMP_OKN_BG_Y;
    e.marks.push_back({12, stones_y + 7, CAMP_OKN_STONES_DX - 14, 20, "絆", false});
    const uint32_t points_right = CAMP_OKN_POINTS_DX + 16;
    e.marks.push_back({points_right - 100, CAMP_OKN_POINTS_Y - 18 - CAMP_OKN_BG_Y, 100, 18, "絆ポイント", false});
    return e;
}

// The camp's command icons by command id: confirm and clear the pending
// steps (16, 17), take every skill off (19), the equipment slots (25..29).
// A sheet holds icon id at (48 (id mod 10), row_step (id div 10) + lit_dy):
// the plain sheet puts each tens row's plain icons (lit_dy 0) over its lit
// ones (lit_dy 48), the highlight sheet only lit ones.
pic_entry command_icons(const char* label, uint32_t w, uint32_t h, uint32_t row_step, bool plain)
{
    static const struct {
        uint32_t id;
        const char* word;
    } cmds[] = {{16, "決定"},    {17, "クリア"},  {19, "全外し"},  {25, "装備１"},
                {26, "装備２"},  {27, "装備３"},  {28, "装備４"},  {29, "装備５"}};
    pic_entry e = pic_clear(label, w, h);
    for (const auto& c : cmds) {
        const uint32_t x = 48 * (c.id % 10), y = row_step * (c.id / 10);
        if (plain)
            e.marks.push_back({x + 2, y + 2, 44, 44, c.word, true, 0xff384058u});
        const uint32_t ly = plain ? y + 48 : y;
        e.marks.push_back({x + 2, ly + 2, 44, 44, c.word, true, 0xffb08018u});
    }
    return e;
}

// A page's ground, 1024 x 576 at the screen's corner, over the ground
// `under` (1280 x 720) that the page shows beside it: it covers what lies
// there on the page's behalf, in that ground's colour, so that the screen
// reads as one ground and no edge of it cuts across the lists, figures and
// totals that run past its right and bottom.
pic_entry camp_ground(const std::string& label, const std::string& under = "CID_CHRSEL_BG_STAT")
{
    pic_entry e = pic_panel(label, 1024, 576);
    const uint32_t argb = 0xff000000u | pic_panel_colour(under);
    e.marks.push_back({0, 0, 1024, 576, "", true, argb});
    // the screen's own rim along the top and left, as the ground under it
    e.marks.push_back({0, 0, 1024, 2, "", true, 0xffe0e0e0u});
    e.marks.push_back({0, 0, 2, 576, "", true, 0xffe0e0e0u});
    return e;
}

}  // namespace

const pic_block& pic_block_camp()
{
    static const pic_block block = [] {
        pic_block b;
        // The shell: background, tabs (v 48 x id; the highlight row at v
        // 336), currency digits and labels, highlights, marks and frames.
        b.push_back(pic_panel("CID_CHRSEL_BG_STAT", 1280, 720));
        {
            // Tab id n at (0, 48 n), its current form at (128, 48 n); row 7
            // (no tab) holds the hover glow, 120 x 46 at u 0 and 128.
            pic_entry tabs = pic_say(pic_captions("CID_MENU_BTN", 256, 1024, 112, 45, 48, 18),
                                     {"戻る", "編成", "仲間の能力", "お気に入り", "戦績", "主人公", "指令と印", "",
                                      "アイテム", "", "", "", "陣形", "武器", "スキル", "", "ジョブ", "船"});
            tabs.frame_x = 128;
            tabs.second_lit = true;
            tabs.marks = {{0, 336, 120, 46, "", true, 0x60fff0a0u}, {128, 336, 120, 46, "", true, 0x60fff0a0u}};
            b.push_back(tabs);
        }
        {
            // Digits 16 x 22 at (0, 24 d) and (32, 24 d), the total's icon
            // 24 x 22 at (32, 240), the ember and QP labels at (0, 264) and
            // (0, 288), the totals plate at (64, 0).
            pic_entry pt = pic_say(pic_glyphs("CID_MENU_PT", 256, 512, 16, 22, 0, 24, 13),
                                   {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "", "", ""});
            for (int d = 0; d < 10; ++d)
                pt.marks.push_back({32, uint32_t(24 * d), 16, 22, std::to_string(d), false});
            // The icon stands 12 dots right of the last digit (16 wide): its
            // mark keeps clear of the cell's first 6 dots.
            pt.marks.push_back({38, 240, 18, 22, "計", true, 0xff806020u});
            pt.marks.push_back({0, 264, 48, 26, PIC_EMBER_WORD, true, 0xffa04018u});
            pt.marks.push_back({0, 288, 48, 22, "QP", true, 0xff1870a0u});
            pt.marks.push_back({64, 0, 180, 120, "", true, 0xc0182038u});
            // The totals plate of the abilities page's hero view holds the
            // hero's five mahjong values (lines 18 apart from 7 down, the
            // ones digits 119 dots right of the plate's edge): their names,
            // clear of the page's buttons over the plate's first 24 dots.
            for (uint32_t k = 0; k < 5; ++k)
                pt.marks.push_back({64 + 28, 7 + 18 * k, 62, 18, info_line_names[k], false});
            b.push_back(pt);
        }
        {
            // The camp's hover sheet: clear but for the list rows' cursor
            // (0, 160), a light tint the pages stretch over the hovered row,
            // so the row's words show through it.
            pic_entry hit = pic_clear("CID_ABI_MENU_HIT", 1024, 256);
            hit.marks.push_back({0, 160, 114, 32, "", true, 0x50f0d070u});
            // The lit forms over a hovered face cell of the lists (224, 0)
            // 68 x 74, a party tab (128, 160) 136 x 32, a party slot (288,
            // 128; read 256 x 118, the slot's frame 242 wide), a ship card
            // (544, 0) 160 x 91, the hero's EX button (544, 96) 320 x 80 and
            // the abilities page's action buttons (0, 48) 150 x 32: a gold
            // rim round a light tint, so what lies under them still reads.
            static const uint32_t lit[6][4] = {{224, 0, 68, 74},    {128, 160, 136, 32}, {288, 128, 242, 118},
                                               {544, 0, 160, 91},   {544, 96, 320, 80},  {0, 48, 150, 32}};
            for (const auto& l : lit) {
                hit.marks.push_back({l[0], l[1], l[2], l[3], "", true, 0x40ffd060u});
                pic_rim(hit, l[0], l[1], l[2], l[3], 3, 0xffe0b030u);
            }
            b.push_back(hit);
        }
        {
            // The marks laid over the lists: the selected character's rim
            // over its face cell (from (128, 0), the wide lists' from
            // (128, 72) and (192, 72)), clear inside so the face shows; the
            // party members' tag (72, 128) and the current job's (0, 176).
            pic_entry sita = pic_clear("CID_CHR_SITA", 256, 256);
            pic_rim(sita, 128, 0, 64, 70, 3, 0xfff0c040u);
            pic_rim(sita, 128, 72, 55, 59, 3, 0xfff0c040u);
            pic_rim(sita, 192, 72, 60, 70, 3, 0xfff0c040u);
            sita.marks.push_back({72, 128, 54, 18, "編成中", true, 0xe0802020u});
            sita.marks.push_back({0, 176, 68, 22, "使用中", true, 0xe0806010u});
            b.push_back(sita);
        }
        b.push_back(pic_glyphs("CID_CHR_WAKU_MINI_X", 512, 128, 64, 70, 64, 0, 5));
        b.push_back(pic_glyphs("CID_CHR_WAKU_MINI_XW", 512, 128, 64, 70, 64, 0, 5));
        b.push_back(pic_glyphs("CID_CHR_WAKU_MINI_XW2", 512, 128, 64, 70, 64, 0, 5));
        {
            // The party page's member frames, drawn over the member's
            // picture: a rim in the colour of the character's class
            // (0, 108 k), the wide forms at x 256; class 4, an empty place,
            // says so. The variant strips (32 v, 576): four cells 25 apart,
            // the variant in play lit. The EX ability icons (36 c, 704).
            static const uint32_t rim[4] = {0xffc0c8d8u, 0xfff0c040u, 0xffe05050u, 0xff60c0f0u};
            pic_entry waku = pic_clear("CID_CHR_WAKU_HENSEI_X", 512, 1024);
            for (uint32_t k = 0; k < 5; ++k)
                for (uint32_t x : {0u, 256u}) {
                    const uint32_t w = x ? 200 : 242;
                    if (k < 4) {
                        pic_rim(waku, x, 108 * k, w, 103, 3, rim[k]);
                        continue;
                    }
                    waku.marks.push_back({x, 108 * k, w, 103, "", true, 0xc0283038u});
                    waku.marks.push_back({x, 108 * k + 30, w, 40, "空き", false});
                }
            static const char* const cell[4] = {"1", "2", "3", "4"};
            for (uint32_t v = 0; v < 4; ++v)
                for (uint32_t c = 0; c < 4; ++c)
                    waku.marks.push_back({32 * v, 576 + 25 * c, 23, 23, cell[c], true, c == v ? 0xffb08018u : 0xff303848u});
            static const uint32_t ex[4] = {0xff804080u, 0xff306090u, 0xff408040u, 0xff505050u};
            for (uint32_t c = 0; c < 4; ++c)
                waku.marks.push_back({36 * c, 704, 36, 36, "EX", true, ex[c]});
            b.push_back(waku);
        }
        {
            // The bond stones (drawn at half size): a lit stone per level
            // (32 i, 0), the stone not yet earned (320, 0), the large stone
            // of the highest levels (384, 0) 64 x 64; below them the
            // opponent card's mark of an opponent not yet beaten at the
            // current rank (48 x 24 at (288, 64)). A stone keeps to the
            // left 24 of its 32: the rows lay them 16 dots apart at half
            // size, and the tenth then ends where its panel does.
            pic_entry isi = pic_clear("CID_KIZUNA_ISI", 512, 128);
            for (uint32_t i = 0; i < 10; ++i) {
                isi.marks.push_back({32 * i + 2, 6, 20, 20, "", true, 0xfff0c040u});
                isi.marks.push_back({32 * i + 8, 10, 6, 6, "", true, 0xfffff0c0u});
                pic_rim(isi, 32 * i, 4, 24, 24, 2, 0xff603010u);
            }
            isi.marks.push_back({320, 4, 24, 24, "", true, 0x80202838u});
            pic_rim(isi, 320, 4, 24, 24, 3, 0xffa0a8b8u);
            isi.marks.push_back({388, 4, 56, 56, "絆", true, 0xffe05070u});
            pic_rim(isi, 386, 2, 60, 60, 3, 0xfff0c040u);
            isi.marks.push_back({288, 64, 48, 24, "未勝利", true, 0xe0902828u});
            // The card's clear marks by difficulty (24 x 24): not yet
            // cleared (0, 64), cleared (0, 88).
            isi.marks.push_back({0, 64, 24, 24, "☆", true, 0xff303848u});
            pic_rim(isi, 0, 64, 24, 24, 2, 0xffa0a8b8u);
            isi.marks.push_back({0, 88, 24, 24, "★", true, 0xffb08018u});
            pic_rim(isi, 0, 88, 24, 24, 2, 0xfffff0c0u);
            // The camp rows' party badges (16 x 16 at (64, 48 + 16 p)): the
            // party's number on the party's own colour.
            static const char* const party[4] = {"1", "2", "3", "4"};
            static const uint32_t party_fill[4] = {0xffc03030u, 0xff3060c0u, 0xff30a040u, 0xffb08018u};
            for (uint32_t p = 0; p < 4; ++p) {
                isi.marks.push_back({64, 48 + 16 * p, 16, 16, party[p], true, party_fill[p]});
                pic_rim(isi, 64, 48 + 16 * p, 16, 16, 1, 0xfff0f0f0u);
            }
            // The skill window's mark of a skill that its bond upgrades
            // (64 x 16 at (128, 64)), and the cover of a skill not learnt
            // laid over its level (128 x 16 at (128, 96)): the cover's
            // plate keeps to its first 108 dots, as the row it covers ends
            // at the panel's edge 114 dots on.
            isi.marks.push_back({128, 64, 64, 16, "強化予定", true, 0xe0a06010u});
            isi.marks.push_back({128, 96, 108, 16, "未修得", true, 0xe0383c48u});
            b.push_back(isi);
        }
        // Page backgrounds.
        // (The wide layouts' forms, ending in W and W2, are not in the demo
        // set: the demo installs content set A alone. A game that keeps its
        // counts in the v2 area, as every new game does, shows DV2.)
        // The pages' own grounds fill the screen (the camp shows them in
        // place of its own); the hero's second ground covers the top left.
        // The party page's ground names the party's five totals (digits
        // leftwards from x 261, lines 18 apart from y 623) under a heading
        // between them and the hero's place (its frame ends at y 595).
        {
            pic_entry a = pic_panel("CID_MENU_BG_A", 1280, 720);
            a.marks.push_back({112, 602, 160, 18, "パーティの合計", false});
            line_labels(a, 0, 0, 112, 623, 18, info_line_names, 5, 96);
            b.push_back(a);
        }
        {
            // The abilities page's ground names a companion's ten stat
            // allocation rows (x 916, from y 152, 25 apart; their values
            // from x 1028, the bonuses' from 996; the pay button reaches
            // x 938 from y 381): the four suits' charges, the cards of the
            // three kinds and the bonus each kind of card gives, under a
            // heading. (The hero's second ground covers them.)
            static const char* const alloc[10] = {"萬子チャージ", "索子チャージ", "筒子チャージ", "字牌チャージ",
                                                  "Ｂカード",     "Ｑカード",     "Ａカード",     "Ｂの効果",
                                                  "Ｑの効果",     "Ａの効果"};
            pic_entry d = pic_panel("CID_MENU_BG_D", 1280, 720);
            // The heading, and under the allocation points' digits (x 964,
            // y 420) what they count, keep left of x 1024 and above y 576,
            // under the hero's second ground, which covers this ground on a
            // hero's page (the pay buttons reach x 938).
            d.marks.push_back({914, 96, 106, 20, "能力の振り分け", false});
            d.marks.push_back({944, 446, 76, 16, "使用／上限", false});
            line_labels(d, 0, 0, 940, 152 + 2, 25, alloc, 7, 84);
            line_labels(d, 0, 0, 940, 152 + 2 + 25 * 7, 25, alloc + 7, 3, 54);
            // Left of them, the companion's card (x 376..535) stands where
            // its parameter rows would be named; the rows write their values
            // from x 639 as six places of 15 dots (glyphs of 12 dots), so
            // the names stand in the strip between the card and the places
            // a value leaves blank (four below 100, three for the NP lines),
            // at the values' size. The rank line names itself (ランク).
            static const struct {
                uint32_t y;
                const char* name;
                uint32_t places;  // blank places the line's value leaves
            } params[] = {{123, "点数", 2},       {173, "ハイパイ", 4},  {198, "テンパイ", 4}, {223, "リーチ１発", 4}, {248, "ツモアガリ", 4},
                          {273, "ツモＮＰ", 3},  {298, "初期ＮＰ", 3}, {323, "スキルＬｖ", 4}, {348, "宝具Ｌｖ", 4}};
            for (const auto& p : params)
                d.marks.push_back({634, p.y + 3, 5 + 15 * p.places, 14, p.name, false});
            b.push_back(d);
        }
        b.push_back(camp_ground("CID_MENU_BG_C"));
        for (const char* l : {"CID_MENU_BG_D2", "CID_MENU_BG_DV2"})
            b.push_back(camp_ground(l, "CID_MENU_BG_D"));
        // The party page.
        {
            // The party page's ground by party: the four party tabs (128 x
            // 25 at (38 + 128 k, 70), the shown party's lit) and, in the
            // band between the camp's tabs and the party tabs, how members
            // are put into the slots. The rest is clear: the page's slots
            // and totals run below its 576 dots, so an edge there would
            // cut across the last slot.
            static const char* const party[4] = {"パーティ１", "パーティ２", "パーティ３", "パーティ４"};
            for (uint32_t n = 0; n < 4; ++n) {
                pic_entry set = pic_clear("CID_HENSEI_CHR_SET" + std::to_string(n + 1), 1024, 576);
                set.marks.push_back({20, 50, 668, 48, "", true, 0xa0181820u});
                for (uint32_t k = 0; k < 4; ++k)
                    set.marks.push_back({38 + 128 * k + 2, 70, 124, 25, party[k], true, k == n ? 0xffb08018u : 0xff384058u});
                set.marks.push_back({28, 52, 640, 17, "左の枠を選んでから、右の一覧の仲間を選ぶと、その枠に入ります", false});
                // Over the first slot's column of allocation cells (x 272).
                set.marks.push_back({266, 97, 36, 16, "配分", false});
                b.push_back(set);
            }
        }
        b.push_back(info_backdrop("CID_HENSEI_CHR_INFO_BG", 694, 512));
        b.push_back(okn_backdrop());
        b.push_back(pic_panel("CID_HENSEI_FUNE_INFO_BG", 256, 512));
        b.push_back(pic_names(pic_captions("CID_HENSEI_ITEM_NAME_CHR_V2", 1024, 1024, 178, 20, 20, 50)));
        {
            // The plates under the party page's members by item id (200 x
            // 20 at (200 (id div 42), 24 (id mod 42))): the hero's jobs by
            // name, the empty EX slot (id 1) as none; the EX abilities'
            // plates stay blank (their icon says EX).
            pic_entry plates = pic_clear("CID_HENSEI_ITEM_NAME_ITEM_V2", 1024, 1024);
            const auto plate = [&](uint32_t id, const char* text) {
                plates.marks.push_back({200 * (id / 42), 24 * (id % 42), 200, 20, text, true, 0xff403050u});
            };
            plate(1, "ＥＸなし");
            for (uint32_t job = 2; job <= 70; job = job == 11 ? 61 : job + 1)
                plate(job, demo_hero_job_name(int(job)));
            b.push_back(plates);
        }
        b.push_back(pic_captions("CID_HENSEI_ITEM_NAME", 1024, 1024, 178, 20, 20, 50));
        {
            // The job page's rows: class c's jobs in a column at x 352 k
            // (k = 0, 1, 2, 4, 3 for the classes 0..4), one 336 x 62 plate
            // every 72 dots; the hover glow at (0, 720); the cover of a job
            // not learnt at (0, 792), tall enough for the party page's
            // 64-dot rows, which read it at (0, 832).
            static const uint32_t column[5] = {0, 1, 2, 4, 3};
            pic_entry ita = pic_clear("CID_JOB_ITA", 2048, 1024);
            for (int cls = 0; cls < 5; ++cls) {
                int jobs[CAMP_JOB_CLASS_MAX + 1];
                const int n = camp_job_class_list(cls, jobs);
                for (int i = 0; i < n; ++i) {
                    // The name keeps left of x 224: the page lays the row's
                    // state label and pips over the cell from x 228.
                    const uint32_t x = 352 * column[cls], y = 72 * uint32_t(i);
                    ita.marks.push_back({x, y, 336, 62, "", true});
                    ita.marks.push_back({x + 8, y, 216, 62, camp_job_name_get(jobs[i]), false});
                }
            }
            ita.marks.push_back({0, 720, 336, 62, "", true, 0x60f0d070u});
            ita.marks.push_back({0, 792, 336, 104, "", true, 0xa0202020u});
            ita.marks.push_back({240, 812, 92, 22, "未修得", false});
            // (the party page's word below the job page's row, which ends
            // at 854: none of it shows on the job page)
            ita.marks.push_back({240, 856, 92, 22, "未修得", false});
            b.push_back(ita);
            // The party page's job plates of a v2 game: the hero's jobs 2..11
            // on rows 0..9 and 61..70 on rows 10..19; the hover glow at
            // (0, 768) and the cover of a job not learnt at (0, 832), its
            // word at the right end, clear of the name it greys.
            // The names keep between x 72 and 236, clear of the in-use tag at
            // the left and of the cover's word.
            pic_entry v2 = pic_clear("CID_JOB_ITA_V2", 512, 1024);
            for (uint32_t r = 0; r < 20; ++r) {
                v2.marks.push_back({0, 32 * r, 336, 32, "", true, pic_panel_colour("CID_JOB_ITA_V2")});
                v2.marks.push_back({72, 32 * r, 164, 32, demo_hero_job_name(r < 10 ? int(r) + 2 : int(r) + 51), false});
            }
            v2.marks.push_back({0, 768, 336, 32, "", true, 0x60f0d070u});
            v2.marks.push_back({0, 832, 336, 32, "", true, 0xc0202020u});
            v2.marks.push_back({244, 837, 88, 22, "未修得", false});
            b.push_back(v2);
        }
        // The abilities and featured pages.
        {
            // The panels' digits (0, 22 d), rimmed: the last lines lie off
            // the backdrop. The unit of the first line (points) at (0, 220),
            // the bond points' slash at (16, 0), the bond stars (filled at
            // (24, 220), empty at (40, 220)).
            pic_entry para = pic_glyphs("CID_ABI_HENSEI_PARA", 64, 256, 16, 20, 0, 22, 10);
            para.outline = true;
            para.marks = {{0, 220, 24, 24, "点", false}, {16, 0, 16, 20, "/", false},
                          {25, 221, 14, 14, "", true, 0xfff0c040u}};
            // The featured page's fixed mark in place of the next bond step
            // (the hero, or the last level): four pieces at (32, 22 k).
            for (uint32_t k = 0; k < 4; ++k)
                para.marks.push_back({32, 22 * k, 16, 20, "－", false});
            pic_rim(para, 41, 221, 14, 14, 1, 0xffc0c0c0u);
            b.push_back(para);
        }
        // The name plates of ids 0..40: the hero's (40) too.
        b.push_back(pic_names(pic_captions("CID_ABI_HENSEI_NAME", 512, 1024, CAMP_PANEL_PIC_W, 23, 24, 41)));
        b.push_back(pic_panel("CID_ABI_HENSEI_PARA_BG", 256, 256));
        b.push_back(pic_names(pic_captions("CID_ABI_NAKAMA_NAME", 512, 1024, 180, 23, 24, 41)));
        b.push_back(pic_panel("CID_ABI_NAKAMA_PARA", 512, 512));
        // The abilities page's buttons: the plate (0, 0) and the labels of
        // pay (v 48), clear the pending steps (v 96), reset the variant
        // (v 144).
        b.push_back(pic_say(pic_captions("CID_ABI_NAKAMA_PA", 256, 256, 186, 46, 48, 4),
                            {"", "強化する", "取り消す", "初期化"}));
        {
            // Digits 16 x 24 from (0, 128) (cell 10 the minus); the currency
            // lines' units beside them (embers at x 176, QP at x 224) and
            // their labels below: held, needed, left.
            pic_entry pb = pic_glyphs("CID_ABI_NAKAMA_PB", 512, 512, 16, 24, 16, 0, 11, 0, 128);
            // The labels keep to their left 56 dots, clear of the digits
            // the lines draw from x 118 leftwards.
            pb.marks = {{176, 128, 44, 24, "種火", true}, {224, 128, 44, 24, "QP", true},
                        {0, 160, 56, 24, "所持", false},  {0, 192, 56, 24, "必要", false},
                        {0, 224, 56, 24, "残り", false}};
            // The allocation points: their digits 16 x 24 at (16 d, 96), the
            // slash at cell 13, the label at (176, 96).
            for (uint32_t d = 0; d < 10; ++d)
                pb.marks.push_back({16 * d, 96, 16, 24, std::to_string(d), false});
            pb.marks.push_back({16 * 13, 96, 16, 24, "/", false});
            pb.marks.push_back({176, 96, 32, 24, "PT", true, 0xff1870a0u});
            // The variant tabs, 450 x 32 a row at (0, 32 (v + 9)): four tabs
            // over the hit areas 80 apart, the one edited lit.
            static const char* const variant[4] = {"配分１", "配分２", "配分３", "配分４"};
            for (uint32_t v = 0; v < 4; ++v)
                for (uint32_t k = 0; k < 4; ++k)
                    pb.marks.push_back({80 * k + 2, 32 * (v + 9) + 2, 76, 24, variant[k], true,
                                        k == v ? 0xffb08018u : 0xff384058u});
            b.push_back(pb);
        }
        {
            // The abilities page's row parts: the minus and plus buttons
            // (0, 0) and (16, 0) 14 x 19, their hover glows (32, 0) and
            // (48, 0) 16 x 24; the level pips 8 x 19 from v 32: empty (u 0),
            // owned (16), pending (32), starting value (48), pending
            // allocation (64).
            pic_entry kaz = pic_clear("CID_ABI_ITA_NAKAMA_KAZ", 128, 64);
            kaz.marks = {{0, 0, 14, 19, "－", true, 0xff304878u},     {16, 0, 14, 19, "＋", true, 0xff304878u},
                         {32, 0, 16, 24, "", true, 0x60fff0a0u},       {48, 0, 16, 24, "", true, 0x60fff0a0u},
                         {16, 32, 8, 19, "", true, 0xfff0c040u},       {32, 32, 8, 19, "", true, 0xff60e060u},
                         {48, 32, 8, 19, "", true, 0xff8090b0u},       {64, 32, 8, 19, "", true, 0xff60d0f0u}};
            pic_rim(kaz, 0, 32, 8, 19, 1, 0xffa0a8b8u);
            b.push_back(kaz);
        }
        for (const char* l : {"CID_ABI_ITA_NAKAMA_0", "CID_ABI_ITA_NAKAMA_1", "CID_ABI_ITA_NAKAMA_2",
                              "CID_ABI_ITA_NAKAMA_3", "CID_ABI_ITA_BASE_0", "CID_ABI_ITA_BASE_1", "CID_ABI_ITA_BASE_2",
                              "CID_ABI_ITA_BASE_3", "CID_ABI_ITA_BASE_4"})
            b.push_back(pic_plate(l, 64, 64));
        {
            // The job pages' parts: the class tabs (88 x 38 at (0, 48 k), the
            // chosen one's at x 96), a row's badges (learning, mastered) and
            // progress pips (empty, filled), the stat sign and the party
            // page's mastered mark.
            static const char* const classes[5] = {"見習い", "基本職", "上級職", "雀士", "航海"};
            pic_entry a = pic_clear("CID_ABI_JOB_A", 512, 512);
            for (uint32_t k = 0; k < 5; ++k) {
                a.marks.push_back({0, 48 * k, 88, 38, classes[k], true, 0xff384058u});
                a.marks.push_back({96, 48 * k, 88, 38, classes[k], true, 0xffb08018u});
            }
            a.marks.push_back({192, 0, 96, 29, "修行中", true, 0xff305070u});
            // Mastery pips, laid 16 apart: each 12 dots inside a clear
            // margin, so a row of them reads as pips, an empty one a ring.
            a.marks.push_back({194, 66, 12, 12, "", true, 0xff303038u});
            pic_rim(a, 194, 66, 12, 12, 2, 0xffa0a0a8u);
            a.marks.push_back({218, 66, 12, 12, "", true, 0xfff0d070u});
            pic_rim(a, 218, 66, 12, 12, 1, 0xfffff0c0u);
            a.marks.push_back({192, 95, 96, 60, "マスター", true, 0xffb08018u});
            a.marks.push_back({288, 0, 20, 24, "＋", false});
            a.marks.push_back({192, 192, 64, 48, "極", true, 0xffb08018u});
            // The class tabs' cursor, and the headers of the job panel's
            // four skill groups at (0, 32 (g + 9)).
            a.marks.push_back({0, 240, 88, 38, "", true, 0x60f0d070u});
            static const char* const groups[4] = {"スキル", "宝具", "常時スキル", "ＥＸアビリティ"};
            for (uint32_t g = 0; g < 4; ++g)
                a.marks.push_back({0, 32 * (g + 9), 256, 24, groups[g], true, 0xff305070u});
            b.push_back(a);
        }
        b.push_back(pic_panel("CID_ABI_HENSEI_PARA2", 256, 256));
        // The card's back frames: a rim in the frame kind's colour, clear
        // inside, so the card's figure shows whichever is drawn last.
        {
            static const char* const back[4] = {"CID_CHR_WAKU_TATE_A1", "CID_CHR_WAKU_TATE_B1",
                                                "CID_CHR_WAKU_TATE_C1", "CID_CHR_WAKU_TATE_OFF"};
            static const uint32_t rim[4] = {0xffc0c8d8u, 0xfff0c040u, 0xffe05050u, 0xff60c0f0u};
            for (int k = 0; k < 4; ++k) {
                pic_entry e = pic_clear(back[k], 256, 512);
                pic_rim(e, 0, 0, CAMP_CARD_W, CAMP_CARD_H, 3, rim[k]);
                b.push_back(e);
            }
        }
        for (const char* l : {"CID_CHR_WAKU_TATE_A2", "CID_CHR_WAKU_TATE_B2", "CID_CHR_WAKU_TATE_C2"})
            b.push_back(pic_clear(l, 256, 512));
        // The EX-ability picker.
        b.push_back(pic_captions("CID_ABIEX_SORT", 256, 128, 80, 24, 32, 4));
        b.push_back(pic_captions("CID_ABIEX_BG", 512, 256, 320, 62, 64, 4));
        b.push_back(pic_captions("CID_ABIEX_BG_W", 512, 256, 366, 62, 64, 4));
        b.push_back(pic_plate("CID_ABI_ITA_BASE_ACT", 328, 60));
        b.push_back(pic_plate("CID_ABI_ITA_BASE_ACT_W", 374, 60));
        b.push_back(pic_panel("CID_VLT_MENU_ITEM_SORT_BG1", 344, 32));
        b.push_back(pic_plate("CID_ABIEX_SORT_ACT", 80, 24));
        // The sheets of the skill slots and strengthening pages: icon
        // rings and lit icons, row labels, digits, pips and their frame,
        // skill type icons and level labels.
        {
            // The icon rings: plain (0, 128), the current command's (64,
            // 128) and the hover frame (128, 0), drawn at alpha 128.
            pic_entry maru = pic_clear("CID_TEX_ICON_MARU", 256, 256);
            pic_rim(maru, 0, 128, 64, 64, 3, 0xff8090a8u);
            pic_rim(maru, 64, 128, 64, 64, 3, 0xfff0c040u);
            pic_rim(maru, 128, 0, 64, 64, 4, 0xff60d0f0u);
            b.push_back(maru);
        }
        b.push_back(command_icons("CID_TEX_ICON_MARK", 512, 512, 96, true));
        b.push_back(command_icons("CID_TEX_ICON_MARK_SETU", 512, 128, 48, false));
        {
            // Rows 4..10 name the strengthening page's stats by row kind.
            // Above them the items page's cell grounds, 136 x 25 by state
            // (not owned, owned, held), and the strengthening rows' arrow
            // (120, 0) and minus/plus button (140, 0).
            pic_entry com = pic_say(pic_captions("CID_CHRSEL_STAT_COM", 256, 512, 136, 20, 20, 25),
                                    {"", "", "", "", "点数", "ハイパイ", "テンパイ", "ツモアガリ", "リーチ１発",
                                     "最大ＳＰ", "チャージ力"});
            com.marks = {{0, 0, 136, 25, "", true, 0xff303038u},  {0, 25, 136, 25, "", true},
                         {0, 50, 136, 25, "", true, 0xffb08018u}, {120, 0, 20, 20, "→", false},
                         {140, 0, 36, 20, "－＋", true}};
            // The owned and held grounds edged, so cells side by side part.
            pic_rim(com, 0, 25, 136, 25, 1, 0xff202028u);
            pic_rim(com, 0, 50, 136, 25, 1, 0xff202028u);
            b.push_back(com);
        }
        {
            // The strengthening page's money box (120 x 64 at (896, 14)):
            // what each of its three lines of digits (right of it, at y 14,
            // 34 and 54) counts.
            pic_entry box = pic_clear("CID_CHRSEL_STAT_COM_WAZA_EX", 128, 64);
            box.marks = {{0, 0, 120, 64, "", true, 0xe0202838u},
                         {4, 1, 112, 19, "現在の種火", false},
                         {4, 21, 112, 19, "必要な種火", false},
                         {4, 41, 112, 19, "残りの種火", false}};
            pic_rim(box, 0, 0, 120, 64, 1, 0xffa0a8c0u);
            b.push_back(box);
        }
        b.push_back(pic_glyphs("CID_CHRSEL_STAT_KAZ", 16, 256, 12, 20, 0, 24, 10));
        {
            // Level pips 16 apart from 32-dot cells: a square in each cell's
            // left half, empty (u 0), reached (u 32) and pending (u 64).
            pic_entry pips = pic_say(pic_glyphs("CID_CHRSEL_STAT_COM_PARA", 128, 16, 32, 16, 32, 0, 3), {"", "", ""});
            pips.marks = {{2, 2, 12, 12, "", true, 0xff505060u},
                          {34, 2, 12, 12, "", true, 0xfff0c040u},
                          {66, 2, 12, 12, "", true, 0xff60d0f0u}};
            b.push_back(pips);
        }
        b.push_back(pic_plate("CID_CHRSEL_STAT_COM_WAKU", 256, 32));
        b.push_back(pic_glyphs("CID_CHRSEL_VIEW_WAZA_TYPE", 32, 128, 32, 16, 0, 18, 6));
        b.push_back(pic_glyphs("CID_CHRSEL_STAT_COM_WAZA_LV", 32, 256, 32, 20, 0, 20, 11));
        // The jobs page: name plates by job, the panel frame, the condition
        // box and the page background.
        {
            // The chosen job's name at (0, 32 job), as wide as the page
            // reckons it (22 dots a character): its level stars follow.
            pic_entry names = pic_clear("CID_JOB_CHR_NAME", 256, 2048);
            for (int job = 0; job < CAMP_JOB_COUNT; ++job) {
                const char* name = camp_job_name_get(job);
                names.marks.push_back({0, 32 * uint32_t(job), uint32_t(std::min<size_t>(191, 11 * std::strlen(name))),
                                       24, name, false});
            }
            b.push_back(names);
        }
        {
            // The job panel's header, laid at (504, 62): a band rimmed in
            // gold that says what the panel shows, open to the right, where
            // the job's name plate and level stars (centred on x 1044) stand
            // over its fading end.
            pic_entry head = pic_clear("CID_JOB_CHR_WAKU", 512, 80);
            constexpr uint32_t top = 10, bottom = 70, fade = 384, step = 8;
            for (uint32_t x = 0; x < 512; x += step) {
                const uint32_t a = x < fade ? 255 : 255 * (512 - x) / (512 - fade);
                head.marks.push_back({x, top, step, bottom - top, "", true, ((a * 0xd0 / 255) << 24) | 0x202838u});
                head.marks.push_back({x, top, step, 2, "", true, (a << 24) | 0xd0a040u});
                head.marks.push_back({x, bottom - 2, step, 2, "", true, (a << 24) | 0xd0a040u});
            }
            head.marks.push_back({0, top, 2, bottom - top, "", true, 0xffd0a040u});
            head.marks.push_back({16, 24, 180, 32, "選択中の職業", false});
            b.push_back(head);
        }
        b.push_back(pic_panel("CID_JOB_SETU_WIN", 1024, 64));
        for (const char* l : {"CID_MENU_BG_B", "CID_MENU_BG_BW"}) {
            // The job panel's five stat rows (digits end at x 1139, rows 30
            // apart from y 147) named to their left.
            pic_entry bg = pic_panel(l, 1280, 720);
            static const char* const stats[5] = {"点数", "ハイパイ", "テンパイ", "リーチ１発", "ツモアガリ"};
            for (uint32_t r = 0; r < 5; ++r)
                bg.marks.push_back({960, 146 + 30 * r, 100, 18, stats[r], false});
            b.push_back(bg);
        }
        // The match history page.
        b.push_back(pic_panel("CID_CHRSEL_STAT_HIS_BG", 1024, 128));
        b.push_back(pic_panel("CID_CHRSEL_STAT_HIS_BG2", 1024, 256));
        // The history panels' titles: panel k holds the opponents beaten at
        // difficulty k.
        b.push_back(pic_say(pic_captions("CID_CHRSEL_STAT_HIS_NAME2", 256, 128, 256, 24, 24, 4),
                            {"ＥＡＳＹで勝った相手", "ＮＯＲＭＡＬで勝った相手", "ＨＡＲＤで勝った相手",
                             "ＥＸＰＥＲＴで勝った相手"}));
        b.push_back(pic_glyphs("CID_CHRSEL_RANK_CHR", 128, 512, 64, 64, 0, 0, 1, 0, 416));
        // The seal slots page and its seal panel: the slot buttons, the lock
        // over them, the status panel and the character pictures; the
        // panel's background, slot titles, row backgrounds by group, row
        // cursor and the filter tabs.
        // A slot's button says which slot it is along its top; the page
        // writes the seal's name below.
        {
            pic_entry btn = pic_clear("CID_SIREI_BTN", 256, 640);
            for (uint32_t k = 0; k < 5; ++k) {
                btn.marks.push_back({0, 120 * k, 240, 112, "", true});
                btn.marks.push_back({8, 120 * k + 4, 224, 22, seal_slot_name(k), false});
            }
            b.push_back(btn);
        }
        {
            // The lock stands at (0, 0) over the leave tab and the first
            // faces of the list (from (8, 92)): its word keeps to the band
            // between them.
            pic_entry lock = pic_clear("CID_MENU_MASK_SIRUSI", 128, 128);
            lock.marks = {{8, 58, 112, 30, "絆10で解放", true, 0xd0402020u}};
            b.push_back(lock);
        }
        {
            // The seal page's backdrop at (694, 69), shown down to the foot
            // of the screen: its four values from y 390, the bond level at
            // 466 and its points at 482, and the resistances from 500 (to
            // the effects the seals guard against), all 18 apart; it names
            // the lines it holds.
            static const char* const values[4] = {"ツモＮＰ", "初期ＮＰ", "スキルＬｖ", "宝具Ｌｖ"};
            static const char* const bond[2] = {"絆Ｌｖ", "絆ポイント"};
            static const char* const resists[12] = {
                "毒耐性",     "やけど耐性",   "呪い耐性",   "スタン耐性",         "魅了耐性",           "行動不能耐性",
                "即死耐性", "スキル封印耐性", "宝具封印耐性", "弱体耐性ダウン耐性", "ＮＰ獲得量ダウン耐性", "ＮＰ削除耐性"};
            pic_entry info = pic_panel("CID_SIREI_CHR_INFO_BG3", 256, 1024);
            line_labels(info, 694, 69, 694 + 16, 390, 18, values, 4, 120);
            line_labels(info, 694, 69, 694 + 16, 466, 16, bond, 1, 52);
            line_labels(info, 694, 69, 694 + 16, 482, 16, bond + 1, 1, 78);
            line_labels(info, 694, 69, 694 + 16, 500, 18, resists, 12, 150);
            b.push_back(info);
            b.push_back(pic_panel("CID_MENU_BG_GX", 1280, 720));
            b.push_back(pic_panel("CID_MENU_BG_GW", 1280, 720));
        }
        // The featured and seal pages' character pictures, 256 x 256 cells,
        // eight a row, cell id - 1.
        b.push_back(pic_faces(pic_glyphs("CID_SD_CHR_INFO", 2048, 1280, CAMP_PANEL_PIC_W, 256, 256, 256, 40)));
        b.push_back(pic_panel("CID_MENU_BG_SIRUSI", 400, 720));
        b.push_back(pic_say(pic_captions("CID_SIRUSI_ITA_NAME", 512, 256, 360, 44, 48, 5),
                            {seal_slot_name(0), seal_slot_name(1), seal_slot_name(2), seal_slot_name(3),
                             seal_slot_name(4)}));
        {
            // Row grounds by group, in a tone each: the page writes the
            // prices and the seal's text over the whole row.
            pic_entry rows = pic_clear("CID_SIRUSI_BG", 512, 320);
            static const uint32_t tone[5] = {0xff403828u, 0xff283848u, 0xff402840u, 0xff304030u, 0xff383838u};
            for (uint32_t g = 0; g < 5; ++g)
                rows.marks.push_back({0, 64 * g, 370, 62, "", true, tone[g]});
            b.push_back(rows);
        }
        b.push_back(pic_clear("CID_SIRUSI_ITA_BASE_ACT", 387, 60));
        {
            // The filter tabs by group (the last shows every seal), the
            // chosen one's lit form at x 96.
            pic_entry sort = pic_say(pic_captions("CID_SIRUSI_SORT", 256, 160, 80, 24, 32, 5),
                                     {"属性", "スキル", "宝具", "その他", "すべて"});
            sort.frame_x = 96;
            sort.second_lit = true;
            b.push_back(sort);
        }
        b.push_back(pic_clear("CID_SIRUSI_SORT_ACT", 80, 24));
        // The weapons page's sort buttons and their key labels.
        {
            // The button at (0, 0), the current key's lit at x 64, each
            // rimmed so that the three side by side read apart; the hover
            // tint at (140, 0). Key k's label at (0, 32 + 20 k) (and at x
            // 64), all at one height: the longest must fit its 56 dots.
            pic_entry sort = pic_say(pic_glyphs("CID_TEX_SORT_BG", 256, 160, 56, 18, 0, 20, 6, 0, 32),
                                     {"", "ランク順", "", "価格順", "", "種類順"});
            sort.text_h = 12;
            sort.marks.push_back({0, 0, 256, 32, "", true, 0x00ffffffu});  // clear round the buttons
            sort.marks.push_back({0, 0, 56, 24, "", true, 0xff3a3050u});
            pic_rim(sort, 0, 0, 56, 24, 1, 0xffa090c0u);
            sort.marks.push_back({64, 0, 56, 24, "", true, 0xffb08018u});
            pic_rim(sort, 64, 0, 56, 24, 1, 0xfffff0c0u);
            sort.marks.push_back({140, 0, 20, 20, "", true, 0xffffffffu});
            for (uint32_t key : {1u, 3u, 5u})
                sort.marks.push_back({64, 32 + 20 * key, 56, 18, sort.texts[key], false, 0});
            b.push_back(sort);
        }
        // The windows of the items and hero pages.
        b.push_back(camp_ground("CID_CHRSEL_WIN_STAT_WAZA"));
        b.push_back(camp_ground("CID_CHRSEL_WIN_STAT_HERO"));
        // The formation page: the window, the dolls, labels and marks, and
        // the count backgrounds (their lower right quarter is shown).
        b.push_back(camp_ground("CID_CHRSEL_WIN_JIN"));
        b.push_back(pic_glyphs("CID_CHRSEL_JIN_DOLL", 256, 80, 40, 80, 64, 0, 4));
        b.push_back(pic_glyphs("CID_CHRSEL_STAT_JIN_PARA", 256, 512, 120, 22, 0, 24, 3, 0, 280));
        for (const char* l : {"CID_CHRSEL_WIN_JIN_1", "CID_CHRSEL_WIN_JIN_2", "CID_CHRSEL_WIN_JIN_3"}) {
            // in the page's ground colour, no rim: its edges fall in the
            // middle of the screen
            pic_entry count = pic_panel(l, 2048, 1024);
            count.marks.push_back({0, 0, 2048, 1024, "", true, 0xff000000u | pic_panel_colour("CID_CHRSEL_BG_STAT")});
            b.push_back(count);
        }
        // The ship page: backgrounds by ship, the ship cards, the slot
        // pictures (overlays naming the slot above its weapons), the slot
        // tab names (lit form at x 128), the weapon slots' icons and the
        // price sheet (label, digits from y 64, currency mark, buy button,
        // cursor).
        for (const char* l : {"CID_FUNE_BG_1", "CID_FUNE_BG_2", "CID_FUNE_BG_3", "CID_FUNE_BG_4"})
            b.push_back(camp_ground(l));
        // A ship's card names it over its upper part: the page lays the
        // price and the buy button over the lower from y 35.
        for (int k = 0; k < 4; ++k) {
            pic_entry card = pic_plate("CID_FUNE_C_" + std::to_string(k), 160, 91);
            card.marks.push_back({20, 4, 120, 28, camp_ship_name_get(k), false});
            b.push_back(card);
        }
        for (int k = 1; k <= 6; ++k) {
            pic_entry wep = pic_clear("CID_FUNE_WEP_" + std::to_string(k), 1024, 576);
            static const char* const slots[6] = {"兵装スロット１", "兵装スロット２", "兵装スロット３",
                                                 "兵装スロット４", "兵装スロット５", "兵装スロット６"};
            wep.marks = {{256, 136, 440, 6, "", true}, {704, 136, 272, 24, slots[k - 1], true}};
            b.push_back(wep);
        }
        {
            pic_entry names = pic_say(pic_captions("CID_FUNE_WEP_NAME", 256, 256, 126, 30, 32, 6),
                                      {"兵装１", "兵装２", "兵装３", "兵装４", "兵装５", "兵装６"});
            names.frame_x = 128;
            names.second_lit = true;
            b.push_back(names);
        }
        for (const char* l : {"CID_FUNE_ITA_0", "CID_FUNE_ITA_1", "CID_FUNE_ITA_2", "CID_FUNE_ITA_3",
                              "CID_FUNE_ITA_4", "CID_FUNE_ITA_5"})
            b.push_back(pic_plate(l, 48, 48));
        {
            // The price plate (0, 32) is a plain ground: the page writes
            // the price's digits and its currency mark across it, so a
            // word of its own would lie under them.
            pic_entry kaz = pic_glyphs("CID_FUNE_ITA_KAZ", 256, 128, 14, 18, 16, 0, 10, 0, 64);
            kaz.marks = {{0, 32, 114, 24, "", true}, {168, 64, 32, 18, PIC_EMBER_WORD, false},
                         {0, 96, 112, 31, "購入", true}, {128, 0, 112, 32, "", true, 0x60ffd060u}};
            b.push_back(kaz);
        }
        // Per character of the demo cast: face, party, hensei, info, card
        // and SD pictures.
        for (int id : demo_picture_cast()) {
            const char* code = chr_code_get(id);
            if (!code || !code[0])
                continue;
            const std::string c = code;
            b.push_back(pic_panel("CID_CHR_FACE46_" + c, 48, 48));
            b.push_back(pic_panel("CID_CHR_PARTY_" + c, 48, 48));
            b.push_back(pic_panel("CID_CHR_PARTY_W_" + c, 48, 48));
            b.push_back(pic_panel("CID_CHR_PARTY_W2_" + c, 48, 48));
            // The party page's member cards: the page writes the name and
            // the job on them, so the figure goes bare.
            for (const char* l : {"CID_CHR_HENSEI_", "CID_CHR_HENSEI_W_"}) {
                pic_entry card = pic_panel(l + c, l[15] == 'W' ? 200 : 242, 103);
                card.bare = true;
                b.push_back(card);
            }
            {
                // The party page's picture, drawn whole at (708, 101): the
                // character at the top, and below the backdrop's end (y 581)
                // a ground of its colour for the panel's last lines, with
                // their labels, the bonus lines and the bond stars under them.
                pic_entry info = pic_panel("CID_CHR_INFO_" + c, 256, 1024);
                info.cell_w = CAMP_PANEL_PIC_W;
                info.cell_h = 256;
                info.marks.push_back({0, 577 - 101, 242, 130, "", true, pic_panel_colour("CID_HENSEI_CHR_INFO_BG")});
                line_labels(info, 708, 101, 694 + 16, CAMP_INFO_Y0, CAMP_INFO_STEP, info_line_names, CAMP_INFO_LINES,
                            120);
                // The backdrop already names the lines it holds.
                info.marks.erase(std::remove_if(info.marks.begin() + 1, info.marks.end(),
                                                [](const pic_mark& m) { return m.y + 101 + 20 <= 581; }),
                                 info.marks.end());
                bonus_labels(info, 0, 0);
                // The bond stars (ten of 16 dots from x 712, y 686) are
                // named right of them, the panel's left edge being too near.
                info.marks.push_back({172, 686 - 101, 68, 16, "絆レベル", false});
                b.push_back(info);
            }
            {
                // The abilities page's card figure, at the card's top left:
                // 160 wide and above the name plate, so the ember lines right
                // of it (x 539) and the skill panels below it (y 472) stay
                // clear; the plate names the character.
                pic_entry tate = pic_panel("CID_CHR_TATE_" + c, 256, 512);
                tate.cell_w = CAMP_CARD_W;
                tate.cell_h = 256;
                tate.bare = true;
                b.push_back(tate);
            }
        }
        return b;
    }();
    return block;
}
