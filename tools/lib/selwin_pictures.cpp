// The demo pictures of the decision windows (see selwin_pictures.h).
#include "tools/lib/selwin_pictures.h"
#include "tools/lib/demo_chr.h"

#include <cstdio>
#include <string>

#include "flow/content.h"
#include "table/setu_win.h"
#include "tools/lib/demo_canvas.h"
#include "tools/lib/pic_manifest.h"
#include "tools/lib/filectrl_writer.h"

namespace {


// A frame with a middle that hides what lies under it: the windows stand
// over the rivers and the opponent's picture, whose tiles and names would
// otherwise read through the labels.
image_rgba window(int w, int h, int fw, int fh, uint32_t body, uint32_t edge)
{
    demo_canvas p(w, h);
    p.fill(0, 0, fw, fh, body);
    p.frame(0, 0, fw, fh, edge);
    p.frame(2, 2, fw - 4, fh - 4, edge);
    return p.rgba();
}

// The alternate frame, also the help window's ground: that window lays the
// whole picture, so a tab below the frame, under its topic column, says how
// the list is closed (the decision windows cut the frame alone).
image_rgba help_ground()
{
    demo_canvas p(1024, 512);
    p.fill(0, 0, SETU_WIN_FRAME_W, SETU_WIN_FRAME_H, 0xff181018u);
    p.frame(0, 0, SETU_WIN_FRAME_W, SETU_WIN_FRAME_H, 0xffe0c0f0u);
    p.frame(2, 2, SETU_WIN_FRAME_W - 4, SETU_WIN_FRAME_H - 4, 0xffe0c0f0u);
    const int x = SETU_WIN_CLOSE_X, y = SETU_WIN_CLOSE_Y, w = SETU_WIN_CLOSE_W, h = SETU_WIN_CLOSE_H;
    p.fill(x, y, x + w, y + h, 0xf0281828u);
    p.frame(x, y, w, h, 0xffe0c0f0u);
    p.text_in("右クリック・ＥＳＣ：閉じる", x + 8, y + 4, w - 16, h - 8, 0xffffffffu);
    return p.rgba();
}

// The cursor bar at the origin (a command or skill row) and the tile frame
// at (337, 56).
image_rgba bar()
{
    // The bar lies over the hovered row's label: a gold rim round a nearly
    // clear middle, so the label under it still reads.
    demo_canvas p(512, 128);
    p.fill(0, 0, 240, 20, 0x18f0d060u);
    p.frame(0, 0, 240, 20, 0xfff0d060u);
    p.frame(1, 1, 238, 18, 0xa0f0d060u);
    p.frame(337, 56, 40, 66, 0xfff0d060u);
    p.frame(338, 57, 38, 64, 0xfff0d060u);
    return p.rgba();
}

// The name strips: character id n (1..40) at column (40 - n) x 24, and
// the other cast's (128..220) at column (220 - n) x 24 from row 128, the
// name written down the strip one character under the other. The panel
// lays the strip over the left 25 dots of the portrait.
image_rgba name_strips()
{
    // Ids 1..40 from the right of the top row, ids 128..220 (the other
    // cast's guests in the special-match units) from the right of the
    // second, 128 down (up to 42 of them fit: ids from 179).
    demo_canvas p(1024, 256);
    for (int id : demo_picture_cast()) {
        const bool other = id >= 128 && id <= 220;
        if (!other && (id < 1 || id > 40))
            continue;
        const int x = ((other ? 220 : 40) - id) * 24, y = other ? 128 : 0;
        if (x + 24 > 1024)
            continue;
        p.fill(x, y, x + 24, y + 120, 0xe0203050u);
        p.frame(x, y, 24, 120, 0xffa0a0c0u);
        p.text_down(pic_chr_label(id), x + 1, y + 4, 22, 112, 22, 0xffffffffu);
    }
    return p.rgba();
}

// A member's portrait, 60 x 120: the name strip covers its left 25 dots, so
// the figure stands in the rest and carries no name of its own.
image_rgba portrait(int id)
{
    demo_canvas p(64, 128);
    const uint32_t ground = 0xff405070u + static_cast<uint32_t>(id * 0x030507);
    p.fill(0, 0, 60, 120, ground);
    const uint32_t body = 0xff000000u | ((~ground & 0x00fefefeu) / 2 + 0x00404040u);
    p.fill(36, 22, 52, 40, body);  // head
    p.fill(31, 42, 57, 100, body);  // body
    p.frame(0, 0, 60, 120, 0xffe0e0e0u);
    return p.rgba();
}

// The help window's topic buttons: topic t at (0, 48 t), 320 x 48. The
// window lights the hovered topic by laying its own cell over it once more,
// so the ground is half see-through: laid twice it reads clearly stronger.
image_rgba help_topics()
{
    static const char* const names[11] = {"",         "卓の遊び方", "鳴きと上がり", "スキル",   "カード", "おまかせ",
                                          "勇気技",   "ウォーズ",   "セーブ",       "ウォーズ（二）", "セーブ（二）"};
    demo_canvas p(512, 1024);
    for (int t = 1; t <= 10; ++t) {
        p.fill(0, 48 * t, 320, 48 * t + 46, 0x905088c8u);
        p.frame(0, 48 * t, 320, 46, 0xfff0e0a0u);
        p.text_in(names[t], 0, 48 * t, 320, 46, 0xffffffffu);
    }
    return p.rgba();
}

// The card window: frames of card kinds 0..2 at (128 k, 0) and the
// selection mark at (384, 0), each 112 x 178. The card's face covers rows
// 6..161 of them, so the kind's letter and the mark's word keep to the band
// below it.
image_rgba card_frames()
{
    static const char* const kinds[3] = {"B", "Q", "A"};
    static const uint32_t body[3] = {0xe0284070u, 0xe0603028u, 0xe0305828u};
    demo_canvas p(512, 256);
    for (int k = 0; k < 3; ++k) {
        const int x = 128 * k;
        p.fill(x, 0, x + 112, 178, body[k]);
        p.frame(x, 0, 112, 178, 0xfff0e0a0u);
        p.text_in(kinds[k], x, 160, 24, 18, 0xffffffffu);
    }
    // The mark rims the chosen card and tags it in the strip below the face
    // (the face covers (5, 6) to (107, 162)), so the card's name reads.
    p.frame(384, 0, 112, 178, 0xffffff40u);
    p.frame(386, 2, 108, 174, 0xffffff40u);
    p.fill(384 + 40, 163, 384 + 108, 176, 0xffffff40u);
    p.text_in("選択", 384 + 40, 163, 68, 13, 0xff302000u);
    return p.rgba();
}

// The card cursor: a frame the size of a card.
image_rgba card_cursor()
{
    demo_canvas p(128, 256);
    p.frame(0, 0, 112, 178, 0xff80f0ffu);
    p.frame(1, 1, 110, 176, 0xff80f0ffu);
    return p.rgba();
}

// The card faces: character id n (1..128) in the 102 x 156 cell at
// (((n - 1) mod 8) x 156 + 27, ((n - 1) div 8) x 156).
image_rgba card_faces()
{
    // Cells of 156 eight a row, the face 102 wide 27 in: ids from 1, the
    // other cast's (from 180) from row 5.
    demo_canvas p(2048, 2048);
    for (int id : demo_picture_cast()) {
        const int n = id < 128 ? id - 1 : id - 180;
        if (n < 0)
            continue;
        const int x = (n % 8) * 156 + 27, y = (n / 8 + (id < 128 ? 0 : 5)) * 156;
        p.fill(x, y, x + 102, y + 156, 0xff405070u + static_cast<uint32_t>(id * 0x030507));
        p.text_in(pic_chr_label(id), x, y + 50, 102, 40, 0xffffffffu);
    }
    return p.rgba();
}

// A special move's small picture, drawn three in a row.
image_rgba card_move(int id)
{
    demo_canvas p(32, 32);
    p.fill(0, 0, 20, 26, 0xff8040a0u + static_cast<uint32_t>(id * 0x050301));
    p.frame(0, 0, 20, 26, 0xfff0e0a0u);
    return p.rgba();
}

struct picture {
    std::string label;
    image_rgba image;
};

std::vector<picture> pictures()
{
    std::vector<picture> out;
    out.push_back({"CID_MA_WIN_BG_SYS", window(512, 512, 350, 120, 0xff182030u, 0xffc0b080u)});
    out.push_back({"CID_MA_WIN_BG_CHR", window(256, 256, 60, 168, 0xff302018u, 0xffc0b080u)});
    out.push_back({"CID_MA_WIN_CHR_NAME", name_strips()});
    out.push_back({"CID_MA_SELWIN_BG", window(1024, 512, 702, 342, 0xff101828u, 0xfff0e0a0u)});
    out.push_back({"CID_MA_SELWIN_BG2", help_ground()});
    out.push_back({"CID_MA_SELWIN_BAR", bar()});
    out.push_back({"CID_CHRSEL_SETU_ITA3", help_topics()});
    // the target and rule lists' boxes take the top-left of these at their size
    out.push_back({"CID_MA_WIN_BG_WAKU", window(512, 512, 512, 512, 0xd0182838u, 0xfff0e0a0u)});
    out.push_back({"CID_MA_WIN_BG_WAKU_RULE", window(512, 512, 512, 512, 0xd0281828u, 0xfff0e0a0u)});
    out.push_back({"CID_MA_WIN_BG_WAKU_RULE2", window(512, 512, 512, 512, 0xd0202020u, 0xffc0c0c0u)});
    out.push_back({"CID_CARD_ITA", card_frames()});
    out.push_back({"CID_CARD_ITA_ACT", card_cursor()});
    out.push_back({"CID_CARD_BG", window(1024, 512, 706, 420, 0xc0101828u, 0xfff0e0a0u)});
    out.push_back({"CID_CARD_SD_A", card_faces()});
    for (int id : demo_picture_cast()) {
        const char* code = chr_code_get(id);
        if (code && code[0]) {
            out.push_back({std::string("CID_CHR_BTL_COM_") + code, portrait(id)});
            out.push_back({std::string("CID_SD_CARD_") + code, card_move(id)});
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> demo_selwin_labels()
{
    std::vector<std::string> labels;
    for (const picture& p : pictures())
        labels.push_back(p.label);
    return labels;
}

image_rgba demo_selwin_picture(const std::string& label)
{
    for (picture& p : pictures())
        if (p.label == label)
            return std::move(p.image);
    return {};
}

bool demo_selwin_items(std::vector<arc_item>& items, std::string& error)
{
    for (const picture& p : pictures())
        if (!demo_picture_item(p.label.c_str(), p.image, items, error))
            return false;
    return true;
}
