// The status-effect store of one member or of a team-wide holder: adding
// with the stacking, exclusion and immunity rules, finding, summing,
// compaction, single removal, hand-bound removal and the turn countdown.
#include "skills/kouka.h"

#include <cstring>

#include "mahjong/ru3_sys.h"
#include "platform/log.h"
#include "table/kouka_draw.h"

namespace {

// Holds effects as a list in the member record, appended by kouka_add and read through the live
// test, so that marked or wiped entries are passed over until kouka_pack closes the gaps. Packing
// keeps the order but moves entries, so a kouka_rec pointer must not be kept across a call that
// may pack. Removal normally marks or wipes an entry and then packs. Some operations reach beyond
// the member, through the team registry, to the guard count and the seat's discard ban, and these
// do nothing for an unregistered team.
void kouka_debug(const char* fmt, const btl_member& m, const kouka_rec& k)
{
    DebugPrintf(fmt, m.name, kouka_type_name(k.type), k.turn, k.rank, k.grade & 0x0F);
}

bool live(const kouka_rec& k) { return kouka_live(k); }

// Returns the first match in list order. A false by_rank or by_grade makes the matching argument
// meaningless, which is why callers pass 0 there.
kouka_rec* find_live(btl_member& m, int type, int rank, int grade, bool by_rank, bool by_grade)
{
    const int n = member_kouka_limit(m);
    for (int i = 0; i < n; ++i) {
        kouka_rec& k = m.kouka[i];
        if (!live(k) || k.type != type)
            continue;
        if (by_rank && k.rank != rank)
            continue;
        if (by_grade && kouka_grade_get(k) != grade)
            continue;
        return &k;
    }
    return nullptr;
}

// These types last for the hand whatever the caller asks: type 23 with turn 3 is stored with
// KOUKA_TURN_HAND.
int forced_turn(int type, int turn)
{
    if (type == KT_TENPAI_UP_SUM || type == KT_URA_HUNTER || type == KT_VEIL || type == KT_PT ||
        (type >= 12 && type <= 24))
        return KOUKA_TURN_HAND;
    return turn;
}

// Instant stop: every effect of the member goes and its skills are reset
// as after a use; the member's team counts one more instant stop against
// its counted guard.
void sokusi_apply(btl_member& m)
{
    if (mjbtlteam* t = kouka_team_find(member_key_of(m))) {
        if (t->grd_cnt_on && t->grd_cnt < t->grd_cnt_max)
            ++t->grd_cnt;
    }
    // Resetting the count is what empties the list. The records keep their old bytes until later
    // adds write over them from index 0.
    m.kouka_count = 0;
    const int n = member_waza_limit(m);
    for (int i = 0; i < n; ++i) {
        waza_rec& w = m.waza[i];
        // Free skills go back to their full wait and the two NP kinds lose their charge; other
        // cost types are left as they are.
        if (w.cost_type == WAZA_COST_FREE) {
            w.wait = w.wait_init;
        } else if (w.cost_type == WAZA_COST_NP_ALL || w.cost_type == WAZA_COST_NP_400) {
            w.np = 0;
            w.np_lv = 0;
        }
    }
}

}  // namespace

// Returns the new, renewed or merged entry, or null when the add is refused. The steps are
// ordered: refusals come first, then the instant stop, then the search for an entry to reuse.
kouka_rec* kouka_add(btl_member& m, member_key src, uint16_t waza_id, int type, int turn, int amount,
                     int grade)
{
    // Comes before the refusals, so an effect that is blocked below is still queued for display,
    // and under the type the caller gave.
    if (kouka_draw_count() < KOUKA_DRAW_MAX)
        kouka_draw_set(m, type, amount, 0);
    if (kouka_is_beneficial(type) && find_live(m, KT_KYOUKA_MUKOU, 0, 0, false, false))
        return nullptr;
    turn = forced_turn(type, turn);
    // These two types exclude each other and the one already there stays; the newcomer is refused,
    // not swapped in.
    if (type == KT_DOKU_FUYO && find_live(m, KT_YAKEDO_FUYO, 0, 0, false, false))
        return nullptr;
    if (type == KT_YAKEDO_FUYO && find_live(m, KT_DOKU_FUYO, 0, 0, false, false))
        return nullptr;
    // Both forms are stored as one type, so later searches need to ask for KT_MIRYOU_FUYO alone.
    if (type == KT_MIRYOU_FUYO_M)
        type = KT_MIRYOU_FUYO;
    // Must run before the entry is written: it empties the list, and the instant stop then becomes
    // the first entry. The other way round it would erase itself.
    if (type == KT_SOKUSI || type == KT_SOKUSI_M)
        sokusi_apply(m);

    kouka_rec* e = nullptr;
    if (type == KT_TENPAI_UP_SUM) {
        if (kouka_rec* k = find_live(m, type, 0, grade, true, true)) {
            // Merging caps the total: 70 + 40 is stored as 100. The entry keeps its first source,
            // skill and turn, since the function returns at once.
            const int v = k->val + amount;
            k->val = static_cast<int16_t>(v < 100 ? v : 100);
            return k;
        }
    } else if (type == KT_URA_HUNTER || (type >= 64 && type <= 70)) {
        // A live entry of the type is reused and overwritten in full below, so a repeat renews the
        // effect instead of stacking it.
        e = find_live(m, type, 0, 0, false, false);
    } else if (type == KT_VEIL || type == KT_HAI_KOTEI) {
        // Here the grade must match too, so entries of different grades stand side by side.
        // Renewing KT_HAI_KOTEI also lifts the discard ban of the seat.
        e = find_live(m, type, 0, grade, true, true);
        if (e && type == KT_HAI_KOTEI)
            kouka_sute_ban_clear(m);
    }
    if (!e) {
        // A full list is compacted first; while 64 live entries remain the
        // add is refused rather than written past the list.
        if (member_kouka_limit(m) >= MEMBER_KOUKA_MAX && kouka_pack(m) >= MEMBER_KOUKA_MAX)
            return nullptr;
        if (m.kouka_count < 0)
            m.kouka_count = 0;
        e = &m.kouka[m.kouka_count++];
    }
    // Every field is set because the slot may be a reused entry or hold leftovers from an emptied
    // list.
    e->on = 1;
    e->src_member = src.member_id;
    e->src_team = src.team_id;
    e->waza_id = waza_id;
    e->val = static_cast<int16_t>(amount);
    kouka_grade_set(*e, grade);
    e->turn = static_cast<uint8_t>(turn);
    e->type = static_cast<uint8_t>(type);
    e->rank = 0;
    e->del = 0;
    DebugPrintf("!!kouka_add %s %s %d %d %d", m.name, kouka_type_name(type), 0, turn, 0);
    return e;
}

kouka_rec* kouka_find(btl_member& m, int type) { return find_live(m, type, 0, 0, false, false); }

kouka_rec* kouka_find_rank(btl_member& m, int type, int rank)
{
    return find_live(m, type, rank, 0, true, false);
}

kouka_rec* kouka_find_grade(btl_member& m, int type, int rank, int grade)
{
    return find_live(m, type, rank, grade, true, true);
}

// Counts live entries whatever their turn, rank or grade, and does not ask whether the member is
// stopped; callers that care test that first.
int32_t kouka_sum(const btl_member& m, int type)
{
    int32_t sum = 0;
    const int n = member_kouka_limit(m);
    for (int i = 0; i < n; ++i)
        if (live(m.kouka[i]) && m.kouka[i].type == type)
            sum += m.kouka[i].val;
    return sum;
}

// Live entries slide down in order and the tail is zeroed: live, dead, live becomes two live
// entries at 0 and 1. Returns the live count.
int kouka_pack(btl_member& m)
{
    const int n = member_kouka_limit(m);
    int out = 0;
    for (int i = 0; i < n; ++i) {
        if (!live(m.kouka[i]))
            continue;
        if (out != i)
            m.kouka[out] = m.kouka[i];
        ++out;
    }
    for (int i = out; i < n; ++i)
        std::memset(&m.kouka[i], 0, sizeof(kouka_rec));
    // Stored only when it changes: the team records are watched for writes
    // (match/rec_watch.h), and packing runs at every hand start.
    if (m.kouka_count != out)
        m.kouka_count = out;
    return out;
}

void kouka_del(btl_member& m, int type)
{
    const int n = member_kouka_limit(m);
    if (type == KT_KAIHI) {
        // A counted effect: every lasting entry gives up one count.
        for (int i = 0; i < n; ++i) {
            kouka_rec& k = m.kouka[i];
            if (!live(k) || k.type != type || k.turn < KOUKA_TURN_HAND)
                continue;
            // An entry already at 0 is removed without counting down, which would take it to -1. A
            // count of 2 drops to 1 and stays; a count of 1 reaches 0 and is marked.
            if (k.val == 0) {
                k.del = 1;
            } else if (--k.val == 0) {
                k.del = 1;
            }
        }
        return;
    }
    kouka_rec* pick = nullptr;
    // Removes one entry per call. The newest match-long entry goes first, and just when there is
    // none, the newest of any length: of turns 3, 200 and 5, the 200 goes.
    for (int i = n - 1; i >= 0 && !pick; --i)
        if (live(m.kouka[i]) && m.kouka[i].type == type && m.kouka[i].turn >= KOUKA_TURN_MATCH)
            pick = &m.kouka[i];
    for (int i = n - 1; i >= 0 && !pick; --i)
        if (live(m.kouka[i]) && m.kouka[i].type == type)
            pick = &m.kouka[i];
    if (!pick)
        return;
    pick->val = 0;
    pick->del = 1;
    kouka_pack(m);
}

void kouka_hand_clear(btl_member& m)
{
    const int n = member_kouka_limit(m);
    for (int i = 0; i < n; ++i) {
        kouka_rec& k = m.kouka[i];
        if (live(k) && kouka_turn_hand(k.turn)) {
            k.val = 0;
            k.del = 1;
        }
    }
    kouka_pack(m);
}

void kouka_turn(btl_member& m)
{
    ++m.turn_phase;
    // The list of expired effects covers this call alone, so it has to be read before the next
    // countdown.
    m.kouka_end_count = 0;
    const int n = member_kouka_limit(m);
    for (int i = 0; i < n; ++i) {
        kouka_rec& k = m.kouka[i];
        if (k.on != 1 || k.turn >= KOUKA_TURN_HAND)
            continue;
        // A timed entry added with turn 0 expires here rather than wrapping
        // round to 255 and lasting the match.
        if (k.turn > 0)
            --k.turn;
        kouka_debug("!!kouka_turn:%s %s turn:%d rank:%d %d", m, k);
        if (k.turn == 0 && k.del == 0) {
            // The copy must be taken before the wipe, as it is the one trace of the expired
            // effect. Entries already marked deleted are not reported as expired.
            m.kouka_end[m.kouka_end_count++] = k;
            kouka_debug("!!kouka_turn_end :%s %s turn:%d rank:%d %d", m, k);
            std::memset(&k, 0, sizeof k);
        }
    }
    // The phase runs 0 to 3 and is back at 0 after four calls.
    if (m.turn_phase >= 4)
        m.turn_phase = 0;
    kouka_pack(m);
}

// One pass over the list: the stop types, and the one seal type asked with
// them (0 none). The queries below run for every skill of every list build.
static int stopped_or(const btl_member& m, int seal_type)
{
    const int n = member_kouka_limit(m);
    for (int i = 0; i < n; ++i) {
        const kouka_rec& k = m.kouka[i];
        if (!live(k))
            continue;
        switch (k.type) {
        case KT_STUN_FUYO:
        case KT_MIRYOU_FUYO:
        case KT_MIRYOU_FUYO_M:
        case KT_KOUDOU_FUNOU:
        case KT_SOKUSI:
            return 1;
        default:
            if (seal_type != 0 && k.type == seal_type)
                return 1;
        }
    }
    return 0;
}

int kouka_stop_chk(const btl_member& m) { return stopped_or(m, 0); }
// The seal queries also answer 1 for the stop types, so callers need not ask kouka_stop_chk as
// well.
int kouka_free_seal_chk(const btl_member& m) { return stopped_or(m, KT_SKILL_SEAL); }
int kouka_np_seal_chk(const btl_member& m) { return stopped_or(m, KT_HOUGU_SEAL); }

kouka_rec* kouka_tumo_pick(btl_member& m)
{
    // Order of precedence: KT_TUMO_SUKI, then a choice effect, then a disturbing one. A choice
    // effect wins even when a disturbing one stands earlier in the list.
    if (kouka_rec* k = find_live(m, KT_TUMO_SUKI, 0, 0, false, false))
        return k;
    const int n = member_kouka_limit(m);
    for (int i = 0; i < n; ++i)
        if (live(m.kouka[i]) && kouka_is_tumo_choice(m.kouka[i].type))
            return &m.kouka[i];
    for (int i = 0; i < n; ++i)
        if (live(m.kouka[i]) && kouka_is_tumo_disturb(m.kouka[i].type))
            return &m.kouka[i];
    return nullptr;
}

void tumo_kouka_clear(btl_member& m)
{
    const int n = member_kouka_limit(m);
    for (int i = 0; i < n; ++i) {
        kouka_rec& k = m.kouka[i];
        if (live(k) && (kouka_is_tumo_choice(k.type) || kouka_is_tumo_disturb(k.type)))
            std::memset(&k, 0, sizeof k);
    }
    kouka_pack(m);
}

void kouka_sute_ban_clear(const btl_member& m)
{
    mjbtlteam* t = kouka_team_find(member_key_of(m));
    // An unregistered team gives null, which kouka_team_seat accepts and passes on as a null seat.
    seat_rec* s = kouka_team_seat(t);
    if (!s)
        return;
    s->ban_cnt = 0;
    std::memset(s->ban_hai, 0, sizeof s->ban_hai);
}
