// The tile-choice window and the kind masks of the draw choice (see paisel.h).
#include "table/paisel.h"

#include <cstring>

#include "app/hit.h"
#include "app/rand.h"
#include "app/se.h"
#include "app/spr.h"
#include "mahjong/hai.h"
#include "mahjong/ru3_sys.h"
#include "mahjong/yama.h"
#include "match/chr_find.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "skills/kouka.h"
#include "skills/member_rec.h"
#include "skills/waza_list.h"
#include "skills/waza_xchg.h"
#include "table/selwin.h"

// Fills a window with tile cells for one player choice and writes the toggled cells into the
// team's exchange record. paisel_init opens the window and adds its cells; paisel_ctrl then runs
// it a frame at a time and calls paisel_store when the choice is complete. For a draw choice the
// cells come from a kind mask, built from the draw mode or, for mode 35, from the holder's live
// effects, which the listing also uses up. g_paisel_may_cancel links the two halves: effect 101
// sets it while the mask is built and paisel_ctrl reads it on cancel, so it must be cleared before
// the mask is made.
int32_t g_paisel_may_cancel = 0;

namespace {

constexpr int SE_ERR = 2;
constexpr int SE_MA_CANCEL = 9;
constexpr int SE_MENUOPEN = 25;

// The skills whose river choice lists the other seat's river, and the one
// that lists the whole discard log.
constexpr int WAZA_ALL_RIVERS = 370;
bool other_river_waza(int id) { return id == 143 || id == 314 || id == 650 || id == 656; }

using kind_mask = uint8_t[PAISEL_KINDS];

// Both ends are included, and marks already in the mask stay. Nothing here checks the bounds, so
// hi must stay below PAISEL_KINDS.
void mark_range(kind_mask m, int lo, int hi)
{
    for (int k = lo; k <= hi; ++k)
        m[k] = 1;
}

// The lowest copy of the kind still hidden in the wall, or 0.
hai_code wall_copy(int kind)
{
    if (!ru3_sys_cur || kind < 1 || kind > HAI_KIND_MAX)
        return 0;
    // Copies are tried in the order 0 to 3 and the first one found wins, so a 0 result means all
    // four are out of the wall.
    for (int copy = 0; copy < 4; ++copy)
        if (hai_code c = yama_hai_find(hai_make(kind, copy)))
            return c;
    return 0;
}

// How many of each kind the seat holds in its hand slots.
void hand_counts(const seat_rec* s, int out[HAI_TABLE])
{
    // Cleared before the null test, so a caller with no seat reads zeros: the exact-count masks
    // then mark nothing, while the "not held" mask of effect 104 marks every kind.
    std::memset(out, 0, sizeof(int) * HAI_TABLE);
    if (!s)
        return;
    for (int i = 0; i < 14; ++i) {
        const int k = hai_kind_of(s->hai[i]);
        // An empty slot holds 0 and is skipped, and the range test keeps the index inside the
        // table.
        if (s->hai[i] && k >= 1 && k <= HAI_KIND_MAX)
            ++out[k];
    }
}

void meld_kinds(const seat_rec* s, kind_mask m)
{
    if (!s)
        return;
    // The count is held to 0..4 so that a bad value cannot run past the four melds read here.
    const int n = s->naki_cnt < 0 ? 0 : s->naki_cnt > 4 ? 4 : s->naki_cnt;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 4; ++j) {
            const int k = hai_kind_of(s->naki[i].tiles[j]);
            // A slot holding 0 is passed over, so a meld of three tiles adds nothing for its
            // fourth.
            if (s->naki[i].tiles[j] && k >= 1 && k <= HAI_KIND_MAX)
                m[k] = 1;
        }
}

// A log entry still lying in a river as a plain or riichi discard.
bool in_river(const sute_ent& e)
{
    return e.hai && (e.kind == 0 || e.kind == SUTE_NORMAL || e.kind == SUTE_RITI);
}

// Calls f(entry) for every river entry of the seat (every seat's when null).
template <typename F>
void river_each(const seat_rec* s, F&& f)
{
    const ru3_sys* t = ru3_sys_cur;
    if (!t)
        return;
    const int n = t->sute_cnt < 0 ? 0 : t->sute_cnt > 136 ? 136 : t->sute_cnt;
    // A negative owner turns the seat filter off, which is how a null seat comes to mean every
    // seat.
    const int owner = s ? seat_index(s) : -1;
    // Entries are visited in log order; effect 105 depends on that to end on the seat's last one.
    for (int i = 0; i < n; ++i) {
        const sute_ent& e = t->sute_log[i];
        if (in_river(e) && (owner < 0 || e.from == owner))
            f(e);
    }
}

void river_kinds(const seat_rec* s, kind_mask m)
{
    // The null test matters: river_each would take a null seat as a request for every river.
    if (s)
        river_each(s, [&](const sute_ent& e) { m[hai_kind_of(e.hai)] = 1; });
}

// Kinds held exactly `times` times in the hand.
void held_kinds(const seat_rec* s, int times, kind_mask m)
{
    int c[HAI_TABLE];
    hand_counts(s, c);
    // The match is exact, so a kind held three times is not offered when times is 2.
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        if (c[k] == times)
            m[k] = 1;
}

// `count` random kinds that still have a copy in the wall: from r mod 35 on,
// cyclically, the next such kind not taken yet.
void random_kinds(int count, kind_mask m)
{
    bool avail[HAI_TABLE] = {};
    int left = 0;
    // Counts the kinds that can still be drawn while noting them; entry 0 stays false.
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        if ((avail[k] = wall_copy(k) != 0))
            ++left;
    // Stops early when the wall has fewer kinds than asked for, so the mask can hold less than
    // count.
    for (int n = 0; n < count && left > 0; ++n) {
        int k = static_cast<int>(rand_get() % PAISEL_KINDS);
        // Ends because left > 0 promises one open kind. Example: a random value of 104 starts at
        // 34; if that kind is gone, k wraps to 0, which is never available, and goes on to 1.
        while (!avail[k])
            k = (k + 1) % PAISEL_KINDS;
        // A taken kind is closed, so the next round must land on a different one.
        avail[k] = false;
        --left;
        m[k] = 1;
    }
}

// The kinds one draw effect type offers; false for a type that is no draw
// effect.
bool effect_kinds(int type, mjbtlteam* team, const seat_rec* own, const seat_rec* other, kind_mask m)
{
    switch (type) {
    case 10: random_kinds(2, m); return true;
    case 11: random_kinds(3, m); return true;
    // These types mark no kind but still return true, so paisel_list spends a use of them.
    case 12: case 13: case 14: case 15: case 20: return true;
    case 16: mark_range(m, HAI_SOU1, HAI_SOU9); return true;
    case 17: mark_range(m, HAI_PIN1, HAI_PIN9); return true;
    case 18: mark_range(m, HAI_MAN1, HAI_MAN9); return true;
    case 19: mark_range(m, HAI_TON, HAI_TYUN); return true;
    case 21: case 93: held_kinds(own, 1, m); return true;
    case 22: case 94: held_kinds(own, 2, m); return true;
    case 23: mark_range(m, 1, HAI_KIND_MAX); return true;
    // The four exact counts together give every kind held one to four times; melds are added
    // because hand_counts reads only the hand slots.
    case 24: held_kinds(own, 1, m); held_kinds(own, 2, m); held_kinds(own, 3, m); held_kinds(own, 4, m);
        meld_kinds(own, m);
        return true;
    case 95: m[HAI_HAKU] = 1; return true;
    // The second range runs from the pin tiles on into the winds, so it relies on the order of the
    // kind numbers.
    case 96: mark_range(m, HAI_MAN1, HAI_MAN9); mark_range(m, HAI_PIN1, HAI_PEI); return true;
    case 97: mark_range(m, HAI_HAKU, HAI_TYUN); return true;
    case 98:
        if (ru3_sys_cur)
            for (int k = 1; k <= HAI_KIND_MAX; ++k)
                if (dora_count(k) > 0)
                    m[k] = 1;
        return true;
    case 99: river_kinds(own, m); return true;
    case 100: river_kinds(other, m); return true;
    case 101:
        river_kinds(own, m);
        river_kinds(other, m);
        // Lets paisel_ctrl accept a cancel of the draw window even though it has tiles to choose.
        g_paisel_may_cancel = 1;
        return true;
    case 102: {
        // Collects every logged tile of the seat without the in_river test, so entries no longer
        // lying in the river count as well. The offer is the complement; with no seat or no table
        // nothing is gone and all kinds are offered.
        kind_mask gone = {};
        if (own) {
            const int owner = ru3_sys_cur ? seat_index(own) : -1;
            const ru3_sys* t = ru3_sys_cur;
            const int n = t ? (t->sute_cnt < 0 ? 0 : t->sute_cnt > 136 ? 136 : t->sute_cnt) : 0;
            for (int i = 0; i < n; ++i)
                if (t->sute_log[i].hai && t->sute_log[i].from == owner)
                    gone[hai_kind_of(t->sute_log[i].hai)] = 1;
        }
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            if (!gone[k])
                m[k] = 1;
        return true;
    }
    case 103:
        if (team) {
            // Both arrays run parallel to suit_card: index 2, for example, opens the range from
            // lo[2] to hi[2], the pin tiles.
            const int lo[4] = {HAI_MAN1, HAI_SOU1, HAI_PIN1, HAI_TON};
            const int hi[4] = {HAI_MAN9, HAI_SOU9, HAI_PIN9, HAI_TYUN};
            for (int s = 0; s < 4; ++s)
                if (team->suit_card[s])
                    mark_range(m, lo[s], hi[s]);
        }
        return true;
    case 104: case 234: {
        // Hand and melds are gathered first and the mask is then the complement, so a kind seen
        // only in a meld is left out too.
        kind_mask have = {};
        int c[HAI_TABLE];
        hand_counts(own, c);
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            have[k] = c[k] > 0;
        meld_kinds(own, have);
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            if (!have[k])
                m[k] = 1;
        return true;
    }
    case 105: {
        int last = 0;
        // Each entry overwrites the one before, which leaves the kind of the latest. With a null
        // seat this walks every river, but the test on own below drops that result.
        river_each(own, [&](const sute_ent& e) { last = hai_kind_of(e.hai); });
        if (own && last >= 1 && last <= HAI_KIND_MAX) {
            switch (hai_suit[last]) {
            case SUIT_MAN: mark_range(m, HAI_MAN1, HAI_MAN9); break;
            case SUIT_SOU: mark_range(m, HAI_SOU1, HAI_SOU9); break;
            case SUIT_PIN: mark_range(m, HAI_PIN1, HAI_PIN9); break;
            default: mark_range(m, HAI_TON, HAI_TYUN); break;
            }
        }
        return true;
    }
    case 232: m[HAI_TYUN] = 1; return true;
    case 233: mark_range(m, HAI_TON, HAI_PEI); return true;
    default: return false;
    }
}

// The effect types the draw choice lists.
bool draw_type(int type)
{
    // These ranges match the types for which effect_kinds returns true. paisel_max relies on this
    // test and paisel_list on that switch, so a new type has to go into both.
    return (type >= 10 && type <= 24) || (type >= 93 && type <= 105) || (type >= 232 && type <= 234);
}

bool tile_window(int kind)
{
    return kind == SELWIN_K_RIVER || kind == SELWIN_K_DORA || kind == SELWIN_K_TUMO || kind == SELWIN_K_KINDS ||
           kind == SELWIN_K_OWN_RIVER || kind == SELWIN_K_HAND || kind == SELWIN_K_OPP;
}

seat_rec* other_seat(const mjgamechr* a)
{
    const mjgamechr* o = a && a->team ? mjgamechr_other_get(a->team) : nullptr;
    return o ? o->seat : nullptr;
}

// Adds a tile cell; `real` is the tile under a blank cell.
void add_cell(selwin* w, uint8_t shown, uint8_t real, int enable)
{
    // A negative index means no item was added, so there is nowhere to keep the real tile.
    const int i = mjcom_set(w, 3, shown, 0, enable, 0, nullptr, nullptr, nullptr, nullptr);
    if (i >= 0)
        w->item[i].real = real;
}

}  // namespace

// --- Kind masks ----------------------------------------------------------

void paisel_list(mjbtlteam* team, seat_rec* own, seat_rec* other, uint8_t mask[PAISEL_KINDS])
{
    if (!team || !mask)
        return;
    btl_member& h = team_holder(*team);
    const int n = member_kouka_limit(h);
    bool cleared = false;
    for (int i = 0; i < n; ++i) {
        kouka_rec& k = h.kouka[i];
        // effect_kinds does the marking as well as the test, so the live check has to come first
        // or a dead effect would still add its kinds.
        if (!kouka_live(k) || !effect_kinds(k.type, team, own, other, mask))
            continue;
        if (k.val > 0)
            --k.val;
        // With val 2 the effect stays at 1; with val 1, or one already at 0, it is wiped after
        // serving this listing.
        if (k.val <= 0) {
            std::memset(&k, 0, sizeof k);
            cleared = true;
        }
    }
    mask[0] = 0;
    // Done once after the loop, because the loop walks the slots by index.
    if (cleared)
        kouka_pack(h);
}

int paisel_max(mjgamechr* a)
{
    if (!a || !a->team)
        return 0;
    btl_member& h = team_holder(*a->team);
    const int n = member_kouka_limit(h);
    int best = 0;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const kouka_rec& k = h.kouka[i];
        if (!kouka_live(k) || !draw_type(k.type))
            continue;
        any = true;
        if (k.val > best)
            best = k.val;
    }
    // A pending effect with no positive value still grants one choice: values 0 and 3 give 3, a
    // lone 0 gives 1. paisel_list lowers these values, so a lone effect of 1 reads 1 before the
    // listing and 0 after it.
    return any && best < 1 ? 1 : best;
}

void paisel_mode_mask(mjbtlteam* team, seat_rec* own, seat_rec* other, int draw_mode,
                      uint8_t mask[PAISEL_KINDS])
{
    std::memset(mask, 0, PAISEL_KINDS);
    switch (draw_mode) {
    // These modes offer no kind, and the mask stays empty.
    case 1: case 2: case 3: case 4: case 5: case 6: case 12:
    case 29: case 30: case 31: case 32: case 33:
        break;
    case 8: case 13: mark_range(mask, HAI_MAN1, HAI_MAN9); break;
    case 10: case 15: mark_range(mask, HAI_SOU1, HAI_SOU9); break;
    case 9: case 14: mark_range(mask, HAI_PIN1, HAI_PIN9); break;
    case 11: case 16: mark_range(mask, HAI_TON, HAI_TYUN); break;
    case 17:
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            if (hai_class[k] != 0)
                mask[k] = 1;
        break;
    case 18: held_kinds(own, 1, mask); break;
    case 19: held_kinds(own, 2, mask); break;
    case 20: held_kinds(own, 3, mask); break;
    case 21: {
        // Offers kinds not held that lie next to a held one in the same suit: holding only a 4
        // marks 3 and 5. The number tests stop at the suit's ends, so a held 9 marks 8 but not the
        // 1 of the following suit. Honors have no neighbors, hence the end at HAI_PIN9.
        int c[HAI_TABLE];
        hand_counts(own, c);
        for (int k = 1; k <= HAI_PIN9; ++k) {
            if (c[k])
                continue;
            const int num = hai_num[k];
            const bool lo = num > 1 && c[k - 1];
            const bool hi = num < 9 && c[k + 1];
            if (lo || hi)
                mask[k] = 1;
        }
        break;
    }
    case 22: river_kinds(own, mask); break;
    case 23: river_kinds(own, mask); river_kinds(other, mask); break;
    case 25: random_kinds(2, mask); break;
    case 26: random_kinds(3, mask); break;
    case 27: random_kinds(4, mask); break;
    case 34: {
        int c[HAI_TABLE];
        hand_counts(own, c);
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            if (c[k])
                mask[k] = 1;
        meld_kinds(own, mask);
        break;
    }
    case 35:
        // This mode changes team state: the five draw requests are zeroed and the listing spends
        // effect uses, so building the mask twice for one choice would spend them twice.
        if (team)
            for (int i : {DRAW_REQ_SHAPE, DRAW_REQ_MAN, DRAW_REQ_PIN, DRAW_REQ_SOU, DRAW_REQ_HONOR})
                team->draw_req[i] = 0;
        paisel_list(team, own, other, mask);
        break;
    // Modes without a case, such as 0, 7, 24 and 28, offer every kind.
    default: mark_range(mask, 1, HAI_KIND_MAX); break;
    }
    mask[0] = 0;
}

// --- The window ----------------------------------------------------------

bool paisel_init(mjgamechr* a, waza_rec* wz, int need, int kind, int draw_mode)
{
    // Runs even when the call is then refused, and must come before the mask is built, since it
    // clears the cancel flag that effect 101 may set there.
    paisel_end();
    if (!a || !tile_window(kind))
        return false;
    selwin* w = selwin_init(a, kind);
    if (!w)
        return false;
    selwin_make_current(w);
    w->waza = wz;
    w->need = need;
    w->chosen = 0;
    w->selectable = 0;
    se_sys_play(SE_MENUOPEN);
    a->sute_sel = -1;
    // The window also opens without hotspots; each later use of hit is guarded for that.
    w->hit = hit_new(PAISEL_HITS, nullptr);
    if (w->hit) {
        w->hit->key_priority = 50;
        hit_grid_set(w->hit, w->cols * w->rows, w->cols, w->rows, 1, 1, "MJS");
    }

    const ru3_sys* t = ru3_sys_cur;
    seat_rec* own = a->seat;
    seat_rec* other = other_seat(a);
    auto river_cells = [&](const seat_rec* s) {
        // The seat is tested here because a null one would list every river, which only the
        // WAZA_ALL_RIVERS branch wants.
        if (s)
            river_each(s, [&](const sute_ent& e) { add_cell(w, e.hai, e.hai, 1); });
    };
    switch (kind) {
    case SELWIN_K_RIVER:
        if (wz && wz->waza_id == WAZA_ALL_RIVERS)
            river_each(nullptr, [&](const sute_ent& e) { add_cell(w, e.hai, e.hai, 1); });
        else if (wz && other_river_waza(wz->waza_id))
            river_cells(other);
        else
            river_cells(own);
        break;
    case SELWIN_K_OWN_RIVER: river_cells(own); break;
    case SELWIN_K_DORA:
        if (t) {
            const int shown = t->dora_cnt < 0 ? 0 : t->dora_cnt > 5 ? 5 : t->dora_cnt;
            for (int k = 0; k < shown; ++k) {
                // Indicators lie two wall places apart, wrapping at 136: with dead_pos 134 and k 1
                // the sum is 272, which gives place 0.
                const hai_code c = t->yama[(t->dead_pos + 136 + 2 * k) % 136].hai;
                add_cell(w, c, c, 1);
            }
        }
        break;
    case SELWIN_K_KINDS:
    case SELWIN_K_OPP:
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            add_cell(w, static_cast<uint8_t>(k), static_cast<uint8_t>(k), 1);
        break;
    case SELWIN_K_HAND:
        if (other) {
            const bool open_all = a->team && team_sub190_pct(*a->team) != 0;
            for (int i = 0; i < 14; ++i) {
                const hai_code c = other->hai[i];
                if (!c)
                    continue;
                bool shown = open_all;
                for (int j = 0; j < 16 && !shown && a->team; ++j)
                    shown = a->team->open_hai[j] == c;
                // A tile not known to the team is drawn blank, but its code is kept in real so
                // that choosing it still yields the right tile.
                add_cell(w, shown ? c : 0, c, 1);
            }
        }
        break;
    case SELWIN_K_TUMO: {
        uint8_t mask[PAISEL_KINDS];
        paisel_mode_mask(a->team, own, other, draw_mode, mask);
        for (int k = 1; k <= HAI_KIND_MAX; ++k) {
            if (!mask[k])
                continue;
            const hai_code c = wall_copy(k);
            // A kind with no copy left in the wall gets a blank, disabled cell and is not counted
            // in selectable, the number paisel_ctrl uses to cap the target.
            add_cell(w, c ? c : 0, c, c ? 1 : 0);
            if (c)
                ++w->selectable;
        }
        break;
    }
    default: break;
    }
    if (w->hit) {
        hit_grid_link(w->hit);
        // Key input needs a starting hotspot, so the first one is taken when none is current.
        if (g_KeyInputMode && w->hit->count > 0 && w->hit->current < 0)
            w->hit->current = 0;
        hit_spr_off(w->hit);
    }
    paisel_mark_draw(w);
    return true;
}

void paisel_end()
{
    g_paisel_may_cancel = 0;
    selwin_end();
}

void paisel_mark_draw(selwin* w)
{
    if (!w)
        return;
    for (int i = 0; i < w->cnt; ++i) {
        selwin_item& it = w->item[i];
        if (it.mark[0])
            it.mark[0]->visible = it.cls == SELWIN_TILE && it.selected && it.mark[0]->tex != nullptr;
    }
}

void paisel_store()
{
    selwin* w = g_selwin;
    if (!w || !w->actor || !w->actor->team)
        return;
    waza_xchg_rec& x = w->actor->team->xchg;
    int n = 0;
    for (int i = 0; i < w->cnt && n < WAZA_XCHG_MAX; ++i) {
        const selwin_item& it = w->item[i];
        if (it.cls != SELWIN_TILE || !it.selected)
            continue;
        // A blank cell has tile 0, so the real code goes first. Tiles are stored in item order,
        // not in the order they were toggled: with cells 5 and 2 chosen, take gets 2 then 5, and
        // pick ends as the tile of cell 5.
        const uint8_t c = it.real ? it.real : it.tile;
        x.take[n++] = c;
        x.pick = c;
    }
}

int paisel_ctrl()
{
    selwin* w = g_selwin;
    if (!w || !tile_window(w->kind))
        return -1;
    const int r = selwin_step(w);
    if (r == SELWIN_CANCEL) {
        // Cancel on the own-river window with something chosen means "done", so fewer tiles than
        // needed are accepted.
        if (w->kind == SELWIN_K_OWN_RIVER && w->chosen > 0) {
            paisel_store();
            return w->chosen;
        }
        // A draw with tiles to choose cannot be cancelled unless effect 101 allowed it; one with
        // nothing selectable can, or the player would be stuck.
        if (w->kind == SELWIN_K_TUMO && w->selectable > 0) {
            if (!g_paisel_may_cancel)
                return 0;
            g_paisel_may_cancel = 0;
        }
        se_sys_play(SE_MA_CANCEL);
        return -1;
    }
    if (r < 0 || r >= w->cnt)
        return 0;
    selwin_item& it = w->item[r];
    if (it.cls != SELWIN_TILE || !it.enable) {
        se_sys_play(SE_ERR);
        return 0;
    }
    it.selected = !it.selected;
    // Picking a chosen cell again takes it back, so chosen can go down as well as up.
    w->chosen += it.selected ? 1 : -1;
    paisel_mark_draw(w);
    // a draw choice with fewer cells left than it asks for completes at
    // what there is: it could neither finish nor be cancelled otherwise
    int target = w->need;
    // With need 3 and only two kinds left in the wall, the second pick completes the choice.
    if (w->kind == SELWIN_K_TUMO && w->selectable < target)
        target = w->selectable;
    // A need of 0 never completes by toggling.
    if (target > 0 && w->chosen >= target) {
        paisel_store();
        return w->chosen;
    }
    return 0;
}
