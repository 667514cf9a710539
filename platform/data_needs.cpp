// The labels the start asks of the data archives. The engine, the master
// file and the two story files are asked for whatever the list names; the
// system sounds, the table voices, the font pages and the table's pictures
// when the list names the archive that holds them.
#include "platform/data_needs.h"

#include "app/se.h"
#include "app/vg_font.h"
#include "flow/mes_dat.h"
#include "flow/para2.h"
#include "platform/game_quad.h"
#include "table/present.h"
#include "table/table_lay.h"

#include <set>
#include <string>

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
