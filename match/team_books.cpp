// The referee's books on the teams: the reset between hands, the per-turn
// countdown, and the bookkeeping around every skill use (use counts,
// intervals, the usable-skill questions, the skill-event slots, the call
// ability and the call blocks).
#include "match/team_books.h"

#include <cstring>

#include "app/rand.h"
#include "match/ser_lookup.h"
#include "match/ser_mng.h"
#include "platform/log.h"
#include "skills/kouka.h"
#include "skills/kouka_type.h"
#include "skills/schk.h"
#include "skills/skill_links.h"
#include "skills/waza_list.h"

namespace {

// Stores the value little-endian at a byte offset from the start of the record. The offset is not
// checked, so it must be one of the record's fixed field offsets.
void put_word(mjbtlteam* team, size_t off, int32_t v)
{
    store_i32le(reinterpret_cast<uint8_t*>(team) + off, v);
}

void zero_bytes(mjbtlteam* team, size_t off, size_t n)
{
    std::memset(reinterpret_cast<uint8_t*>(team) + off, 0, n);
}

// Words and blocks the reset clears, by offset in the team record.
constexpr size_t reset_zero_words[] = {
    237368, 240176, 255908, 255912, 255960, 264392, 254188, 254192, 254196,
    254216, 254228, 254284, 254288, 254292, 254816, 254820, 254828, 254832,
    254844, 254848, 254852, 254856, 254860, 254864, 254876, 254880, 255916,
};
struct byte_run {
    size_t off, len;
};
// The runs and the single words interlock. The run at 236736 ends at word 237368, the next goes
// from 237372 to 238004, and the log starts there, so the activation, its saved flag, the saved
// copy and the log are cleared without a gap. In the same way 254180 up to 254248 covers the draw
// requests and the last drawn tile and stops just before stack_cnt. A layout change has to be
// carried into these raw offsets by hand.
constexpr byte_run reset_zero_runs[] = {
    {236736, 632}, {237372, 632}, {238004, 1652}, {239880, 24}, {255972, 12}, {256004, 8},
    {254180, 8},   {254200, 16},  {254220, 8},    {254232, 8},  {254240, 8},  {254296, 16},
    {255932, 16},
};
constexpr size_t reset_hundred_words[] = {
    240000, 240004, 240008, 239952, 239956, 239960, 239964, 239968, 239972, 256000,
};

}  // namespace

// The offset lists do not name team_cnt, waza_use, waza_cpu_int or waza_seal, so the clearing
// passes carry those over into the next hand.
void team_reset(mjbtlteam* team, seat_rec* seat)
{
    if (!team)
        return;
    DebugPrintf("team_reset %s\n", team->name);
    // Run share 66 and triplet share 34 add up to 100; share[0] at 240012 is not touched.
    put_word(team, 240020, 66);
    put_word(team, 240016, 34);
    for (size_t off : reset_hundred_words)
        put_word(team, off, 100);
    put_word(team, 255928, 1);
    ++team->reset_cnt;
    for (const byte_run& r : reset_zero_runs)
        zero_bytes(team, r.off, r.len);
    for (size_t off : reset_zero_words)
        put_word(team, off, 0);
    // Both calls come after the clearing, so whatever they write into the cleared fields stays.
    team_reset_kouka(team, seat);
    act_jk(team, seat);
}

int team_count_down(mjbtlteam* team)
{
    if (!team)
        return 1;
    team->no_waza = 0;
    // Covers all eight slots, the team-wide holder in slot 7 included.
    for (btl_member& m : team->member) {
        if (m.stop_turn_b != 0)
            --m.stop_turn_b;
        if (m.stop_turn != 0)
            --m.stop_turn;
        if (m.drain_turn != 0)
            --m.drain_turn;
    }
    // A seal of 100 or more does not run out by turns, while one of 99 is gone after 99 calls.
    for (int32_t& seal : team->waza_seal)
        if (seal >= 1 && seal <= 99)
            --seal;
    for (int i = 0; i < TEAM_CNT_MAX; ++i) {
        int32_t& c = team->team_cnt[i];
        // From 200 the calls give 201, 202, 203 and so on. Below 99 this counter stands still,
        // where the others fall towards 0.
        if (i == TEAM_CNT_STOP_COUNT) {
            // The stop counter counts up once it reaches 99, so a value of 200
            // set by a skill is odd (stopped) on every other turn.
            if (c >= 99)
                ++c;
        } else if (c >= 1 && c <= 99) {
            --c;
        }
    }
    return 1;
}

// --- Skill bookkeeping around every use --------------------------------

namespace {

constexpr int SKILL_ALL_SPEND = 380;  // its use spends every skill of the owner
constexpr int KT_EVASION = 110;

// Also true when there is no game record, so code past a failed four_seats() test may use
// g_ser_game without a null test of its own.
bool four_seats() { return !g_ser_game || g_ser_game->layout == MJ_LAYOUT_P4; }

// A stored count of 9 gives 4. Without a game record the count is 0, so loops over the teams do
// not reach the null pointer.
int books_team_count()
{
    const int n = g_ser_game ? g_ser_game->team_cnt : 0;
    return n < 0 ? 0 : n > TEAM_MAX ? TEAM_MAX : n;
}

bool waza_id_ok(int id) { return id >= 0 && id < TEAM_WAZA_IDS; }

int rand_bit() { return static_cast<int>(rand_get() & 1); }

// The team record a seat plays for: the record whose index is its seat id.
mjbtlteam* seat_team(const seat_rec* seat)
{
    // In a two-team match seats 2 and 3 have no record and get null, which the callers must test.
    if (!seat || !g_ser_game || seat->seat_id >= books_team_count())
        return nullptr;
    return &g_ser_game->team[seat->seat_id];
}

mjbtlteam* team_by_team_id(int32_t id)
{
    for (int t = 0; t < books_team_count(); ++t)
        if (static_cast<int32_t>(g_ser_game->team[t].team_id) == id)
            return &g_ser_game->team[t];
    return nullptr;
}

void ev_put(int32_t slot[4], int32_t state, const waza_rec& w)
{
    slot[0] = state;
    slot[1] = w.team_id;
    slot[2] = w.member_id;
    slot[3] = w.uniq_id;
}

// Reduces the result of the computer's or the plain list builder to 0 or 1. A missing opponent is
// passed on as null, with a null seat.
int list_timing(mjbtlteam* team, int timing, bool cpu)
{
    if (!team || four_seats())
        return 0;
    mjbtlteam* other = ser_team_other(team);
    seat_rec* own = ser_seat_get(team);
    seat_rec* other_seat = other ? ser_seat_get(other) : nullptr;
    const int n = cpu ? waza_list_cpu(timing, *team, own, other, other_seat)
                      : waza_list(timing, *team, own, other, other_seat);
    return n != 0 ? 1 : 0;
}

int naki_block(seat_rec* seat, int fuin)
{
    mjbtlteam* own = seat_team(seat);
    mjbtlteam* other = own ? ser_team_other(own) : nullptr;
    // The opponent is looked up only through a found own team, so this one test also covers a null
    // own team and a missing game record.
    if (!other || team_kouka_count(*other, KT_EVASION) == 0)
        return 0;
    team_kouka_del(*own, KT_EVASION);
    seat->fuin[fuin] = 1;
    g_ser_game->sys.waza_ev.d[0] = 1;
    g_ser_game->sys.waza_ev.d[1] = static_cast<int32_t>(own->team_id);
    return 1;
}

}  // namespace

int waza_req_chk()
{
    if (!g_ser_game)
        return 0;
    ser_team_bind_ctx();
    const waza_key key = waza_key_of(g_ser_game->req.waza);
    return ser_waza_find(&key) ? 1 : 0;
}

// Half the level picks the class: level 5 gives class 2, so an interval of 5 to 7 and a wait of 1
// to 3. With np_lv_max 4 the interval grows by 2 and then by 0 to 2, ending between 7 and 11.
void waza_cooldown_set(mjbtlteam& team, const waza_rec& w)
{
    const int c = team.cpu_level / 2;
    // The division truncates toward zero, so level -1 still falls in class 0. From -2 down nothing
    // is written and no random number is drawn.
    if (c < 0)
        return;
    int interval = 0;
    int wait = 0;
    // Each case draws three random numbers, so the generator stands at the same place after the
    // switch whatever the class. Keep that number when changing a range.
    switch (c) {
    case 0:
        interval = 7 + rand_bit() + rand_bit();
        wait = 3 + rand_bit();
        break;
    case 1:
        interval = 6 + rand_bit() + rand_bit();
        wait = 2 + rand_bit();
        break;
    case 2:
        interval = 5 + rand_bit() + rand_bit();
        wait = 1 + static_cast<int>((rand_get() & 0xFFFF) % 3);
        break;
    case 3:
        interval = 4 + rand_bit() + rand_bit();
        wait = rand_bit();
        break;
    default:
        interval = 3 + rand_bit() + rand_bit();
        rand_get();  // the highest classes take one more step; replays rely on it
        wait = 0;
        break;
    }
    interval += w.np_lv_max / 2;
    // This extra draw is taken before the id test, so an id outside the table does not shift the
    // random sequence.
    if (w.np_lv_max >= 3)
        interval += static_cast<int>((rand_get() & 0xFFFF) % 3);
    // A skill id outside the per-id tables has no interval to keep.
    if (waza_id_ok(w.waza_id))
        team.waza_cpu_int[w.waza_id] = interval;
    team.cpu_rest = wait;
}

// The returns of 0 all come before the first booking, so a failed lookup leaves no half-done
// count.
int waza_use_set()
{
    if (!g_ser_game)
        return 0;
    const waza_key key = waza_key_of(g_ser_game->req.waza);
    waza_rec* w = ser_waza_find(&key);
    if (!w)
        return 0;
    // Tested only after the lookup, so a request for an unknown skill gives 0 even with the
    // argument word set.
    if (g_ser_game->req.arg != 0)
        return 1;
    btl_member* owner = ser_member_by_waza(&key);
    const member_key mk = owner ? member_key_of(*owner) : member_key{0, 0};
    mjbtlteam* team = owner ? ser_team_by_member(&mk) : nullptr;
    if (!team)
        return 0;
    if (waza_id_ok(w->waza_id))
        ++team->waza_use[w->waza_id];
    waza_cooldown_set(*team, *w);
    if (w->no_spend != 1) {
        // The level and charge have to be copied to the used fields before they are zeroed below.
        w->np_lv_used = w->np_lv;
        w->np_used = w->np;
        w->np_lv = 0;
        w->np = 0;
        w->wait = w->wait_init;
        if (w->waza_id == SKILL_ALL_SPEND) {
            w->use_flag = 1;
            const int wn = member_waza_limit(*owner);
            for (int k = 0; k < wn; ++k) {
                owner->waza[k].use_flag = 1;
                owner->waza[k].np = 0;
            }
        }
    }
    if (owner->sp_val < 0)
        owner->sp_val = 0;
    // With the cap further down this keeps c_gauge between 0 and chr_param[2][5]: for a cap of 50,
    // -3 becomes 0 and 70 becomes 50.
    if (owner->c_gauge < 0)
        owner->c_gauge = 0;
    if (owner->zero_140[1] < 0)
        owner->zero_140[1] = 0;
    if (owner->c_gauge > owner->chr_param[2][5])
        owner->c_gauge = owner->chr_param[2][5];
    // Stands outside the no_spend branch, so a use that keeps its charge is counted too.
    ++w->use_cnt;
    return 1;
}

int cpu_deal_waza(mjbtlteam* team) { return list_timing(team, 16, true); }
int cpu_deal_waza2(mjbtlteam* team) { return list_timing(team, 24, true); }
int team_cpu_list(mjbtlteam* team, int timing) { return list_timing(team, timing, false); }

int skill_avail(const seat_rec* seat, int timing)
{
    mjbtlteam* own = seat_team(seat);
    if (!own || four_seats())
        return 0;
    // Without an opponent the null reaches list_timing, which answers 0.
    return team_cpu_list(ser_team_other(own), timing);
}

int grd_chk_team(mjbtlteam* team)
{
    if (!team || four_seats() || !g_ser_game->req.active)
        return 0;
    mjbtlteam* other = ser_team_other(team);
    return grd_chk_waza(*team, ser_seat_get(team), other, other ? ser_seat_get(other) : nullptr);
}

int counter_avail()
{
    if (four_seats())
        return 0;
    // Word 1 of slot A is the user's team id, as the setters below store it. The other team is the
    // one asked: a skill of team A puts the question to team B.
    mjbtlteam* user = team_by_team_id(g_ser_game->sys.waza_ev.a[1]);
    return user ? grd_chk_team(ser_team_other(user)) : 0;
}

int cpu_pick_state() { return waza_list_pending; }

void waza_ev_user_set(const mjbtlteam* team)
{
    if (!g_ser_game)
        return;
    int32_t* a = g_ser_game->sys.waza_ev.a;
    a[0] = 1;
    // A null team still marks the slot as set, with team id 0.
    a[1] = team ? static_cast<int32_t>(team->team_id) : 0;
    a[2] = 0;
    a[3] = 0;
}

void waza_ev_cpu_set()
{
    if (g_ser_game && g_waza_list.count > 0 && g_waza_list.ent[0].waza)
        ev_put(g_ser_game->sys.waza_ev.a, 1, *g_waza_list.ent[0].waza);
}

void waza_ev_rev_set()
{
    if (g_ser_game && g_waza_list.count > 0 && g_waza_list.ent[0].waza)
        ev_put(g_ser_game->sys.waza_ev.b, 1, *g_waza_list.ent[0].waza);
}

void waza_ev_set(const waza_rec& w)
{
    if (g_ser_game)
        ev_put(g_ser_game->sys.waza_ev.a, 1, w);
}

void waza_ev_counter_set()
{
    if (!g_ser_game || g_waza_list.count <= 0 || !g_waza_list.ent[0].waza)
        return;
    // Taken by value, so the event below gets the same ids even if cc_set_waza changes the list or
    // the entry.
    const waza_rec w = *g_waza_list.ent[0].waza;
    mjbtlteam* team = team_by_team_id(w.team_id);
    if (!team)
        return;
    // Saved before cc_set_waza is handed the team, so the copy holds the activation as it stood
    // before the counter skill. With none active, the earlier copy and flag stay as they are.
    if (team->act.active) {
        team->act_saved = team->act;
        team->act_saved_flag = 1;
    }
    cc_set_waza(w, *team, team, nullptr, 1);
    // State 2 sets a counter skill apart from the state 1 that waza_ev_rev_set writes to the same
    // slot.
    ev_put(g_ser_game->sys.waza_ev.b, 2, w);
}

void naki_waza_use(const seat_rec* seat)
{
    mjbtlteam* team = seat_team(seat);
    if (!team)
        return;
    // Cleared whether or not the effect is found below, so the ability is used up either way.
    team->team_cnt[TEAM_CNT_CALL_ABILITY] = 0;
    btl_member& holder = team_holder(*team);
    // The effect is looked for on the team-wide holder, not on the playing members. Its fields are
    // zeroed first, and only then does kouka_pack run over the holder.
    if (kouka_rec* k = kouka_find(holder, KT_KYOUSEI_NAKI)) {
        k->src_member = 0;
        k->src_team = 0;
        k->waza_id = 0;
        k->val = 0;
        kouka_pack(holder);
    }
}

int naki_block_tii(seat_rec* seat) { return naki_block(seat, FUIN_CHI); }
int naki_block_pon(seat_rec* seat) { return naki_block(seat, FUIN_PON); }
int naki_block_kan(seat_rec* seat) { return naki_block(seat, FUIN_KAN); }
int naki_block_ron(seat_rec* seat) { return naki_block(seat, FUIN_RON); }

void counter_pending_clear()
{
    if (!four_seats())
        g_ser_game->counter_pending = 0;
}
