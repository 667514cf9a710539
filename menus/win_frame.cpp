// Window frames, the popup window's closer and the wars queries.
#include "menus/win_frame.h"

#include <algorithm>

#include "app/mem_tag.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/texfile.h"
#include "flow/menu_shell.h"
#include "flow/save.h"

namespace {

// Builds window pictures by cutting a shared frame into nine parts and copying them into a new CPU
// image in tiles of limited size. win_frame_make paints the image and win_frame_upload turns it
// into a texture and gives up the CPU side, so further painting has to happen between the two. The
// remaining functions are small queries on save and system data.
constexpr int TILE = 200;

// One part of the frame, copied in tiles of at most 200 x 200, every tile
// from the part's own frame corner.
void part_copy(const tex_slot* src, tex_slot* dst, int fx, int fy, int w, int h, int tx, int ty)
{
    if (w <= 0 || h <= 0)
        return;
    for (int y = 0; y < h; y += TILE)
        for (int x = 0; x < w; x += TILE)
            tga_copy_rect(src, dst, tx + x, ty + y, WIN_FRAME_SRC_X + fx, WIN_FRAME_SRC_Y + fy,
                          std::min(TILE, w - x), std::min(TILE, h - y));
}

}  // namespace

tex_slot* win_frame_make(int w, int h, int top, int bottom, int left, int right)
{
    if (w <= 0 || h <= 0)
        return nullptr;
    const int mt = top ? WIN_FRAME_MARGIN : 0, mb = bottom ? WIN_FRAME_MARGIN : 0;
    const int ml = left ? WIN_FRAME_MARGIN : 0, mr = right ? WIN_FRAME_MARGIN : 0;
    // A width of 300 with both margins is 444 and gets an image 512 wide, so the slot's size is
    // not the window's.
    tex_slot* slot = tga_create(int(pow2_round_up(uint32_t(w + ml + mr))), int(pow2_round_up(uint32_t(h + mt + mb))));
    if (!slot)
        return nullptr;
    const tex_slot* src = menu_shell ? menu_shell->gamewin : nullptr;
    if (!src || !src->tga)
        return slot;
    // The three widths add up to w: 500 splits into 200, 200 and a middle of 100; 301 into 150,
    // 151 and no middle, which part_copy skips.
    const int L = std::min(w / 2, TILE), R = std::min(w - L, TILE), M = w - L - R;
    const int T = std::min(h / 2, TILE), B = std::min(h - T, TILE), MH = h - T - B;
    const int S = WIN_FRAME_SIZE, E = WIN_FRAME_BORDER;
    const struct {
        int fx, fy, w, h, tx, ty;
    } parts[9] = {
        {0, 0, L, T, 0, 0},          {E, 0, M, T, L, 0},          {S - R, 0, R, T, L + M, 0},
        {0, E, L, MH, 0, T},         {E, E, M, MH, L, T},         {S - R, E, R, MH, L + M, T},
        {0, S - B, L, B, 0, T + MH}, {E, S - B, M, B, L, T + MH}, {S - R, S - B, R, B, L + M, T + MH},
    };
    for (const auto& p : parts)
        part_copy(src, slot, p.fx, p.fy, p.w, p.h, ml + p.tx, mt + p.ty);
    return slot;
}

void win_frame_upload(tex_slot* slot)
{
    if (!slot)
        return;
    tga_upload(slot);
    // Freed after tga_upload has used it; the cleared fields keep later code from reaching the
    // freed image.
    mem_tag_free(slot->tga);
    slot->tga = nullptr;
    slot->tga_bytes = 0;
    slot->cpu_image = 0;
}

void popwin_close() {}

int waza_new_chk() { return save_rec && sys_file.waza_old == 0 ? 1 : 0; }

int wars_id_chk(int id)
{
    if (!save_rec)
        return 0;
    // An entry with the right id but a clear flag does not end the search.
    for (int i = 0; i < 8; ++i)
        if (save_rec->wars_teki[i] == id && save_rec->wars_beaten[i] != 0)
            return 1;
    return 0;
}
