// The hero's name in the table's name pictures (see hero_name.h).
#include "table/hero_name.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/tex.h"
#include "app/tga_text.h"
#include "flow/content.h"
#include "flow/roster.h"

#include <cstdio>

namespace {

// The tallest letters a name is written in.
constexpr int NAME_HEIGHT_MAX = 28;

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

tex_slot* hero_name_sheet_load(const char* label, const hero_name_cell* cells, int n)
{
    tex_slot* t = tga_load(label);
    if (t && !t->tga) {
        // not a picture container: shown as it stands
        tex_free(t);
        return tex_load(label);
    }
    if (!t)
        return nullptr;
    const char* name = chr_name_get(HERO_NAME_CHR);
    for (int i = 0; i < n; ++i)
        hero_name_cell_paint(t->tga, cells[i], name);
    tga_upload(t);
    return t;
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

tex_slot* mj_face_load(int chr_id)
{
    const char* code = chr_code_get(chr_id);
    if (!code || !code[0])
        return nullptr;
    char label[64];
    std::snprintf(label, sizeof label, "CID_MJ_FACE_%s", code);
    if (chr_id != HERO_NAME_CHR && chr_id != 39)
        return tex_load(label);
    const hero_name_cell band{0, 60, 128, 40, false};
    return hero_name_sheet_load(label, &band, 1);
}
