// Effect popups and animations at the table (see dam_mng.h).
#include "table/dam_mng.h"

#include "app/game_main.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "match/chr_find.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/rec_watch.h"
#include "match/team_rec.h"
#include "skills/kouka.h"
#include "skills/kouka_query.h"
#include "table/kouka_draw.h"
#include "table/table_blk.h"
#include "table/table_services.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// A slot is in use while its `active` is set. eff_req_alloc hands slots out and eff_req_free wipes
// them, and both keep g_eff_active in step, so `active` must not be changed anywhere else.
eff_req g_eff_req[EFF_REQ_MAX];
// Indexed by the same numbers as eff_tex_label. Null means not loaded yet, and eff_tex_get fills
// the slot on demand.
tex_slot* g_eff_tex[EFF_TEX_MAX];

namespace {

// One past the slot granted last, modulo the pool size, so a slot just freed is not the first one
// tried again.
int32_t g_eff_cursor = 0;
// Requests made active by eff_req_alloc and not yet freed: every active
// request is counted (none is made active by other means), so with none the
// manager has nothing to run.
int g_eff_active = 0;
// Ticks since the last shake, 16 to a frame. dam_mng sets it back to 0 once it reaches
// PHASE_FRAMES frames, that is 80 ticks.
int32_t g_anim_phase = 0;
// The shake offsets come from a generator of their own: the match's random
// stream must not depend on whether the table is shown.
uint32_t g_shake_seed = 12345;

// The TT_ numbers index g_table_tex, the table's own textures, while the EFF_ numbers below index
// g_eff_tex. The two numberings are unrelated.
constexpr int TT_DAM_KAZ = 35;
constexpr int TT_DAM_BG = 36;
constexpr int TT_DAM_BG2 = 37;
constexpr int TT_DAM_MISS = 39;
constexpr int TT_KAIFUKU_BG = 41;
constexpr int TT_KAIFUKU_ZENKAI = 42;
constexpr int TT_KIND10 = 61;

// The two auras are single pictures. EFF_KAIFUKU and EFF_IJYO are the first of a run of 6 and of 7
// pictures, to which the step of the animation is added.
constexpr int EFF_AURA_GOOD = 11;
constexpr int EFF_AURA_BAD = 13;
constexpr int EFF_KAIFUKU = 28;
constexpr int EFF_IJYO = 54;

constexpr int EFF_SPRITE_PRIO = 84;
constexpr int ANIM_PRIO = 106;
constexpr int PHASE_FRAMES = 5;

// Gives 0 to n - 1, so n must be above zero. The upper half of the state is used because the low
// bits of such a generator repeat after a short period.
int shake_rand(int n)
{
    g_shake_seed = g_shake_seed * 1103515245u + 12345u;
    return int((g_shake_seed >> 16) % uint32_t(n));
}

// --- the effect textures ---------------------------------------------------

struct tex_series {
    const char* name;
    // `first` and `count` give the texture numbers covered, and `from` is the suffix of the first
    // label. Number 35 lies in the series that starts at 34 with `from` 1, so its label ends in
    // _2.
    int first, count, from;
};
// The position in this table is the texture number, so entries cannot be moved. Numbers 8 and 9
// carry the same label on purpose of the numbering: each gets a g_eff_tex slot of its own.
constexpr const char* fixed_labels[16] = {
    "CID_BTL_DAMEGE_KAZ",     "CID_BTL_DAMEGE_BG",     "CID_BTL_DAMEGE_BG2",     "CID_BTL_DAMEGE_KAISIN",
    "CID_BTL_DAMEGE_MISS",    "CID_BTL_DAMEGE_TUKON",  "CID_BTL_KAIFUKU_BG",     "CID_BTL_KAIFUKU_ZENKAI",
    "CID_BTL_STAT_EFF",       "CID_BTL_STAT_EFF",      "CID_BTL_STAT_EFF_AO",    "CID_BTL_STAT_EFF_MIZU",
    "CID_BTL_STAT_EFF_MURA",  "CID_BTL_STAT_EFF_AKA",  "CID_BTL_STAT_EFF_KI",    "CID_BTL_STAT_EFF_MIDORI",
};
// The ranges follow each other without a gap from 16 to 142. A new series must not overlap them,
// or eff_tex_label would write the label twice and keep the later one.
constexpr tex_series series[] = {
    {"CID_EFF_TOKUGI", 16, 4, 0},      {"CID_EFF_MAG", 20, 4, 0},         {"CID_EFF_SYOKAN", 24, 4, 0},
    {"CID_EFF_KAIFUKU", 28, 6, 0},     {"CID_EFF_TAMERU", 34, 8, 1},      {"CID_EFF_PURO", 42, 6, 1},
    {"CID_EFF_SHELL", 48, 6, 1},       {"CID_EFF_IJYO_SIRO", 54, 7, 0},   {"CID_EFF_IJYO_KURO", 61, 7, 0},
    {"CID_EFF_IJYO_KI", 68, 7, 0},     {"CID_EFF_IJYO_HAI", 75, 7, 0},    {"CID_EFF_IJYO_MURA", 82, 7, 0},
    {"CID_EFF_IJYO_MIDORI", 89, 7, 0}, {"CID_EFF_STOP", 96, 9, 0},        {"CID_EFF_SLOW", 105, 9, 0},
    {"CID_EFF_HEISUTO", 114, 9, 0},    {"CID_EFF_FEIS", 123, 8, 0},       {"CID_EFF_ST_KAI", 131, 6, 0},
    {"CID_EFF_SOSEI", 137, 6, 0},
};

// --- frame lists -----------------------------------------------------------

constexpr int16_t fl_kaifuku[][2] = {{28, 3}, {29, 3}, {30, 3}, {31, 3}, {32, 3}, {33, 3}};
// Each pair is a texture number and the frames it stays up, a frame being 16 ticks in anim_draw.
// This list runs 6 x 3 = 18 frames.
constexpr int16_t fl_sosei[][2] = {{137, 3}, {138, 3}, {139, 3}, {140, 3}, {141, 3}, {142, 3}};
// Ends by going back to the second picture, as does the next list.
constexpr int16_t fl_puro[][2] = {{42, 2}, {43, 2}, {44, 2}, {45, 2}, {46, 2}, {47, 2}, {43, 2}};
constexpr int16_t fl_shell[][2] = {{48, 2}, {49, 2}, {50, 2}, {51, 2}, {52, 2}, {53, 2}, {49, 2}};
constexpr int16_t fl_heisuto[][2] = {{114, 5}, {115, 5}, {116, 5}, {117, 5}, {118, 5},
                                     {119, 5}, {120, 5}, {121, 5}, {122, 5}};
// Plays its series backwards, from 113 down to 105.
constexpr int16_t fl_slow[][2] = {{113, 5}, {112, 5}, {111, 5}, {110, 5}, {109, 5},
                                  {108, 5}, {107, 5}, {106, 5}, {105, 5}};
constexpr int16_t fl_stop[][2] = {{96, 5}, {97, 5}, {98, 5}, {99, 5}, {100, 5}, {101, 5}, {102, 5}, {103, 5}, {104, 5}};
constexpr int16_t fl_feis[][2] = {{123, 4}, {124, 4}, {125, 4}, {126, 4}, {127, 4}, {128, 4}, {129, 4}, {130, 4}};
constexpr int16_t fl_siro[][2] = {{54, 2}, {55, 2}, {56, 2}, {57, 2}, {58, 2}, {59, 2}, {60, 2}};
// The lists of types 11-15 are two frames a picture, as their neighbours.
constexpr int16_t fl_kuro[][2] = {{61, 2}, {62, 2}, {63, 2}, {64, 2}, {65, 2}, {66, 2}, {67, 2}};
constexpr int16_t fl_midori[][2] = {{89, 2}, {90, 2}, {91, 2}, {92, 2}, {93, 2}, {94, 2}, {95, 2}};
constexpr int16_t fl_mura[][2] = {{82, 2}, {83, 2}, {84, 2}, {85, 2}, {86, 2}, {87, 2}, {88, 2}};
constexpr int16_t fl_ki[][2] = {{68, 2}, {69, 2}, {70, 2}, {71, 2}, {72, 2}, {73, 2}, {74, 2}};
constexpr int16_t fl_hai[][2] = {{75, 2}, {76, 2}, {77, 2}, {78, 2}, {79, 2}, {80, 2}, {81, 2}};
constexpr int16_t fl_st_kai[][2] = {{131, 4}, {132, 4}, {133, 4}, {134, 4}, {135, 4}, {136, 4}};
// A single picture held for 24 frames; the next list holds one for 90.
constexpr int16_t fl_miss[][2] = {{143, 24}};
constexpr int16_t fl_raning[][2] = {{144, 90}};

// The length is taken from the array's type, so a list can grow or shrink without a count to keep
// in step.
template <size_t N>
int list_of(const int16_t (&l)[N][2], const int16_t (**frames)[2])
{
    *frames = l;
    return int(N);
}

// --- lookups ---------------------------------------------------------------

mjgamechr* actor_of(const member_key& key)
{
    return mjgamechr_by_team(team_by_member(&key));
}

// Mind the order: member_key is filled with the member first, while member_by_id takes the team
// first.
btl_member* member_of(const member_key& key) { return member_by_id(key.team_id, key.member_id); }

bool in_list(int32_t v, std::initializer_list<int32_t> l)
{
    return std::find(l.begin(), l.end(), v) != l.end();
}

// Layout 2 is the four-seat table and 1 stands for the rest. Without an actor the result is null,
// and callers then work from a zeroed record.
const table_lay_row* lay_of(const mjgamechr* a)
{
    const int layout = g_mj.set.layout == MJ_LAYOUT_FOUR ? 2 : 1;
    return a ? table_lay_get(layout, a->disp_no) : nullptr;
}

// The far seat's popup anchor of member m: the middle of its member panel
// (the holder: beside the far seat's panel top).
void far_anchor(const mjgamechr* a, int m, int& x, int& y)
{
    const table_lay_row* lay = lay_of(a);
    const lay_rec r4 = lay ? lay->rec[LAY_PANEL] : lay_rec{};
    // Only x follows the panel here; the height is fixed.
    if (m >= TEAM_HOLDER_SLOT) {
        x = r4.x + 136;
        y = 140;
        return;
    }
    // Member rows are 85 apart. With the panel at (0, 0), member 1 gets x = 137 and y = 178 + 85 +
    // 36 = 299.
    x = r4.x - 23 + 160;
    y = r4.y + 178 + 85 * m + 36;
}

// Creates the sprite at its first use and returns the popup's own slot, so later frames reuse it
// until dam_free gives it back. The index is not checked; callers keep it below DAM_POPUP_SPRITES.
spr_entry*& sprite_at(dam_popup& p, int i)
{
    if (!p.sprites[i])
        p.sprites[i] = spr_new();
    return p.sprites[i];
}

// Accepts a null sprite and a null texture. A picture that is not loaded leaves the sprite hidden,
// and since this runs at each draw, it appears as soon as the texture is there.
void put(spr_entry* s, tex_slot* tex, int x, int y, int u, int v, int w, int h, int prio)
{
    if (!s)
        return;
    spr_set(s, tex, x, y, u, v, w, h, prio);
    s->visible = tex ? 1 : 0;
}

void whole(spr_entry* s, tex_slot* tex, int x, int y, int prio)
{
    put(s, tex, x, y, 0, 0, tex ? int(tex->width) : 0, tex ? int(tex->height) : 0, prio);
}

int digits_of(int32_t n) { return digit_count(n < 0 ? -n : n); }

}  // namespace

// The pointer stays valid for the whole run, as it refers to a literal or to a static buffer. Null
// for a number out of range.
const char* eff_tex_label(int i)
{
    static char labels[EFF_TEX_MAX][32];
    if (i < 0 || i >= EFF_TEX_MAX)
        return nullptr;
    if (i < 16)
        return fixed_labels[i];
    // An empty buffer marks a label not built yet, so the search and the formatting are done once
    // for a number of a series.
    if (!labels[i][0])
        for (const tex_series& s : series)
            if (i >= s.first && i < s.first + s.count)
                std::snprintf(labels[i], sizeof labels[i], "%s_%d", s.name, s.from + i - s.first);
    // 143 and 144 belong to no series, so their buffers stay empty and they are answered here.
    if (i == 143)
        return "CID_EFF_MISS";
    if (i == 144)
        return "CID_EFF_RANING";
    return labels[i];
}

tex_slot* eff_tex_get(int i)
{
    if (i < 0 || i >= EFF_TEX_MAX)
        return nullptr;
    // Loads only while the table is live. Otherwise the caller gets what is already loaded, or
    // null, which put() turns into a hidden sprite. A slot still null is tried again at the next
    // call.
    if (!g_eff_tex[i] && g_mj.table_live)
        g_eff_tex[i] = tex_load(eff_tex_label(i));
    return g_eff_tex[i];
}

// Returns the number of entries and points `frames` at them. The lists are static, so the pointer
// can be kept.
int eff_frame_list(int32_t type, const int16_t (**frames)[2])
{
    switch (type) {
    case 1: case 9: return list_of(fl_kaifuku, frames);
    case 2: return list_of(fl_sosei, frames);
    case 3: return list_of(fl_puro, frames);
    case 4: return list_of(fl_shell, frames);
    case 5: return list_of(fl_heisuto, frames);
    case 6: return list_of(fl_slow, frames);
    case 7: return list_of(fl_stop, frames);
    case 8: return list_of(fl_feis, frames);
    case 10: case 14: return list_of(fl_siro, frames);
    case 11: return list_of(fl_kuro, frames);
    case 12: return list_of(fl_midori, frames);
    case 13: return list_of(fl_mura, frames);
    case 15: return list_of(fl_ki, frames);
    case 16: return list_of(fl_hai, frames);
    case 17: return list_of(fl_st_kai, frames);
    case 19: case 20: return list_of(fl_miss, frames);
    case 21: return list_of(fl_raning, frames);
    // Type 18 ends here although eff_req_mng passes 1 to 21 to anim_draw, which frees a request
    // whose count is 0.
    default:
        *frames = nullptr;
        return 0;
    }
}

// --- the display queue -------------------------------------------------------

int32_t kouka_popup_kind(int32_t type)
{
    // The kind decides how kouka_draw_mng treats the effect. Kinds 13 and 14 are name labels,
    // shown together with an aura of kind 11 and 12 respectively.
    if (in_list(type, {1, 2, 7, 8, 9, 37, 60, 63, 64, 73, 81, 82, 83, 110, 112, 113, 115, 116, 127, 128, 130, 134,
                       145, 147, 148, 207, 210, 211, 213, 226, 227, 229, 235}) ||
        (type >= 39 && type <= 44) || (type >= 164 && type <= 170))
        return 13;
    if (in_list(type, {3, 4, 58, 75, 114, 146, 208, 209, 212, 228, 230, 231}) || (type >= 47 && type <= 52) ||
        (type >= 135 && type <= 144) || (type >= 149 && type <= 156) || (type >= 171 && type <= 174))
        return 14;
    // Kinds 15 and 16 are the labels that show the value below the name as well.
    if (type == 35 || type == 36)
        return 15;
    if (type == 38)
        return 16;
    // Kinds 11 and 12 are the bare aura without a label.
    if ((type >= 117 && type <= 121) || (type >= 157 && type <= 163) || (type >= 175 && type <= 206) ||
        (type >= 214 && type <= 225) || (type >= 236 && type <= 245))
        return 11;
    if (type == 122 || type == 123)
        return 12;
    // Kinds from 17 up are spread over the member's skills by per_skill. 17 and 18 put a number
    // and an aura on a skill, 19 and 20 the aura alone.
    if (type == 124 || type == 129 || type == 131)
        return 17;
    if (type == 125 || type == 126)
        return 18;
    if (type == 132)
        return 19;
    if (type == 133)
        return 20;
    // No popup: kouka_draw_mng drops the request. Type 5, for one, is in none of the groups.
    return 0;
}

namespace {

// `cell` is the skill's index in the member's list. dam_place_grp reads it back to find the place
// in the skill grid.
void grouped_aura(int32_t value, const member_key& key, int32_t kind, int cell, int32_t type)
{
    dam_set(value, key, kind == 17 || kind == 19 ? 11 : 12, cell, type);
}

// Sets popups for each skill in use, chosen by the skill's kind k from the master table. It must
// run before the charge pass of kouka_draw_mng, which makes np_shown equal to np and so wipes out
// the difference tested below.
void per_skill(const kouka_draw_req& r, btl_member& m, int32_t kind)
{
    const member_key key{r.member_id, r.team_id};
    const bool mode1 = kind == 17 || kind == 18;
    for (int i = 0; i < MEMBER_WAZA_MAX; ++i) {
        const waza_rec& w = m.waza[i];
        if (!w.in_use)
            continue;
        const int k = para2_waza_get(w.waza_id).kind;
        if (k == 0 || k == 1 || k == 5)
            continue;
        // These skills take no number; they get the aura for kinds 19 and 20 and nothing for 17
        // and 18.
        if (k == 2) {
            if (!mode1)
                grouped_aura(r.value, key, kind, i, r.type);
            continue;
        }
        if (k == 3 || k == 4) {
            // Skills with a charge respond to kinds 17 and 18 only. With param 1 the skill must
            // also have a charge that differs from the one shown: np 3 with np_shown 3 gives no
            // popup, np 2 with np_shown 3 gives one.
            if (mode1 && (r.param != 1 || w.np != w.np_shown)) {
                dam_set(r.value, key, kind, i, r.type);
                grouped_aura(r.value, key, kind, i, r.type);
            }
            continue;
        }
        if (mode1)
            dam_set(r.value, key, kind, i, r.type);
        grouped_aura(r.value, key, kind, i, r.type);
    }
}

// Per actor and member: the watch number and the master tables' load
// (flow/para2.h) under which the charge pass last left no charge of the
// member lagging; zeros for none. While both stand, the member's skill
// entries that lie in closed pages of the watch are as that pass left them,
// so they hold no lag either and only the others need a look.
struct charge_clean {
    uint32_t watch = 0;
    uint32_t master = 0;
};
// Indexed by actor and then by the member's slot in the team.
charge_clean g_charge_clean[MJGAMECHR_MAX][TEAM_MEMBER_SLOTS];

// Per actor: the team as the last pass left it with every member clean
// (above), and the skill entries the watch could not vouch for then, as
// stretches of entries. While the watch's open pages are the same, those
// are the only entries of the team that may lag.
// `changes` is the watch's change number (rec_watch_changes) when the team
// `rec` was last found so (0 for not): while it stands, the watch answers
// about the record as it did then, and only the kept entries need a look.
struct charge_team {
    uint32_t watch = 0;
    uint32_t master = 0;
    // Compared with the `written` of a fresh view, to tell whether the open pages are still those
    // the spans were taken from.
    uint64_t written = 0;
    uint64_t changes = 0;
    const mjbtlteam* rec = nullptr;
    int spans = 0;  // -1: too many to keep
    struct span {
        // Entries `from` up to but not including `to` of the member in slot `member`.
        int8_t member, from, to;
    } span[16];
};
charge_team g_charge_team[MJGAMECHR_MAX];

// The whole pass, when the last one left every actor's team on the fast
// footing above under the change number `changes` (0 for not): the actors'
// records then, and every kept entry of them. While the number, the master
// load and the records stand, reading those entries is the whole pass.
struct charge_pass {
    uint64_t changes = 0;
    uint32_t master = 0;
    int actors = 0;
    const mjbtlteam* rec[MJGAMECHR_MAX] = {};
    int kept = 0;
    // Pointers into the team records named in `rec`; they may be followed only after those records
    // have been compared.
    const waza_rec* entry[2 * MEMBER_WAZA_MAX * MJGAMECHR_MAX] = {};  // two members a team
};
charge_pass g_charge_pass;

mjbtlteam* actor_team(int a) { return g_mjgamechr[a] ? g_mjgamechr[a]->team : nullptr; }

// True when the last pass still holds and no kept charge lags, so that kouka_draw_mng can stop at
// once.
bool pass_stands(uint64_t changes, uint32_t master, int actors)
{
    const charge_pass& p = g_charge_pass;
    if (p.changes != changes || p.master != master || p.actors != actors)
        return false;
    // This comes before the entries are read, because they point into these very records. An actor
    // that has gained, lost or changed its team ends the shortcut.
    for (int a = 0; a < actors; ++a)
        if (actor_team(a) != p.rec[a])
            return false;
    for (int i = 0; i < p.kept; ++i)
        if (p.entry[i]->in_use && p.entry[i]->np_shown != p.entry[i]->np)
            return false;
    return true;
}

// Where member i's skill entries start in the team record.
size_t waza_offset(int i)
{
    // Counted in bytes from the start of mjbtlteam, the unit in which the watch's views answer.
    return offsetof(mjbtlteam, member) + sizeof(btl_member) * static_cast<size_t>(i) + offsetof(btl_member, waza);
}

// The entries [first, end) that hold the record's bytes [lo, hi) of the
// skill entries starting at `at`.
std::pair<int, int> waza_entries(size_t at, size_t lo, size_t hi)
{
    constexpr size_t ENTRY = sizeof(waza_rec);
    // Rounds outwards, so an entry touched only in part is included. With 16-byte entries, at =
    // 100, lo = 120 and hi = 140 give 20 / 16 = 1 and 55 / 16 = 3, that is entries 1 and 2. `lo`
    // must not be below `at`, as the difference is unsigned.
    return {static_cast<int>((lo - at) / ENTRY), static_cast<int>((hi - at + ENTRY - 1) / ENTRY)};
}

// True when one of the team's kept entries has a shown charge that differs.
bool kept_entry_lags(const mjbtlteam& t, const charge_team& c)
{
    for (int s = 0; s < c.spans; ++s)
        for (int k = c.span[s].from; k < c.span[s].to; ++k) {
            const waza_rec& w = t.member[c.span[s].member].waza[k];
            // The skill's kind is not looked at, so a difference in a skill without charge popups
            // counts too. That costs a longer pass but misses no charge.
            if (w.in_use && w.np_shown != w.np)
                return true;
        }
    return false;
}

// The effects that keep a member's charge popups at the charge last shown.
bool holds_shown_charge(btl_member& m)
{
    // One of these on the member is enough. Note that 142 is not among them.
    for (int type : {138, 139, 140, 141, 143, 144})
        if (kouka_find(m, type))
            return true;
    return false;
}

// After a pass: keeps the whole pass when every actor's team is on the fast
// footing under the watch's number as it stands now.
void charge_pass_keep(uint32_t master, int actors)
{
    charge_pass& p = g_charge_pass;
    // Read anew, since the pass just made may itself have written charges. A team settled under an
    // older number then fails the test below, and the whole pass is kept at a later frame instead.
    const uint64_t now = rec_watch_changes();
    p.kept = 0;
    for (int a = 0; a < actors; ++a) {
        const mjbtlteam* t = actor_team(a);
        // A null team is recorded as well, so that a team turning up there later is noticed by
        // pass_stands.
        p.rec[a] = t;
        if (!t)
            continue;
        const charge_team& team = g_charge_team[a];
        // Leaving early is enough to keep nothing: kouka_draw_mng has set the pass's change number
        // to 0 beforehand.
        if (team.changes != now || team.rec != t || team.master != master || team.spans < 0)
            return;
        for (int s = 0; s < team.spans; ++s)
            for (int k = team.span[s].from; k < team.span[s].to; ++k) {
                if (p.kept >= static_cast<int>(std::size(p.entry)))
                    return;
                p.entry[p.kept++] = &t->member[team.span[s].member].waza[k];
            }
    }
    // The number is stored last, once the list of entries is complete.
    p.changes = now;
    p.master = master;
    p.actors = actors;
}

}  // namespace

// Works in two halves: it turns the queued effect requests into popups through dam_set, then lets
// the shown charges catch up with the real ones. The second half has three levels, from cheap to
// full: the whole pass stands, one team stands, or the members are looked at one by one.
void kouka_draw_mng()
{
    const int n = std::clamp(g_kouka_draw.count, 0, KOUKA_DRAW_MAX);
    for (int q = 0; q < n; ++q) {
        const kouka_draw_req r = g_kouka_draw.req[q];
        btl_member* m = member_by_id(r.team_id, r.member_id);
        // Requests for a member no longer found, or outside the known effect types, are dropped
        // with the queue.
        if (!m || r.type < 1 || r.type > 245)
            continue;
        int32_t kind = kouka_popup_kind(r.type);
        if (kind == 0)
            continue;
        const member_key key{r.member_id, r.team_id};
        if (kind >= 17) {
            per_skill(r, *m, kind);
            continue;
        }
        // An effect without an icon has no name to show, so just the matching aura is set.
        if (kind >= 13 && kind <= 16 && kouka_icon_no(r.type) < 0) {
            dam_set(r.value, key, kind == 13 || kind == 15 ? 11 : 12, 0, r.type);
            continue;
        }
        // The label comes first and its aura second, both in cell 0.
        dam_set(r.value, key, kind, 0, r.type);
        if (kind == 13 || kind == 15)
            dam_set(r.value, key, 11, 0, r.type);
        else if (kind == 14 || kind == 16)
            dam_set(r.value, key, 12, 0, r.type);
    }
    // Each request is to give its popups once; left in the queue it would give them again at the
    // next frame.
    kouka_draw_clear();
    // The charge popups follow the charge, except while one of the effects
    // that hold the shown charge is on the member. Runs every frame: only a
    // shown charge that lags is written and only then are the effects
    // looked up, so the team records (watched for writes) stay untouched.
    // Of a member the last pass left with nothing lagging, only the skill
    // entries the watch cannot vouch for are looked at (none, where the
    // team's record lies in watched pages and nothing touched it).
    const uint32_t master = para2_serial();
    const uint64_t changes = rec_watch_changes();
    const int actors = std::min(g_mjgamechr_cnt, MJGAMECHR_MAX);
    if (pass_stands(changes, master, actors))
        return;
    // The kept pass is void from here on, until charge_pass_keep finds each team in order again.
    g_charge_pass.changes = 0;
    for (int a = 0; a < actors; ++a) {
        mjbtlteam* t = actor_team(a);
        if (!t)
            continue;
        charge_team& team = g_charge_team[a];
        // The change number stands, so the kept entries are the only ones to read. If one of them
        // lags, the team goes through the member loop below.
        if (team.changes == changes && team.rec == t && team.master == master) {
            if (!kept_entry_lags(*t, team))
                continue;
        } else {
            const rec_watch_view now = rec_watch_view_of(t);
            // The number has moved, but perhaps for something else. If this team's watch, master
            // load and open pages are as before, the kept entries still suffice, and the new
            // number is noted to make the next frame cheap. A serial of 0 gives no footing at all.
            if (now.serial != 0 && team.watch == now.serial && team.master == master &&
                team.written == now.written && team.spans >= 0 && !kept_entry_lags(*t, team)) {
                team.changes = changes;
                team.rec = t;
                continue;
            }
        }
        rec_watch_view watch = rec_watch_view_of(t);
        // Nothing is kept for the team until this pass has found all its members clean.
        team = charge_team{};
        bool all_clean = true;
        for (int i = 0; i < TEAM_MEMBER_SLOTS; ++i) {
            btl_member& m = t->member[i];
            charge_clean& clean = g_charge_clean[a][i];
            const bool was_clean = watch.serial != 0 && clean.watch == watch.serial && clean.master == master;
            const size_t at = waza_offset(i);
            // Skipping leaves `clean` as it is, which is right: it still names this watch and this
            // master load.
            if (was_clean && watch.unchanged(at, at + sizeof m.waza))
                continue;
            int held = -1;  // not looked up yet
            // the entries [from, to) in turn, each once, until a held charge stops the pass
            int next = 0;
            // `next` is the first entry not yet seen. Stretches rounded outwards can share an
            // entry: after [0, 2), a stretch [1, 4) starts at 2.
            auto follow = [&](int from, int to) {
                for (int k = std::max(from, next); k < to && held != 1; ++k) {
                    waza_rec& w = m.waza[k];
                    if (!w.in_use || w.np_shown == w.np)
                        continue;
                    // Of the lagging entries, only those of kinds 3 and 4 follow their charge.
                    const int kind = para2_waza_get(w.waza_id).kind;
                    if (kind != 3 && kind != 4)
                        continue;
                    // The effects are searched at most once per member, and not at all when no
                    // charge lags.
                    if (held < 0)
                        held = holds_shown_charge(m) ? 1 : 0;
                    // The only write to the team record in this pass.
                    if (held == 0)
                        w.np_shown = w.np;
                }
                next = std::max(next, to);
            };
            // Without a clean earlier pass the watch's word is not enough, since a lag may be
            // older than the watch; so each entry is read.
            if (!was_clean) {
                follow(0, MEMBER_WAZA_MAX);
            } else {
                watch.each_unvouched(at, at + sizeof m.waza, [&](size_t lo, size_t hi) {
                    const auto [from, to] = waza_entries(at, lo, hi);
                    follow(from, to);
                });
            }
            // A held charge lags on: the next pass looks at every entry.
            clean = held == 1 || watch.serial == 0 ? charge_clean{} : charge_clean{watch.serial, master};
            // One member with a held charge, or a watch without a serial, keeps the whole team off
            // the fast footing.
            all_clean = all_clean && clean.watch != 0;
            // `held` becomes 0 only when a lagging charge was found free to follow, so this is the
            // case in which something was written.
            if (held == 0)
                watch = rec_watch_view_of(t);  // the write may have opened pages
        }
        if (!all_clean)
            continue;
        team.watch = watch.serial;
        team.master = master;
        team.written = watch.written;
        for (int i = 0; i < TEAM_MEMBER_SLOTS && team.spans >= 0; ++i) {
            const size_t at = waza_offset(i);
            watch.each_unvouched(at, at + sizeof(btl_member::waza), [&](size_t lo, size_t hi) {
                // More stretches than there is room for: -1 marks the list as unusable, as a
                // partial list would hide charges that lag.
                if (team.spans < 0 || team.spans >= static_cast<int>(std::size(team.span))) {
                    team.spans = -1;
                    return;
                }
                const auto [from, to] = waza_entries(at, lo, hi);
                team.span[team.spans++] = {static_cast<int8_t>(i), static_cast<int8_t>(from), static_cast<int8_t>(to)};
            });
        }
        if (team.spans >= 0) {
            // Read after the pass's own writes, so that they do not count as a change at the next
            // frame.
            team.changes = rec_watch_changes();
            team.rec = t;
        }
    }
    charge_pass_keep(master, actors);
}

// --- placement -------------------------------------------------------------

void dam_place(dam_popup& p, int index, int total)
{
    // Places popup `index` of `total` in the member's stack, counted from the oldest. Positions
    // other than 0 and 1 get (0, 0).
    const member_key key{p.member_id, p.team_id};
    const mjgamechr* a = actor_of(key);
    const int m = member_no_get(&key);
    const btl_member* who = member_of(key);
    // The holder is known either by the slot number or by the mark on the member itself.
    const bool holder = m >= TEAM_HOLDER_SLOT || (who && who->holder_mark);
    p.jitter_x = p.jitter_y = 0;
    p.far = a && a->disp_no != 0 ? 1 : 0;
    const int pos = a ? a->disp_no : 0;
    // A popup whose actor is not found is placed as for the near seat.
    if (pos == 0) {
        const int ax = holder ? 1040 : 852;
        const int ay = holder ? 140 : 204 + 120 * m;
        p.x = ax;
        // The stack grows upwards from the newest. Of three popups, index 0 lies at ay - 118,
        // index 1 at ay - 76 and index 2 at ay - 34.
        p.y = ay + (index - total) * 42 + 8;
        return;
    }
    if (pos != 1) {
        p.x = p.y = 0;
        return;
    }
    int ax = 0, ay = 0;
    far_anchor(a, holder ? TEAM_HOLDER_SLOT : m, ax, ay);
    // Up to seven popups form one column, with the newest exactly at the anchor.
    if (total < 8) {
        p.x = ax;
        p.y = ay + (index - total) * 42 + 42;
        return;
    }
    // From eight on there are two columns 76 apart, climbing 25 per popup from the anchor. The
    // comparison with the parity of `total` puts the newest in the left column each time: index 7
    // of 8 gives x = ax - 38 and y = ay - 175.
    const bool right = (index % 2 == 1) == (total % 2 == 1);
    p.x = ax + (right ? 38 : -38);
    p.y = ay - index * 25;
}

namespace {

// Counts p itself when it is already active; dam_place_grp takes that one off again.
int group_count(const dam_popup& p, int group)
{
    int n = 0;
    for (const dam_popup& q : g_dam_popup)
        if (q.active && q.group == group && q.member_id == p.member_id && q.team_id == p.team_id)
            ++n;
    return n;
}

int skills_of_class01(const btl_member& m)
{
    int n = 0;
    for (const waza_rec& w : m.waza)
        if (w.in_use) {
            const int c = waza_class_get(w.waza_id);
            n += c == 0 || c == 1;
        }
    return n;
}

}  // namespace

// Places a grouped popup beside the member's panel. It may also change p.group, and the last step
// stacks by the group, so it has to follow that change.
void dam_place_grp(dam_popup& p)
{
    const member_key key{p.member_id, p.team_id};
    const mjgamechr* a = actor_of(key);
    // A member who is not at the table has a negative number, and is placed as member 0.
    const int m = std::max(0, member_no_get(&key));
    const btl_member* who = member_of(key);
    const bool holder = m >= TEAM_HOLDER_SLOT || (who && who->holder_mark);
    const table_lay_row* lay = lay_of(a);
    const lay_rec base = lay ? lay->rec[LAY_PANEL] : lay_rec{};
    // Only zero or not matters below: these effects belong to single skills and are laid out in
    // the grid.
    const int grid = in_list(p.param, {124, 125, 126, 129, 131}) ? 1 : in_list(p.param, {132, 133}) ? 2 : 0;
    const int cell = p.second;
    p.jitter_x = p.jitter_y = 0;
    p.far = a && a->disp_no != 0 ? 1 : 0;
    const bool number_label = p.kind == 15 || p.kind == 16;
    if (!p.far) {
        p.x = base.x - 21;
        p.y = base.y + 165 + 85 * m;
        if (holder) {
            p.x = number_label ? 1148 : 1032;
            p.y = number_label ? 58 : 1;
            // The holder's labels with a value are stacked as a group of their own, so they do not
            // count among the holder's popups of group 2.
            if (number_label && p.group == 2)
                p.group = 3;
        }
        if (grid) {
            // Three cells to a row. Cell 4 is column 1 of row 1, so it moves 98 + 35 = 133 right
            // and 16 + 33 = 49 down.
            p.x += 98 + (cell % 3) * 35;
            p.y += 16 + (cell / 3) * 33;
        }
    } else if (holder) {
        p.x = number_label ? 26 : 136;
        p.y = number_label ? 58 : 1;
        if (number_label && p.group == 2)
            p.group = 3;
    } else {
        p.x = base.x + 153;
        p.y = base.y + 165 + 85 * m;
        if (grid) {
            p.y += 16;
            p.x -= 75;
            // With seven or more skills of class 0 or 1 the grid is five wide and centred on x:
            // cell 7 is column 2 of row 1, so it moves 0 across and 33 down.
            if (!who || skills_of_class01(*who) < 7) {
                p.x += (cell % 3) * 35;
                p.y += (cell / 3) * 33;
            } else {
                p.x += ((cell % 5) - 2) * 35;
                p.y += (cell / 5) * 33;
            }
        }
    }
    if (p.group == 2 || p.group == 3) {
        // k is the number of popups before this one. Members stack two to a column and the holder
        // four: k = 3 gives a member 120 across and 44 down, but the holder 0 across and 132 down.
        const int k = std::max(0, group_count(p, p.group) - 1);
        const int dx = holder ? (k / 4) * 120 : (k / 2) * 120;
        const int dy = holder ? (k % 4) * 44 : (k % 2) * 44;
        // The far side fills its columns towards the left.
        p.x += p.far ? -dx : dx;
        p.y += dy;
    }
}

// Gives a new popup its slot and place. A grouped one stands alone; a stacked one makes the
// member's other stacked popups move, so their slots and places are renewed too.
void dam_place_new(dam_popup& p)
{
    if (p.group != 0) {
        p.slot = 0;
        p.life = DAM_LIFE_GROUP;
        p.x = p.y = 0;
        dam_place_grp(p);
        return;
    }
    // the member's other stacked popups, by slot
    dam_popup* list[DAM_POPUP_MAX];
    int n = 0;
    for (dam_popup& q : g_dam_popup)
        if (&q != &p && q.active && q.group == 0 && q.member_id == p.member_id && q.team_id == p.team_id)
            list[n++] = &q;
    // Sorting by the old slots keeps the order of arrival, and renumbering closes the gaps left by
    // expired popups: slots 0 and 2 become 0 and 1, and the new popup takes 2.
    std::sort(list, list + n, [](const dam_popup* x, const dam_popup* y) { return x->slot < y->slot; });
    const int total = n + 1;
    for (int i = 0; i < n; ++i) {
        list[i]->slot = i;
        if (list[i]->kind != 10)
            dam_place(*list[i], i, total);
    }
    p.slot = n;
    dam_place(p, n, total);
    for (int i = 0; i <= n; ++i) {
        dam_popup& q = i < n ? *list[i] : p;
        // Kind 10 holds a slot in the stack but has a fixed place on the screen. This runs after
        // dam_place, whose position for p it replaces.
        if (q.kind != 10)
            continue;
        const mjgamechr* a = actor_of({q.member_id, q.team_id});
        const int pos = a ? a->disp_no : 0;
        if (pos == 1) {
            q.x = 1160;
            q.y = 628;
        } else if (pos == 0) {
            q.x = 1160;
            q.y = 32;
        }
    }
}

// --- drawing -----------------------------------------------------------------

void dam_free(dam_popup& p)
{
    // The sprites go back first, because the memset below wipes the pointers to them. It also
    // clears `active`, which frees the slot.
    for (spr_entry*& s : p.sprites) {
        spr_clear(s);
        s = nullptr;
    }
    std::memset(&p, 0, sizeof p);
}

// Builds the popup's sprites anew from its current state at each call. `shake` asks for a new
// random offset; between such calls the old one stays, so the popup jumps every few frames and
// does not tremble at each one.
void dam_draw(dam_popup& p, int shake)
{
    const member_key owner{p.member_id, p.team_id};
    if (member_no_get(&owner) < 0)
        return;  // no character at the table to stand over
    const int kind = p.kind;
    if (shake && (kind == 1 || kind == 2 || kind == 3 || kind == 14 || kind == 16 || kind < 1 || kind > 20)) {
        // From -8 to 7 on both axes; the labels below move less, from -4 to 3 across and 0 to 7
        // down.
        p.jitter_x = shake_rand(16) - 8;
        p.jitter_y = shake_rand(16) - 8;
        if (kind == 14 || kind == 16) {
            p.jitter_x = shake_rand(8) - 4;
            p.jitter_y = shake_rand(8);
        }
    }
    p.drawn = 1;
    const int x = p.x + p.jitter_x, y = p.y + p.jitter_y;
    // Two steps per slot leave room for the digits: slot 0 uses 45 for the background and 46 for
    // the number, slot 1 uses 47 and 48.
    const int prio = 45 + 2 * p.slot;
    tex_slot* const* tt = g_table_tex;
    const int32_t number = p.number < 0 ? -p.number : p.number;
    const int digits = digits_of(number);
    switch (kind) {
    case 1:
        whole(sprite_at(p, 0), tt[p.second ? TT_DAM_BG2 : TT_DAM_BG], x - 56, y - 34, prio);
        whole(sprite_at(p, 1), tt[TT_DAM_MISS], x - 56, y - 34, prio);
        return;
    case 2: case 3: case 4: case 5: {
        tex_slot* bg = kind <= 3 ? tt[p.second ? TT_DAM_BG2 : TT_DAM_BG] : tt[TT_KAIFUKU_BG];
        whole(sprite_at(p, 0), bg, x - 56, y - 34, prio);
        // The column of the digit sheet, 32 pixels each; the digit itself picks the row.
        const int style = kind == 2 ? 0 : kind == 3 ? 2 : kind == 4 ? 1 : 3;
        const int pitch = digits < 4 ? 26 : digits == 4 ? 22 : 18;
        // Starts at the units and goes left. Three digits at pitch 26 stand at x + 15, x - 11 and
        // x - 37.
        int dx = x + 2 + (pitch / 2) * digits - pitch;
        int32_t v = number;
        // Sprite 0 is the background, so the digits begin at 1 and stop at the end of the array.
        for (int i = 0; i < digits && i + 1 < DAM_POPUP_SPRITES; ++i) {
            put(sprite_at(p, 1 + i), tt[TT_DAM_KAZ], dx, y - 14, style * 32, (v % 10) * 32, 28, 30, prio + 1);
            v /= 10;
            dx -= pitch;
        }
        return;
    }
    case 6: case 7: case 8: case 9:
        whole(sprite_at(p, 0), tt[TT_KAIFUKU_BG], x - 56, y - 34, prio);
        whole(sprite_at(p, 1), tt[TT_KAIFUKU_ZENKAI], x - 56, y - 34, prio);
        return;
    case 10:
        whole(sprite_at(p, 0), tt[TT_KIND10], x, y, prio + 4);
        return;
    case 11: case 12: {
        const member_key key{p.member_id, p.team_id};
        const btl_member* who = member_of(key);
        const bool holder = member_no_get(&key) >= TEAM_HOLDER_SLOT || (who && who->holder_mark);
        int sw = 120, sh = 82;
        if (in_list(p.param, {124, 125, 126, 129, 131, 132, 133}))
            sw = sh = 33;
        else if (holder)
            sw = sh = 112;
        int ax = x;
        // Effects 117 to 123 show the aura beside the member instead of on the panel, on the left
        // for a member marked no_base_waza and otherwise on the right.
        if (p.param >= 117 && p.param <= 123)
            ax += who && who->no_base_waza ? -202 : 200;
        // the source's top runs down with the age, never past the picture
        const int top = std::min(sh, int(int64_t(p.age) * 75 / 100));
        spr_entry* s = sprite_at(p, 0);
        put(s, eff_tex_get(kind == 11 ? EFF_AURA_GOOD : EFF_AURA_BAD), ax, y, 0, top, sw, sh - top, prio);
        if (s) {
            // Set after put(), which hands the sprite the narrower source width.
            s->w = 256;
            s->h = sh - top;
            s->draw_mode = 0;
            s->blend = 2;
            s->colour.a = 255;
            s->flip = kind == 12 ? 2 : 0;
            if (sh - top <= 0)
                s->visible = 0;
        }
        return;
    }
    case 13: case 14: case 15: case 16: {
        tex_slot* t0 = eff_tex_get(0);
        const bool bad = kind == 14 || kind == 16;
        put(sprite_at(p, 0), t0, x, y, 0, bad ? 352 : 416, 112, 46, prio + 3);
        const int n = std::max(0, kouka_icon_no(p.param));
        const int name_y = kind <= 14 ? y + 15 : y + 3;
        // Names stand 27 to a column, 96 wide and 18 apart. Icon 30 is in column 1, row 3, so its
        // source is at (320, 54).
        put(sprite_at(p, 1), t0, x + 8, name_y, (n / 27) * 96 + 224, (n % 27) * 18, 96, 17, prio + 4);
        if (kind <= 14)
            return;
        const int col = kind == 15 ? 192 : 208;
        // Centres the digits with a glyph at each end. For two digits the closing glyph is at x +
        // 65 and the digits at x + 52 and x + 39.
        const int gx = x + 52 + (digits + 2) * 13 / 2 - 13;
        put(sprite_at(p, 2), t0, gx, y + 19, col - 1, 384, 14, 20, prio + 4);
        int dx = gx - 13;
        int32_t v = number;
        int last = gx;
        // The last sprite is left free for the glyph that kind 16 puts before the number.
        for (int i = 0; i < digits && 3 + i < DAM_POPUP_SPRITES - 1; ++i) {
            put(sprite_at(p, 3 + i), t0, dx, y + 19, col, (v % 10) * 32, 15, 20, prio + 4);
            last = dx;
            v /= 10;
            dx -= 13;
        }
        if (kind == 16)
            put(sprite_at(p, DAM_POPUP_SPRITES - 1), t0, last - 11, y + 19, col, 352, 14, 20, prio + 4);
        return;
    }
    case 17: case 18: case 19: case 20: {
        tex_slot* t0 = eff_tex_get(0);
        const int col = kind == 17 || kind == 19 ? 128 : 160;
        const int pitch = number < 100 ? 12 : 10;
        // Two digits at pitch 12 stand at x + 16 and x + 4, and the leading glyph then at x - 5.
        int dx = x + 10 + pitch * (digits + 1) / 2 - pitch;
        int32_t v = number;
        int last = dx;
        int i = 0;
        // Here too the last sprite is reserved, for the leading glyph.
        for (; i < digits && i + 1 < DAM_POPUP_SPRITES; ++i) {
            put(sprite_at(p, i), t0, dx, y + 9, col, (v % 10) * 32, 15, 20, prio);
            last = dx;
            v /= 10;
            dx -= pitch;
        }
        const int row = kind == 17 ? 320 : kind == 20 ? 384 : 352;
        const int sx = last - pitch + (kind == 17 || kind == 19 ? 3 : 2);
        put(sprite_at(p, DAM_POPUP_SPRITES - 1), t0, sx, y + 9, col, row, 14, 20, prio);
        return;
    }
    default:
        return;
    }
}

// --- skill-result records ---------------------------------------------------------

void dam_set_res(const waza_res_rec& r)
{
    // Turns one result into popups. A result whose member is no longer found is dropped.
    btl_member* m = member_find(r.member_id);
    if (!m)
        return;
    const member_key key{m->member_id, m->team_id};
    // A plain result is shown as kind 1 whatever its own kind says.
    if (r.plain) {
        dam_set(r.value_a, key, 1, 0, 0);
    } else {
        switch (r.kind) {
        case 1: case 3: dam_set(r.value_a, key, 2, r.second, 0); break;
        case 2: case 8: case 12:
            // A `second` of 10 selects the popup with a fixed picture in place of digits.
            if (r.second == 10)
                dam_set(r.value_a, key, 7, 10, 0);
            else
                dam_set(r.value_a, key, 4, r.second, 0);
            break;
        case 4: case 7: dam_set(r.value_a, key, 1, 0, 0); break;
        // Kinds 5, 6 and 9 show value_b, the others that show a number value_a.
        case 5: case 6: dam_set(r.value_b, key, 3, r.second, 0); break;
        case 9:
            if (r.second == 10)
                dam_set(r.value_b, key, 8, 10, 0);
            else
                dam_set(r.value_b, key, 5, r.second, 0);
            break;
        case 10: dam_set(r.value_a, key, 4, r.second, 0); break;
        case 14:
            if (r.anim > 0)
                eff_set(*m, r.anim, r.value_a);
            break;
        default: break;
        }
    }
    // Comes in addition to the popup set above, not in place of it.
    if (r.extra && r.extra_sel == 1)
        dam_set(r.value_a, key, 10, 0, 0);
}

void dam_set_team(const mjbtlteam& team)
{
    // The count is cut to the size of the record area; zero or less shows nothing.
    const int count = std::min(team.kekka.count, WAZA_RES_MAX);
    for (int i = 0; i < count; ++i) {
        waza_res_rec r;
        // The records lie WAZA_RES_STRIDE bytes apart in raw storage, so each is copied out
        // instead of being read through a cast pointer, which could be misaligned.
        std::memcpy(&r, team.kekka.rec + size_t(i) * WAZA_RES_STRIDE, sizeof r);
        dam_set_res(r);
    }
}

// --- animations ----------------------------------------------------------------

void eff_anchor_set(btl_member& m)
{
    for (int i = 0; i < 3; ++i) {
        m.eff_anchor[2 * i] = 640;
        m.eff_anchor[2 * i + 1] = 320;
    }
    const member_key key{m.member_id, m.team_id};
    const mjbtlteam* team = team_by_member(&key);
    int idx = 3;
    bool left = false;
    if (team) {
        left = team->team_no != 0;
        // Taken as the holder unless one of the slots before it has the member's id.
        idx = TEAM_HOLDER_SLOT;
        for (int s = 0; s < TEAM_HOLDER_SLOT; ++s)
            if (team->member[s].member_id == m.member_id) {
                idx = s;
                break;
            }
    }
    // The holder has three separate anchors, from which eff_set picks by type.
    if (idx == TEAM_HOLDER_SLOT) {
        const int xs_left[3] = {137, 137, 224}, xs_right[3] = {1143, 1143, 1221}, ys[3] = {153, 153, 179};
        for (int i = 0; i < 3; ++i) {
            m.eff_anchor[2 * i] = left ? xs_left[i] : xs_right[i];
            m.eff_anchor[2 * i + 1] = ys[i];
        }
        return;
    }
    // For the other members the three anchors are the same point; slot 1 lies at y = 344.
    const int x = left ? (idx == 0 ? 214 : 182) : (idx == 0 ? 1066 : 1098);
    for (int i = 0; i < 3; ++i) {
        m.eff_anchor[2 * i] = x;
        m.eff_anchor[2 * i + 1] = 244 + 100 * idx;
    }
}

// The anchors are renewed first, because the request copies its position from them.
void eff_set(btl_member& m, int32_t type, int64_t param)
{
    eff_anchor_set(m);
    const int k = type == 1 ? 1 : type == 2 ? 2 : 0;
    eff_req_add(&m, type, m.eff_anchor[2 * k], m.eff_anchor[2 * k + 1], param);
}

// Searches the pool once round from the cursor. Null when all slots are taken, so callers must
// check; no running effect is pushed out.
eff_req* eff_req_alloc()
{
    for (int n = 0; n < EFF_REQ_MAX; ++n) {
        const int i = (g_eff_cursor + n) % EFF_REQ_MAX;
        eff_req& r = g_eff_req[i];
        if (r.active)
            continue;
        r = eff_req{};
        r.active = 1;
        ++g_eff_active;
        r.sprite[0] = spr_new();
        g_eff_cursor = (i + 1) % EFF_REQ_MAX;
        return &r;
    }
    return nullptr;
}

eff_req* eff_req_add(btl_member* m, int32_t type, int32_t x, int32_t y, int64_t param)
{
    eff_req* r = eff_req_alloc();
    if (!r)
        return nullptr;
    // The member is only pointed to, not owned, and ijyo_draw reads its anchor at each frame, so
    // the record must outlive the request.
    r->member = m;
    r->type = type;
    r->x = x;
    r->y = y;
    r->param = param;
    r->hold = 0;
    return r;
}

void eff_req_free(eff_req& r)
{
    if (r.text)
        r.text->release = 2;
    // Only textures loaded for this request are freed. The shared pictures in g_eff_tex are not
    // listed here and stay loaded.
    for (tex_slot*& t : r.tex)
        if (t) {
            tex_free(t);
            t = nullptr;
        }
    for (spr_entry*& s : r.sprite) {
        spr_clear(s);
        s = nullptr;
    }
    // Must come before the reset, which clears `active`; the test keeps a second free from
    // counting twice.
    if (r.active)
        --g_eff_active;
    r = eff_req{};
}

namespace {

void anim_draw(eff_req& r)
{
    const int16_t(*frames)[2] = nullptr;
    const int count = eff_frame_list(r.type, &frames);
    if (count == 0 || r.frame >= count) {
        eff_req_free(r);
        return;
    }
    r.age += logic_tick();
    // A loop, because a slow frame can use up several pictures. The rest is carried over: with a
    // picture of 3 frames and age 50, 48 are taken off and 2 count for the next.
    while (r.frame < count && r.age / 16 >= frames[r.frame][1]) {
        r.age -= frames[r.frame][1] * 16;
        ++r.frame;
    }
    if (r.frame >= count) {
        eff_req_free(r);
        return;
    }
    if (spr_entry* s = r.sprite[0]) {
        // Drawn at a fixed place; the request's x and y play no part for these types.
        put(s, eff_tex_get(frames[r.frame][0]), 600, 200, 0, 0, 256, 256, ANIM_PRIO);
        s->colour.a = 255;
    }
}

void call_draw(eff_req& r)
{
    // Twelve steps of 4 frames each, so the six pictures run through twice in 48 frames.
    if (r.frame > 11) {
        eff_req_free(r);
        return;
    }
    // the new picture replaces the one shown, which is freed only then
    char label[32];
    std::snprintf(label, sizeof label, "CID_EFF_CALL_%d", r.frame % 6 + 1);
    tex_slot* next = g_mj.table_live ? tex_load(label) : nullptr;
    if (r.sprite[0])
        whole(r.sprite[0], next, 336, 236, EFF_SPRITE_PRIO);
    if (r.tex[0])
        tex_free(r.tex[0]);
    r.tex[0] = next;
    // the age counts frames at 60 a second, so a slow frame rate keeps the
    // cut-in's length
    r.age += std::max(1, logic_tick() / 16);
    r.frame = r.age / 4;
}

void heal_draw(eff_req& r)
{
    r.age += logic_tick();
    // 64 ticks, or 4 frames, a picture; the six pictures take 24 frames.
    const int f = r.age / 64;
    if (f >= 6) {
        eff_req_free(r);
        return;
    }
    if (r.sprite[0]) {
        tex_slot* t = eff_tex_get(EFF_KAIFUKU + f);
        whole(r.sprite[0], t, r.x - 40, r.y - 40, EFF_SPRITE_PRIO);
    }
}

void ijyo_draw(eff_req& r)
{
    r.age += logic_tick();
    // 32 ticks, or 2 frames, a picture; the seven pictures take 14 frames.
    const int f = r.age / 32;
    if (f >= 7) {
        eff_req_free(r);
        return;
    }
    if (spr_entry* s = r.sprite[0]) {
        // Read at each frame, so the effect follows a member whose anchor is set anew.
        const int ax = r.member ? r.member->eff_anchor[0] : r.x;
        const int ay = r.member ? r.member->eff_anchor[1] : r.y;
        put(s, eff_tex_get(EFF_IJYO + f), ax, ay, 0, 0, 80, 80, EFF_SPRITE_PRIO);
        s->draw_mode = 0;
        s->blend = 2;
    }
}

}  // namespace

void eff_req_mng()
{
    // Spares the walk over the pool at tables where no effect runs.
    if (g_eff_active <= 0)
        return;
    for (eff_req& r : g_eff_req) {
        // A held request is neither drawn nor aged, and goes on from the same point when released.
        if (!r.active || r.hold)
            continue;
        if (r.type >= 1 && r.type <= 21)
            anim_draw(r);
        else if (r.type == 32)
            call_draw(r);
        else if (r.type == 48)
            heal_draw(r);
        else if (r.type == 53)
            ijyo_draw(r);
    }
}

// --- the manager -------------------------------------------------------------

void dam_mng_init()
{
    // The effect pictures load on first use (eff_tex_get): most matches show
    // a few of them.
    for (int i = 0; i < EFF_TEX_MAX; ++i)
        g_eff_tex[i] = nullptr;
    // Wipes the slots without giving back sprites or textures, so dam_mng_end must have run for an
    // earlier table.
    for (eff_req& r : g_eff_req)
        r = eff_req{};
    g_eff_active = 0;
    g_eff_cursor = 0;
    g_anim_phase = 0;
    dam_clear_all();
    kouka_draw_clear();
}

void dam_mng_end()
{
    // Goes through eff_req_free so that the sprites, own textures and text of running effects are
    // given back.
    for (eff_req& r : g_eff_req)
        if (r.active)
            eff_req_free(r);
    for (tex_slot*& t : g_eff_tex)
        if (t) {
            tex_free(t);
            t = nullptr;
        }
    // popups still up give their sprites back with the table
    for (dam_popup& p : g_dam_popup)
        if (p.active)
            dam_free(p);
}

// One frame of the popups and effects. New popups are made first, so they are drawn in this same
// frame; the span is trimmed after the loop, when the expired ones are free.
void dam_mng()
{
    kouka_draw_mng();
    g_anim_phase += logic_tick();
    int shake = 0;
    if (g_anim_phase / 16 >= PHASE_FRAMES) {
        g_anim_phase = 0;
        shake = 1;
    }
    // the popups past the span are free (table/kouka_draw.h)
    for (int i = 0; i < dam_popup_span(); ++i) {
        dam_popup& p = g_dam_popup[i];
        if (!p.active)
            continue;
        p.life -= logic_tick();
        if (p.life > 0) {
            // Life and age run on while the table is not live; only the drawing is left out.
            if (g_mj.table_live)
                dam_draw(p, shake);
            // Raised after drawing, so a popup first appears with age 0.
            p.age += logic_tick();
        } else {
            dam_free(p);
        }
    }
    int span = dam_popup_span();
    // Only free popups at the end are cut off. A free one between active ones stays inside the
    // span and is skipped by the loop above.
    while (span > 0 && !g_dam_popup[span - 1].active)
        --span;
    dam_popup_span_trim(span);
    eff_req_mng();
}
