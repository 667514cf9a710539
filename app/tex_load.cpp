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

#include <cstdio>
#include <cstring>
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
constexpr int kKeptPictures = 8;
constexpr int64_t kKeptPictureBytes = 4 << 20;
kept_picture kept_pictures[kKeptPictures];
int kept_picture_count;
int64_t kept_picture_bytes;

int64_t picture_bytes(const tex_slot& slot) { return int64_t(slot.width) * slot.height * 4; }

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

// Steps common to every load by label: the pacing restart, the lookup, the
// data and a new image slot named by the label. False (nothing kept) when
// any of them fails.
bool label_open(const char* label, tex_slot*& slot, label_data& data)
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
    if (!data.bytes)
        return false;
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

// The label's picture container as the slot's texture, with its placement.
// Where the engine takes a picture band by band the canvas is decoded a band
// at a time into the upload and is never whole in memory; else it goes
// whole, as a TGA. The label data is freed either way; false (the slot
// freed) when the container is refused.
bool container_texture(tex_slot* slot, label_data& data, const char* label, int kind)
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
    if (opened) {
        place_take(slot, place);
        slot->texture = draw_link.texture_from_rows(
            picture.width(), picture.height(),
            [&picture](uint32_t y, uint32_t count, uint8_t* out) { picture.rows(y, count, out); }, kind);
    }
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

tex_slot* tex_load(const char* label)
{
    // A picture that names the hero carries the name the player typed.
    if (tex_slot* named = hero_pic_load(label))
        return named;
    const int kind = sys_file.mode16 ? TEX_FORMAT_A4R4G4B4 : TEX_FORMAT_A8R8G8B8;
    for (int i = 0; label && i < kept_picture_count; ++i) {
        kept_picture& k = kept_pictures[i];
        if (k.kind != kind || std::strcmp(k.slot.name, label) != 0)
            continue;
        file_io.timing_reset();
        tex_slot* slot = tex_new(TEX_KIND_IMAGE);
        if (!slot)
            return nullptr;
        const uint32_t index = slot->index;
        *slot = k.slot;
        slot->in_use = 1;
        slot->index = index;
        loaded[index] = {slot->texture, kind};
        kept_picture_bytes -= picture_bytes(k.slot);
        k = kept_pictures[--kept_picture_count];
        fileok_add(label);
        return slot;
    }
    tex_slot* slot = nullptr;
    label_data data;
    if (!label_open(label, slot, data))
        return nullptr;
    if (texfile_check(data.bytes, data.size)) {
        if (!container_texture(slot, data, label, kind))
            return nullptr;
    } else {
        engine_texture(slot, data, label, kind);
    }
    size_take(slot);
    fileok_add(label);
    loaded[slot->index] = {slot->texture, kind};
    return slot;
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
    if (!ours || !keeping)
        return false;
    const int64_t bytes = picture_bytes(*slot);
    if (kept_picture_count >= kKeptPictures || kept_picture_bytes + bytes > kKeptPictureBytes)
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

tex_slot* tex_load_dl(const char* label)
{
    char dl[256], overlay[256];
    std::snprintf(dl, sizeof dl, "%s_DL", label);
    std::snprintf(overlay, sizeof overlay, "%s_M", label);
    tex_slot* slot = nullptr;
    label_data data;
    const char* source = cls_filectrl_label_exist(dl) ? dl : label;
    if (!label_open(source, slot, data))
        return nullptr;
    const bool overlay_on = !dl_chk() && cls_filectrl_label_exist(overlay);
    if (texfile_check(data.bytes, data.size) && !overlay_on) {
        if (!container_texture(slot, data, source, TEX_FORMAT_A8R8G8B8))
            return nullptr;
    } else if (texfile_check(data.bytes, data.size)) {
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
    tex_slot* slot = nullptr;
    label_data data;
    if (!label_open(label, slot, data))
        return nullptr;
    slot->cpu_image = 1;
    if (texfile_check(data.bytes, data.size)) {
        uint8_t* tga = container_to_tga(slot, data, label);
        if (!tga)
            return nullptr;
        slot->tga = tga;
        slot->tga_bytes = tga_size(tga);
    } else {
        mem_tag_free(data.bytes);
    }
    fileok_add(label);
    return slot;
}
