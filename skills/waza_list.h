// Skill timings and the usable-skill list: which timing classes an asked
// timing allows, the list builders for the referee and the computer seats,
// the automatic skill finder, and small team queries (reading winning
// tiles, seeing through, halving rates, reward doublers).
//
// Owns the one static list (256 entries) and its build context.
#pragma once

#include <cstdint>

struct btl_member;
struct mjbtlteam;
struct seat_rec;
struct waza_rec;

constexpr int WAZA_LIST_MAX = 256;

struct waza_list_ent {
    int32_t flag;      // 1 for a filled entry
    int32_t priority;  // 10 - prio_src; the computer visits 0..19
    int32_t chance;    // use chance in percent
    waza_rec* waza;
    btl_member* member;
    mjbtlteam* team;
    seat_rec* own_seat;
    mjbtlteam* other_team;
    seat_rec* other_seat;
};

struct waza_list_ctx_t {
    int32_t timing;
    mjbtlteam* team;
    seat_rec* own_seat;
    mjbtlteam* other_team;
    seat_rec* other_seat;
};

struct waza_list_t {
    int32_t count;
    waza_list_ent ent[WAZA_LIST_MAX];
};

extern waza_list_t g_waza_list;
extern waza_list_ctx_t waza_list_ctx;
extern int32_t waza_list_pending;  // cleared by every build; the referee reads it

// Asked timings (the skill windows' kinds).
enum waza_timing_ask : int {
    TIMING_DEAL = 1,
    TIMING_TURN = 2,
    TIMING_CALL = 3,
    TIMING_RIICHI_BONUS = 12,
    TIMING_RON_GUARD = 13,
    TIMING_CALL_GUARD = 14,
    TIMING_ANKAN_GUARD = 15,
    TIMING_AFTER_DEAL = 16,
    TIMING_AFTER_DEAL2 = 17,
    TIMING_GUARD = 18,
    TIMING_19 = 19,
    TIMING_TSUMO_GUARD = 22,
    TIMING_RIICHI_GUARD = 23,
    TIMING_LATE_DEAL = 24,
};

// The timing class of the counter skills (master timing code 12). The
// counter check asks TIMING_GUARD, which admits no class in play: the
// counter question is never asked, so a counter (and the hand rollback it
// may request) never applies. The referee's counter states stay built;
// `g_counter_question` (off unless a test turns it on) lets TIMING_GUARD
// admit this class for a skill whose effect the counter application acts on.
constexpr int TIMING_CLASS_COUNTER = 11;
extern bool g_counter_question;
// A counter: it cancels the answered action (kinds 17, 23, 25; types 82,
// 116, 117, 122) or rolls the hand back (type 118).
bool waza_is_counter(const waza_rec& w);
int waza_timing_chk(int timing, const waza_rec& w);
int waza_list(int timing, mjbtlteam& team, seat_rec* own, mjbtlteam* other, seat_rec* other_seat);
int waza_list_cpu(int timing, mjbtlteam& team, seat_rec* own, mjbtlteam* other, seat_rec* other_seat);
int grd_chk_waza(mjbtlteam& team, seat_rec* own, mjbtlteam* other, seat_rec* other_seat);
waza_rec* waza_auto_find(mjbtlteam& team, seat_rec* own, mjbtlteam* other, seat_rec* other_seat);
int team_sub189_pct(const mjbtlteam& team);
int team_sub190_pct(const mjbtlteam& team);
int half_rate_get(int mode, int low, int high);
// The win presentation's winning team is passed by the caller.
int team_money_x2_chk(const mjbtlteam* winner);
int team_exp_x2_chk(const mjbtlteam* winner);
int32_t team_sub198_sum(const mjbtlteam* winner);
