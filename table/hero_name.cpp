// The hero's name in the table's name pictures (see hero_name.h).
#include "table/hero_name.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/tex.h"
#include "app/tga_text.h"
#include "flow/content.h"
#include "flow/roster.h"
#include "table/chr_para.h"

#include <cstdio>

namespace {

// The tallest letters a name is written in.
constexpr int NAME_HEIGHT_MAX = 28;
// The widest plate over a figure's head.
constexpr int PLATE_TOP_W = 136;

// The byte length of the CP932 character at p.
int char_bytes(const char* p)
{
    const uint8_t lead = uint8_t(*p);
    return ((lead >= 0x81 && lead <= 0x9f) || (lead >= 0xe0 && lead <= 0xfc)) && p[1] ? 2 : 1;
}

int char_count(const char* s)
{
    int n = 0;
    for (const char* p = s; *p; p += char_bytes(p))
        ++n;
    return n;
}

}  // namespace

void hero_name_cell_paint(uint8_t* tga, const hero_name_cell& c, const char* name)
{
    if (!tga || !name)
        return;
    const int iw = tga_width(tga), ih = tga_height(tga);
    const int x0 = std::max(c.x + 1, 0), y0 = std::max(c.y + 1, 0);
    const int x1 = std::min(c.x + c.w - 1, iw), y1 = std::min(c.y + c.h - 1, ih);
    if (x0 >= x1 || y0 >= y1)
        return;
    uint8_t* px = tga_pixels(tga);
    const int gx = std::clamp(c.x + 2, x0, x1 - 1), gy = std::clamp(c.y + 2, y0, y1 - 1);
    uint8_t ground[4];
    std::memcpy(ground, px + (size_t(gy) * iw + gx) * 4, 4);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            std::memcpy(px + (size_t(y) * iw + x) * 4, ground, 4);
    const int n = char_count(name);
    if (n == 0)
        return;
    const int room_w = x1 - x0 - 2, room_h = y1 - y0 - 2;
    if (c.down) {
        int h = std::min({room_w, room_h / n, NAME_HEIGHT_MAX});
        if (h < 6)
            return;
        int y = y0 + 1 + (room_h - h * n) / 2;
        for (const char* p = name; *p; p += char_bytes(p), y += h) {
            char one[3] = {p[0], char_bytes(p) == 2 ? p[1] : '\0', '\0'};
            if (std::strcmp(one, "ー") == 0)
                std::strcpy(one, "｜");  // the long-vowel bar stands upright in a column
            tga_text_draw(tga, x0 + 1 + (room_w - tga_text_width(one, h)) / 2, y, one, h, 0xffffffffu);
        }
        return;
    }
    int h = std::min(room_h, NAME_HEIGHT_MAX);
    while (h > 6 && tga_text_width(name, h) > room_w)
        --h;
    tga_text_draw(tga, x0 + 1 + (room_w - tga_text_width(name, h)) / 2, y0 + 1 + (room_h - h) / 2, name, h,
                  0xffffffffu);
}

hero_name_cell chr_name_plate(int x, int y, int w, int h, bool cut_out, bool on_top)
{
    if (on_top) {
        // Over the head (a disc of a sixth of the box's lesser side, its
        // centre a quarter down), no wider than the step at which the
        // special list lays its members.
        const int r = std::max(2, std::min(w, h) / 6), head_y = y + h / 4;
        const int pw = std::min(w - 2, PLATE_TOP_W), ph = 36;
        return {x + w / 2 - pw / 2, std::max(y, head_y - r - ph - 8), pw, ph, false};
    }
    const int th = std::clamp(h / 5, 10, 40);
    // A standing figure keeps its plate to its right side (the selection
    // scenes lay their lists over its left side); a narrower cut-out one
    // insets it by a sixth each side; a face takes the whole width.
    const bool standing = cut_out && w >= 400, inset = cut_out && w >= 64;
    const int px = standing ? x + w * 19 / 32 : inset ? x + w / 6 : x + 1;
    const int pw = standing ? w * 3 / 8 : inset ? w - w / 3 : w - 2;
    return {px, y + h - th - 4, pw, th + 3, false};
}

namespace {

// Name sheets: one cell per character id, id's at (x + dx id, dy id),
// w x h; `down`: the name runs down the cell. A sheet may have two rows.
struct named_sheet {
    const char* label;
    int x, dx, dy, w, h;
    bool down;
};
constexpr named_sheet name_sheets[] = {
    {"CID_CHRSEL_STAT_CHR_NAME", 0, 0, 24, 248, 22, false},      // the cards' name strips
    {"CID_CHRSELV4_CHR_NAME", 0, 0, 24, 116, 20, false},         // the four-seat choice's seats
    {"CID_CHRSEL_ST_CHRNAME", 0, 0, 32, 128, 24, false},         // the start partner's rows
    {"CID_CHRSEL_VIEW_PARA_NAME", 0, 0, 32, 240, 28, false},     // the partner view
    {"CID_CHRSEL_VIEW_PARA_NAME_V2", 0, 0, 25, 320, 25, false},  // the partner view, second data
    {"CID_ABI_NAKAMA_NAME", 0, 0, 24, 180, 23, false},           // the camp's abilities page
    {"CID_ABI_HENSEI_NAME", 0, 0, 24, 228, 23, false},           // the camp's party and info pages
    {"CID_HENSEI_ITEM_NAME_CHR_V2", 0, 0, 20, 178, 20, false},   // the party page's member cards
    {"CID_MA_CHR_NAME", 0, 0, 20, 160, 20, false},               // the table's seat plates
    {"CID_MA_CHR_NAME", 256, 0, 24, 168, 23, false},             // the four-seat score panels
    {"CID_MA_WIN_CHR_NAME", 960, -24, 0, 24, 120, true},         // the table windows' strips
};

// Character pictures "<prefix><code>" with a name plate: the figure in the
// box (x, y, w, h) (w, h 0: the whole picture), the plate as
// chr_name_plate puts it.
struct named_figure {
    const char* prefix;
    int x, y, w, h;
    bool cut_out, on_top;
};
constexpr named_figure figures[] = {
    {"CID_CHR_STAND_", CHR_STAND_FIGURE_X, 0, CHR_STAND_FIGURE_W, 576, true, true},  // the menus' and camp's stand
    {"CID_CHR_STAND_C_", 0, 0, 0, 0, true, false},      // the ending's pairs
    {"CID_CHR_STAND_P4_", 0, 160, 250, 550, true, false},  // the four-seat turn column
    {"CID_CHR_STAND_B_", 341, 64, 341, 448, true, false},  // the two-seat opponent
    {"CID_CHR_INFO_", 0, 0, 228, 256, false, false},    // the party page's info panel
    {"CID_CHR_FACE58_", 0, 0, 0, 0, false, false},      // the menus' faces
    {"CID_CHR_FACE_ST_", 0, 0, 0, 0, false, false},
    {"CID_CHR_FACE_CV_", 0, 0, 0, 0, false, false},
    {"CID_CHR_FACE28_", 0, 0, 0, 0, false, false},
    {"CID_CHR_FACE32_", 0, 0, 0, 0, false, false},
    {"CID_CHR_FACE40_", 0, 0, 0, 0, false, false},
    {"CID_CHR_FACE42_", 0, 0, 0, 0, false, false},
    {"CID_CHR_FACE46_", 0, 0, 0, 0, false, false},
    {"CID_CHR_PARTY_", 0, 0, 0, 0, false, false},
    {"CID_CHR_PARTY_W_", 0, 0, 0, 0, false, false},
    {"CID_CHR_PARTY_W2_", 0, 0, 0, 0, false, false},
};

// The hero ids whose cells and pictures carry the name.
constexpr int hero_ids[] = {39, HERO_NAME_CHR};

}  // namespace

int hero_name_cells(const char* label, int w, int h, hero_name_cell* out, int max)
{
    if (!label || !out || max <= 0)
        return 0;
    int n = 0;
    for (const named_sheet& s : name_sheets)
        if (std::strcmp(label, s.label) == 0)
            for (int id : hero_ids)
                if (n < max)
                    out[n++] = {s.x + s.dx * id, s.dy * id, s.w, s.h, s.down};
    if (n > 0)
        return n;
    if (std::strcmp(label, "CID_CARD_SD_B") == 0) {
        // the charge log's cards, 41 x 61, the name down the card
        for (int id : hero_ids) {
            int u = 0, v = 0;
            if (n < max && para_card_face_cell(id, u, v))
                out[n++] = {u, v, 41, 61, true};
        }
        return n;
    }
    if (std::strcmp(label, "CID_SD_CHR_PARTY") == 0) {
        // 100 x 100 cells, eight a row, the figure 52 wide from x 24 with
        // its name along the bottom 24 rows.
        out[0] = {24 + 100 * ((HERO_NAME_CHR - 1) % 8), 100 * ((HERO_NAME_CHR - 1) / 8) + 76, 52, 24, false};
        return 1;
    }
    const size_t len = std::strlen(label);
    for (int id : hero_ids) {
        const char* code = chr_code_get(id);
        const size_t code_len = code ? std::strlen(code) : 0;
        if (code_len == 0 || len <= code_len || std::strcmp(label + len - code_len, code) != 0)
            continue;
        const std::string_view prefix(label, len - code_len);
        if (prefix == "CID_MJ_FACE_") {
            out[0] = {0, 60, 128, 40, false};  // across the face's middle
            return 1;
        }
        if (prefix == "CID_CHR_BTL_P1_" || prefix == "CID_CHR_BTL_P2_") {
            out[0] = {0, 0, 128, 40, false};  // the member panel's top band
            return 1;
        }
        for (const named_figure& f : figures) {
            if (prefix != f.prefix)
                continue;
            const hero_name_cell p = chr_name_plate(f.x, f.y, f.w ? f.w : w, f.h ? f.h : h, f.cut_out, f.on_top);
            // the cell's rim is the plate's edge: its inside is the plate
            out[0] = {p.x - 1, p.y - 1, p.w + 2, p.h + 2, false};
            return 1;
        }
    }
    return 0;
}

tex_slot* hero_pic_load(const char* label)
{
    hero_name_cell cells[4];
    // a first look by name alone: the size only places figure plates
    if (hero_name_cells(label, 1, 1, cells, 4) == 0)
        return nullptr;
    tex_slot* t = tga_load(label);
    if (t && !t->tga) {
        tex_free(t);  // not a picture container: the plain load shows it
        return nullptr;
    }
    if (!t)
        return nullptr;
    hero_pic_name(t, label);
    return t;
}

void hero_pic_name(tex_slot* t, const char* label)
{
    hero_pic_paint(t, label);
    tga_upload(t);
}

void hero_pic_paint(tex_slot* t, const char* label)
{
    hero_name_cell cells[4];
    // the picture may sit in a larger canvas, at (ox, oy)
    const int w = t->pic_w > 0 ? t->pic_w : tga_width(t->tga), h = t->pic_h > 0 ? t->pic_h : tga_height(t->tga);
    const int n = hero_name_cells(label, w, h, cells, 4);
    const char* name = chr_name_get(HERO_NAME_CHR);
    for (int i = 0; i < n; ++i) {
        cells[i].x += t->ox;
        cells[i].y += t->oy;
        hero_name_cell_paint(t->tga, cells[i], name);
    }
}

tex_slot* hero_name_cut(const tex_slot* sheet, int sx, int sy, int w, int h, const hero_name_cell& band,
                        const char* name)
{
    if (!sheet || !sheet->tga || w <= 0 || h <= 0)
        return nullptr;
    tex_slot* t = tga_create(w, h);
    if (t && !t->tga) {
        tex_free(t);
        return nullptr;
    }
    if (!t)
        return nullptr;
    tga_copy_rect(sheet, t, 0, 0, sx, sy, w, h);
    hero_name_cell_paint(t->tga, band, name);
    tga_upload(t);
    return t;
}

bool mj_face_label(int chr_id, char* label, int size)
{
    const char* code = chr_code_get(chr_id);
    if (!code || !code[0])
        return false;
    std::snprintf(label, size_t(size), "CID_MJ_FACE_%s", code);
    return true;
}

tex_slot* mj_face_load(int chr_id)
{
    char label[64];
    return mj_face_label(chr_id, label, sizeof label) ? tex_load(label) : nullptr;
}
