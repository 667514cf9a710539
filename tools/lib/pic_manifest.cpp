// The picture manifest: the shared menu widgets' block, the root menu, the
// new game and the guide, the merge of every block and the placeholders.
#include "tools/lib/pic_manifest.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "flow/content.h"
#include "tools/lib/demo_canvas.h"

namespace {

uint32_t hash_of(const std::string& s)
{
    uint32_t h = 2166136261u;
    for (char c : s)
        h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

uint32_t panel_colour(const std::string& label)
{
    const uint32_t h = hash_of(label);
    return 0xff000000u | (0x30 + (h & 0x3f)) << 16 | (0x30 + (h >> 8 & 0x3f)) << 8 | (0x40 + (h >> 16 & 0x3f));
}

// The demo cast that has pictures in the menus.
const int cast_ids[] = {40, 39, 1, 38, 3, 16, 28, 34, 37};

void root_family(pic_block& b, const char* prefix, std::initializer_list<int> numbers)
{
    for (int n : numbers) {
        char label[64];
        std::snprintf(label, sizeof label, "%s_%d", prefix, n);
        b.push_back(pic_plate(label, 216, 76));
        std::snprintf(label, sizeof label, "%s_ACT_%d", prefix, n);
        b.push_back(pic_plate(label, 216, 76));
    }
}

const char* glyph_text(uint32_t g)
{
    static const char* const marks[] = {".", "%", ":", "*", "/", "+", "-", "#"};
    static char digit[4];
    if (g < 10) {
        std::snprintf(digit, sizeof digit, "%u", g);
        return digit;
    }
    return marks[(g - 10) % 8];
}

}  // namespace

pic_entry pic_panel(const std::string& label, uint32_t w, uint32_t h)
{
    return {label, w, h, pic_shape::panel, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

pic_entry pic_plate(const std::string& label, uint32_t w, uint32_t h)
{
    return {label, w, h, pic_shape::plate, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

pic_entry pic_clear(const std::string& label, uint32_t w, uint32_t h)
{
    return {label, w, h, pic_shape::clear, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

pic_entry pic_glyphs(const std::string& label, uint32_t w, uint32_t h, uint32_t cw, uint32_t ch, uint32_t sx,
                     uint32_t sy, uint32_t cells, uint32_t ox, uint32_t oy)
{
    return {label, w, h, pic_shape::glyphs, cw, ch, sx, sy, cells, ox, oy, 0, 0};
}

pic_entry pic_captions(const std::string& label, uint32_t w, uint32_t h, uint32_t cw, uint32_t ch, uint32_t sy,
                       uint32_t cells)
{
    return {label, w, h, pic_shape::captions, cw, ch, 0, sy, cells, 0, 0, 0, 0};
}

bool pic_plate_opaque(uint32_t w, uint32_t h, uint32_t x, uint32_t y)
{
    if (x >= w || y >= h)
        return false;
    const uint32_t c = h / 3;
    const uint32_t rx = w - 1 - x, ry = h - 1 - y;
    return !(x + y < c || rx + y < c || x + ry < c || rx + ry < c);
}

const pic_block& pic_block_menus1()
{
    static const pic_block block = [] {
        pic_block b;
        // Root menu.
        b.push_back(pic_panel("CID_BG_00", 1280, 720));
        b.push_back(pic_panel("CID_ROOT_BG", 1280, 720));
        root_family(b, "CID_ROOT_ITA", {1, 2, 3, 4, 5, 6, 9});
        root_family(b, "CID_R2_ROOT_ITA", {1, 2, 3, 4, 5, 6, 9});
        root_family(b, "CID_MIX_ROOT_ITA", {1, 3, 4, 5, 6, 7, 8, 9});
        // The status plate (380 x 60 at the top left) over a strip of 13
        // glyphs of 12 x 16 from y 64, 16 apart: digits, then the decimal
        // point, the rate mark and the hours mark.
        b.push_back(pic_glyphs("CID_ROOT_KAZ", 512, 128, 12, 16, 16, 0, 13, 0, 64));
        // Button list.
        b.push_back(pic_plate("CID_BTN_BG", 120, 34));
        b.push_back(pic_plate("CID_BTN_ACT", 120, 34));
        b.push_back(pic_captions("CID_BTN_NAME", 128, 256, 120, 34, 36, 7));
        // The shared window picture: the frame at (80, 80).
        pic_entry gamewin{"CID_TEX_GAMEWIN", 512, 512, pic_shape::frame16, 0, 0, 0, 0, 0, 0, 0, 80, 80};
        b.push_back(gamewin);
        // Skill info window, parameter panel.
        b.push_back(pic_panel("CID_WAZA_INFO_BG", 512, 512));
        b.push_back(pic_panel("CID_WAZA_BB_BG", 512, 128));
        b.push_back(pic_panel("CID_VS_INFO_BG", 512, 128));
        for (const char* l : {"CID_CHRSEL_VIEW_PARA_NAME_V2", "CID_CHRSEL_VIEW_PARA_NAME_UP", "CID_CHRSEL_VIEW_PARA_NAME_SP"})
            b.push_back(pic_captions(l, 640, 1024, 320, 25, 25, 40));
        // Points digits 20 x 22 at (0, 24 d).
        b.push_back(pic_glyphs("CID_CHRSEL_VIEW_PARA_TEN", 128, 256, 20, 22, 0, 24, 10));
        b.push_back(pic_panel("CID_CHRSEL_VIEW_PARA_TUYOSA", 128, 128));
        b.push_back(pic_panel("CID_CHRSEL_WIN_MARK", 64, 32));
        // Detail windows: the shell's digit sheet (12 x 20 digits at (0, 24 d);
        // its glyphs, marks and grade marks lie to their right and below),
        // the item icons (20 x 20, icon n at ((n mod 8) 20, (n / 8 + 5) 20)),
        // the skill-kind icons (32 x 16 at (0, 18 k)) and a name per 24-pixel
        // row for the cast.
        b.push_back(pic_glyphs("CID_CHRSEL_STAT_KAZ", 128, 512, 12, 20, 0, 24, 10));
        b.push_back(pic_glyphs("CID_TEX_ITEM_MARK", 160, 512, 20, 20, 20, 0, 8, 0, 100));
        b.push_back(pic_glyphs("CID_CHRSEL_VIEW_WAZA_TYPE", 32, 512, 32, 16, 0, 18, 19));
        b.push_back(pic_captions("CID_CHRSEL_STAT_CHR_NAME", 256, 1024, 248, 22, 24, 42));
        // Explanation window, guide, FAQ.
        b.push_back(pic_panel("CID_CHRSEL_SETU_INFO", 1280, 720));
        b.push_back(pic_panel("CID_CHRSEL_SETU_INFO2", 1280, 720));
        // Topic plates: the lit form of topic t at (0, 48 t), the plain one
        // at (320, 48 t).
        for (const char* l : {"CID_CHRSEL_SETU_ITA", "CID_CHRSEL_SETU_ITA2"}) {
            pic_entry ita = pic_captions(l, 1024, 1024, 320, 48, 48, 20);
            ita.frame_x = 320;
            b.push_back(ita);
        }
        b.push_back(pic_plate("CID_CHRSEL_SETU_SEL", 176, 16));
        b.push_back(pic_panel("CID_CHRSEL_SETU_WAZA", 256, 256));
        b.push_back(pic_captions("CID_CHRSEL_SETU_WAZA_NAME", 1024, 1024, 176, 20, 20, 50));
        b.push_back(pic_panel("CID_FAQ_BG", 1280, 720));
        b.push_back(pic_panel("CID_FAQ_BG2", 1280, 720));
        b.push_back(pic_panel("CID_FAQ_BG3", 1280, 720));
        // New game's option menu (labels of our own).
        b.push_back(pic_panel("CID_NEW_OPT", 1024, 512));
        b.push_back(pic_plate("CID_NEW_OPT_ACT", 320, 400));
        // Rank screen.
        b.push_back(pic_panel("CID_CHRSEL_BG_RANK", 1280, 720));
        b.push_back(pic_panel("CID_CHRSEL_RANK_MODE", 1024, 1024));
        b.push_back(pic_panel("CID_CHRSEL_RANK_CHR", 256, 512));
        b.push_back(pic_panel("CID_CHRSEL_RANK_BG", 1024, 256));
        b.push_back(pic_panel("CID_CHRSEL_RANK_BG2", 1024, 256));
        b.push_back(pic_panel("CID_CHR_FACE40_MAX", 40, 40));
        b.push_back(pic_panel("CID_CHR_FACE28_MAX", 28, 28));
        // Per character of the demo cast.
        for (int id : cast_ids) {
            const char* code = chr_code_get(id);
            if (!code || !code[0])
                continue;
            b.push_back(pic_panel(std::string("CID_CHR_STAND_") + code, 512, 576));
            b.push_back(pic_panel(std::string("CID_CHR_S_SD_00_") + code, 128, 128));
            b.push_back(pic_panel(std::string("CID_CHR_FACE32_") + code, 32, 32));
            b.push_back(pic_panel(std::string("CID_CHR_FACE40_") + code, 40, 40));
        }
        return b;
    }();
    return block;
}

const std::vector<pic_entry>& pic_manifest()
{
    static const std::vector<pic_entry> all = [] {
        std::vector<pic_entry> out;
        std::set<std::string> seen;
        for (const pic_block* b : {&pic_block_menus1(), &pic_block_menus2(), &pic_block_camp(), &pic_block_after(),
                                 &pic_block_roll()})
            for (const pic_entry& e : *b)
                if (seen.insert(e.label).second)
                    out.push_back(e);
        return out;
    }();
    return all;
}

const pic_entry* pic_find(const std::string& label)
{
    for (const pic_entry& e : pic_manifest())
        if (e.label == label)
            return &e;
    return nullptr;
}

image_rgba pic_make(const pic_entry& e)
{
    demo_canvas c{int(e.w), int(e.h)};
    const uint32_t panel = panel_colour(e.label);
    switch (e.shape) {
    case pic_shape::panel:
        c.fill(0, 0, c.w, c.h, 0xffe0e0e0);
        c.fill(2, 2, c.w - 2, c.h - 2, panel);
        c.text_centred(e.label.c_str(), c.h / 2 - std::clamp(c.h / 4, 8, 40), std::clamp(c.h / 4, 8, 40), 0xffffffff);
        break;
    case pic_shape::plate:
        for (uint32_t y = 0; y < e.h; ++y)
            for (uint32_t x = 0; x < e.w; ++x)
                if (pic_plate_opaque(e.w, e.h, x, y))
                    c.fill(int(x), int(y), int(x) + 1, int(y) + 1, panel);
        c.text_in(e.label.c_str(), int(e.h / 3), 0, int(e.w - 2 * (e.h / 3)), int(e.h), 0xffffffff);
        break;
    case pic_shape::glyphs:
        if (e.origin_y > 0) {
            c.fill(0, 0, c.w, int(e.origin_y), panel);
            c.text_in(e.label.c_str(), 0, 0, c.w, int(e.origin_y), 0xffffffff);
        }
        for (uint32_t g = 0; g < e.cells; ++g) {
            const int x = int(e.origin_x + e.step_x * g), y = int(e.origin_y + e.step_y * g);
            c.text_in(glyph_text(g), x, y, int(e.cell_w), int(e.cell_h), 0xffffffff);
        }
        break;
    case pic_shape::captions:
        for (uint32_t g = 0; g < e.cells; ++g) {
            const int x = int(e.origin_x + e.step_x * g), y = int(e.origin_y + e.step_y * g);
            char text[16];
            std::snprintf(text, sizeof text, "%u", g);
            c.fill(x, y, x + int(e.cell_w), y + int(e.cell_h), panel);
            c.text_in(text, x, y, int(e.cell_w), int(e.cell_h), 0xffffffff);
            if (e.frame_x > 0) {  // the second column: the plain forms
                const int x2 = x + int(e.frame_x);
                c.fill(x2, y, x2 + int(e.cell_w), y + int(e.cell_h), (panel & 0xff000000u) | ((panel >> 1) & 0x7f7f7f));
                c.text_in(text, x2, y, int(e.cell_w), int(e.cell_h), 0xffd0d0d0);
            }
        }
        break;
    case pic_shape::frame16: {
        const int fx = int(e.frame_x), fy = int(e.frame_y), s = 240, b = 16;
        c.fill(fx, fy, fx + s, fy + s, 0xffd8dcf0);
        c.fill(fx + 3, fy + 3, fx + s - 3, fy + s - 3, 0xff303850);
        c.fill(fx + b, fy + b, fx + s - b, fy + s - b, 0xc0102040);
        break;
    }
    case pic_shape::clear:
        break;
    }
    for (const pic_mark& m : e.marks) {
        const int x = int(m.x), y = int(m.y), w = int(m.w), h = int(m.h);
        if (m.filled)
            c.fill(x, y, x + w, y + h, panel);
        c.text_in(m.text.c_str(), x, y, w, h, 0xffffffff);
    }
    return c.rgba();
}
