// The game's event labels and script flags.
#include "flow/evt_content.h"

#include "flow/content.h"
#include "flow/mes_dat.h"

#include <string>

namespace {

struct label_row {
    int no;
    const char* label;
};

// Explanation events, the talk events before the demo opponent (character
// 3), its follow-up events after a win, and the demo story's own events.
// The story's order: the follow-up of a win against 3 raises the flag
// DEMO_C03_WON; the follow-up of a win against 16 closes the story only with
// that flag, else it sends the player to 3 first.
const label_row labels[] = {
    {1, "SETU_RULE"},    {2, "SETU_HERO"},      {3, "SETU_START"},     {4, "SETU_SAVE"},
    {103, "C03_1ST"},    {104, "C03_2ND"},      {404, "H_C03"},        {405, "HS_C03"},
    {430, "H_C16"},      {431, "HS_C16"},
    {900, "DEMO_TOUR"},  {901, "DEMO_CALL1"},   {902, "DEMO_CALL2"},   {903, "DEMO_EXIT"},
    {904, "DEMO_SHOP"},  {905, "DEMO_ENDING"},  {906, "DEMO_TYPEH"},   {907, "DEMO_ADDED"},
    // The guide's topic pages.
    {815, "GUIDE_815"},  {816, "GUIDE_816"},    {817, "GUIDE_817"},    {818, "GUIDE_818"},
    {819, "GUIDE_819"},  {820, "GUIDE_820"},    {821, "GUIDE_821"},    {822, "GUIDE_822"},
    {823, "GUIDE_823"},  {824, "GUIDE_824"},    {825, "GUIDE_825"},    {826, "GUIDE_826"},
    {827, "GUIDE_827"},  {828, "GUIDE_828"},    {829, "GUIDE_829"},    {830, "GUIDE_830"},
    {831, "GUIDE_831"},  {832, "GUIDE_832"},    {833, "GUIDE_833"},    {834, "GUIDE_834"},
    {200, "GUIDE_200"},  {201, "GUIDE_201"},    {202, "GUIDE_202"},    {203, "GUIDE_203"},
    {204, "GUIDE_204"},  {205, "GUIDE_205"},
    // The table's help topics (827, 828, 832 and 833 are guide pages).
    {206, "TABLE_HELP_206"}, {207, "TABLE_HELP_207"}, {208, "TABLE_HELP_208"},
    {1017, "TABLE_HELP_1017"}, {1018, "TABLE_HELP_1018"}, {1020, "TABLE_HELP_1020"},
    // The bond lines of character 3 (at the cap, below it) and the events
    // after the endings (rows (38, 2) and (213, 2) of the follow-up table).
    {910, "KZN_C03_MAX"}, {911, "KZN_C03"},     {526, "ED2_AFTER"},    {540, "ED1_AFTER"},
    // The talks the story writes before the other starting opponents (first
    // and later meetings); the rest of the talk table is labelled below.
    {101, "C38_1ST"}, {102, "C38_2ND"}, {105, "C16_1ST"}, {106, "C16_2ND"},
    {107, "C28_1ST"}, {108, "C28_2ND"}, {109, "C34_1ST"}, {110, "C34_2ND"},
    {111, "C37_1ST"}, {112, "C37_2ND"}, {113, "C07_1ST"}, {114, "C07_2ND"},
    {115, "C20_1ST"}, {116, "C20_2ND"},
    // The intro events after the start partner is chosen.
    {669, "INTRO_C38"}, {671, "INTRO_C16"}, {672, "INTRO_C03"}, {673, "INTRO_C34"},
    {674, "INTRO_C37"}, {675, "INTRO_C28"},
    // The wars lines of the demo cast: the choice, the talk, the talk once
    // the seventh opponent is open.
    {367, "WARS_C03_SEL"}, {368, "WARS_C03_TALK"}, {369, "WARS_C03_LAST"}, {471, "WARS_C16_SEL"},
    {472, "WARS_C16_TALK"}, {473, "WARS_C16_LAST"}, {567, "WARS_C28_SEL"}, {568, "WARS_C28_TALK"},
    {569, "WARS_C28_LAST"}, {615, "WARS_C34_SEL"}, {616, "WARS_C34_TALK"}, {617, "WARS_C34_LAST"},
    {639, "WARS_C37_SEL"}, {640, "WARS_C37_TALK"}, {641, "WARS_C37_LAST"}, {647, "WARS_C38_SEL"},
    {648, "WARS_C38_TALK"}, {649, "WARS_C38_LAST"},
    // The story scene the gallery replays.
    {912, "CG_C03_SCENE"},
};

const label_row flags[] = {
    {EVT_FLAG_DEMO_MET, "DEMO_MET"},
    {EVT_FLAG_DEMO_C03_WON, "DEMO_C03_WON"},
};

}  // namespace

void evt_content_fill()
{
    evt_label_reset();
    for (const label_row& r : labels)
        evt_label_set(r.no, r.label);
    for (const label_row& r : flags)
        evt_flag_set(r.no, r.label);
    // The talks before a match the list does not name: labelled by the
    // opponent's code ("C005_1ST", "C005_2ND").
    const talk_row* rows = nullptr;
    const int n = talk_rows_get(rows);
    for (int i = 0; i < n; ++i) {
        const std::string code = chr_code_get(rows[i].chr_id);
        if (!evt_label_get(rows[i].first)[0])
            evt_label_set(rows[i].first, (code + "_1ST").c_str());
        if (!evt_label_get(rows[i].second)[0])
            evt_label_set(rows[i].second, (code + "_2ND").c_str());
    }
}
