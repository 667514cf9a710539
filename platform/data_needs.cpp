// The labels the start asks of the data archives. The engine, the master
// file and the two story files are asked for whatever the list names; the
// system sounds, the table voices, the font pages and the table's pictures
// when the list names the archive that holds them.
#include "platform/data_needs.h"

#include "app/se.h"
#include "app/texfile.h"
#include "app/vg_font.h"
#include "flow/data_label.h"
#include "flow/mes_dat.h"
#include "flow/para2.h"
#include "platform/game_quad.h"
#include "table/present.h"
#include "table/table_lay.h"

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
    // A list of the engine's archive alone is a bare engine set; one that
    // names any other archive of the data set must name them all.
    bool more_than_engine = false;
    for (const char* archive : set)
        more_than_engine = more_than_engine || (std::string(archive) != set.front() && named(archive));
    if (!more_than_engine)
        return {};
    std::string left_out;
    int count = 0;
    for (const char* archive : set)
        if (!named(archive)) {
            left_out += (count ? ", " : "") + std::string(archive);
            ++count;
        }
    if (!count)
        return {};
    return std::string(list) + " leaves out " + left_out + ", which the game needs";
}

std::vector<std::string> game_picture_needs()
{
    std::vector<std::string> labels;
    for (const cls_filectrl_need& need : game_data_needs())
        if (std::string(need.archive) == "TAV_TABLE.DAT")
            labels.push_back(need.label);
    return labels;
}

std::string game_pictures_fault()
{
    for (const std::string& label : game_picture_needs()) {
        if (!cls_filectrl_label_exist(label.c_str()))
            continue;  // a data set without the table (the list check says what it lacks)
        std::vector<uint8_t> bytes;
        std::string err;
        const std::string source = label + " in " + cls_filectrl_label_archive(label.c_str());
        if (!data_label_read(label.c_str(), bytes, err))
            return source + " cannot be read (" + err + ")";
        if (!texfile_check(bytes.data(), uint32_t(bytes.size())))
            return "a picture is damaged: " + source + ": not a CLS_TEXFILE container";
        texfile_picture picture;
        std::string why;
        if (!picture.open(bytes.data(), uint32_t(bytes.size()), nullptr, source.c_str()))
            return "a picture is damaged: " + picture.error();
        if (!picture.whole(why))
            return "a picture is damaged: " + why;
    }
    return {};
}
