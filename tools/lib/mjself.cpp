// The self-play loop of mjself. Owns the table state it plays on, the four
// table actors of the seats and the running counts; nothing is allocated
// while hands are played.
#include "tools/lib/mjself.h"

#include "app/rand.h"
#include "mahjong/agari.h"
#include "mahjong/cpu_naki.h"
#include "mahjong/cpu_sute.h"
#include "mahjong/naki.h"
#include "mahjong/tumo_luck.h"
#include "mahjong/shape.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"
#include "mahjong/yamamake.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/seed.h"
#include "skills/member_rec.h"
#include "table/haipai_hint.h"
#include "tools/lib/mjdeal.h"
#include "tools/lib/match_check.h"

#include <cstdlib>
#include <cstring>

const bool mjself_steering = true;

const char* const mjself_usage =
    "usage: mjself [--seats 2|4] [--hands N] [--seed S] [--types T,T,T,T] [--luck SEAT:word=V[,word=V]]...\n"
    "              [--read SEAT[,SEAT]] [--plain] [--log FILE] [--split] [--no-check]\n"
    "  Plays whole matches of computer seats on the rules alone and prints one JSON object.\n"
    "  --types     computer types (1..4) of teams A..D; default: the teams' own (0, no calls)\n"
    "  --luck      luck words of a seat's team: deal, shape, riichi, tenpai (0..100)\n"
    "  --read      seats whose team reads the other seats' winning tiles\n"
    "  --plain     plain shuffle, no wall building toward the luck words\n"
    "  --log FILE  a JSON line per hand\n"
    "  --split     add the time spent per phase\n"
    "  --no-check  skip the invariants checked after every step (about 7% of the time)\n";

namespace {

// Accepts a whole decimal number within lo..hi and leaves `out` alone otherwise. A null pointer is
// refused too, so callers can pass the value of an option that came last. Numbers too large for
// strtoll are clamped by it and then fail the range test.
bool parse_int(const char* s, int64_t lo, int64_t hi, int64_t& out)
{
    if (!s || !*s)
        return false;
    char* end = nullptr;
    const long long v = std::strtoll(s, &end, 10);
    if (*end || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// --luck as mjdeal reads it: the words it names are set, the others kept.
bool parse_luck(const std::string& text, mjself_opts& o, std::string& error)
{
    // `mjdeal_parse` checks the syntax into a fresh record, from which just the named words are
    // copied. With "2:deal=80,tenpai=30", seat 2 gets words 0 and 3 and keeps its earlier words 1
    // and 2.
    mjdeal_opts deal;
    if (!mjdeal_parse({"--seats", "4", "--luck", text}, deal, error))
        return false;
    const size_t colon = text.find(':');
    int64_t seat;
    // Fails without a reason text; the caller then reports the option name alone.
    if (colon == std::string::npos || !parse_int(text.substr(0, colon).c_str(), 0, 3, seat))
        return false;
    static const char* const words[4] = {"deal=", "shape=", "riichi=", "tenpai="};
    for (int w = 0; w < 4; ++w)
        if (text.find(words[w], colon) != std::string::npos) {
            if (deal.seat[seat].luck[w] < 0 || deal.seat[seat].luck[w] > 100) {
                error = "--luck values run from 0 to 100";
                return false;
            }
            o.luck[seat][w] = deal.seat[seat].luck[w];
        }
    return true;
}

}  // namespace

// Options are applied in order, and the first bad one stops the parse with the earlier ones
// already stored in `o`. An option with a value skips it with its own `++i`, and `val` is null at
// the end of the list.
bool mjself_parse(int argc, const char* const* argv, mjself_opts& o, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* val = i + 1 < argc ? argv[i + 1] : nullptr;
        int64_t v;
        auto need = [&](bool ok, const char* what) {
            if (!ok)
                error = std::string("bad value for ") + what;
            return ok;
        };
        if (arg == "--seats") {
            // The range lets 3 through, so the second test is what rules it out.
            if (!need(parse_int(val, 2, 4, v) && (v == 2 || v == 4), "--seats"))
                return false;
            o.seats = static_cast<int>(v);
            ++i;
        } else if (arg == "--hands") {
            if (!need(parse_int(val, 1, 100000000, v), "--hands"))
                return false;
            o.hands = v;
            ++i;
        } else if (arg == "--seed") {
            if (!need(parse_int(val, 0, 0xFFFFFFFFll, v), "--seed"))
                return false;
            o.seed = static_cast<uint32_t>(v);
            ++i;
        } else if (arg == "--types") {
            const std::string text = val ? val : "";
            int n = 0;
            size_t at = 0;
            bool ok = !text.empty();
            // Each pass takes one value and moves `at` past the comma, or past the end after the
            // last one. "1,2" moves it 0, 2, 4, beyond the length 3. A fifth value leaves `at`
            // inside the text and is refused below, and a trailing comma fails as an empty number.
            while (ok && at <= text.size() && n < 4) {
                size_t comma = text.find(',', at);
                if (comma == std::string::npos)
                    comma = text.size();
                ok = parse_int(text.substr(at, comma - at).c_str(), 0, 4, v);
                if (ok)
                    o.types[n++] = static_cast<int32_t>(v);
                at = comma + 1;
            }
            if (!need(ok && at > text.size(), "--types"))
                return false;
            // Missing types repeat the last one given: "3" means 3,3,3,3 and "1,2" means 1,2,2,2.
            // At least one value was read, or the test above would have returned.
            for (int k = n; k < 4; ++k)
                o.types[k] = o.types[n - 1];
            o.types_set = true;
            ++i;
        } else if (arg == "--luck") {
            std::string why;
            if (!val || !parse_luck(val, o, why)) {
                error = "bad value for --luck" + (why.empty() ? std::string() : ": " + why);
                return false;
            }
            ++i;
        } else if (arg == "--read") {
            const std::string text = val ? val : "";
            size_t at = 0;
            bool ok = !text.empty();
            // The same walk without a limit on the count, as naming a seat twice changes nothing.
            // Flags from several --read options add up.
            while (ok && at <= text.size()) {
                size_t comma = text.find(',', at);
                if (comma == std::string::npos)
                    comma = text.size();
                ok = parse_int(text.substr(at, comma - at).c_str(), 0, 3, v);
                if (ok)
                    o.read[v] = true;
                at = comma + 1;
            }
            if (!need(ok, "--read"))
                return false;
            ++i;
        } else if (arg == "--plain") {
            o.plain = true;
        } else if (arg == "--split") {
            o.split = true;
        } else if (arg == "--no-check") {
            o.check = false;
        } else if (arg == "--log") {
            if (!need(val && *val, "--log"))
                return false;
            o.log = val;
            ++i;
        } else {
            error = "unknown argument " + arg;
            return false;
        }
    }
    return true;
}

namespace {

// The order must match the `names` array in `put_log`, which is indexed by this value.
enum class hand_result { tsumo, ron, chankan, draw };

// The state of one run.
struct self_play {
    const mjself_opts& o;
    mjself_result& r;
    std::FILE* log;
    // Indexed by `seat_id`. The actor list is given their addresses, so they have to stay in place
    // while they are listed.
    mjgamechr actors[4];
    int seats = 4;
    // The sum of the starting points of the match, which `check` holds the table to after every
    // step.
    int32_t points_total = 0;
    int discards = 0;
    // Counts wins that had a loser, robbed kans included. `run` compares it with the seats'
    // deal-ins.
    int64_t ron_wins = 0;
    // Set at most once per hand and seat however often it happens, cleared by `hand_start` and
    // added to the totals by `run`.
    bool riichi_hand[4] = {};
    bool called_hand[4] = {};
    char fault[256] = {};
    double t_mark = 0;

    self_play(const mjself_opts& opts, mjself_result& res, std::FILE* f) : o(opts), r(res), log(f) {}

    mjgamechr* actor_of(const seat_rec* s) { return &actors[s->seat_id & 3]; }

    // Charges the time since the previous mark to one phase and starts the next from the same
    // reading, so no time falls between phases. `hand` sets the first mark.
    void lap(double& into)
    {
        if (!o.split)
            return;
        const double now = mjself_clock();
        into += now - t_mark;
        t_mark = now;
    }

    // Returns false so that a caller can report and leave in one statement. The text is copied,
    // and cut to the buffer, because it may come from a temporary string.
    bool fail(const char* what)
    {
        std::snprintf(fault, sizeof fault, "%s", what);
        return false;
    }

    // Every code in one place, the wall a permutation, the hands' sizes and
    // the points with the sticks. The tile places are first counted without
    // building any text; tile_places_fault describes a fault found.
    bool check(const seat_rec* on_turn)
    {
        if (!o.check)
            return true;
        const ru3_sys* t = ru3_sys_cur;
        std::string why = yama_perm_fault(t);
        // The record number names the seat whose turn it is while it holds a tile it has yet to
        // discard; -1 says that no seat is in that position.
        if (why.empty())
            why = hand_size_fault(t, on_turn ? on_turn->seat_id & 3 : -1);
        if (!why.empty())
            return fail(why.c_str());
        uint8_t seen[256] = {};
        int stray = 0;
        // Invalid codes are counted apart, as one of them is already a fault whatever the other
        // counts say.
        auto put = [&](hai_code c) {
            if (hai_valid(c))
                ++seen[c];
            else
                ++stray;
        };
        // Wall tiles still hidden count, as do taken ones that the wall itself owns. Those taken
        // by a seat are skipped, since they turn up below in a hand, a meld or the discards and
        // would be seen twice.
        for (int p = 0; p < 136; ++p)
            if (t->yama[p].state == YAMA_HIDDEN || (t->yama[p].state == YAMA_TAKEN && t->yama[p].owner == YAMA_OWNER_WALL))
                put(t->yama[p].hai);
        // A riichi stick on the table stands for 1000 points that left a seat. With four seats at
        // 25000, one riichi gives 99000 + 1000, and the total holds.
        int32_t points = 1000 * t->riti_bou;
        for (int rec = 0; rec < seats; ++rec) {
            const seat_rec& s = t->seat[rec];
            for (int i = 0; i < 16; ++i)
                if (s.hai[i])
                    put(s.hai[i]);
            for (int m = 0; m < s.naki_cnt && m < 4; ++m) {
                const int n = s.naki[m].type == NAKI_CHI || s.naki[m].type == NAKI_PON ? 3 : 4;
                for (int j = 0; j < n; ++j)
                    put(s.naki[m].tiles[j]);
            }
            points += s.ten;
        }
        // Other kinds of log entry are passed over, so that a discard that has moved on into a
        // meld is not counted a second time.
        for (int i = 0; i < t->sute_cnt; ++i)
            if (t->sute_log[i].kind == SUTE_NORMAL || t->sute_log[i].kind == SUTE_RITI)
                put(t->sute_log[i].hai);
        for (int i = 0; i < t->jogai_cnt; ++i)
            put(t->jogai[i]);
        bool bad = stray != 0;
        // Each valid code has to be seen exactly once: 0 means a lost tile, 2 a doubled one.
        for (int c = 0; c < 256 && !bad; ++c)
            if (hai_valid(static_cast<hai_code>(c)) && seen[c] != 1)
                bad = true;
        if (bad) {
            // The description is built only once a fault is known. The fixed text covers the case
            // where that routine finds nothing to describe.
            why = tile_places_fault(t);
            return fail(why.empty() ? "a tile is out of place" : why.c_str());
        }
        if (points != points_total) {
            std::snprintf(fault, sizeof fault, "points and sticks sum to %d, not %d", points, points_total);
            return false;
        }
        return true;
    }

    // Sets up the teams, then the table, then the actors, since each step reads what the one
    // before it wrote. It runs again for every match, so points and actors start afresh.
    void match_start()
    {
        // The defaults come first; called later, they would overwrite the seat count, types and
        // flags set below.
        mj_default_set();
        seats = o.seats;
        if (seats == 2) {
            g_mj_setting.team_cnt = 2;
            g_mj_setting.layout = MJ_LAYOUT_TWO;
        }
        for (int i = 0; i < TEAM_MAX; ++i) {
            mjbtlteam& team = g_mj_team[i];
            team.cpu_flag = 1;
            team.team_no = i;
            team.team_id = TEAM_ID_BASE + static_cast<uint32_t>(i);
            // Without --types the type that the defaults gave the team stays.
            if (o.types_set)
                team.cpu_type = o.types[i];
            // This is how --read reaches the game: a flag on the team's first member. A team
            // without members has no place for it.
            if (o.read[i] && team.member_count > 0)
                team.member[0].bonus[31] = 1;
        }
        ru3_sys_init(seats == 2 ? MJ_LAYOUT_VS : MJ_LAYOUT_P4);
        yamamake_static_reset();
        haipai_hint = 0;
        ru3_sys* t = ru3_sys_cur;
        points_total = 0;
        for (int rec = 0; rec < seats; ++rec) {
            seat_rec& s = t->seat[rec];
            s.seat_id = static_cast<uint8_t>(rec);
            // The same number as the `team_id` given above, which ties the seat record to its
            // team.
            s.slot_id = static_cast<int32_t>(TEAM_ID_BASE) + rec;
            std::memcpy(s.name, g_mj_team[rec].name, sizeof g_mj_team[rec].name);
            // Summed here as the reference for `check`, so a change to the starting points needs
            // no second edit.
            s.ten = s.ten_start = g_mj_team[rec].points;
            points_total += s.ten;
        }
        seki_set(0, 1);
        std::memset(actors, 0, sizeof actors);
        // The list would otherwise still hold the actors of the previous match, and adding them
        // again would enter each one twice.
        mjgamechr_list_clear();
        for (int rec = 0; rec < seats; ++rec) {
            mjgamechr& a = actors[rec];
            a.team_no = rec;
            a.disp_no = rec;
            a.local = rec == 0;
            a.team = &g_mj_team[rec];
            a.seat = &t->seat[rec];
            mjgamechr_list_add(&a);
        }
        ++r.matches;
    }

    void hand_start()
    {
        kyoku_init();
        mjbtlteam* teams[TEAM_MAX] = {};
        for (int rec = 0; rec < seats; ++rec) {
            mjgamechr_draw_reset(&actors[rec]);
            cpu_reset(&actors[rec]);
            // The luck words and tendencies as the effect engine leaves them.
            mjbtlteam& team = g_mj_team[rec];
            // Written anew before every hand, so the words from the options apply even if play
            // changed them. They must be in place before `yamamake_try` is handed the teams.
            for (int w = 0; w < 4; ++w)
                team.luck[w] = o.luck[rec][w];
            team.tend[0] = 0;
            team.tend[1] = 50;
            team.tend[2] = 50;
            teams[rec] = &team;
            riichi_hand[rec] = called_hand[rec] = false;
        }
        // The order matters: the wall is shuffled, then built toward the luck words unless --plain
        // was given, and only then dealt from.
        yama_reset();
        if (!o.plain)
            yamamake_try(teams, seats);
        haipai_kubari();
        dora_open();
        hai_sort_all();
        discards = 0;
    }

    // Has to run before the hand is closed, while the dealer, the round and the winner's selected
    // arrangement still belong to the hand being logged.
    void put_log(hand_result res, int winner, int loser, const seat_rec* w, int points)
    {
        char line[512];
        const ru3_sys* t = ru3_sys_cur;
        static const char* const names[4] = {"tsumo", "ron", "chankan", "draw"};
        // `oya_no` is a seat position; the seat map turns it into a record number, the numbering
        // that `winner` and `loser` use as well.
        int n = std::snprintf(line, sizeof line, "{\"hand\":%lld,\"dealer\":%d,\"result\":\"%s\",\"winner\":%d,\"loser\":%d",
                              static_cast<long long>(r.hands), t->seki_map[t->oya_no & 3],
                              names[static_cast<int>(res)], winner, loser);
        if (w) {
            n += std::snprintf(line + n, sizeof line - n, ",\"han\":%d,\"fu\":%d,\"points\":%d,\"yaku\":[", w->agari_sel.han,
                               w->agari_sel.fu, points);
            // Stopping at 480 of the 512 bytes leaves room for the closing bracket, brace and
            // newline.
            for (int y = 0; y < w->agari_sel.yaku_cnt && y < 32 && n < 480; ++y)
                n += std::snprintf(line + n, sizeof line - n, "%s%d", y ? "," : "", w->agari_sel.yaku[y].id);
            n += std::snprintf(line + n, sizeof line - n, "]");
        }
        n += std::snprintf(line + n, sizeof line - n, "}\n");
        // An FNV-1a step for each byte, newline included. It runs whether or not a log file is
        // open, so two runs can be compared by `log_hash` alone.
        for (int i = 0; i < n; ++i) {
            r.log_hash ^= static_cast<uint8_t>(line[i]);
            r.log_hash *= 1099511628211ull;
        }
        if (log)
            std::fwrite(line, 1, static_cast<size_t>(n), log);
    }

    // Settles one win. `loser` is the record that gave the tile, or -1 for a tsumo. The value must
    // be read after `agari_ten_pay` and before `kyoku_end_agari` closes the hand.
    void win(hand_result res, seat_rec* w, int loser)
    {
        ru3_sys* t = ru3_sys_cur;
        // The winner is stored by seat position here, while the statistics below go by record
        // number.
        t->agari_no = w->seki;
        w->ron = res != hand_result::tsumo;
        w->tyankan = res == hand_result::chankan;
        for (int k = 0; k < t->dora_cnt && k < 5; ++k)
            t->ura_open[k] = 1;
        agari_ten_set();
        agari_ten_pay();
        // The value without counters and sticks: a gain of 5500 with honba 2 and one stick is 5500
        // - 600 - 1000 = 3900.
        const int points = w->ten_new - w->ten - 300 * t->honba - 1000 * t->riti_bou;
        const int rec = w->seat_id & 3;
        ++r.wins;
        r.win_value += points;
        ++r.seat[rec].wins;
        r.seat[rec].win_value += points;
        if (loser >= 0) {
            // Both counts go up together, which is what lets `run` compare them after each hand.
            ++r.seat[loser].deal_ins;
            ++ron_wins;
        }
        put_log(res, rec, loser, w, points);
        kyoku_end_agari();
        riti_clear();
    }

    void exhaustive_draw()
    {
        ru3_sys* t = ru3_sys_cur;
        ++r.draws;
        // Logged before the settlement, because the dealer may move on below.
        put_log(hand_result::draw, -1, -1, nullptr, 0);
        ryu_ten_set();
        kyoku_end_ryu();
        // Only this result passes the deal on here. After the last seat the dealer returns to 0
        // and the round goes up: at four seats, dealer 3 in round 0 becomes dealer 0 in round 1.
        if (t->ryu_kekka == 2) {
            ++t->oya_no;
            if (t->oya_no >= seats) {
                ++t->bakaze;
                t->oya_no = 0;
            }
        }
    }

    // The kan of the computer's turn: only with an honour candidate, never
    // for the second actor at two seats, and not under the thirteen-orphans
    // plan. True when a kan was declared (the turn goes on with the
    // replacement draw) or robbed (the hand is over; `robbed` is set).
    bool try_kan(mjgamechr* a, bool& robbed)
    {
        seat_rec* s = a->seat;
        robbed = false;
        // `kanchk` is asked last and the candidates it leaves in `kouho` are read below, so the
        // scan must follow a call that returned true.
        if (chr2_team_chk(a->team) || a->cpu.plan == CPU_PLAN_KOKUSI || !kanchk(s))
            return false;
        bool honour = false;
        for (int i = 0; i < s->kouho_cnt && i < 8; ++i)
            honour = honour || hai_kind_of(s->kouho[i].tiles[0]) >= HAI_TON;
        if (!honour)
            return false;
        shape_rec shape;
        hand_shape(s, shape);
        // At 10 or more the normal plan is changed and the kan given up. The new plan stays with
        // the actor, so on its later turns the first test returns at once.
        if (shape.yaochu_var >= 10 && a->cpu.plan == CPU_PLAN_NORMAL) {
            a->cpu.plan = CPU_PLAN_KOKUSI;
            return false;
        }
        s->naki_take = s->kouho[0];
        // If the meld cannot be made, the turn goes on to an ordinary discard.
        if (!naki_set(s, &s->naki_take))
            return false;
        // Robbing is tried for an added kan alone. The first seat in list order that can win takes
        // the tile, and the seat that declared the kan pays as the loser.
        if (s->naki_take.type == NAKI_KAKAN) {
            tyankan_list_make();
            const seat_list& l = ru3_sys_cur->naki_list;
            for (int i = 0; i < l.count && i < 4; ++i) {
                seat_rec* o2 = &ru3_sys_cur->seat[l.rec[i] & 3];
                if (tyankanchk(o2)) {
                    win(hand_result::chankan, o2, s->seat_id & 3);
                    robbed = true;
                    return true;
                }
            }
        }
        // `robbed` is still false here, which tells `hand` to draw a replacement tile.
        return true;
    }

    // The calls on the last discard; true when a seat took it (its turn,
    // without a draw) or won on it (`won` set).
    bool calls(bool& won)
    {
        ru3_sys* t = ru3_sys_cur;
        won = false;
        naki_list_make();
        // Taken before any seat answers. It is the record that pays if one of them wins.
        const int discarder = sute_last()->from & 3;
        // With four seats the wins are offered in a pass of their own, so a ron goes ahead of a
        // chi or pon from a seat earlier in the call list. With two seats the single pass below
        // handles both.
        if (seats == 4) {
            seat_list& rl = t->ron_list;
            // The cursor is a field of the table state, not a local, so routines called from the
            // loop can see which entry is being asked.
            for (rl.cursor = 0; rl.cursor < rl.count && rl.cursor < 4; ++rl.cursor) {
                seat_rec* s = &t->seat[rl.rec[rl.cursor] & 3];
                if (cpu_naki(actor_of(s), 1) == CPU_NAKI_RON) {
                    win(hand_result::ron, s, discarder);
                    won = true;
                    return true;
                }
                // A seat in riichi that lets its win go is marked; a seat without riichi is not.
                if (s->riti)
                    s->ron_grd = 1;
            }
        }
        seat_list& nl = t->naki_list;
        for (nl.cursor = 0; nl.cursor < nl.count && nl.cursor < 4; ++nl.cursor) {
            seat_rec* s = &t->seat[nl.rec[nl.cursor] & 3];
            const int32_t answer = cpu_naki(actor_of(s), 0);
            if (answer == CPU_NAKI_RON) {
                win(hand_result::ron, s, discarder);
                won = true;
                return true;
            }
            if (answer == CPU_NAKI_CHI || answer == CPU_NAKI_PON) {
                // If the meld cannot be made, the next seat in the list is asked.
                if (!naki_set(s, &s->naki_take))
                    continue;
                called_hand[s->seat_id & 3] = true;
                return true;
            }
            // The mask tells whether this seat could have won, so a riichi seat that was merely
            // offered a call stays unmarked.
            if ((nl.mask[nl.cursor] & MASK_RON) && s->riti)
                s->ron_grd = 1;
        }
        return false;
    }

    // One hand; false when an invariant broke.
    bool hand()
    {
        ru3_sys* t = ru3_sys_cur;
        if (o.split)
            t_mark = mjself_clock();
        // A hand runs as a loop of turns: draw, win or kan, discard, then the others' calls. It
        // ends inside the loop with a win, an empty wall or a fault, and `check` follows each
        // change to the table.
        hand_start();
        lap(r.split.deal);
        if (!check(nullptr))
            return false;
        // The two flags carry the reason for the next pass: no draw after a call, a replacement
        // draw after a kan, an ordinary draw otherwise.
        bool draw = true, after_kan = false;
        for (;;) {
            rand_stir(60);
            // Looked up again on every pass, because a call or the end of a turn changes the seat.
            seat_rec* s = turn_seat();
            mjgamechr* a = actor_of(s);
            if (draw) {
                // Runs before `tumo_set` takes the tile, and is left out for a replacement draw.
                if (!after_kan)
                    tumo_luck(a);
                if (!(after_kan ? kan_tumo(s) : tumo_set(s)))
                    return fail(after_kan ? "no replacement tile to draw" : "the draw position was already taken");
                // The replacement tile has been drawn, so the chance to rob the kan is over.
                if (after_kan)
                    tyankan_clear();
                lap(r.split.draws);
                if (!check(s))
                    return false;
            }
            after_kan = false;
            // `naki_off_chk` can turn down a win that the hand would allow; the turn then goes on
            // to a kan or a discard.
            if (tumochk(s) && !naki_off_chk(a)) {
                win(hand_result::tsumo, s, -1);
                lap(r.split.settle);
                return check(s);
            }
            bool robbed = false;
            if (try_kan(a, robbed)) {
                if (robbed) {
                    lap(r.split.settle);
                    return check(nullptr);
                }
                // The kan took tiles out of the hand, so it is put in order before the replacement
                // draw.
                hai_sort(s->hai);
                draw = after_kan = true;
                continue;
            }
            // `cpu_riti` answers 0 for no riichi and otherwise the discard's slot plus one, so 5
            // means slot 4. `cpu_sute` gives the slot itself.
            const int32_t riti = cpu_riti(a);
            const int slot = riti ? riti - 1 : cpu_sute(a);
            // Read out now, since the slot number means nothing once the discard and the sort have
            // changed the hand.
            const hai_code tile = s->hai[slot];
            s->sute_hai = tile;
            if (!sute_set(s, tile, riti ? 1 : 0))
                return fail("the chosen discard is not in the hand");
            hai_sort(s->hai);
            if (riti)
                riichi_hand[s->seat_id & 3] = true;
            lap(r.split.discards);
            // A bound on the loop: a hand that fails to end becomes a reported fault instead of a
            // hang.
            if (++discards > 200)
                return fail("the hand did not end within 200 discards");
            if (!check(nullptr))
                return false;
            bool won = false;
            const bool taken = calls(won);
            lap(r.split.calls);
            if (won)
                return check(nullptr);
            if (taken) {
                // The caller now holds the turn and must discard without drawing, so it is passed
                // to the check as the seat on turn.
                draw = false;
                if (!check(turn_seat()))
                    return false;
                continue;
            }
            // Moves to the next record and wraps at the seat count: 3 goes to 0 at four seats, 1
            // to 0 at two.
            t->turn = static_cast<uint8_t>(((t->turn + 1) & 255) % seats);
            // Tested after the calls, so the last discard can still be won on or taken before the
            // hand ends as a draw.
            if (yama_left() < 1) {
                exhaustive_draw();
                lap(r.split.settle);
                return check(nullptr);
            }
            draw = true;
        }
    }

    bool run()
    {
        seed_set(o.seed);
        rand_reset();
        // A table state that already exists is used again; `match_start` initialises it either
        // way.
        if (!ru3_sys_cur && !ru3_sys_alloc())
            return fail("no memory for the table state");
        bool in_match = false;
        // Counts hands, not matches, so a run may stop in the middle of a match.
        while (r.hands < o.hands) {
            if (!in_match) {
                match_start();
                in_match = true;
            }
            const bool ok = hand();
            // Raised after the hand, even a failed one. The log therefore numbers hands from 0,
            // while the `error_hand` of a fault counts from 1: a fault in the first hand is logged
            // as 0 and reported as 1.
            ++r.hands;
            for (int rec = 0; rec < seats; ++rec) {
                r.seat[rec].riichi_hands += riichi_hand[rec];
                r.seat[rec].call_hands += called_hand[rec];
            }
            if (!ok)
                return false;
            int64_t deal_ins = 0;
            for (int rec = 0; rec < seats; ++rec)
                deal_ins += r.seat[rec].deal_ins;
            // Each win off another seat has exactly one loser, so the two totals can differ only
            // through a counting error.
            if (deal_ins != ron_wins)
                return fail("deal-ins and ron wins differ");
            const ru3_sys* t = ru3_sys_cur;
            bool bust = false;
            // A seat at exactly 0 points ends the match too.
            for (int rec = 0; rec < seats; ++rec)
                bust = bust || t->seat[rec].ten <= 0;
            // Rounds 0 and 1 are played; reaching round 2 ends the match, and the next pass starts
            // a new one if hands remain.
            if (bust || t->bakaze >= 2)
                in_match = false;
        }
        return true;
    }
};

}  // namespace

bool mjself_run(const mjself_opts& opts, mjself_result& out, std::FILE* log)
{
    out = mjself_result{};
    self_play play(opts, out, log);
    const bool ok = play.run();
    if (!ok) {
        out.ok = false;
        // Copied out now, because `fault` belongs to `play` and is gone when this function
        // returns.
        out.error = play.fault;
        out.error_hand = out.hands;
    }
    // The list still refers to the actors inside `play`, so it has to be emptied before they go
    // out of scope.
    mjgamechr_list_clear();
    return ok;
}

std::string mjself_format(const mjself_opts& o, const mjself_result& r, double hps)
{
    char buf[256];
    std::string out = "{";
    // A zero divisor gives a rate of 0.0, which keeps NaN out of the JSON when no hand was played.
    auto rate = [](int64_t n, int64_t d) { return d > 0 ? static_cast<double>(n) / static_cast<double>(d) : 0.0; };
    std::snprintf(buf, sizeof buf, "\"hands\":%lld,\"matches\":%lld,\"win_rate\":%.4f,\"draw_rate\":%.4f,\"avg_win_value\":%.1f",
                  static_cast<long long>(r.hands), static_cast<long long>(r.matches), rate(r.wins, r.hands),
                  rate(r.draws, r.hands), r.wins ? static_cast<double>(r.win_value) / static_cast<double>(r.wins) : 0.0);
    out += buf;
    std::snprintf(buf, sizeof buf, ",\"log_hash\":\"%016llx\"", static_cast<unsigned long long>(r.log_hash));
    out += buf;
    // A negative speed means it was not measured, and the field is left out.
    if (hps >= 0) {
        std::snprintf(buf, sizeof buf, ",\"hands_per_second\":%.1f", hps);
        out += buf;
    }
    out += ",\"seats\":[";
    for (int s = 0; s < o.seats; ++s) {
        const mjself_seat& st = r.seat[s];
        // The rates of a seat are shares of all hands played, while its average value is taken
        // over its own wins.
        std::snprintf(buf, sizeof buf,
                      "%s{\"seat\":%d,\"win_rate\":%.4f,\"deal_in_rate\":%.4f,\"riichi_rate\":%.4f,\"call_rate\":%.4f,"
                      "\"avg_win_value\":%.1f}",
                      s ? "," : "", s, rate(st.wins, r.hands), rate(st.deal_ins, r.hands), rate(st.riichi_hands, r.hands),
                      rate(st.call_hands, r.hands),
                      st.wins ? static_cast<double>(st.win_value) / static_cast<double>(st.wins) : 0.0);
        out += buf;
    }
    out += "]";
    if (o.split) {
        std::snprintf(buf, sizeof buf,
                      ",\"split\":{\"deal\":%.3f,\"draws\":%.3f,\"discards\":%.3f,\"calls\":%.3f,\"settle\":%.3f}",
                      r.split.deal, r.split.draws, r.split.discards, r.split.calls, r.split.settle);
        out += buf;
    }
    out += "}";
    return out;
}
