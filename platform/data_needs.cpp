// The labels the start asks of the data archives. The engine, the master
// file and the two story files are asked for whatever the list names; the
// system sounds, the table voices, the font pages and the table's pictures
// when the list names the archive that holds them; the first screens'
// pictures of a whole data set. The pictures the start checks decode whole.
#include "platform/data_needs.h"

#include "app/se.h"
#include "app/texfile.h"
#include "app/vg_font.h"
#include "app/waku.h"
#include "flow/mes_dat.h"
#include "flow/para2.h"
#include "flow/scene.h"
#include "flow/title.h"
#include "platform/game_quad.h"
#include "table/present.h"
#include "table/table_lay.h"

#include <d3dx9tex.h>

#include "shim_hooks.h"

#include <set>
#include <string>
#include <strings.h>

std::vector<cls_filectrl_need> game_data_needs()
{
    std::vector<cls_filectrl_need> needs;
    for (const char* label : {QUAD_EFFECT_LABEL, PARA2_LABEL, MES_LABEL_00, MES_LABEL_01})
        needs.push_back({"TAV_BASE.DAT", label, true});
    for (const char* label : se_sys_tbl)
        needs.push_back({"TAV_SE.DAT", label});
    for (uint32_t set = 0; set < MJ_VOICE_SETS; ++set)
        for (int32_t no : {VOICE_NOTEN, VOICE_TENPAI, VOICE_DRAWN_HAND}) {
            char label[40];
            mj_voice_label(label, int(sizeof label), set, no);
            needs.push_back({"TAV_VOI.DAT", label});
        }
    for (const char* label : vg_font_labels())
        needs.push_back({"TAV_FONT.DAT", label});
    // The table's pictures of both layouts, each once.
    std::set<std::string> table;
    for (int layout : {1, 2})
        for (int i = 0; i < TABLE_TEX_MAX; ++i)
            if (const char* label = table_tex_label(layout, i); label && table.insert(label).second)
                needs.push_back({"TAV_TABLE.DAT", label});
    return needs;
}

std::string game_data_list_gap(const char* list)
{
    std::vector<std::string> names;
    if (!cls_filectrl_list_names(list, names))
        return {};
    const auto named = [&](const char* archive) {
        for (const std::string& n : names)
            if (strcasecmp(n.c_str(), archive) == 0)
                return true;
        return false;
    };
    // The archives whose labels the screens need, in the order of the needs.
    std::vector<const char*> set;
    for (const cls_filectrl_need& need : game_data_needs())
        if (set.empty() || std::string(set.back()) != need.archive)
            set.push_back(need.archive);
    std::string left_out;
    int count = 0;
    for (const char* archive : set)
        if (!named(archive)) {
            left_out += (count ? ", " : "") + std::string(archive);
            ++count;
        }
    if (count)
        return std::string(list) + " leaves out " + left_out + ", which the game needs";
    // A whole set holds the pictures of the first screens, the logo and the
    // title, and the frames every screen's windows are drawn with.
    std::vector<cls_filectrl_need> first_screens;
    for (const char* label : {LOGO_LABEL, TITLE_LABEL, TITLE_SEL_LABEL})
        first_screens.push_back({"TAV_BASE.DAT", label, true});
    for (const char* label : waku_pic_labels)
        first_screens.push_back({"TAV_BASE.DAT", label, true});
    return cls_filectrl_list_fault(list, first_screens);
}

std::vector<std::string> game_picture_needs()
{
    std::vector<std::string> labels;
    for (const cls_filectrl_need& need : game_data_needs())
        if (std::string(need.archive) == "TAV_TABLE.DAT")
            labels.push_back(need.label);
    return labels;
}

namespace {

// Whether the label's data is a picture container that decodes whole, or a
// picture the engine reads: empty when so, else the label, its archive and
// what is wrong. The data is read into bytes, which grows to the largest
// picture and is used again.
std::string picture_fault(const char* label, std::vector<uint8_t>& bytes)
{
    const std::string source = std::string(label) + " in " + cls_filectrl_label_archive(label);
    cls_filectrl_fileid id;
    if (!cls_filectrl_label_get(label, &id))
        return source + " cannot be read";
    const uint32_t size = cls_filectrl_file_size(&id);
    if (bytes.size() < size)
        bytes.resize(size);
    if (!cls_filectrl_fileload_fileid(&id, bytes.data(), size))
        return source + " cannot be read";
    if (!texfile_check(bytes.data(), size)) {
        // Data that is no container goes to the engine as it is: its header
        // must say a picture the textures can hold, and its pixels must all
        // decode (a header alone can be whole over damaged pixels).
        D3DXIMAGE_INFO info;
        if (FAILED(D3DXGetImageInfoFromFileInMemory(bytes.data(), UINT(size), &info))) {
            // The reader's own words say what it refused: a picture larger
            // than a texture holds is named with its size.
            std::string why;
            shim_picture_decodes(bytes.data(), size, &why);
            return "a picture is damaged: " + source +
                   ": not a CLS_TEXFILE container, nor a picture the engine can read (" + why + ")";
        }
        if (info.Width > TEXFILE_MAX_SIDE || info.Height > TEXFILE_MAX_SIDE)
            return "a picture is damaged: " + source + ": a picture of " + std::to_string(info.Width) + "x" +
                   std::to_string(info.Height) + " is larger than a texture may be";
        std::string why;
        if (!shim_picture_decodes(bytes.data(), size, &why))
            return "a picture is damaged: " + source + ": its pixels do not decode (" + why + ")";
        return {};
    }
    texfile_picture picture;
    std::string why;
    if (!picture.open(bytes.data(), size, nullptr, source.c_str()))
        return "a picture is damaged: " + picture.error();
    if (!picture.whole(why))
        return "a picture is damaged: " + why;
    return {};
}

}  // namespace

std::string game_pictures_fault()
{
    // The table's pictures wherever they are defined, then every picture of
    // the archives the screens and the table draw from, each once.
    std::vector<std::string> labels;
    for (const std::string& label : game_picture_needs())
        if (cls_filectrl_label_exist(label.c_str()))  // else the list check says what is missing
            labels.push_back(label);
    for (const char* archive : {"TAV_BASE.DAT", "TAV_TABLE.DAT", "TAV_FONT.DAT"})
        for (std::string& label : cls_filectrl_archive_labels(archive, "CID_"))
            labels.push_back(std::move(label));
    std::set<std::string> seen;
    std::vector<uint8_t> bytes;
    const cls_filectrl_hold held;
    for (const std::string& label : labels)
        if (seen.insert(label).second)
            if (std::string fault = picture_fault(label.c_str(), bytes); !fault.empty())
                return fault;
    return {};
}

std::string game_font_lists_fault()
{
    const std::vector<const char*> labels = vg_font_labels();
    const cls_filectrl_hold held;
    for (size_t i = 1; i < labels.size(); i += 2) {  // sheet, list, sheet, list...
        const char* label = labels[i];
        if (!cls_filectrl_label_exist(label))
            continue;  // the list check says what is missing
        const std::string source = std::string(label) + " in " + cls_filectrl_label_archive(label);
        cls_filectrl_fileid id;
        const uint32_t size = cls_filectrl_label_get(label, &id) ? cls_filectrl_file_size(&id) : 0;
        std::vector<uint8_t> bytes(size);
        std::string why;
        if (size && !cls_filectrl_fileload_fileid(&id, bytes.data(), size))
            why = "it cannot be read";
        else if (vg_font_list_check(bytes.data(), size, why))
            continue;
        return "a character list is damaged: " + source + ": " + why;
    }
    return {};
}
