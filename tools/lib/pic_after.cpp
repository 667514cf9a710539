// The manifest's block of pictures of the save rows and of after the match:
// the save/load rows' labels and digits, the news, the wars clear, the
// four-player result and the stand pictures the news shows.
#include "tools/lib/pic_manifest.h"
#include "tools/lib/demo_chr.h"

#include "flow/content.h"

namespace {

// The save rows' sheet: digits 16 x 20 at (0, 24 d), then the point, colon
// and slash cells; the slot labels at (96, 24 k), the value rows' labels
// at (96, 96 + 24 r), the play-time label at (192, 48) and the party
// values' labels at (192, 96 + 24 r).
pic_entry save_para()
{
    pic_entry e = pic_glyphs("CID_SAVE_PARA", 512, 320, 16, 20, 0, 24, 10);
    const char* const marks[] = {".", ":", "/"};
    for (uint32_t i = 0; i < 3; ++i)
        e.marks.push_back({0, 240 + 24 * i, 16, 20, marks[i], false});
    const char* const slots[4] = {"ＳＬＯＴ１", "ＳＬＯＴ２", "ＳＬＯＴ３", "ＳＬＯＴ４"};
    for (uint32_t k = 0; k < 4; ++k)
        e.marks.push_back({96, 24 * k, 76, 22, slots[k], true});
    const char* const values[] = {"イベント", "アイテム", "ＱＰ", PIC_EMBER_WORD};
    for (uint32_t r = 0; r < 4; ++r)
        e.marks.push_back({96, 96 + 24 * r, 60, 22, values[r], true});
    e.marks.push_back({192, 48, 64, 22, "時間", true});
    // The party's five totals, as the party page names them.
    const char* const totals[5] = {"点数", "ハイパイ", "テンパイ", "リーチ１発", "ツモアガリ"};
    for (uint32_t r = 0; r < 5; ++r)
        e.marks.push_back({192, 96 + 24 * r, 80, 22, totals[r], true});
    return e;
}

}  // namespace

const pic_block& pic_block_after()
{
    static const pic_block block = [] {
        pic_block b;
        b.push_back(save_para());
        // The save rows' party faces: 180 x 180 cells, eight a row (ids
        // 1..40); the row lays them 110 dots apart, so each figure keeps to
        // the middle 110 of its cell.
        b.push_back(pic_faces(pic_glyphs("CID_SD_CHR_SAVE", 1440, 900, 110, 180, 180, 180, 40, 35, 0)));
        // The news: background and message window.
        b.push_back(pic_panel("CID_CHRSEL_BG_INFO", 1280, 720));
        pic_entry window = pic_clear("CID_CHRSEL_INFO_ITA2", 640, 256);
        // Plain, so the lines read well; its foot says how the news goes on
        // (the lines keep to the middle, clear of it). The box fills the top
        // PIC_NEWS_BOX_H rows of its canvas: the news lays its lowest window
        // at y 464, and the box then ends 40 dots above the screen's foot.
        window.marks = {{0, 0, 640, PIC_NEWS_BOX_H, "", true},
                        {440, PIC_NEWS_BOX_H - 28, 190, 22, "クリックで次へ", false}};
        b.push_back(window);
        // The wars clear: two backgrounds, the row sheet and the cursor. The
        // sheet holds the row ground the bonus's name and description are
        // written on (0, 0), the list's title (0, 136) and the taken mark
        // (0, 184); the cursor is a lit rim that lets the row read. The row
        // ground is opaque (the standing figure lies under the rows) and
        // fills the top 122 of the row's 128 dots: the screen lays the
        // fourth of four rows from y 594, and its ground then ends on the
        // screen.
        b.push_back(pic_panel("CID_WARS_CLR_BG_A", 1280, 720));
        b.push_back(pic_panel("CID_WARS_CLR_BG_B", 1280, 720));
        pic_entry rows = pic_clear("CID_WARS_CLR_ITA", 512, 256);
        rows.marks = {{0, 0, 490, PIC_WARS_ROW_H, "", true, 0xff404860u},
                      {2, 2, 486, PIC_WARS_ROW_H - 4, "", true, 0xff283048u},
                      {0, 136, 490, 42, "クリアボーナスを一つ選んでください", true, 0xff604020u},
                      {0, 184, 136, 64, "取得済み", true, 0xffa02828u}};
        b.push_back(rows);
        b.push_back(pic_glow("CID_WARS_CLR_ITA_ACT", 490, PIC_WARS_ROW_H));
        // The four-player result: rank plates 128 x 96 at (0, 128 r) and the
        // balloons' highlights by seat (a bar along the top; the balloons
        // are the table's).
        b.push_back(pic_say(pic_glyphs("CID_MA_P4_RANK", 128, 512, 128, 96, 0, 128, 4), {"１位", "２位", "３位", "４位"}));
        for (int s = 1; s <= 4; ++s) {
            pic_entry lit = pic_clear("CID_MA_SERIFU_BG_P" + std::to_string(s) + "_U", 600, 160);
            lit.marks = {{0, 0, 512, 6, "", true}};
            b.push_back(lit);
        }
        // Stand pictures (whole and cut) of the demo cast.
        for (int id : demo_picture_cast()) {
            const char* code = chr_code_get(id);
            if (!code || !code[0])
                continue;
            b.push_back(pic_panel(std::string("CID_CHR_STAND_C_") + code, 512, 720));
        }
        return b;
    }();
    return block;
}
