// Pictures by resource label into texture slots: the container is decoded
// to an in-memory TGA, anything else goes to the engine as it is; the
// "_DL" variant replaces a picture and the "_M" variant is laid over it.
#include "app/tex.h"

#include "app/draw_link.h"
#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/gameflag.h"
#include "app/mem_tag.h"
#include "app/sys_file.h"
#include "app/texfile.h"
#include "flow/scene.h"
#include "platform/log.h"
#include "table/hero_name.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

namespace {

// The labels already said missing: a screen built again asks again, and
// the log says each picture once.
std::set<std::string> missing_said;
// The slots tex_load filled, by index, with the texture format they were
// decoded in; and the pictures kept after their slots were let go (the
// table's talk bubble shows its ground and a face again and again).
struct loaded_mark {
    CTexture* texture;
    int kind;
};
loaded_mark loaded[TEX_SLOT_MAX];
struct kept_picture {
    tex_slot slot;  // as tex_load left it (name, placement, size, texture)
    int kind;
};
constexpr int kKeptPictures = 32;
constexpr int64_t kKeptPictureBytes = 4 << 20;
kept_picture kept_pictures[kKeptPictures];
int kept_picture_count;
int64_t kept_picture_bytes;
// While a screen holds its pictures (tex_hold), every picture let go of is
// kept, within this budget (counted at the textures' size), and the screen's
// pictures loaded (of a canvas up to 2048 x 1024; not a glyph sheet) are
// marked as read again by the CPU composer.
constexpr int64_t kHeldPictureBytes = 96 << 20;
constexpr int64_t kScreenPicturePixels = 2048 * 1024;
bool holding;
// A kind mark of the pictures tex_load_dl made (with an "_DL" variant or
// none, never with the overlay): tex_load never takes one back, nor they a
// picture of tex_load.
constexpr int kDlKind = 0x100;
// A kind mark of the CPU images asked for ahead (tga_ahead), made as
// tga_load and tga_upload make them: only tga_load takes one back.
constexpr int kTgaKind = 0x200;

int64_t picture_bytes(const tex_slot& slot) { return int64_t(slot.width) * slot.height * 4; }

// Pictures asked for ahead of the frame that shows them (tex_ahead), loaded
// one a frame by tex_ahead_step and held until tex_load takes them or they
// have waited kAheadFrames unasked.
constexpr int kAheadMax = 192;
constexpr int kAheadFrames = 600;
// A frame loads pictures ahead while it has spent less than this of its
// thread's CPU on them (at least one); a frame of a black screen that asked
// for none (the frames between a screen let go of and the next set up) up to
// kAheadBlackFrameUs. A frame that began black, asked, and ends with a fade
// in begun sets the next screen up and draws its first frame: it loads none
// and leaves them to the frames after it. (The one that lets a screen go and
// asks stays black: it loads within kAheadFrameUs, as the black frames after
// it are full after a four-seat match.)
constexpr int64_t kAheadFrameUs = 8000;
constexpr int64_t kAheadBlackFrameUs = 16000;

// A picture of more than this many pixels (a 2048 x 2048 glyph sheet) is
// decoded ahead over several frames, a band of rows at a time within each
// frame's budget, and sent whole in the frame after its last band.
constexpr int64_t kSpreadPixels = 2048 * 1024;
constexpr uint32_t kSpreadBandRows = 64;
struct ahead_decode;
struct ahead_picture {
    char label[64];
    tex_slot slot;  // loaded once slot.texture is set; never in the slot table
    int kind;
    int age;               // frames since it was loaded
    bool named;            // a picture that names the hero, made as hero_pic_load makes it
    bool painted;          // ... its CPU image read and the name written in, not uploaded yet
    ahead_decode* decode;  // a spread decode under way, or null
    bool cpu;              // asked for the CPU composer (tex_ahead_for_cpu)
    bool for_cpu;          // loaded for the CPU composer, its texels not taken yet
};
ahead_picture ahead[kAheadMax];
int ahead_count;
bool asked_this_frame;  // a picture was asked for since the last step

// The picture asked for ahead under `label` in `kind`; null when none.
ahead_picture* ahead_find(const char* label, int kind)
{
    for (int i = 0; label && i < ahead_count; ++i)
        if (ahead[i].kind == kind && std::strcmp(ahead[i].label, label) == 0)
            return &ahead[i];
    return nullptr;
}

void ahead_decode_end(ahead_picture& a);

void ahead_drop(int i)
{
    if (ahead[i].slot.texture)
        draw_link.texture_release(ahead[i].slot.texture);
    if (ahead[i].slot.tga)
        mem_tag_free(ahead[i].slot.tga);
    ahead_decode_end(ahead[i]);
    ahead[i] = ahead[--ahead_count];
}

// Label data read for a slot.
struct label_data {
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
};

void name_set(tex_slot* slot, const char* name)
{
    std::snprintf(slot->name, sizeof slot->name, "%s", name);
}

void place_take(tex_slot* slot, const texfile_place& place)
{
    slot->ox = place.x;
    slot->oy = place.y;
    slot->ox2 = place.x2;
    slot->oy2 = place.y2;
    slot->pic_w = place.w;
    slot->pic_h = place.h;
}

void size_take(tex_slot* slot)
{
    if (slot->texture) {
        slot->width = uint32_t(draw_link.texture_width(slot->texture));
        slot->height = uint32_t(draw_link.texture_height(slot->texture));
    }
}

// The lookup and the data of a load by label, with the pacing restart;
// false (nothing kept) when either fails.
bool label_read(const char* label, label_data& data)
{
    file_io.timing_reset();
    cls_filectrl_fileid id{};
    const int found = cls_filectrl_label_get(label, &id);
    HtmlLogPrint("<%d %s > ", found, label ? label : "");
    if (!found) {
        // What a screen asks for and no archive holds shows as nothing.
        if (missing_said.insert(label ? label : "").second)
            LogTxtPrintf("tex: no picture %s\n", label ? label : "(null)");
        return false;
    }
    data.size = cls_filectrl_file_size(&id);
    data.bytes = static_cast<uint8_t*>(cls_filectrl_fileload_fileid(&id, nullptr));
    return data.bytes != nullptr;
}

// Steps common to every load by label: the lookup, the data and, when
// `slot` is null, a new image slot; the slot named by the label. False
// (nothing kept) when any of them fails.
bool label_open(const char* label, tex_slot*& slot, label_data& data)
{
    if (!label_read(label, data))
        return false;
    if (!slot)
        slot = tex_new(TEX_KIND_IMAGE);
    if (!slot) {
        mem_tag_free(data.bytes);
        data.bytes = nullptr;
        return false;
    }
    name_set(slot, label);
    return true;
}

// The pixels of b whose alpha is 255 give their blue, green and red to the
// pixel of a at the same place.
void overlay_opaque(uint8_t* a, const uint8_t* b)
{
    const int aw = tga_width(a), ah = tga_height(a);
    const int bw = tga_width(b), bh = tga_height(b);
    for (int y = 0; y < bh && y < ah; ++y)
        for (int x = 0; x < bw && x < aw; ++x) {
            const uint8_t* from = tga_pixels(b) + (size_t(y) * bw + x) * 4;
            if (from[3] == 255)
                std::memcpy(tga_pixels(a) + (size_t(y) * aw + x) * 4, from, 3);
        }
}
// A label with the archive that holds it, for the messages about its data.
std::string label_source(const char* label)
{
    const std::string archive = cls_filectrl_label_archive(label);
    return archive.empty() ? std::string(label) : std::string(label) + " in " + archive;
}

// Decodes the label's picture container into a TGA image and takes its
// placement into the slot. The label data is freed either way; on failure the
// slot is freed too and the answer is null.
uint8_t* container_to_tga(tex_slot* slot, label_data& data, const char* label)
{
    texfile_place place{};
    const std::string source = label_source(label);
    uint8_t* tga = texfile_to_tga(data.bytes, data.size, &place, source.c_str());
    mem_tag_free(data.bytes);
    if (!tga) {
        tex_free(slot);
        return nullptr;
    }
    place_take(slot, place);
    return tga;
}

// The canvas of width x height that `rows` gives as the slot's texture, with
// the picture's placement.
// `for_cpu`: asked for the CPU composer (else only while a screen holds its pictures).
void rows_texture(tex_slot* slot, const texfile_place& place, uint32_t width, uint32_t height, const picture_rows& rows,
                  int kind, bool for_cpu)
{
    place_take(slot, place);
    slot->texture = draw_link.texture_from_rows(width, height, rows, kind,
                                                (holding || for_cpu) && int64_t(width) * height <= kScreenPicturePixels);
}

// The label's picture container as the slot's texture, with its placement.
// Where the engine takes a picture band by band the canvas is decoded a band
// at a time into the upload and is never whole in memory; else it goes
// whole, as a TGA. The label data is freed either way; false (the slot
// freed) when the container is refused.
bool container_texture(tex_slot* slot, label_data& data, const char* label, int kind, bool for_cpu)
{
    if (!draw_link.texture_from_rows) {
        uint8_t* tga = container_to_tga(slot, data, label);
        if (!tga)
            return false;
        slot->texture = draw_link.texture_from_memory(tga, tga_size(tga), kind);
        mem_tag_free(tga);
        return true;
    }
    texfile_picture picture;
    texfile_place place{};
    const bool opened = picture.open(data.bytes, data.size, &place, label_source(label).c_str());
    if (opened)
        texfile_say_unless_whole(picture);
    if (opened)
        rows_texture(slot, place, picture.width(), picture.height(),
                     [&picture](uint32_t y, uint32_t count, uint8_t* out) { picture.rows(y, count, out); }, kind,
                     for_cpu);
    mem_tag_free(data.bytes);
    if (!opened) {
        texfile_report(picture.error());
        tex_free(slot);
    }
    return opened;
}

// Data that is no container goes to the engine as it is (a TGA, a PNG...);
// a picture it cannot read is named with its label and archive.
void engine_texture(tex_slot* slot, label_data& data, const char* label, int kind)
{
    slot->texture = draw_link.texture_from_memory(data.bytes, data.size, kind);
    mem_tag_free(data.bytes);
    data.bytes = nullptr;
    if (!slot->texture)
        texfile_report(label_source(label) + ": not a picture the engine can read");
}
}  // namespace

void tex_missing_forget() { missing_said.clear(); }

int64_t thread_cpu_us()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

namespace {

// A new image slot holding the loaded picture `held` (its texture handed
// over), as tex_load would have left it; null when no slot is free.
tex_slot* held_take(const tex_slot& held, int kind, const char* label)
{
    file_io.timing_reset();
    tex_slot* slot = tex_new(TEX_KIND_IMAGE);
    if (!slot)
        return nullptr;
    const uint32_t index = slot->index;
    *slot = held;
    slot->in_use = 1;
    slot->index = index;
    loaded[index] = {slot->texture, kind};
    fileok_add(label);
    return slot;
}

// The label's picture as a CPU image into `slot` (a new image slot when
// null), kept there with its placement; data that is no container leaves the
// slot without one. False (a slot of the table freed) when it cannot be had.
bool label_tga(const char* label, tex_slot*& slot)
{
    label_data data;
    if (!label_open(label, slot, data))
        return false;
    slot->cpu_image = 1;
    if (!texfile_check(data.bytes, data.size)) {
        mem_tag_free(data.bytes);
        return true;
    }
    uint8_t* tga = container_to_tga(slot, data, label);
    if (!tga)
        return false;
    slot->tga = tga;
    slot->tga_bytes = tga_size(tga);
    return true;
}

// The texture, placement and size of the picture in the label's data into
// `slot` (the data freed); false (a slot of the table freed) when it cannot
// be had. `for_cpu`: see rows_texture.
bool data_texture(tex_slot* slot, label_data& data, const char* label, int kind, bool for_cpu = false)
{
    if (texfile_check(data.bytes, data.size)) {
        if (!container_texture(slot, data, label, kind, for_cpu))
            return false;
    } else {
        engine_texture(slot, data, label, kind);
    }
    size_take(slot);
    return true;
}

// The same of the label's picture (into a new image slot when `slot` is null).
bool label_load(const char* label, int kind, tex_slot*& slot)
{
    label_data data;
    return label_open(label, slot, data) && data_texture(slot, data, label, kind);
}

// The picture of `label` loaded ahead, or kept under the slot name `name`,
// in a new slot as tex_load would have left it; `held` says whether there
// was one (the answer is null when no slot was free).
tex_slot* held_find(const char* label, const char* name, int kind, bool& held)
{
    held = false;
    if (ahead_picture* a = ahead_find(label, kind)) {
        if (!a->slot.texture) {
            ahead_drop(int(a - ahead));  // asked for before its turn came: loaded by the caller
        } else {
            held = true;
            tex_slot* slot = held_take(a->slot, kind, label);
            if (slot)
                *a = ahead[--ahead_count];
            return slot;
        }
    }
    for (int i = 0; name && i < kept_picture_count; ++i) {
        kept_picture& k = kept_pictures[i];
        if (k.kind != kind || std::strcmp(k.slot.name, name) != 0)
            continue;
        held = true;
        tex_slot* slot = held_take(k.slot, kind, label);
        if (!slot)
            return nullptr;
        kept_picture_bytes -= picture_bytes(k.slot);
        k = kept_pictures[--kept_picture_count];
        return slot;
    }
    return nullptr;
}

// The labels tex_load_dl reads for `label`: its "_DL" variant when the
// archives hold one (`source`), and the overlay laid over it ("_M"), on
// when the setting and the archives have it.
struct dl_names {
    char dl[256], overlay[256];
    const char* source;
    bool overlay_on;
    explicit dl_names(const char* label)
    {
        std::snprintf(dl, sizeof dl, "%s_DL", label);
        std::snprintf(overlay, sizeof overlay, "%s_M", label);
        source = cls_filectrl_label_exist(dl) ? dl : label;
        overlay_on = !dl_chk() && cls_filectrl_label_exist(overlay);
    }
};

// tex_load_dl's picture without the overlay into `slot` (a new image slot
// when null); false (a slot of the table freed) when it cannot be had.
bool dl_load(const dl_names& names, tex_slot*& slot)
{
    label_data data;
    return label_open(names.source, slot, data) && data_texture(slot, data, names.source, TEX_FORMAT_A8R8G8B8);
}

}  // namespace

tex_slot* tex_load(const char* label)
{
    const int kind = sys_file.mode16 ? TEX_FORMAT_A4R4G4B4 : TEX_FORMAT_A8R8G8B8;
    bool held = false;
    tex_slot* slot = held_find(label, nullptr, kind, held);  // a picture loaded ahead
    if (held)
        return slot;
    // A picture that names the hero carries the name the player typed.
    if (tex_slot* named = hero_pic_load(label))
        return named;
    slot = held_find(label, label, kind, held);  // a kept one (none is ahead now)
    if (held)
        return slot;
    if (!label_load(label, kind, slot))
        return nullptr;
    fileok_add(label);
    loaded[slot->index] = {slot->texture, kind};
    return slot;
}

namespace {

int tga_kind() { return (sys_file.mode16 ? TEX_FORMAT_A4R4G4B4 : TEX_FORMAT_A8R8G8B8) | kTgaKind; }

void ahead_ask(const char* label, int kind, bool cpu)
{
    if (ahead_picture* asked = ahead_find(label, kind)) {
        asked->cpu = asked->cpu || (cpu && !asked->slot.texture && !asked->decode);
        return;
    }
    if (!label || !label[0] || std::strlen(label) >= sizeof ahead[0].label || ahead_count >= kAheadMax)
        return;
    for (int i = 0; i < kept_picture_count; ++i)
        if (kept_pictures[i].kind == kind && std::strcmp(kept_pictures[i].slot.name, label) == 0)
            return;
    asked_this_frame = true;
    ahead_picture& a = ahead[ahead_count++];
    a = {};
    std::snprintf(a.label, sizeof a.label, "%s", label);
    a.kind = kind;
    a.cpu = cpu;
    // A picture that names the hero has the name written into it as it loads.
    hero_name_cell cells[4];
    a.named = hero_name_cells(label, 1, 1, cells, 4) > 0;
}

}  // namespace

void tex_ahead(const char* label, bool for_cpu)
{
    ahead_ask(label, sys_file.mode16 ? TEX_FORMAT_A4R4G4B4 : TEX_FORMAT_A8R8G8B8, for_cpu);
}

void tex_ahead_dl(const char* label)
{
    // A picture with the overlay is made in a slot of its own: left to tex_load_dl.
    if (label && label[0] && !dl_names(label).overlay_on)
        ahead_ask(label, TEX_FORMAT_A8R8G8B8 | kDlKind, false);
}

namespace {

struct ahead_decode {
    label_data data;
    texfile_picture picture;
    texfile_place place{};
    uint8_t* pixels = nullptr;  // the canvas, B, G, R, A
    uint32_t rows_done = 0;
};

void ahead_decode_end(ahead_picture& a)
{
    if (!a.decode)
        return;
    mem_tag_free(a.decode->data.bytes);
    mem_tag_free(a.decode->pixels);
    delete a.decode;
    a.decode = nullptr;
}

// One frame's step of loading the picture asked for ahead, outside the slot
// table (the picture waits for the screen that asks for it, and the slots
// are handed out as they would have been without it): 1 when it is loaded,
// 0 while a spread decode goes on, -1 when it cannot be had.
int ahead_load(ahead_picture& a, int64_t start, int64_t budget_us)
{
    tex_slot* held = &a.slot;
    if (a.kind & kDlKind)
        return dl_load(dl_names(a.label), held) && a.slot.texture ? 1 : -1;
    if (a.kind & kTgaKind) {
        // Its CPU image, and the texture tga_upload makes of it (data that
        // is no container is left to tga_load).
        if (!label_tga(a.label, held) || !a.slot.tga)
            return -1;
        tga_upload(held);
        return a.slot.texture ? 1 : -1;
    }
    if (a.named) {
        // Made as hero_pic_load makes it, a step a frame (together they took
        // up to 33 ms of one): its CPU image, the typed name written in, the
        // upload (one that is no container is left to tex_load, which loads
        // it plainly).
        if (!a.slot.tga)
            return label_tga(a.label, held) && a.slot.tga ? 0 : -1;
        if (!a.painted) {
            hero_pic_paint(held, a.label);
            a.painted = true;
            return 0;
        }
        tga_upload(held);
        return a.slot.texture ? 1 : -1;
    }
    if (!a.decode) {
        label_data data;
        if (!label_open(a.label, held, data))
            return -1;
        texfile_picture probe;
        texfile_place place{};
        if (!draw_link.texture_from_rows || !texfile_check(data.bytes, data.size) ||
            !probe.open(data.bytes, data.size, &place, nullptr) ||
            int64_t(probe.width()) * probe.height() <= kSpreadPixels)
            return data_texture(held, data, a.label, a.kind, a.cpu) && a.slot.texture ? 1 : -1;
        a.decode = new ahead_decode;
        a.decode->data = data;
        if (a.decode->picture.open(data.bytes, data.size, &a.decode->place, label_source(a.label).c_str()))
            texfile_say_unless_whole(a.decode->picture);
        a.decode->pixels = static_cast<uint8_t*>(
            mem_tag_alloc(size_t(probe.width()) * probe.height() * 4, "tex_ahead"));
        if (!a.decode->pixels)
            return -1;
    }
    ahead_decode& d = *a.decode;
    const uint32_t w = d.picture.width(), h = d.picture.height();
    if (d.rows_done < h) {
        do {
            const uint32_t n = std::min(kSpreadBandRows, h - d.rows_done);
            d.picture.rows(d.rows_done, n, d.pixels + size_t(d.rows_done) * w * 4);
            d.rows_done += n;
        } while (d.rows_done < h && thread_cpu_us() - start < budget_us);
        return 0;
    }
    const uint8_t* pixels = d.pixels;
    rows_texture(held, d.place, w, h,
                 [pixels, w](uint32_t y, uint32_t count, uint8_t* out) {
                     std::memcpy(out, pixels + size_t(y) * w * 4, size_t(count) * w * 4);
                 },
                 a.kind, a.cpu);
    ahead_decode_end(a);
    size_take(held);
    return a.slot.texture ? 1 : -1;
}

}  // namespace

bool tex_ahead_step(bool busy, bool black, bool began_black)
{
    bool loaded_one = false;
    const int64_t start = thread_cpu_us();
    const int64_t budget_us = black && !asked_this_frame ? kAheadBlackFrameUs : kAheadFrameUs;
    busy = busy || (began_black && !black && asked_this_frame);
    asked_this_frame = false;
    for (int i = 0; i < ahead_count;) {
        ahead_picture& a = ahead[i];
        if (!a.slot.texture && !busy && (!loaded_one || thread_cpu_us() - start < budget_us)) {
            loaded_one = true;
            const int made = ahead_load(a, start, budget_us);
            if (made < 0) {
                ahead_drop(i);
                continue;
            }
            a.age = 0;
            a.for_cpu = made > 0 && (holding || a.cpu);
        } else if (a.for_cpu && !loaded_one && !busy) {
            // A frame after its load, when this frame loads nothing: the
            // composer's read of it is no frame's of its own.
            loaded_one = true;
            a.for_cpu = false;
            if (draw_link.texture_for_cpu)
                draw_link.texture_for_cpu(a.slot.texture, a.cpu);
        } else if (a.slot.texture && ++a.age > kAheadFrames) {
            ahead_drop(i);
            continue;
        }
        ++i;
    }
    return loaded_one;
}

void tex_ahead_release()
{
    while (ahead_count > 0)
        ahead_drop(ahead_count - 1);
}

int tex_ahead_waiting()
{
    int n = 0;
    for (int i = 0; i < ahead_count; ++i)
        n += ahead[i].slot.texture ? 0 : 1;
    return n;
}

bool tex_load_keep(tex_slot* slot, bool keeping)
{
    if (!slot || slot->index >= uint32_t(TEX_SLOT_MAX))
        return false;
    loaded_mark& mark = loaded[slot->index];
    // Only the texture tex_load put there, as it left the slot.
    const bool ours = mark.texture && mark.texture == slot->texture && !slot->tga && !slot->rtex &&
                      !slot->cpu_image && !slot->target;
    const int kind = mark.kind;
    mark = {};
    if (!ours || !(keeping || holding))
        return false;
    const int64_t bytes = picture_bytes(*slot);
    if (kept_picture_count >= kKeptPictures ||
        kept_picture_bytes + bytes > (holding ? kHeldPictureBytes : kKeptPictureBytes))
        return false;
    kept_pictures[kept_picture_count++] = {*slot, kind};
    kept_picture_bytes += bytes;
    return true;
}

void tex_load_kept_release()
{
    for (int i = 0; i < kept_picture_count; ++i)
        draw_link.texture_release(kept_pictures[i].slot.texture);
    kept_picture_count = 0;
    kept_picture_bytes = 0;
}

void tex_for_cpu_release()
{
    // A screen that holds its pictures lets them go itself (tex_hold).
    if (!holding && draw_link.for_cpu_release)
        draw_link.for_cpu_release();
}

void tex_hold(bool on)
{
    if (holding && !on && draw_link.for_cpu_release)
        draw_link.for_cpu_release();
    holding = on;
    if (!on)
        tex_load_kept_release();
}

tex_slot* tex_load_dl(const char* label)
{
    const dl_names names(label);
    const char* source = names.source;
    const char* overlay = names.overlay;
    tex_slot* slot = nullptr;
    if (!names.overlay_on) {
        const int kind = TEX_FORMAT_A8R8G8B8 | kDlKind;
        bool held = false;
        slot = held_find(label, source, kind, held);
        if (held)
            return slot;
        if (!dl_load(names, slot))
            return nullptr;
        fileok_add(label);
        loaded[slot->index] = {slot->texture, kind};
        return slot;
    }
    label_data data;
    if (!label_open(source, slot, data))
        return nullptr;
    if (texfile_check(data.bytes, data.size)) {
        // The overlay is laid over the whole picture.
        uint8_t* tga = container_to_tga(slot, data, source);
        if (!tga)
            return nullptr;
        auto* extra = static_cast<uint8_t*>(cls_filectrl_load_pause(overlay));
        const uint32_t extra_size = cls_filectrl_load_size;
        tex_slot* temp = tex_new(TEX_KIND_IMAGE);
        if (extra && temp) {
            name_set(temp, overlay);
            if (texfile_check(extra, extra_size)) {
                texfile_place extra_place{};
                if (uint8_t* top = texfile_to_tga(extra, extra_size, &extra_place, label_source(overlay).c_str())) {
                    overlay_opaque(tga, top);
                    mem_tag_free(top);
                }
            }
        }
        mem_tag_free(extra);
        tex_free(temp);
        slot->texture = draw_link.texture_from_memory(tga, tga_size(tga), TEX_FORMAT_A8R8G8B8);
        mem_tag_free(tga);
    } else {
        engine_texture(slot, data, source, TEX_FORMAT_A8R8G8B8);
    }
    size_take(slot);
    fileok_add(label);
    return slot;
}

tex_slot* tga_load(const char* label)
{
    bool held = false;
    tex_slot* slot = held_find(label, nullptr, tga_kind(), held);  // asked for ahead, uploaded too
    if (held) {
        if (slot)
            loaded[slot->index] = {};  // a CPU image is never kept as tex_load's pictures are
        return slot;
    }
    if (!label_tga(label, slot))
        return nullptr;
    fileok_add(label);
    return slot;
}

void tga_ahead(const char* label, bool for_cpu)
{
    ahead_ask(label, tga_kind(), for_cpu);
}

tex_slot* tga_load_uploaded(const char* label)
{
    tex_slot* slot = tga_load(label);
    if (slot && !slot->texture)
        tga_upload(slot);
    return slot;
}
