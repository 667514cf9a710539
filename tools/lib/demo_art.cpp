// The demo pictures of the title road that say what they are (demo_art.h).
#include "tools/lib/demo_art.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "flow/name_entry.h"
#include "tools/lib/demo_canvas.h"
#include "tools/lib/pic_manifest.h"

namespace {

constexpr uint32_t INK = 0xffffffffu, GOLD = 0xfff0d070u, EDGE = 0xffd8dcf0u;
// The slot rows' open foot (from this row of each 180-dot row) and the
// band the slot screen's ground shows through it.
constexpr int SLOT_FOOT_Y = 160;
constexpr uint32_t SLOT_FOOT = 0xff140e12u;

bool is(const char* label, const char* want) { return std::strcmp(label, want) == 0; }

// A ground falling from one colour to another, top to bottom.
void ground(demo_canvas& c, uint32_t top, uint32_t bottom)
{
    for (int y = 0; y < c.h; ++y) {
        uint32_t argb = 0xff000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = int(top >> shift & 0xff), b = int(bottom >> shift & 0xff);
            argb |= uint32_t(a + (b - a) * y / std::max(1, c.h - 1)) << shift;
        }
        c.fill(0, y, c.w, y + 1, argb);
    }
}

// A button: a rounded, framed plate with its text.
void button(demo_canvas& c, int x, int y, int w, int h, const char* text, uint32_t body, uint32_t ink)
{
    c.fill(x + 2, y, x + w - 2, y + h, body);
    c.fill(x, y + 2, x + w, y + h - 2, body);
    c.frame(x + 1, y + 1, w - 2, h - 2, EDGE);
    c.text_in(text, x + 2, y + 1, w - 4, h - 2, ink);
}

// A window: a dark body inside a two-line frame. The body is opaque: the
// boxes, plates and the kana board drawn with it open over other screens'
// words (the slot rows' lines, the new game's slot plate), which would read
// through a see-through body.
void window(demo_canvas& c, int x, int y, int w, int h)
{
    c.fill(x, y, x + w, y + h, 0xff182038u);
    c.frame(x, y, w, h, EDGE);
    c.frame(x + 3, y + 3, w - 6, h - 6, 0xff8090b0u);
}

image_rgba title(bool second)
{
    demo_canvas c(1280, 720);
    ground(c, second ? 0xff301838u : 0xff182848u, second ? 0xff100810u : 0xff080c18u);
    c.fill(120, 150, 1160, 154, GOLD);
    c.fill(120, 286, 1160, 290, GOLD);
    c.text_centred("麻雀ＴＡＶ", 168, 96, 0xfff4f0e0u);
    c.text_centred("リーチ麻雀と仲間たちの物語", 300, 28, 0xffc8d0e8u);
    return c.rgba();
}

// The title rows: row k at (0, 96 k), 384 x 96, of which the top 80 are
// the row's place on the screen.
image_rgba title_rows()
{
    demo_canvas c(384, 384);
    for (int k = 0; k < 4; ++k)
        button(c, 8, 96 * k + 6, 368, 68, demo_title_row_text(k), 0xe0203050u, INK);
    return c.rgba();
}

// A keyboard page: each key of the key table at its place (the picture
// stands 76 pixels below the entry's origin).
image_rgba keyboard(int page)
{
    demo_canvas c(540, 240);
    window(c, 0, 0, 540, 240);
    for (const name_key& k : name_key_tbl) {
        const char* text = k.kana[page];
        if (text[0] == '#') {
            switch (text[1]) {
            case 'A': text = "゛"; break;
            case 'B': text = "゜"; break;
            case 'D': text = page == 0 ? "カナへ" : "かなへ"; break;
            case 'E': text = "消す"; break;
            case 'F': text = "決定"; break;
            default: text = ""; break;
            }
        }
        const bool function = k.column == 10;
        button(c, k.x, k.y - 76, k.w - 1, k.h - 1, text, function ? 0xff604818u : 0xff283858u, INK);
    }
    return c.rgba();
}

// The yes/no buttons: "いいえ" at (0, 0), "はい" at (0, 64), 180 x 44 each,
// and the hover glow at (0, 128).
image_rgba yesno_buttons()
{
    demo_canvas c(180, 192);
    button(c, 0, 0, 180, 44, "いいえ", 0xff283858u, INK);
    button(c, 0, 64, 180, 44, "はい", 0xff285838u, INK);
    c.fill(0, 128, 180, 172, 0x80ffffe0u);
    c.frame(0, 128, 180, 44, GOLD);
    return c.rgba();
}

// The names of the screens whose grounds carry one. The menus' shared
// ground (CID_CHRSEL_BG_VS) names none: it lies under the partner and
// four-seat choices, the four-player result and every menu that keeps the
// shell's ground.
const char* screen_name(const char* label)
{
    static const struct {
        const char* label;
        const char* name;
    } names[] = {
        {"CID_LOAD_BG", "ロード"}, {"CID_SAVE_BG", "セーブ"}, {"CID_VLT_NAME_BG", "主人公の名前"},
    };
    for (const auto& n : names)
        if (is(label, n.label))
            return n.name;
    return nullptr;
}

}  // namespace

const char* demo_title_row_text(int row)
{
    static const char* const rows[4] = {"はじめから", "つづきから", "ギャラリー", "ゲーム終了"};
    return row >= 0 && row < 4 ? rows[row] : "";
}

image_rgba demo_art(const char* label, uint32_t w, uint32_t h)
{
    if (is(label, "CID_TITLE") || is(label, "CID_TITLE_W") || is(label, "CID_TITLE2") || is(label, "CID_TITLE2_W"))
        return title(std::strncmp(label, "CID_TITLE2", 10) == 0);
    if (is(label, "CID_TITLE_SEL"))
        return title_rows();
    if (is(label, "CID_VLT_NAMEMAKE1_20") || is(label, "CID_VLT_NAMEMAKE2_20"))
        return keyboard(is(label, "CID_VLT_NAMEMAKE2_20") ? 1 : 0);
    if (is(label, "CID_YESNO_BTN"))
        return yesno_buttons();
    demo_canvas c{int(w), int(h)};
    if (is(label, "CID_TEX_SYS_PARA")) {
        // The menus' currency lines: QP digits (16 x 24, digit d at x 16 d)
        // on the row at y 136, ember digits on the row at y 168, each row's
        // unit at x 192.
        static const char* const units[2] = {"QP", PIC_EMBER_WORD};
        for (int r = 0; r < 2; ++r) {
            const int y = 136 + 32 * r;
            for (int d = 0; d < 10; ++d) {
                const char digit[2] = {char('0' + d), 0};
                c.text_in(digit, 16 * d, y, 16, 24, INK);
            }
            c.fill(192, y, 240, y + 24, 0xff283048u);
            c.text_in(units[r], 192, y, 48, 24, GOLD);
        }
        return c.rgba();
    }
    if (is(label, "CID_RANK_SEL_BG")) {
        // The talk setting's plate (164 x 22) and its labels (144 x 18 at
        // y 64 + 18 v): the talk before a match as the wins choose it, always
        // the first one, always the later one.
        window(c, 0, 0, 164, 22);
        static const char* const talks[3] = {"会話：勝敗で変化", "会話：初対面", "会話：再会"};
        for (int v = 0; v < 3; ++v)
            c.text_in(talks[v], 0, 64 + 18 * v, 144, 18, INK);
        return c.rgba();
    }
    if (is(label, "CID_SAVELOAD_INFO_BG")) {
        // The plate a new game shows over the slots until it is clicked away:
        // what the slot screen is for, and how the plate goes.
        window(c, 0, 0, c.w, c.h);
        c.text_in("データを保存するＳＬＯＴを選んでください", 24, 28, c.w - 48, 32, INK);
        c.text_in("（クリックで閉じます）", 24, 76, c.w - 48, 24, GOLD);
        return c.rgba();
    }
    if (is(label, "CID_YESNO_BG") || is(label, "CID_YESNO_BG2") || is(label, "CID_MES_INFO_ITA")) {
        window(c, 0, 0, c.w, c.h);
        return c.rgba();
    }
    if (is(label, "CID_VLT_YAZI20")) {
        // The key cursor: an arrow pointing right at the hovered key. It
        // stands just left of the key, over the neighbouring key's right
        // edge, so it keeps to the cell's last ten columns, clear of that
        // key's letter.
        for (int y = 4; y < 20; ++y) {
            const int reach = 8 - std::abs(y - 12);
            c.fill(14, y, 14 + reach, y + 1, GOLD);
        }
        return c.rgba();
    }
    if (is(label, "CID_VLT_NAMEPOSBAR_20")) {  // the typing place: a bar under the cell
        c.fill(2, 20, 20, 23, GOLD);
        return c.rgba();
    }
    if (is(label, "CID_VLT_NAMEXX_20")) {  // an empty place: a dim dot
        c.fill(8, 8, 12, 12, 0x80c0c8e0u);
        return c.rgba();
    }
    const int id = pic_chr_id(label);
    if (id > 0) {
        pic_chr_paint(c, 0, 0, c.w, c.h, id);
        return c.rgba();
    }
    uint32_t hash = 2166136261u;
    for (const char* p = label; *p; ++p)
        hash = (hash ^ uint8_t(*p)) * 16777619u;
    const uint32_t top = 0xff000000u | (0x30 + (hash & 0x3f)) << 16 | (0x30 + (hash >> 8 & 0x3f)) << 8 |
                         (0x40 + (hash >> 16 & 0x3f));
    ground(c, top, 0xff000000u | ((top >> 2) & 0x3f3f3f));
    c.frame(0, 0, c.w, c.h, 0xffa0a8c0u);
    if (const char* name = screen_name(label))
        c.text_in(name, 16, 8, std::min(c.w - 32, 320), std::min(c.h - 16, 40), INK);
    // The name entry's guide, above the name (the entry stands from y 208).
    if (is(label, "CID_VLT_NAME_BG"))
        c.text_centred("名前をいれてください（６文字まで・「決定」で次へ）", 150, 28, GOLD);
    // The four slot rows cover the whole screen. How the list is left is
    // said once, under the last row: each row's foot (under its values,
    // which end at y 160) is left open, and the screen's ground shows a
    // dark band there, the last one carrying the words.
    if (is(label, "CID_SAVE_ITA"))
        c.fill(1, SLOT_FOOT_Y, c.w - 1, 180 - 1, 0x00000000u);
    if (is(label, "CID_LOAD_BG") || is(label, "CID_SAVE_BG"))
        for (int row = 0; row < 4; ++row) {
            const int y = 180 * row + SLOT_FOOT_Y;
            c.fill(1, y, c.w - 1, y + 180 - 1 - SLOT_FOOT_Y, SLOT_FOOT);
            if (row == 3)
                c.text_in(pic_back_words, 372, y + 1, 380, 180 - 2 - SLOT_FOOT_Y, GOLD);
        }
    return c.rgba();
}
