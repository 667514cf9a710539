// Headless matches through the real referee (see mjsim.h).
#include "tools/lib/mjsim.h"
#include "tools/lib/mjsim_save.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string_view>

#include "app/rand.h"
#include "cp932.h"
#include "flow/demo_match.h"
#include "flow/para2.h"
#include "flow/rand_deck_b.h"
#include "match/mj_main.h"
#include "match/mjgamepkt.h"
#include "match/pkt_block.h"
#include "match/rec_watch.h"
#include "match/ser_main.h"
#include "match/ser_mng.h"
#include "match/ten_ledger.h"
#include "skills/kouka.h"
#include "skills/kouka_type.h"
#include "tools/lib/crc32_fast.h"
#include "platform/seed.h"
#include "tools/lib/json_lite.h"
#include "tools/lib/match_check.h"
#include "tools/lib/mjself.h"
#include "tools/lib/mjskill.h"

// Plays whole computer matches by driving the referee's own frame loop and turns what it sees into
// JSON lines. mjsim_main loads data, has mjsim_teams fill the global setting and teams, then calls
// mjsim_play once per seed; mjsim_add folds each result into the summary. In mjsim_play an
// observer looks at the global game after each frame, counting hands on state changes and, unless
// switched off, checking tiles, points and progress. The matches run one after another on the same
// globals, so the teams must be set and the random state reset before each.
const char* const mjsim_usage =
    "usage: mjsim [--seats 2|4|both] [--matches N] [--seed S] [--skills --data DIR] [--hands]\n"
    "             [--no-check | --full-check] [--soak [N]]\n"
    "       mjsim --save FILE --vs K [--partner P] [--seed S] [--matches N]\n";

namespace {

// Referee steps a match may stand still before the watchdog trips.
constexpr int WATCHDOG_STEPS = 600;

// Passing an earlier result as crc continues that checksum, which is how the state trace grows
// piece by piece.
uint32_t crc_of(const void* p, size_t n, uint32_t crc = 0) { return crc32_fast(crc, p, n); }

// Clamped to 0..4, so the result can bound loops over the four-element seat arrays whatever
// seat_num holds.
int seats_in_play(const ru3_sys& t) { return t.seat_num < 0 ? 0 : t.seat_num > 4 ? 4 : t.seat_num; }

// Accepts a whole decimal number within lo..hi. A null or empty string, trailing characters ("12x"
// stops at the x) and overflow all give false, and out is written only on success.
bool parse_int(const char* s, int64_t lo, int64_t hi, int64_t& out)
{
    if (!s || !*s)
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would
    // reject a good number.
    errno = 0;
    const long long v = std::strtoll(s, &end, 10);
    if (errno || *end || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// The effects on a paying team that change what a win moves, and the team
// counters that do the same.
constexpr int payment_effects[] = {KT_TEN_10PCT, KT_TEN_HALF, KT_GRD_LOW,   KT_GRD_NORMAL,
                                   KT_GRD_YAKUMAN, KT_GRD_ALL, KT_TEN_GUARD, KT_HAN_GUARD};
constexpr int payment_counters[] = {TEAM_CNT_DAMAGE_X2,  TEAM_CNT_HALF_NORMAL, TEAM_CNT_HALF_YAKUMAN,
                                    TEAM_CNT_GRD_NORMAL, TEAM_CNT_GRD_YAKUMAN, TEAM_CNT_GRD_LOW,
                                    TEAM_CNT_FIXED_PAY};
constexpr int PAYMENT_COUNTERS = static_cast<int>(std::size(payment_counters));

// Which skill rows use a team's skills and which of them are in force on a
// paying team when a win of two seats moves other points than its own.
struct skill_watch {
    // Both references point into the match being played, so that match must outlive the watcher.
    std::map<int, mjsim_skill_row>& rows;
    mjsim_wins_under& under;
    // Empty until the first step, which takes the counters as a baseline and counts nothing.
    std::vector<int32_t> uses[2];       // the teams' use counters as last seen
    // 0 while the counter is zero, the row's id once it is set, and -1 when it was set before any
    // skill had been seen.
    int counter_src[2][PAYMENT_COUNTERS] = {};  // the row that set each payment counter
    // Shared by both teams: the id of the active request, or of the use counter that rose last.
    int last_used = 0;
    // the win being settled: its seats' points before the transfer
    bool settling = false;
    int winner = -1;
    int32_t before[2] = {};
    std::set<int> in_force;

    skill_watch(std::map<int, mjsim_skill_row>& r, mjsim_wins_under& u) : rows(r), under(u) {}

    // Runs before entered() in the same frame, so a win settled in that frame already sees the
    // current source of each counter.
    void step(const ser_game& g)
    {
        // The request is read first; a use counter that rises in the loop below then takes
        // precedence.
        if (g.req.active)
            last_used = g.req.waza.waza_id;
        for (int k = 0; k < 2; ++k) {
            const mjbtlteam& t = g.team[k];
            std::vector<int32_t>& u = uses[k];
            if (u.empty())
                u.assign(std::begin(t.waza_use), std::end(t.waza_use));
            else if (std::memcmp(u.data(), t.waza_use, sizeof t.waza_use) != 0)
                for (int id = 0; id < TEAM_WAZA_IDS; ++id) {
                    if (t.waza_use[id] > u[id]) {
                        // Adds the whole rise since the last frame: a counter that goes from 2 to
                        // 5 adds 3 uses.
                        rows[id].used += t.waza_use[id] - u[id];
                        last_used = id;
                    }
                    // Taken over on a fall as well, so a counter that drops from 5 to 0 and climbs
                    // to 1 adds one more use.
                    u[id] = t.waza_use[id];
                }
            for (int c = 0; c < PAYMENT_COUNTERS; ++c) {
                const int32_t v = t.team_cnt[payment_counters[c]];
                // The source is fixed when the counter leaves zero and kept until it returns
                // there. If row 12 raises it and row 30 is used later, the counter still belongs
                // to row 12.
                if (v == 0)
                    counter_src[k][c] = 0;
                else if (counter_src[k][c] == 0)
                    counter_src[k][c] = last_used > 0 ? last_used : -1;
            }
        }
    }

    // The rows whose effects or counters stand on the paying team k.
    void gather(const mjbtlteam& t, int k)
    {
        // The set is rebuilt for each win, and as a set it holds a row once even when several of
        // its effects or counters stand.
        in_force.clear();
        for (int i = 0; i < TEAM_MEMBER_SLOTS; ++i) {
            const btl_member& m = t.member[i];
            for (int e = 0; e < member_kouka_limit(m); ++e) {
                const kouka_rec& r = m.kouka[e];
                // Skips effects that are off, marked deleted or not tied to a skill row.
                if (!r.on || r.del || r.waza_id == 0)
                    continue;
                for (int type : payment_effects)
                    if (r.type == type)
                        in_force.insert(r.waza_id);
            }
        }
        // Only known rows go in; the -1 of an unknown source stays out.
        for (int c = 0; c < PAYMENT_COUNTERS; ++c)
            if (counter_src[k][c] > 0)
                in_force.insert(counter_src[k][c]);
    }

    // A win is settled between the referee's states 401 (the transfer) and
    // 403: the seats' points before and after it.
    void entered(int32_t s, const ser_game& g)
    {
        const ru3_sys& t = g.sys;
        // The paying team is found as 1 - winner below, which holds only when two teams face each
        // other.
        if (t.mode != MJ_LAYOUT_VS)
            return;
        if (s == 401 && t.agari_no >= 0 && t.agari_no < 4) {
            // agari_no is a table position; seki_map turns it into a seat, whose seat_id must be 0
            // or 1 to index the two teams. The masks keep each lookup within four entries.
            winner = t.seat[t.seki_map[t.agari_no & 3] & 3].seat_id;
            if (winner < 0 || winner > 1)
                return;
            settling = true;
            for (int k = 0; k < 2; ++k)
                before[k] = t.seat[k].ten_new;
            // Gathered at 401, so an effect that ends before 403 is still credited for this win.
            gather(g.team[1 - winner], 1 - winner);
            const seat_rec& ws = t.seat[t.seki_map[t.agari_no & 3] & 3];
            // Each comparison adds 0 or 1, so these count wins settled under a condition, whether
            // or not the points moved.
            under.doubled += g.team[1 - winner].team_cnt[TEAM_CNT_DAMAGE_X2] != 0;
            under.dora_sealed += ws.fuin[FUIN_DORA] != 0;
            under.dora_hidden += t.dora_hide != 0;
            under.yakuman_sealed += ws.fuin[FUIN_YAKUMAN] != 0;
            under.rule_mode += t.rule_mode != 0;
        } else if (s == 403 && settling) {
            // Cleared first, so a 403 without a new 401 before it is not counted again.
            settling = false;
            // If neither seat's points moved, no row is credited. Otherwise every row in force
            // gets one, so a single win can raise several rows.
            if (t.seat[0].ten_new != before[0] || t.seat[1].ten_new != before[1])
                for (int id : in_force)
                    ++rows[id].changed_payment;
        }
    }
};

// What one match run watches from frame to frame.
struct observer {
    const mjsim_opts& o;
    mjsim_match& m;
    // Starts at -1 so that the first referee state seen counts as a change.
    int32_t last = -1;
    // Checksum of the sequence of states entered. Time spent waiting in a state does not alter it,
    // so it compares the path of two runs and not their length in frames.
    uint32_t trace_crc = 0;
    // Latched per hand: once seen they stay true until MST_HAND_START, even if the seat's own
    // field changes back.
    bool riichi[4] = {}, called[4] = {};
    // Sum of all points in the match; -1 until the first check fixes it.
    int64_t total = -1;
    int32_t req_active = 0;
    match_watchdog dog;
    // the table and the ledger as the last tile and points checks passed them
    bool sound_seen = false;
    // Holds nothing usable until sound_seen is true.
    ru3_sys sound_sys;
    int64_t sound_ledger = 0;

    skill_watch skills;

    observer(const mjsim_opts& opts, mjsim_match& match, const std::string& dump)
        : o(opts), m(match), dog(WATCHDOG_STEPS, dump), skills(match.skill_rows, match.wins_under)
    {
    }

    // Reads the win while the seat still holds both its old points (ten) and its new ones
    // (ten_new).
    void hand_won(const ru3_sys& t)
    {
        const int pos = t.agari_no;
        if (pos < 0 || pos >= 4)
            return;
        const int w = t.seki_map[pos] & 3;
        const seat_rec& s = t.seat[w];
        mjsim_hand h;
        h.winner = w;
        // A chankan outranks a ron when both flags are set. The number also indexes the wins array
        // and the result names in mjsim_line.
        h.kind = s.tyankan ? 2 : s.ron ? 1 : 0;
        // For a ron the loser is the seat behind the last logged discard; the bounds keep the
        // index inside the log. For a chankan it is the seat whose turn it is.
        if (h.kind == 1 && t.sute_cnt > 0 && t.sute_cnt <= 136)
            h.loser = t.sute_log[t.sute_cnt - 1].from & 3;
        else if (h.kind == 2)
            h.loser = t.seki_map[t.turn & 3] & 3;
        h.han = s.agari_sel.han;
        h.fu = s.agari_sel.fu;
        // Takes the counters and sticks out of the gain, leaving the hand's own value. A gain of
        // 9300 with honba 2 and one riichi stick gives 9300 - 600 - 1000 = 7700.
        h.points = s.ten_new - s.ten - 300 * t.honba - 1000 * t.riti_bou;
        for (int y = 0; y < s.agari_sel.yaku_cnt && y < 32; ++y)
            h.yaku.push_back(s.agari_sel.yaku[y].id);
        ++m.wins[h.kind];
        ++m.seat[w].wins;
        m.seat[w].win_value += h.points;
        // A negative loser, or one equal to the winner, counts as no deal-in.
        if (h.loser >= 0 && h.loser != w)
            ++m.seat[h.loser].deal_ins;
        // The hand is moved away here, so nothing below may read it.
        if (o.hands)
            m.hand_list.push_back(std::move(h));
    }

    // watch() calls this only when the state changes, so a state that lasts many frames is counted
    // once per entry.
    void entered(int32_t s, const ru3_sys& t)
    {
        switch (s) {
        case MST_HAND_START:
            for (int r = 0; r < 4; ++r)
                riichi[r] = called[r] = false;
            break;
        case 400: hand_won(t); break;
        case 409:
            ++m.draws;
            if (o.hands)
                m.hand_list.push_back(mjsim_hand{});
            break;
        case 415:
            // The hand is counted here, after a win or a draw alike, and the latched flags are
            // added as 0 or 1 to each seat in play.
            ++m.hands;
            for (int r = 0; r < seats_in_play(t); ++r) {
                ++m.seat[r].hands;
                m.seat[r].riichi_hands += riichi[r];
                m.seat[r].call_hands += called[r];
            }
            break;
        case MST_ROLLBACK: ++m.rollbacks; break;
        default: break;
        }
    }

    // Runs after every frame, with or without checks. The order matters: skill counters first,
    // then the state change, then the latches for riichi and calls.
    void watch(const ser_game& g)
    {
        const ru3_sys& t = g.sys;
        if (o.skills)
            skills.step(g);
        if (g.mst != last) {
            last = g.mst;
            trace_crc = crc_of(&g.mst, sizeof g.mst, trace_crc);
            entered(g.mst, t);
            if (o.skills)
                skills.entered(g.mst, g);
        }
        for (int r = 0; r < seats_in_play(t); ++r) {
            const seat_rec& s = t.seat[r];
            riichi[r] = riichi[r] || s.riti;
            // A concealed kan (NAKI_ANKAN) and an empty slot do not make a hand a call hand.
            for (int k = 0; k < s.naki_cnt && k < 4; ++k)
                called[r] = called[r] || (s.naki[k].type != NAKI_ANKAN && s.naki[k].type != 0);
        }
        // Counts only the frame in which a request becomes active, so one that stays up for many
        // frames is one skill used.
        if (g.req.active && !req_active)
            ++m.skills_used;
        req_active = g.req.active;
    }

    // The checks after a referee step; empty when all hold.
    std::string check(const ser_game& g)
    {
        const ru3_sys& t = g.sys;
        // Sticks on the table count as 1000 points each, so a riichi leaves the sum alone: 4 x
        // 25000 is 100000, and so is 24000 + 75000 + 1000.
        int64_t sum = 1000LL * t.riti_bou;
        for (int r = 0; r < seats_in_play(t); ++r)
            sum += t.seat[r].ten;
        if (total < 0)
            total = sum;
        // The tile and points checks read the table and the ledger alone: a
        // step that left what they read as it was last found sound passes
        // them again (most steps only wait).
        const int64_t ledger = ten_ledger();
        // sound_seen is tested first because the saved table is not filled before the first pass.
        if (!sound_seen || ledger != sound_ledger || !checked_fields_same(sound_sys, t)) {
            // The tile check waits until the first wall entry holds a tile; the points check runs
            // regardless.
            if (t.yama[0].hai != 0)
                if (std::string f = tile_places_fault(&t); !f.empty())
                    return "tiles at " + std::to_string(g.mst) + ": " + f;
            if (std::string p = points_ledger_fault(&t, total); !p.empty())
                return "points at " + std::to_string(g.mst) + ": " + p;
            // Reached only when both checks passed, so a faulty table cannot become the reference
            // that later steps are compared with.
            std::memcpy(&sound_sys, &t, sizeof t);
            sound_ledger = ledger;
            sound_seen = true;
        }
        // Stepped on every call, also when the checks above were skipped, because an unchanged
        // table is just what a stuck match looks like.
        if (!dog.step())
            return "watchdog: " + dog.report();
        return {};
    }
};

// Writes the game structure as raw bytes, so a dump only fits a build with the same layout.
// Without a game, or if the file cannot be opened, it does nothing.
void dump_write(const std::string& path)
{
    if (!g_ser_game)
        return;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(g_ser_game, 1, sizeof(ser_game), f);
        std::fclose(f);
    }
}

// Dereferences g_ser_game, so it must run while the game still exists; mjsim_play calls it when
// the end has been requested but is not yet done.
void final_capture(mjsim_match& m)
{
    const ser_game& g = *g_ser_game;
    const ru3_sys& t = g.sys;
    m.end_state = g.mst;
    m.crc_game = crc_of(&g, sizeof g);
    const int n = seats_in_play(t);
    for (int r = 0; r < n; ++r) {
        m.points[r] = t.seat[r].ten;
        // strnlen stops at the array's size, so a name that fills its array without a terminating
        // zero is still read within bounds.
        m.names[r] = cp932_to_utf8(std::string_view(g.team[r].name, strnlen(g.team[r].name, sizeof g.team[r].name)));
    }
    keka_rank(m.points, n, m.ranks);
    m.sticks = t.riti_bou;
}

}  // namespace

// Writes the global setting and teams that the next match starts from. The defaults go in first
// and the options on top, so call it before every mjsim_play.
bool mjsim_teams(const mjsim_opts& o, int seats, std::string& error)
{
    (void)error;
    mj_default_set();
    g_mj_setting.cpu_only = 1;
    if (seats == 2) {
        g_mj_setting.team_cnt = 2;
        g_mj_setting.layout = MJ_LAYOUT_TWO;
    } else {
        g_mj_setting.layout = MJ_LAYOUT_FOUR;
    }
    for (int t = 0; t < 4; ++t) {
        g_mj_team[t].cpu_type = t + 1;
        g_mj_team[t].active_count = g_mj_team[t].member_count;
        // Zero points means the option was not given and leaves the teams' own start points.
        if (o.points > 0)
            g_mj_team[t].points = o.points;
    }
    if (o.skills) {
        // the demo teams with their skills (the master file is loaded)
        demo_match_build(g_mj_setting, g_mj_team, seats == 2 ? MJ_LAYOUT_TWO : MJ_LAYOUT_FOUR, 1);
        // Set once more, because demo_match_build was handed the same teams and its values would
        // otherwise stand.
        for (int t = 0; t < 4; ++t) {
            g_mj_team[t].cpu_type = t + 1;
            if (o.points > 0)
                g_mj_team[t].points = o.points;
        }
    }
    return true;
}

// Plays one match to its end, to the first fault or to frame_max. The result carries ok and error,
// and the counts gathered up to that moment remain in it.
mjsim_match mjsim_play(const mjsim_opts& o, int seats, uint32_t seed, const mjsim_hooks* hooks)
{
    mjsim_match m;
    m.seed = seed;
    m.seats = seats;
    const std::string dump = o.dump_dir + "/mjsim-" + std::to_string(seats) + "p-" + std::to_string(seed) + ".dump";
    // The generators are global and carry over from the previous match; all three are reset so
    // that a match follows from its seed and not from what ran before it.
    seed_set(seed);
    rand_reset();
    g_rand_deck_b = {};
    // With the checks, the shortened team copies are swept a page at a time
    // (or, with the full check, each compared whole).
    rec_watch_verify(o.check && o.full_check);
    rec_watch_sweep(o.check && !o.full_check);
    // The mismatch count runs on across matches, so only its growth from here belongs to this one.
    const int64_t mismatches = rec_watch_mismatches();
    mj_main_init();
    // Holds a reference to m and fills it while the frames run.
    observer obs(o, m, dump);
    bool captured = false;
    for (;;) {
        // Also the only stop for a stuck match when checks are off, since the watchdog is stepped
        // inside check().
        if (m.frames >= o.frame_max) {
            m.ok = false;
            m.error = "the match did not end within " + std::to_string(o.frame_max) + " frames";
            m.dump = dump;
            dump_write(dump);
            break;
        }
        // Seed tick, stir, then the referee: the order is part of how a seed plays out, and
        // changing it can give different matches for the same seeds.
        seed_tick_frame();
        rand_stir(60);
        mj_main();
        ++m.frames;
        // Must come before the lines below, which dereference g_ser_game.
        if (g_mj.end_flag == MJ_END_DONE || !g_ser_game)
            break;
        obs.watch(*g_ser_game);
        if (hooks && hooks->each_frame)
            hooks->each_frame(m.frames);
        if (o.check) {
            std::string f = obs.check(*g_ser_game);
            // Asked only when the table checks passed, so a table fault is the one reported if
            // both occur in a frame.
            if (f.empty() && rec_watch_mismatches() != mismatches) {
                f = "team copies: ";
                f += std::to_string(rec_watch_mismatches() - mismatches);
                f += " shortened copies differed from whole copies";
            }
            if (!f.empty()) {
                m.ok = false;
                m.error = f;
                m.dump = dump;
                // The watchdog was given the same dump path, so the file is written here only for
                // the other faults.
                if (!obs.dog.tripped())
                    dump_write(dump);
                break;
            }
        }
        // Captured once, on the first frame with the end requested, and only after that frame's
        // checks have held.
        if (g_mj.end_flag == MJ_END_REQUESTED && !captured) {
            final_capture(m);
            captured = true;
        }
    }
    m.crc_trace = obs.trace_crc;
    // Every way out of the loop arrives here, so the referee is closed after a failed match too.
    mj_main_exit();
    return m;
}

// A failed match gets a short form with its seed, seats, error, dump and frames; the seed and
// seats are what is needed to play it again.
std::string mjsim_line(const mjsim_opts& o, const mjsim_match& m)
{
    char buf[160];
    std::string out = "{\"seed\":" + std::to_string(m.seed) + ",\"seats\":" + std::to_string(m.seats);
    if (!m.ok) {
        out += ",\"error\":";
        json_put_string(out, m.error);
        out += ",\"dump\":";
        json_put_string(out, m.dump);
        out += ",\"frames\":" + std::to_string(m.frames) + "}";
        return out;
    }
    out += ",\"end\":" + std::to_string(m.end_state) + ",\"hands\":" + std::to_string(m.hands) +
           ",\"frames\":" + std::to_string(m.frames);
    std::snprintf(buf, sizeof buf, ",\"wins\":{\"tsumo\":%lld,\"ron\":%lld,\"chankan\":%lld},\"draws\":%lld",
                  static_cast<long long>(m.wins[0]), static_cast<long long>(m.wins[1]),
                  static_cast<long long>(m.wins[2]), static_cast<long long>(m.draws));
    out += buf;
    out += ",\"rollbacks\":" + std::to_string(m.rollbacks) + ",\"skills_used\":" + std::to_string(m.skills_used);
    out += ",\"teams\":[";
    for (int r = 0; r < m.seats; ++r) {
        if (r)
            out += ',';
        // Names are escaped and appended directly, not printed through buf, since their length is
        // not bounded here.
        json_put_string(out, m.names[r]);
    }
    out += "],\"points\":[";
    for (int r = 0; r < m.seats; ++r)
        out += (r ? "," : "") + std::to_string(m.points[r]);
    out += "],\"ranks\":[";
    for (int r = 0; r < m.seats; ++r)
        out += (r ? "," : "") + std::to_string(m.ranks[r]);
    out += "],\"sticks\":" + std::to_string(m.sticks);
    std::snprintf(buf, sizeof buf, ",\"crc_game\":\"%08x\",\"crc_trace\":\"%08x\"", m.crc_game, m.crc_trace);
    out += buf;
    if (o.hands) {
        static const char* const kinds[4] = {"tsumo", "ron", "chankan", "draw"};
        out += ",\"hand_list\":[";
        for (size_t i = 0; i < m.hand_list.size(); ++i) {
            const mjsim_hand& h = m.hand_list[i];
            std::snprintf(buf, sizeof buf, "%s{\"result\":\"%s\",\"winner\":%d,\"loser\":%d", i ? "," : "",
                          kinds[h.kind & 3], h.winner, h.loser);
            out += buf;
            // Without a winner the hand ends after its result, winner and loser.
            if (h.winner >= 0) {
                std::snprintf(buf, sizeof buf, ",\"han\":%d,\"fu\":%d,\"points\":%d,\"yaku\":[", h.han, h.fu, h.points);
                out += buf;
                for (size_t y = 0; y < h.yaku.size(); ++y)
                    out += (y ? "," : "") + std::to_string(h.yaku[y]);
                out += ']';
            }
            out += '}';
        }
        out += ']';
    }
    out += '}';
    return out;
}

mjsim_wins_under& mjsim_wins_under::operator+=(const mjsim_wins_under& u)
{
    doubled += u.doubled;
    dora_sealed += u.dora_sealed;
    dora_hidden += u.dora_hidden;
    yakuman_sealed += u.yakuman_sealed;
    rule_mode += u.rule_mode;
    return *this;
}

// Returns a bare member without outer braces, because the summary pastes it into its own object.
// The fixed text is 86 characters, so five counts of up to 20 characters still fit the buffer.
std::string mjsim_wins_under_json(const mjsim_wins_under& u)
{
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "\"wins_under\":{\"doubled\":%lld,\"dora_sealed\":%lld,\"dora_hidden\":%lld,"
                  "\"yakuman_sealed\":%lld,\"rule_mode\":%lld}",
                  static_cast<long long>(u.doubled), static_cast<long long>(u.dora_sealed),
                  static_cast<long long>(u.dora_hidden), static_cast<long long>(u.yakuman_sealed),
                  static_cast<long long>(u.rule_mode));
    return buf;
}

// A failed match still counts as a match and adds its skill rows and wins_under, but its hands,
// wins and frames stay out so that a broken run does not shift the rates.
void mjsim_add(mjsim_summary& s, const mjsim_match& m)
{
    ++s.matches;
    for (const auto& [id, r] : m.skill_rows) {
        mjsim_skill_row& to = s.skill_rows[id];
        to.used += r.used;
        to.changed_payment += r.changed_payment;
    }
    s.wins_under += m.wins_under;
    if (!m.ok) {
        ++s.failures;
        return;
    }
    s.hands += m.hands;
    s.frames += m.frames;
    s.draws += m.draws;
    // Sums tsumo, ron and chankan into one count of wins.
    for (int64_t w : m.wins)
        s.wins += w;
    for (int r = 0; r < 4; ++r) {
        const mjsim_seat& a = m.seat[r];
        mjsim_seat& b = s.seat[r];
        b.hands += a.hands;
        b.wins += a.wins;
        b.deal_ins += a.deal_ins;
        b.riichi_hands += a.riichi_hands;
        b.call_hands += a.call_hands;
        b.win_value += a.win_value;
        s.win_value += a.win_value;
    }
}

std::string mjsim_summary_line(const mjsim_summary& s)
{
    // A zero divisor gives 0, so a seat that played no hands prints rates of 0.0000 and the line
    // stays valid JSON.
    auto rate = [](int64_t a, int64_t b) { return b ? static_cast<double>(a) / static_cast<double>(b) : 0.0; };
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "{\"summary\":{\"matches\":%lld,\"failures\":%lld,\"hands\":%lld,\"frames\":%lld,\"win_rate\":%.4f,"
                  "\"draw_rate\":%.4f,\"avg_win_value\":%.1f,\"hands_per_second\":%.0f,\"seats\":[",
                  static_cast<long long>(s.matches), static_cast<long long>(s.failures),
                  static_cast<long long>(s.hands), static_cast<long long>(s.frames), rate(s.wins, s.hands),
                  rate(s.draws, s.hands), s.wins ? static_cast<double>(s.win_value) / static_cast<double>(s.wins) : 0.0,
                  s.seconds > 0 ? static_cast<double>(s.hands) / s.seconds : 0.0);
    std::string out = buf;
    for (int r = 0; r < 4; ++r) {
        const mjsim_seat& a = s.seat[r];
        std::snprintf(buf, sizeof buf,
                      "%s{\"seat\":%d,\"hands\":%lld,\"win_rate\":%.4f,\"deal_in_rate\":%.4f,\"riichi_rate\":%.4f,"
                      "\"call_rate\":%.4f,\"avg_win_value\":%.1f}",
                      r ? "," : "", r, static_cast<long long>(a.hands), rate(a.wins, a.hands),
                      rate(a.deal_ins, a.hands), rate(a.riichi_hands, a.hands), rate(a.call_hands, a.hands),
                      a.wins ? static_cast<double>(a.win_value) / static_cast<double>(a.wins) : 0.0);
        out += buf;
    }
    out += "]";
    if (s.skills) {
        out += ",\"skill_rows\":{";
        bool first = true;
        for (const auto& [id, r] : s.skill_rows) {
            // Rows with nothing to report are left out, so the comma depends on first and not on
            // the position in the map.
            if (r.used == 0 && r.changed_payment == 0)
                continue;
            out += std::string(first ? "" : ",") + "\"" + std::to_string(id) + "\":{\"used\":" +
                   std::to_string(r.used) + ",\"changed_payment\":" + std::to_string(r.changed_payment) + "}";
            first = false;
        }
        out += "}," + mjsim_wins_under_json(s.wins_under);
    }
    out += "}}";
    return out;
}

// Parses into a local copy and assigns it to out only at the end, so out is untouched after an
// error. Each option that takes a value steps i past it; a missing value arrives as null, which
// parse_int rejects.
bool mjsim_parse(int argc, const char* const* argv, mjsim_opts& out, std::string& error)
{
    mjsim_opts o;
    bool seats_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        int64_t v = 0;
        if (a == "--seats") {
            if (!next) {
                error = "--seats needs 2, 4 or both";
                return false;
            }
            const std::string s = next;
            if (s == "2" || s == "4")
                o.seats = s[0] - '0';
            else if (s == "both")
                o.seats = 0;
            else {
                error = "--seats needs 2, 4 or both, not " + s;
                return false;
            }
            seats_given = true;
            ++i;
        } else if (a == "--matches") {
            if (!parse_int(next, 1, 100000000, v)) {
                error = "--matches needs a count of 1 or more";
                return false;
            }
            o.matches = v;
            o.matches_given = true;
            ++i;
        } else if (a == "--seed") {
            if (!parse_int(next, 0, 0xFFFFFFFFLL, v)) {
                error = "--seed needs a number from 0 to 4294967295";
                return false;
            }
            o.seed = static_cast<uint32_t>(v);
            ++i;
        } else if (a == "--skills") {
            o.skills = true;
        } else if (a == "--data") {
            if (!next) {
                error = "--data needs a folder";
                return false;
            }
            o.data = next;
            ++i;
        } else if (a == "--hands") {
            o.hands = true;
        } else if (a == "--no-check") {
            o.check = false;
        } else if (a == "--full-check") {
            o.full_check = true;
        } else if (a == "--soak") {
            o.soak = true;
            // The count is optional: a following word that starts with '-' is read as the next
            // option, so "--soak --seed 5" keeps the default count.
            if (next && next[0] != '-') {
                if (!parse_int(next, 1, 100000000, v)) {
                    error = std::string("--soak takes a count of 1 or more, not ") + next;
                    return false;
                }
                o.soak_n = v;
                ++i;
            }
        } else if (a == "--save") {
            if (!next) {
                error = "--save needs a slot file";
                return false;
            }
            o.save_file = next;
            ++i;
        } else if (a == "--vs") {
            if (!parse_int(next, 1, 255, v)) {
                error = "--vs needs an opponent id from 1 to 255";
                return false;
            }
            o.vs = static_cast<int>(v);
            ++i;
        } else if (a == "--partner") {
            if (!parse_int(next, 1, 255, v)) {
                error = "--partner needs a character id from 1 to 255";
                return false;
            }
            o.partner = static_cast<int>(v);
            ++i;
        } else {
            error = "unknown argument " + a;
            return false;
        }
    }
    // Fails when exactly one of the two is given; a vs of 0 can only mean absent, since ids start
    // at 1.
    if (o.save_file.empty() != (o.vs == 0)) {
        error = "--save and --vs go together";
        return false;
    }
    // A slot's match is the lead's party against one opponent: two seats.
    if (!o.save_file.empty() && seats_given && o.seats != 2) {
        error = "--save plays a one-on-one match: --seats " + std::string(o.seats ? "4" : "both") +
                " goes without --save";
        return false;
    }
    if (o.partner && o.save_file.empty()) {
        error = "--partner goes with --save";
        return false;
    }
    if (!o.check && o.full_check) {
        error = "--no-check and --full-check exclude each other";
        return false;
    }
    if (o.skills && o.data.empty()) {
        error = "--skills needs --data DIR";
        return false;
    }
    if (!o.skills && !o.data.empty()) {
        error = "--data goes with --skills";
        return false;
    }
    out = o;
    return true;
}

// Returns 0 when all matches held, 1 when one failed and 2 when loading or setting up stopped the
// run; the save mode returns its own result.
int mjsim_main(const mjsim_opts& o, std::FILE* out)
{
    if (o.skills) {
        bytes_t image;
        std::string err;
        // Loaded once ahead of all matches, because the demo teams built in mjsim_teams take their
        // skills from this data.
        if (!data_master_file(o.data, image, err) || !para2_load_buffer(image.data(), image.size(), err)) {
            std::fprintf(stderr, "mjsim: %s\n", err.c_str());
            return 2;
        }
    }
    if (!o.save_file.empty())
        return mjsim_save_main(o, out);
    mjsim_summary sum;
    sum.skills = o.skills;
    const pkt_block_keeper keep;  // one set of large blocks serves every match
    const double start = mjself_clock();
    bool failed = false;
    // Plays and adds one match. A failed match does not stop the run: it returns true and only
    // sets failed, while false means the teams could not be set up.
    auto one = [&](int seats, uint32_t seed, bool print) -> bool {
        std::string error;
        if (!mjsim_teams(o, seats, error)) {
            std::fprintf(stderr, "mjsim: %s\n", error.c_str());
            return false;
        }
        const mjsim_match m = mjsim_play(o, seats, seed);
        mjsim_add(sum, m);
        // A failed match is printed even in a soak, which otherwise prints just the summary.
        if (print || !m.ok)
            std::fprintf(out, "%s\n", mjsim_line(o, m).c_str());
        failed = failed || !m.ok;
        return true;
    };
    if (o.soak) {
        // Alternates the layouts while the seed climbs: from seed 10 it plays two seats with 10,
        // four with 11, two with 12. The unsigned sum wraps to 0 after 4294967295.
        for (int64_t k = 0; k < o.soak_n; ++k)
            if (!one(k % 2 == 0 ? 2 : 4, o.seed + static_cast<uint32_t>(k), false))
                return 2;
    } else {
        const int layouts[2] = {2, 4};
        for (int seats : layouts) {
            if (o.seats && o.seats != seats)
                continue;
            // Each layout starts again from the same first seed, so with both layouts every seed
            // is played twice.
            for (int64_t k = 0; k < o.matches; ++k)
                if (!one(seats, o.seed + static_cast<uint32_t>(k), true))
                    return 2;
        }
    }
    sum.seconds = mjself_clock() - start;
    std::fprintf(out, "%s\n", mjsim_summary_line(sum).c_str());
    return failed ? 1 : 0;
}
