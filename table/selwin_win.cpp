// The player's decision windows (see selwin_win.h).
//
// Owns the pending pick and the give-up script word.
#include "table/selwin_win.h"

#include <cstdio>
#include <cstring>

#include "app/dialogs.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/se.h"
#include "app/spr.h"
#include "mahjong/naki.h"
#include "mahjong/ru3_sys.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "platform/startup.h"
#include "skills/kouka_query.h"
#include "skills/member_rec.h"
#include "skills/schk.h"
#include "table/hand_draw.h"
#include "table/selwin.h"
#include "table/table_blk.h"
#include "table/table_lay.h"
#include "table/tile_put.h"

// Written by pick_keep when a chosen skill still needs a target, so the target list knows which
// skill and member it serves. The deal and own-turn windows clear it on opening.
selwin_pick_rec g_selwin_pick;
// While this is 0 or more, giveup_dlg_open answers with it and shows no dialog; -1 asks the
// player. The deal window takes 1 as giving up.
int g_giveup_script = -1;

namespace {

// System sounds of the windows.
constexpr int SE_OK = 0;
constexpr int SE_ERR = 2;
// Cancel sound of the call-variant window; the windows polled through poll_item play SE_MA_CANCEL
// instead.
constexpr int SE_SYS_CANCEL = 3;
constexpr int SE_MA_CANCEL = 9;
constexpr int SE_MENUOPEN = 25;
// The call-selection highlight texture.
constexpr int TT_NAKI_SEL_NO = 22;

// With state4 set, an item sealed for the rest of the hand may still be chosen. The deal and
// own-turn windows allow that for commands and skills alike, the call and kan-robbing windows for
// skills but not for commands.
bool usable(const selwin_item& it, bool state4)
{
    return it.state == SELWIN_ST_OK || (state4 && it.state == SELWIN_ST_SEALED_HAND);
}

// Replaces the current window with an empty one that has its hotspot group ready for mjcom_set. A
// caller that adds items must finish with selwin_hit_link. On null no window is current, so the
// polls built on poll_item answer pass at once.
selwin* open(mjgamechr* a, int kind, int com_cols, bool sound)
{
    selwin_end();
    selwin* w = selwin_init(a, kind);
    if (!w)
        return nullptr;
    selwin_make_current(w);
    w->com_cols = com_cols;
    if (sound)
        se_sys_play(SE_MENUOPEN);
    selwin_hit_init(w);
    return w;
}

// Copies the record pointers out of the item, so the pick stays usable after the window and its
// items are freed. The member number is found by comparing addresses within the item's team and
// stays -1 when the member is not one of that team's slots.
void pick_keep(const selwin_item& it)
{
    g_selwin_pick.waza = it.waza;
    g_selwin_pick.member = it.member;
    g_selwin_pick.member_no = -1;
    if (it.team && it.member)
        for (int m = 0; m < TEAM_MEMBER_SLOTS; ++m)
            if (&it.team->member[m] == it.member)
                g_selwin_pick.member_no = m;
}

// Plays the error sound and keeps the window open, so the player can choose again in a later
// frame.
int32_t refuse()
{
    se_sys_play(SE_ERR);
    return SELWIN_R_OPEN;
}

// The chosen call's first candidate becomes the seat's chosen call.
void first_candidate(seat_rec* s)
{
    if (s && s->kouho_cnt > 0)
        s->naki_take = s->kouho[0];
}

seat_rec* seat_of(const selwin* w) { return w && w->actor ? w->actor->seat : nullptr; }

// The common start of a poll: the item chosen this frame in the current
// window, or null with the answer set (no window: pass; cancel:
// `on_cancel`, after the cancel sound; nothing chosen: still open).
const selwin_item* poll_item(int32_t on_cancel, int32_t& answer)
{
    // The answer starts as open, so a null return with nothing chosen needs no further case:
    // SELWIN_IDLE is -1 and fails the range test at the end. Cancel is -2 and has to be caught
    // before that test.
    selwin* w = g_selwin;
    answer = SELWIN_R_OPEN;
    if (!w) {
        answer = SELWIN_R_PASS;
        return nullptr;
    }
    const int i = selwin_step(w);
    if (i == SELWIN_CANCEL) {
        se_sys_play(SE_MA_CANCEL);
        answer = on_cancel;
        return nullptr;
    }
    return i >= 0 && i < w->cnt ? &w->item[i] : nullptr;
}

// One frame of the current window: `answer` gives the answer for the item
// chosen this frame; without one the poll answers as poll_item says.
int32_t poll(int32_t on_cancel, int32_t (*answer)(selwin* w, const selwin_item& it))
{
    // The answer function runs just for a chosen item, and an item implies a current window, so it
    // may use its window argument without a null check.
    int32_t none = 0;
    const selwin_item* it = poll_item(on_cancel, none);
    return it ? answer(g_selwin, *it) : none;
}

// The commands every command window answers alike: the deal command passes,
// "おまかせ" hands the seat to the computer, the commands that change
// nothing at the table answer -1000 - id, "説明" opens the help. 0 for
// another command.
int32_t shared_command(selwin* w, const selwin_item& it)
{
    // Sorting, for example, is command 12 and answers -1012. Callers turn the 0 of an unknown
    // command into an open window, so a command with its own meaning in one window must be handled
    // there before this is called.
    switch (it.id) {
    case MJCOM_HAIPAI: return SELWIN_R_PASS;
    case MJCOM_AUTO:
        if (w->actor)
            w->actor->sw.auto_play = 1;
        return SELWIN_R_PASS;
    case MJCOM_SCOUT: case MJCOM_SORT: case MJCOM_YUUKI: case MJCOM_SAKUSEN: case MJCOM_ORDER:
    case MJCOM_SUBLEADER:
        return -1000 - it.id;
    case MJCOM_SETU: se_sys_play(SE_OK); return SELWIN_R_SETU;
    default: return 0;
    }
}

// A call command: refused unless `ok`; otherwise the first candidate is
// the chosen call and the answer is `answer`.
int32_t call_command(seat_rec* s, bool ok, int32_t answer)
{
    // Callers run the rule check inside the argument for ok, so it has finished before
    // first_candidate reads the seat's candidate list. A refused call leaves naki_take as it was.
    if (!s || !ok)
        return refuse();
    first_candidate(s);
    return answer;
}

// A chosen skill is recorded (aimed at its own team with `self`); one with
// a target keeps the pick for the target list and answers `target`.
int32_t waza_chosen(const selwin_item& it, mjbtlteam* team, int32_t plain, int32_t target, bool self = false)
{
    // The skill is recorded before the target type is looked at, so a skill with a target is
    // already set while its target is still being chosen. Type 0 means no target: the pick is left
    // alone and the plain answer is given.
    if (self)
        sel_waza_set_self(it.waza, team);
    else
        sel_waza_set(it.waza, team);
    if (waza_taisyo_type(it.waza) == 0)
        return plain;
    pick_keep(it);
    return target;
}

}  // namespace

// Records the skill for the team without naming a target team; a null skill or team is ignored.
void sel_waza_set(waza_rec* w, mjbtlteam* team)
{
    if (w && team)
        cc_set_waza(*w, *team, nullptr, nullptr, 0);
}

// Differs from sel_waza_set in passing the team a second time, as the target.
void sel_waza_set_self(waza_rec* w, mjbtlteam* team)
{
    if (w && team)
        cc_set_waza(*w, *team, team, nullptr, 0);
}

int giveup_dlg_open()
{
    if (g_giveup_script >= 0)
        return g_giveup_script;
    // Cleared first because the dialog may fail to open or close without setting an answer; the
    // result is then 0, which the deal window does not take as giving up. DialogBoxParamA is modal
    // and returns after the dialog has ended.
    giveup_answer = 0;
    DialogBoxParamA(g_hInstance, "VLT_GIVEUP", g_hWnd, giveup_dlg_proc, 0);
    return giveup_answer;
}

// Maps an untargeted skill to the answer of the own-turn window. The record word tells the caller
// what to store: 0 nothing, 1 the skill, 2 the skill aimed at its own team. A pair not listed
// gives answer 0 and record 0, so the choice has no effect on the recorded skill.
int32_t turn_waza_answer(int kind, int t, int* record)
{
    *record = 0;
    switch (kind) {
    case 3: case 11: case 14: case 19: case 20: case 21: case 22:
        *record = 2;
        return SELWIN_R_SKILL_NOW;
    case 12: case 13: *record = 1; return SELWIN_R_XCHG;
    case 15: *record = 1; return SELWIN_R_SKILL_SUTE;
    case 16: *record = 1; return SELWIN_R_YAKU_SUTE;
    case 18: *record = 1; return SELWIN_R_RITI;
    // Kind 5 alone is decided by its effect type below; the other kinds are settled by the kind.
    // Kind 5 with type 68, for example, gives SELWIN_R_SELF_PICK and record 2, while kind 12 gives
    // SELWIN_R_XCHG whatever its type.
    case 5: break;
    default: return 0;
    }
    switch (t) {
    case 2: case 3: case 5: case 37: case 39: case 44: case 49: case 69: case 70: case 71: case 72:
    case 73: case 74: case 78: case 79: case 80: case 81: case 82: case 84: case 85: case 86:
    case 88: case 89: case 90: case 91: case 92: case 94: case 95: case 96: case 97: case 98:
    case 118: case 125: case 134: case 135: case 136: case 137: case 160:
        *record = 2;
        return SELWIN_R_SKILL_NOW;
    case 19: case 21: case 22: case 34: case 35: case 40: case 41: case 50: case 52: case 139:
    case 141: case 142:
        *record = 1;
        return SELWIN_R_SKILL_SUTE;
    case 42: *record = 1; return SELWIN_R_OPP_SUTE;
    case 43: case 48: case 51: case 140: *record = 1; return SELWIN_R_SKILL_NOW;
    case 65: *record = 1; return SELWIN_R_CHANGE;
    case 68: *record = 2; return SELWIN_R_SELF_PICK;
    case 76: case 83: case 87: case 93: case 116: case 117: case 158:
        *record = 1;
        return SELWIN_R_MODE5_SUTE;
    case 77: case 133: *record = 1; return SELWIN_R_HAND_PICK;
    case 124: *record = 1; return SELWIN_R_STACK;
    case 159: *record = 1; return SELWIN_R_RULE;
    default: return 0;
    }
}

// The counterpart of turn_waza_answer for SELWIN_K_YUUKI. Here record starts at 1 and unlisted
// skills answer SELWIN_R_SKILL_NOW, so a choice is always recorded. Entries differ between the two
// tables: kind 15 is used at once on the own team here but asks for a discard in the turn window,
// so change them separately.
int32_t yuuki_waza_answer(int kind, int t, int* record)
{
    *record = 1;
    switch (kind) {
    case 3: case 11: case 14: case 15: case 19: case 20: case 21: case 22:
        *record = 2;
        return SELWIN_R_SKILL_NOW;
    case 12: case 13: return SELWIN_R_XCHG;
    case 16: return SELWIN_R_YAKU_SUTE;
    case 18: return SELWIN_R_RITI;
    case 5: break;
    default: return SELWIN_R_SKILL_NOW;
    }
    switch (t) {
    case 39: case 44: case 49: *record = 2; return SELWIN_R_SKILL_NOW;
    case 42: return SELWIN_R_OPP_SUTE;
    case 50: case 52: case 139: case 141: case 142: return SELWIN_R_SKILL_SUTE;
    // The turn window answers type 51 with SELWIN_R_SKILL_NOW; this window has its own answer for
    // it.
    case 51: return SELWIN_R_SKILL_SUTE_DRAWN;
    default: return SELWIN_R_SKILL_NOW;
    }
}

// --- Deal time -------------------------------------------------------------

void waza_haipai_init(mjgamechr* a)
{
    g_selwin_pick = {};
    // Opens without the menu sound, unlike the own-turn and call windows.
    selwin* w = open(a, SELWIN_K_HAIPAI, 4, false);
    if (!w)
        return;
    seat_rec* s = a ? a->seat : nullptr;
    mjbtlteam* t = a ? a->team : nullptr;
    // State -1 leaves the state to mjcom_set, which works it out from the enable word, the seat
    // and the team.
    for (int id : {MJCOM_HAIPAI, MJCOM_GIVEUP, MJCOM_SETU, MJCOM_AUTO})
        mjcom_set(w, 1, id, -1, 1, 0, nullptr, nullptr, t, s);
    selwin_waza_list(w, t, 0, s);
    // Linking comes last because it needs the hotspots of the commands and the skills together; an
    // item added afterwards would not be part of the grid.
    selwin_hit_link(w);
}

// Does not go through poll, because there a cancel closes the question with an answer and a sound.
// Here idle and cancel both leave the window open in silence, so the player has to choose
// something.
int32_t waza_haipai_ctrl()
{
    selwin* w = g_selwin;
    if (!w)
        return SELWIN_R_PASS;
    const int i = selwin_step(w);
    if (i < 0)
        return SELWIN_R_OPEN;  // cancel does nothing here
    const selwin_item& it = w->item[i];
    if (!usable(it, true))
        return refuse();
    if (it.cls == SELWIN_COM) {
        if (it.id == MJCOM_GIVEUP) {
            if (giveup_dlg_open() != 1)
                return SELWIN_R_OPEN;
            // The item and the window are freed here, so nothing but the return may follow;
            // neither may be read again.
            selwin_end();
            return SELWIN_R_GIVEUP;
        }
        const int32_t r = shared_command(w, it);
        return r ? r : SELWIN_R_OPEN;
    }
    if (it.cls != SELWIN_WAZA || !it.waza)
        return SELWIN_R_OPEN;
    mjbtlteam* team = w->team;
    // These kinds are recorded and pass at once, before the target type is asked, so no target
    // list opens for them even if they have a target type.
    switch (it.waza->kind) {
    case 4: case 7: case 8: case 9: case 10: case 27: case 30:
        sel_waza_set(it.waza, team);
        return SELWIN_R_PASS;
    default: break;
    }
    // Type 0 answers SELWIN_R_DEAL_SKILL, types 7 and 8 SELWIN_R_DEAL_TARGET, and other types
    // SELWIN_R_TARGET. In the last two cases the pick is kept for the list that follows.
    const int type = waza_taisyo_type(it.waza);
    return waza_chosen(it, team, SELWIN_R_DEAL_SKILL, type == 7 || type == 8 ? SELWIN_R_DEAL_TARGET : SELWIN_R_TARGET);
}

// --- Own turn --------------------------------------------------------------

void tumo_waza_init(mjgamechr* a)
{
    g_selwin_pick = {};
    const bool four = g_mjgamechr_cnt > 2;
    // The column count matches the commands added below: four at a four-seat table (tsumo, riichi,
    // kan, auto), six at two seats, where card and help join them.
    selwin* w = open(a, SELWIN_K_TURN, four ? 4 : 6, true);
    if (!w)
        return;
    seat_rec* s = a ? a->seat : nullptr;
    mjbtlteam* t = a ? a->team : nullptr;
    if (a) {
        a->sute_sel = -1;
        hand_draw_all();
    }
    // Used twice over: as the enable word of the riichi command and as the riichi flag handed to
    // the other items, whose state may depend on it.
    const int riti = s && ritichk(s) ? 1 : 0;
    // naki_off_chk is reached only with a seat, which implies an actor, so it never gets a null
    // pointer.
    mjcom_set(w, 1, MJCOM_TUMO, -1, s && tumochk(s) && !naki_off_chk(a) ? 1 : 0, riti, nullptr, nullptr, t, s);
    mjcom_set(w, 1, MJCOM_RITI, -1, riti, riti, nullptr, nullptr, t, s);
    // A positive check without a candidate does not enable the command, since choosing it would
    // have no call to take.
    const bool kan = s && kanchk(s) && s->kouho_cnt > 0;
    mjcom_set(w, 1, MJCOM_KAN, -1, kan ? 1 : 0, riti, nullptr, nullptr, t, s);
    if (a) {
        // the kinds of the kan candidates are marked for the hand's highlight
        std::memset(a->sw.kan_mark, 0, sizeof a->sw.kan_mark);
        // Runs over at most 8 candidates, and not at all without a possible kan, so an old
        // candidate list marks nothing. A candidate is marked by its first tile; the remainder
        // keeps the index within 0 to 35.
        for (int c = 0; kan && c < s->kouho_cnt && c < 8; ++c)
            a->sw.kan_mark[hai_kind_of(s->kouho[c].tiles[0]) % 36] = 1;
    }
    if (!four) {
        mjcom_set(w, 1, MJCOM_CARD, -1, t && t->card_word ? 1 : 0, riti, nullptr, nullptr, t, s);
        mjcom_set(w, 1, MJCOM_SETU, -1, 1, riti, nullptr, nullptr, t, s);
    }
    mjcom_set(w, 1, MJCOM_AUTO, -1, 1, riti, nullptr, nullptr, t, s);
    selwin_waza_list(w, t, riti, s);
    selwin_hit_link(w);
}

static int32_t turn_answer(selwin* w, const selwin_item& it)
{
    if (!usable(it, true))
        return refuse();
    seat_rec* s = seat_of(w);
    if (it.cls == SELWIN_COM) {
        switch (it.id) {
        case MJCOM_RITI: return SELWIN_R_RITI;
        case MJCOM_TUMO: return 376;
        case MJCOM_KAN: {
            // The check is run again at the moment of choice, so the candidates are those of the
            // present hand and not those of the window's opening.
            const int32_t r = call_command(s, s && kanchk(s) && s->kouho_cnt > 0, 192);
            // call_command has just copied the first candidate into naki_take, so its type tells
            // an added kan (222) from the others (192). A refusal passes through unchanged.
            return r == 192 && s->naki_take.type == NAKI_KAKAN ? 222 : r;
        }
        case MJCOM_CARD: se_sys_play(SE_OK); return SELWIN_R_CARD;
        default: break;
        }
        const int32_t r = shared_command(w, it);
        return r ? r : SELWIN_R_OPEN;
    }
    if (it.cls != SELWIN_WAZA || !it.waza)
        return SELWIN_R_OPEN;
    mjbtlteam* team = w->team;
    // The plain answer 0 is never used here, because the target type is already known to be
    // non-zero.
    if (waza_taisyo_type(it.waza) != 0)
        return waza_chosen(it, team, 0, SELWIN_R_TARGET);
    int record = 0;
    const int32_t answer = turn_waza_answer(it.waza->kind, it.waza->kouka_type, &record);
    // With record 0 the skill is not stored, though the answer is still returned. With 2 it is
    // stored as aimed at its own team.
    if (record)
        waza_chosen(it, team, answer, answer, record == 2);
    return answer;
}

int32_t tumo_waza_ctrl() { return poll(SELWIN_R_CANCEL, turn_answer); }

// --- Call choice -----------------------------------------------------------

void ronsel_init(mjgamechr* a)
{
    selwin* w = open(a, SELWIN_K_RON, 4, true);
    if (!w)
        return;
    seat_rec* s = a ? a->seat : nullptr;
    mjbtlteam* t = a ? a->team : nullptr;
    // A sealed team gets the command greyed out with a fixed state, without asking ronchk.
    if (t && t->ron_seal)
        mjcom_set(w, 1, MJCOM_RON, SELWIN_ST_NONE, 0, 0, nullptr, nullptr, t, s);
    else
        mjcom_set(w, 1, MJCOM_RON, -1, s && ronchk(s) ? 1 : 0, 0, nullptr, nullptr, t, s);
    mjcom_set(w, 1, MJCOM_CHI, -1, s && tiichk(s) ? 1 : 0, 0, nullptr, nullptr, t, s);
    mjcom_set(w, 1, MJCOM_PON, -1, s && ponchk(s) ? 1 : 0, 0, nullptr, nullptr, t, s);
    mjcom_set(w, 1, MJCOM_KAN, -1, s && minkanchk(s) ? 1 : 0, 0, nullptr, nullptr, t, s);
    selwin_waza_list(w, t, 0, s);
    selwin_hit_link(w);
}

static int32_t call_answer(selwin* w, const selwin_item& it)
{
    seat_rec* s = seat_of(w);
    if (it.cls == SELWIN_COM) {
        // a command sealed for the hand is not taken here
        if (!usable(it, false))
            return refuse();
        switch (it.id) {
        // Chi, pon and kan each repeat their check here, in the argument, so the first candidate
        // taken belongs to the call chosen and not to whichever check ran last when the window was
        // built.
        case MJCOM_CHI: return call_command(s, s && tiichk(s), 271);
        case MJCOM_PON: return call_command(s, s && ponchk(s), 297);
        case MJCOM_KAN: return call_command(s, s && minkanchk(s), 323);
        case MJCOM_RON: return 352;
        case MJCOM_SETU: return SELWIN_R_OPEN;
        default: break;
        }
        const int32_t r = shared_command(w, it);
        return r ? r : SELWIN_R_OPEN;
    }
    if (it.cls != SELWIN_WAZA || !it.waza || !usable(it, true))
        return refuse();
    // Returns before waza_chosen, so this skill is neither recorded nor kept as the pick; the
    // answer alone carries the choice.
    if (it.waza->kouka_type == 159)
        return SELWIN_R_RULE;
    return waza_chosen(it, w->team, SELWIN_R_CALL_SKILL, SELWIN_R_TARGET);
}

int32_t ronsel_ctrl() { return poll(SELWIN_R_PASS, call_answer); }

// --- Call variant ----------------------------------------------------------

namespace {

// Lays the seat's call candidates in one centred column, with a hotspot and up to four tiles for
// each. It uses its own group, naki_hit, which nakisel_ctrl polls; the window's ordinary item list
// stays empty.
void nakisel_build(selwin* w)
{
    seat_rec* s = seat_of(w);
    // The limit of 8 follows from naki_tile: 8 candidates of 4 tiles with 2 sprites each fill its
    // 64 entries. Raising one means raising the other.
    const int n = s ? (s->kouho_cnt < 8 ? s->kouho_cnt : 8) : 0;
    w->naki_actor = w->actor;
    w->naki_frame = spr_new();
    for (spr_entry*& t : w->naki_tile)
        t = spr_new();
    w->naki_hit = hit_new(n > 0 ? n : 1, nullptr);
    if (w->naki_hit)
        w->naki_hit->key_priority = 60;
    const bool four = selwin_four();
    const int cx = w->x + w->w / 2 - 72;
    // A candidate's three tiles stand side by side, centred in the cell:
    // the step is the width of a tile of the hand's atlas set.
    const table_blk* blk = table_blk_of(w->actor);
    const hai_atlas* set = blk ? blk->atlas[ATLAS_USE_HAND] : nullptr;
    const int tw = set && cell_w(*set, 1) > 0 ? cell_w(*set, 1) : 48;
    // With tiles 48 wide the three fill the 144 cell and left equals cx; with tiles 40 wide 24
    // dots remain and the row starts 12 further right.
    const int left = cx + (144 - 3 * tw) / 2;
    // Rows are 120 apart and hotspots 112 high, leaving 8 between them. Two candidates start 120
    // above the window's middle, at -120 and 0.
    const int top = w->y + w->h / 2 - n * 120 / 2;
    for (int c = 0; c < n; ++c) {
        const naki_rec& k = s->kouho[c];
        const int y = top + 120 * c;
        if (w->naki_hit) {
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "NKS_0_%d", c);
            // The candidate's index travels as the hotspot's value; nakisel_ctrl reads it back to
            // find the entry in the seat's list.
            if (hit_data* h = hit_add(w->naki_hit, nullptr, 0, cx, y, 144, 112, name, 0, 0, 0, 0,
                                      static_cast<uint32_t>(c), 0, 0, 0)) {
                h->column = 0;
                h->row = c;
            }
        }
        const bool kan = k.type == NAKI_ANKAN || k.type == NAKI_MINKAN || k.type == NAKI_KAKAN;
        const int ty = y + 20 + (kan ? 8 : 10);
        for (int t = 0; t < 4 && t < k.count; ++t) {
            // Eight sprites belong to a candidate, two to a tile: the third tile of the second
            // candidate (c 1, t 2) uses entries 12 and 13.
            spr_entry* face = w->naki_tile[c * 8 + t * 2];
            spr_entry* edge = w->naki_tile[c * 8 + t * 2 + 1];
            // A concealed kan is drawn with tile 0, the blank, in place of its real tiles.
            const uint8_t tile = k.type == NAKI_ANKAN ? 0 : k.tiles[t];
            // The fourth tile of a kan goes back to the middle column and is lifted by 12 or 20,
            // so it lies on top of the second one and the cell stays three tiles wide.
            const int tx = left + tw * (t < 3 ? t : 1);
            const int lift = t < 3 ? 0 : (four ? 12 : 20);
            selwin_hai_draw(w->actor, tile, tx, ty - lift, face, edge);
        }
    }
    if (w->naki_hit) {
        w->naki_hit->grid_first = 0;
        w->naki_hit->columns = 1;
        w->naki_hit->rows = n;
        w->naki_hit->grid_items = n;
        w->naki_hit->wrap_down = 1;
        hit_grid_link(w->naki_hit);
        // With key input the first candidate is hovered from the start, so decide works without
        // moving first.
        if (g_KeyInputMode && n > 0)
            w->naki_hit->current = 0;
        hit_spr_off(w->naki_hit);
    }
    if (w->naki_frame) {
        // Placed on the first row but hidden; nakisel_ctrl moves and shows it once a candidate is
        // hovered.
        spr_set(w->naki_frame, g_table_tex[TT_NAKI_SEL_NO], cx - 8, top, 0, 0, 160, 126, 90);
        w->naki_frame->visible = 0;
    }
    // The caption, left of the candidates' column and clear of the
    // highlight (8 dots left of it): the call made and how to go back.
    if (w->setu_text && w->setu && selwin_naki_call_setu(w)) {
        const int x = w->x + 10;
        // The width ends the caption at cx - 9, just short of the highlight, which begins at cx -
        // 8.
        spr_set(w->setu_text, w->setu->slot, x, w->y + w->h / 2 - 24, 0, 0, cx - 9 - x, 48, 90);
        w->setu_text->visible = 1;
        w->setu->dirty = 1;
    }
}

}  // namespace

void nakisel_init(mjgamechr* a)
{
    selwin* w = open(a, SELWIN_K_NAKI, 0, false);
    if (!w)
        return;
    nakisel_build(w);
}

// Answers -1 for cancel or when another kind of window is current, open while undecided, and pass
// once a candidate is taken. The taken candidate replaces the first one that call_command had put
// in naki_take.
int32_t nakisel_ctrl()
{
    selwin* w = g_selwin;
    if (!w || w->kind != SELWIN_K_NAKI)
        return -1;
    if (g_BtnTrigger & BTN_CANCEL) {
        se_sys_play(SE_SYS_CANCEL);
        return -1;
    }
    const hit_data* h = w->naki_hit ? hit_click_cur(w->naki_hit) : nullptr;
    const int idx = h ? static_cast<int>(h->value[0]) : -1;
    // Acts only when the hovered candidate changes, so the sound plays once per move and not every
    // frame.
    if (idx != w->naki_hover) {
        w->naki_hover = idx;
        if (w->naki_frame) {
            // An index of 0 or more comes from a hotspot, so h is not null in this branch.
            if (idx >= 0) {
                w->naki_frame->x = h->x - 8;
                w->naki_frame->y = h->y;
                w->naki_frame->visible = w->naki_frame->tex != nullptr;
                se_sys_play(1);
            } else {
                w->naki_frame->visible = 0;
            }
        }
    }
    seat_rec* s = seat_of(w);
    // The index is tested against the seat's present candidate count, because the list may have
    // changed since the hotspots were built.
    if ((g_BtnTrigger & BTN_DECIDE) && idx >= 0 && s && idx < s->kouho_cnt) {
        s->naki_take = s->kouho[idx];
        return SELWIN_R_PASS;
    }
    return SELWIN_R_OPEN;
}

// --- Robbing a kan ---------------------------------------------------------

void tyankan_win_init(mjgamechr* a)
{
    selwin* w = open(a, SELWIN_K_TYANKAN, 1, true);
    if (!w)
        return;
    seat_rec* s = a ? a->seat : nullptr;
    mjcom_set(w, 1, MJCOM_TYANKAN, -1, s && tyankanchk(s) ? 1 : 0, 0, nullptr, nullptr, a ? a->team : nullptr, s);
    selwin_hit_link(w);
}

static int32_t tyankan_answer(selwin* w, const selwin_item& it)
{
    if (!usable(it, it.cls != SELWIN_COM))
        return refuse();
    // Any command other than robbing the kan lets the tile go.
    if (it.cls == SELWIN_COM)
        return it.id == MJCOM_TYANKAN ? 249 : SELWIN_R_PASS;
    sel_waza_set(it.waza, w->team);
    return SELWIN_R_CALL_SKILL;
}

int32_t tyankan_win_ctrl() { return poll(SELWIN_R_PASS, tyankan_answer); }

// --- Skill-only windows ----------------------------------------------------

void waza_only_init(mjgamechr* a, int kind, int32_t guard_answer)
{
    selwin* w = open(a, kind, 0, true);
    if (!w)
        return;
    // Kept for guard_answer, which returns it for window kinds without a fixed answer of their
    // own.
    w->guard_answer = guard_answer;
    selwin_waza_list(w, a ? a->team : nullptr, 0, a ? a->seat : nullptr);
    selwin_hit_link(w);
}

static int32_t guard_answer(selwin* w, const selwin_item& it)
{
    // Stricter than the other windows: a skill sealed for the rest of the hand is refused too.
    if (it.cls != SELWIN_WAZA || !it.waza || it.state != SELWIN_ST_OK)
        return refuse();
    sel_waza_set(it.waza, w->team);
    // The skill is recorded first, and the window kind then picks the answer that resumes the
    // interrupted step. No target is asked for here, and the pick is not kept.
    switch (w->kind) {
    case SELWIN_K_RON_GRD: return 358;
    case SELWIN_K_TUMO_GRD: return 380;
    case SELWIN_K_KUBARI: case SELWIN_K_KUBARI2: return SELWIN_R_CANCEL;
    case SELWIN_K_NOW: return SELWIN_R_SKILL_SET;
    default: return w->guard_answer;
    }
}

int32_t waza_grd_ctrl() { return poll(SELWIN_R_PASS, guard_answer); }

// --- "勇気技" -----------------------------------------------------------------

void yuuki_win_init(mjgamechr* a, int mode)
{
    selwin* w = open(a, SELWIN_K_YUUKI, 0, true);
    if (!w)
        return;
    w->mode = mode;
    w->asked = mode;  // the skills are asked at the phase the window came from
    w->panel_mode = 0;  // one plain list of the team's skills
    seat_rec* s = a ? a->seat : nullptr;
    // Riichi is tested in the discard mode (2) alone; in the deal and call modes the skills are
    // told it is not possible.
    const int riti = mode == 2 && s && ritichk(s) ? 1 : 0;
    mjbtlteam* t = a ? a->team : nullptr;
    if (t && !selwin_four()) {
        for (int m = 0; m < t->member_count && m < 4; ++m) {
            btl_member& mb = t->member[m];
            if (!mb.in_use)
                continue;
            // Items go in as kind 2, the plain grid, since panel_mode is off. Past 64 items
            // mjcom_set adds nothing, so surplus skills are left out of the list.
            for (int k = 0; k < mb.waza_count && k < MEMBER_WAZA_MAX; ++k)
                if (mb.waza[k].in_use)
                    mjcom_set(w, 2, 0, -1, 1, riti, &mb.waza[k], &mb, t, s);
        }
    }
    selwin_hit_link(w);
}

static int32_t yuuki_answer(selwin* w, const selwin_item& it)
{
    if (it.cls != SELWIN_WAZA || !it.waza || !usable(it, true))
        return refuse();
    if (waza_taisyo_type(it.waza) != 0)
        return waza_chosen(it, w->team, 0, SELWIN_R_TARGET);
    // yuuki_waza_answer sets record to 1 or 2, so the skill is stored in either case; 2 aims it at
    // its own team.
    int record = 1;
    const int32_t answer = yuuki_waza_answer(it.waza->kind, it.waza->kouka_type, &record);
    waza_chosen(it, w->team, answer, answer, record == 2);
    return answer;
}

int32_t yuuki_win_ctrl() { return poll(SELWIN_R_PASS, yuuki_answer); }
