// Texture slots: the two pools, render targets, back-buffer copies and the
// CPU images that screens paint into. Loading by label is in tex_load.cpp.
#include "app/tex.h"

#include "app/draw_link.h"
#include "app/mem_tag.h"
#include "app/sys_file.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

tex_slot tex_slots[TEX_SLOT_MAX];
int tex_use_count;

namespace {
int image_cursor;
int rtex_cursor;

// Render targets let go of while a screen keeps them (tex_targets_keep), for
// the next target of their size: the table's turn window makes some twenty
// at each opening, and making them anew (memory taken, filled and given
// back) cost the frame the window opened in.
struct kept_target {
    CTexture* texture;
    int width, height;
};
constexpr int kKeptMax = 32;
constexpr int64_t kKeptBytes = 8 << 20;
kept_target kept[kKeptMax];
int kept_count;
int64_t kept_bytes;
bool keep_targets;

// Keeps a target let go of; false (the caller releases it) when not keeping
// or over the budget.
bool target_keep(CTexture* texture, int width, int height)
{
    const int64_t bytes = int64_t(width) * height * 4;
    if (!keep_targets || kept_count >= kKeptMax || kept_bytes + bytes > kKeptBytes)
        return false;
    kept[kept_count++] = {texture, width, height};
    kept_bytes += bytes;
    return true;
}

// A kept target of the size; null when none.
CTexture* target_reuse(int width, int height)
{
    for (int i = 0; i < kept_count; ++i)
        if (kept[i].width == width && kept[i].height == height) {
            CTexture* t = kept[i].texture;
            kept_bytes -= int64_t(width) * height * 4;
            kept[i] = kept[--kept_count];
            return t;
        }
    return nullptr;
}

// Render targets asked for ahead (rtex_ahead), made one a frame by
// rtex_ahead_step into the kept targets, where rtex_make takes them.
struct target_ask {
    int width, height;
};
constexpr int kAskMax = 32;
target_ask asks[kAskMax];
int ask_count;

void kept_release()
{
    ask_count = 0;
    for (int i = 0; i < kept_count; ++i)
        draw_link.texture_release(kept[i].texture);
    kept_count = 0;
    kept_bytes = 0;
    tex_load_kept_release();
}

// The smallest power of two not below v (v up to 4096).
int pow2_at_least(int v)
{
    if (v <= 0)
        return 0;
    int p = 1;
    while (p < v && p <= 4096)
        p <<= 1;
    return p;
}

void slot_name_set(tex_slot* slot, const char* name)
{
    std::strncpy(slot->name, name ? name : "", sizeof slot->name - 1);
    slot->name[sizeof slot->name - 1] = 0;
}

void texture_drop(tex_slot* slot)
{
    if (slot->texture)
        draw_link.texture_release(slot->texture);
    slot->texture = nullptr;
}

// The size a render target or offscreen texture is made at: each side the
// next power of two (the engine makes its textures so), and both sides the
// larger one only on a device that takes square textures alone. A 2048 x 256
// text target is 2 MB, not the 16 MB of its square.
void target_size_round(int& width, int& height)
{
    width = pow2_at_least(width);
    height = pow2_at_least(height);
    if (draw_link.square_textures_only())
        width = height = width > height ? width : height;
}

void texture_size_take(tex_slot* slot)
{
    if (slot->texture) {
        slot->width = uint32_t(draw_link.texture_width(slot->texture));
        slot->height = uint32_t(draw_link.texture_height(slot->texture));
    } else {
        slot->width = slot->height = 0;
    }
}
}  // namespace

void tex_clear_all()
{
    std::memset(tex_slots, 0, sizeof tex_slots);
    tex_use_count = 0;
    image_cursor = 0;
    rtex_cursor = 0;
    tex_missing_forget();
}

tex_slot* tex_new(int kind)
{
    const bool rtex = kind == TEX_KIND_RTEX;
    const int pool = rtex ? TEX_RTEX_POOL : TEX_IMAGE_POOL;
    const int base = rtex ? TEX_IMAGE_POOL : 0;
    int& cursor = rtex ? rtex_cursor : image_cursor;
    for (int tries = 0; tries <= TEX_SLOT_MAX; ++tries) {
        int i = cursor % pool;
        if (i == 0)
            i = 1;
        tex_slot* slot = &tex_slots[base + i];
        if (!slot->in_use) {
            std::memset(slot, 0, sizeof *slot);
            slot->in_use = 1;
            slot->index = uint32_t(base + i);
            slot_name_set(slot, "create");
            cursor = i + 1;
            ++tex_use_count;
            return slot;
        }
        cursor = (i + 1) % pool;
        if (cursor == 0)
            cursor = 1;
    }
    return nullptr;
}

void tex_free(tex_slot* slot)
{
    if (!slot || !slot->in_use)
        return;
    if (slot->tga)
        mem_tag_free(slot->tga);
    if (slot->texture && slot->texture == slot->target &&
        target_keep(slot->texture, int(slot->width), int(slot->height)))
        slot->texture = nullptr;
    if (slot->texture && tex_load_keep(slot, keep_targets))
        slot->texture = nullptr;
    texture_drop(slot);
    std::memset(slot, 0, sizeof *slot);
    --tex_use_count;
}

void tex_free_all()
{
    keep_targets = false;
    for (tex_slot& slot : tex_slots)
        if (slot.in_use)
            tex_free(&slot);
    kept_release();
    tex_ahead_release();
    tex_hold(false);
}

bool tex_targets_kept() { return keep_targets; }

void tex_targets_keep(bool on)
{
    keep_targets = on;
    if (!on)
        kept_release();
}

void rtex_ahead(int width, int height)
{
    target_size_round(width, height);
    if (ask_count < kAskMax)
        asks[ask_count++] = {width, height};
}

bool rtex_ahead_step(bool busy)
{
    if (ask_count == 0 || busy)
        return false;
    const target_ask a = asks[0];
    std::memmove(asks, asks + 1, sizeof asks[0] * size_t(--ask_count));
    const int64_t bytes = int64_t(a.width) * a.height * 4;
    // Within the kept targets' budget, or not at all.
    if (kept_count >= kKeptMax || kept_bytes + bytes > kKeptBytes)
        return false;
    CTexture* t = draw_link.texture_render_target(a.width, a.height, TEX_FORMAT_A8R8G8B8);
    if (!t)
        return false;
    kept[kept_count++] = {t, a.width, a.height};
    kept_bytes += bytes;
    return true;
}

tex_slot* rtex_make(int width, int height, const char* name)
{
    target_size_round(width, height);
    tex_slot* slot = tex_new(TEX_KIND_RTEX);
    if (!slot)
        return nullptr;
    slot->texture = target_reuse(width, height);
    if (!slot->texture)
        slot->texture = draw_link.texture_render_target(width, height, TEX_FORMAT_A8R8G8B8);
    // Cleared, kept or new: a target starts transparent.
    if (slot->texture)
        draw_link.texture_clear(slot->texture, 0);
    slot->target = slot->texture;
    slot_name_set(slot, name);
    slot->rtex = 1;
    slot->width = uint32_t(width);
    slot->height = uint32_t(height);
    return slot;
}

void tex_make_size(tex_slot* slot, int width, int height)
{
    if (!slot)
        return;
    target_size_round(width, height);
    texture_drop(slot);
    slot->texture = draw_link.texture_offscreen(width, height, TEX_FORMAT_A8R8G8B8);
    slot_name_set(slot, "make_size");
    slot->width = uint32_t(width);
    slot->height = uint32_t(height);
    if (slot->texture)
        texture_size_take(slot);
}

tex_slot* tex_screen_get(tex_slot* again, bool top_rows)
{
    // The capture takes `again`'s texture when it fits and makes a new one
    // when not, which the new slot takes.
    CTexture* into = again && again->in_use ? again->texture : nullptr;
    CTexture* copy = draw_link.capture_back_buffer(into, top_rows);
    if (into && copy == into)
        return again;
    tex_free(again);
    if (into && !copy)
        copy = draw_link.capture_back_buffer(nullptr, top_rows);
    tex_slot* slot = tex_new(TEX_KIND_IMAGE);
    if (!slot) {
        if (copy)
            draw_link.texture_release(copy);
        return nullptr;
    }
    slot->texture = copy;
    texture_size_take(slot);
    return slot;
}

// --- CPU images ------------------------------------------------------------

uint8_t* tga_alloc(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 0xffff || height > 0xffff)
        return nullptr;
    const uint32_t pixels = uint32_t(width) * uint32_t(height) * 4;
    const uint32_t bytes = TGA_EXTRA_BYTES + pixels;
    uint8_t* image = static_cast<uint8_t*>(mem_tag_alloc(bytes, "tga_buf2"));
    if (!image)
        return nullptr;
    std::memset(image, 0, bytes);
    image[2] = 2;  // uncompressed true colour
    image[12] = uint8_t(width);
    image[13] = uint8_t(width >> 8);
    image[14] = uint8_t(height);
    image[15] = uint8_t(height >> 8);
    image[16] = 32;
    image[17] = 0x20;  // top row first
    std::memcpy(image + TGA_HEADER_BYTES + pixels + 8, "TRUEVISION-TARGA", 16);
    return image;
}

int tga_width(const uint8_t* image) { return image[12] | image[13] << 8; }
int tga_height(const uint8_t* image) { return image[14] | image[15] << 8; }

uint32_t tga_size(const uint8_t* image)
{
    const uint32_t area = uint32_t(tga_width(image)) * uint32_t(tga_height(image));
    switch (image[16]) {
    case 8: return TGA_EXTRA_BYTES + area;
    case 24: return TGA_EXTRA_BYTES + area * 3;
    case 32: return TGA_EXTRA_BYTES + area * 4;
    default: return TGA_EXTRA_BYTES;
    }
}

tex_slot* tga_create(int width, int height)
{
    tex_slot* slot = tex_new(TEX_KIND_IMAGE);
    if (!slot)
        return nullptr;
    slot_name_set(slot, "tga32");
    slot->cpu_image = 1;
    slot->tga = tga_alloc(width, height);
    if (slot->tga) {
        mem_tag_rename(slot->tga, "tga_create");
        slot->tga_bytes = tga_size(slot->tga);
    }
    return slot;
}

void tga_upload(tex_slot* slot)
{
    if (!slot || !slot->tga)
        return;
    texture_drop(slot);
    const int kind = sys_file.mode16 ? TEX_FORMAT_A4R4G4B4 : TEX_FORMAT_A8R8G8B8;
    slot->texture = draw_link.texture_from_memory(slot->tga, slot->tga_bytes, kind);
    texture_size_take(slot);
}

void tga_copy_rect(const tex_slot* src, tex_slot* dst, int dx, int dy, int sx, int sy, int w, int h)
{
    if (!src || !dst || !src->tga || !dst->tga)
        return;
    const int sw = tga_width(src->tga), sh = tga_height(src->tga);
    const int dw = tga_width(dst->tga), dh = tga_height(dst->tga);
    w = std::min({w, sw - sx, dw - dx});
    h = std::min({h, sh - sy, dh - dy});
    const uint8_t* from = tga_pixels(src->tga);
    uint8_t* to = tga_pixels(dst->tga);
    for (int row = 0; row < h; ++row) {
        const int ys = sy + row, yd = dy + row;
        if (ys < 0 || yd < 0)
            continue;
        for (int col = 0; col < w; ++col) {
            const int xs = sx + col, xd = dx + col;
            if (xs < 0 || xd < 0)
                continue;
            std::memcpy(to + (size_t(yd) * dw + xd) * 4, from + (size_t(ys) * sw + xs) * 4, 4);
        }
    }
}

void tga_alpha_clr(tex_slot* slot)
{
    if (!slot || !slot->tga)
        return;
    uint8_t* p = tga_pixels(slot->tga);
    const size_t count = size_t(tga_width(slot->tga)) * tga_height(slot->tga);
    for (size_t i = 0; i < count; ++i, p += 4)
        if (p[3] == 0)
            std::memset(p, 0, 4);
}
