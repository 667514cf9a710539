// mjdeal's logic (see mjdeal.h).
#include "tools/lib/mjdeal.h"

#include "app/rand.h"
#include "mahjong/ru3_sys.h"
#include "mahjong/shape.h"
#include "mahjong/yama.h"
#include "mahjong/yamamake.h"
#include "match/team_rec.h"
#include "platform/seed.h"
#include "table/haipai_hint.h"
#include "tools/lib/match_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Deals a number of mahjong hands from a seed, checks each deal and writes the results as JSON,
// one object per line with a summary at the end. The arguments are parsed into options first, and
// checks that depend on the number of seats wait until all of them are read. The run then sets up
// the game's global state once and, for each deal, prepares the teams, builds the wall, deals and
// inspects the hands. The order matters, since the target hands, the pools and the dealt tiles are
// compared at the stage where each has been set. The first fault ends the run.
const char* const USAGE =
    "usage: mjdeal --seats 2|4 --deals N --seed S [--luck SEAT:deal=D,shape=A,riichi=B,tenpai=C]\n"
    "              [--stack SEAT:1m1m7z] [--deal-skill SEAT:LV (40..47, two seats)]\n";

constexpr int32_t KOUKA_DEAL_SKILL = 12;  // an effect type of the initial-hand group
constexpr int32_t SUB_DEAL_LEVEL = 87;

// Takes plain decimal digits with an optional minus; a plus sign, a space or a lone "-" is
// refused. The limit of 12 characters keeps the sum far inside long long, so the range test at the
// end sees the true value.
bool parse_int(const std::string& s, long long lo, long long hi, long long& v)
{
    if (s.empty() || s.size() > 12)
        return false;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '-') {
        neg = true;
        i = 1;
    }
    if (i >= s.size())
        return false;
    long long n = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        n = n * 10 + (s[i] - '0');
    }
    v = neg ? -n : n;
    return v >= lo && v <= hi;
}

// Accepts seats 0 to 3 whatever the table size, since --seats may still follow on the command
// line; mjdeal_parse tests the seat against the table at the end. The outputs are untouched on
// failure.
bool split_seat(const std::string& arg, int seats, int& seat, std::string& rest)
{
    const size_t colon = arg.find(':');
    long long s = 0;
    if (colon == std::string::npos || !parse_int(arg.substr(0, colon), 0, 3, s))
        return false;
    seat = static_cast<int>(s);
    rest = arg.substr(colon + 1);
    return true;
}

std::string tile_text(uint8_t code)
{
    // The low six bits give the kind, counted from 1 in runs of nine per suit: 1 is "1m", 10 is
    // "1s", 31 is "4z" (30 % 9 + 1 = 4, 30 / 9 = 3).
    const int k = code & 63;
    if (k < 1 || k > HAI_KIND_MAX)
        return "?";
    static const char SUIT[4] = {'m', 's', 'p', 'z'};
    return std::string(1, static_cast<char>('0' + (k - 1) % 9 + 1)) + SUIT[(k - 1) / 9];
}

// The skill entry that gives syo_waza_kind the level.
void deal_skill_set(mjbtlteam& team, int seat, int level)
{
    // The entry goes to the first member, so the team must count at least one.
    team.member_count = std::max(team.member_count, 1);
    waza_rec& w = team.member[0].waza[0];
    std::memset(&w, 0, sizeof w);
    w.in_use = 1;
    w.uniq_id = 900 + seat;
    w.kouka_type = KOUKA_DEAL_SKILL;
    // Levels 40 and 41 stand outside the row and store 6 and 10; 43 to 47 store 1 to 5. Level 42
    // gives 0 and is expressed by an entry without a sub-effect.
    const int v = level == 41 ? 10 : level == 40 ? 6 : level == 42 ? 0 : level - 42;
    if (v) {
        w.sub_num = 1;
        w.sub[0].code = SUB_DEAL_LEVEL;
        w.sub[0].val = v;
    }
    // The team points to its entry by this id, so it must match the uniq_id set above.
    team.deal_waza_uid = static_cast<uint32_t>(w.uniq_id);
}

// The pools hold exactly the copies the target hands use.
std::string pools_fault(int seats)
{
    int cnt[HAI_TABLE] = {};
    bool used[256] = {};
    for (int s = 0; s < seats; ++s)
        for (int i = 0; i < HAIPAI_TILES; ++i) {
            const uint8_t c = haipai_buf[s][i];
            // Slots without a valid tile are left out of both tallies.
            if (hai_valid(c)) {
                ++cnt[c & 63];
                used[c] = true;
            }
        }
    // The count is compared per kind and the used marks per full code, as the right number of a
    // kind could still be made up of the wrong copies.
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        if (yama_cnt[k] != cnt[k])
            return "yama_cnt of kind " + std::to_string(k) + " is " + std::to_string(yama_cnt[k]) + ", " +
                   std::to_string(cnt[k]) + " copies placed";
    for (int c = 0; c < 256; ++c)
        if (hai_valid(static_cast<hai_code>(c)) && (yama_used[c] != 0) != used[c])
            return "yama_used of code " + std::to_string(c) + " disagrees with the target hands";
    return {};
}

}  // namespace

// Digits wait until a suit letter gives them their base: "123m11z" becomes 1, 2, 3, 28, 28. Empty
// text succeeds with no kinds, so a caller that needs tiles must test for that. On failure kinds
// may hold the part already read.
bool mjdeal_tiles(const std::string& text, std::vector<int>& kinds)
{
    kinds.clear();
    std::vector<int> digits;
    for (char ch : text) {
        if (ch >= '1' && ch <= '9') {
            digits.push_back(ch - '0');
            continue;
        }
        const int base = ch == 'm' ? 0 : ch == 's' ? 9 : ch == 'p' ? 18 : ch == 'z' ? 27 : -1;
        // A suit letter with no digits before it is refused, as is an unknown character.
        if (base < 0 || digits.empty())
            return false;
        for (int d : digits) {
            // The z suit has seven kinds only, so 8z and 9z are refused.
            if (base == 27 && d > 7)
                return false;
            kinds.push_back(base + d);
        }
        digits.clear();
    }
    // Digits left over have no suit, as in "1m2".
    return digits.empty();
}

bool mjdeal_parse(const std::vector<std::string>& args, mjdeal_opts& opts, std::string& error)
{
    opts = mjdeal_opts{};
    // Held back until the loop ends, because whether a deal skill is allowed depends on --seats,
    // which may come later.
    std::vector<std::pair<int, int>> skills;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Each option takes a value, so this test serves them all, and an unknown name at the end
        // of the line is reported as missing its value.
        if (i + 1 >= args.size()) {
            error = "missing value after " + a;
            return false;
        }
        const std::string& v = args[++i];
        long long n = 0;
        int seat = 0;
        std::string rest;
        if (a == "--seats") {
            if (!parse_int(v, 2, 4, n) || n == 3) {
                error = "--seats takes 2 or 4";
                return false;
            }
            opts.seats = static_cast<int>(n);
        } else if (a == "--deals") {
            if (!parse_int(v, 1, 10000000, n)) {
                error = "--deals takes a count of 1 or more";
                return false;
            }
            opts.deals = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!parse_int(v, 0, 0xFFFFFFFFll, n)) {
                error = "--seed takes a number 0..4294967295";
                return false;
            }
            opts.seed = static_cast<uint32_t>(n);
        } else if (a == "--luck") {
            if (!split_seat(v, opts.seats, seat, rest)) {
                error = "--luck takes SEAT:name=value,...";
                return false;
            }
            size_t p = 0;
            // The bound includes the end of the text, so an empty list or a trailing comma yields
            // an empty item and is refused. After the last item p becomes size + 1 and the loop
            // ends.
            while (p <= rest.size()) {
                const size_t comma = std::min(rest.find(',', p), rest.size());
                const std::string item = rest.substr(p, comma - p);
                const size_t eq = item.find('=');
                const std::string name = eq == std::string::npos ? item : item.substr(0, eq);
                const int idx = name == "deal" ? 0 : name == "shape" ? 1 : name == "riichi" ? 2 : name == "tenpai" ? 3 : -1;
                if (idx < 0 || eq == std::string::npos || !parse_int(item.substr(eq + 1), 0, 1000, n)) {
                    error = "--luck: bad item '" + item + "'";
                    return false;
                }
                // Only the named value changes, so a second --luck for the same seat adds to the
                // first, while a second --stack replaces the whole list.
                opts.seat[seat].luck[idx] = static_cast<int32_t>(n);
                p = comma + 1;
            }
        } else if (a == "--stack") {
            std::vector<int> kinds;
            if (!split_seat(v, opts.seats, seat, rest) || !mjdeal_tiles(rest, kinds) || kinds.empty() ||
                kinds.size() > 13) {
                error = "--stack takes SEAT:tiles, 1 to 13 tiles such as 1m1m7z";
                return false;
            }
            opts.seat[seat].stack = kinds;
        } else if (a == "--deal-skill") {
            if (!split_seat(v, opts.seats, seat, rest) || !parse_int(rest, 40, 47, n)) {
                error = "--deal-skill takes SEAT:LV with LV 40..47";
                return false;
            }
            skills.push_back({seat, static_cast<int>(n)});
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // A seat outside the table is named only if it was given tiles or a luck value other than 0.
    for (int s = 0; s < 4; ++s)
        if (s >= opts.seats && (!opts.seat[s].stack.empty() || opts.seat[s].luck[0] || opts.seat[s].luck[1] ||
                                opts.seat[s].luck[2] || opts.seat[s].luck[3])) {
            error = "seat " + std::to_string(s) + " is not at the table";
            return false;
        }
    for (auto [seat, lv] : skills) {
        if (opts.seats != 2 || seat >= 2) {
            error = "--deal-skill needs --seats 2 and seat 0 or 1";
            return false;
        }
        opts.seat[seat].deal_skill = lv;
    }
    return true;
}

int mjdeal_run(const mjdeal_opts& opts, std::string& out)
{
    const int seats = opts.seats;
    // The seed is set before the generator is reset and before anything is dealt, so that a run
    // can be repeated from its seed.
    seed_set(opts.seed);
    rand_reset();
    // A run that stopped on a fault returns without freeing the system, so one may still be there.
    if (ru3_sys_cur)
        ru3_sys_free();
    ru3_sys_alloc();
    ru3_sys_init(seats == 2 ? MJ_LAYOUT_VS : MJ_LAYOUT_P4);
    for (int r = 0; r < 4; ++r)
        ru3_sys_cur->seat[r].seat_id = static_cast<uint8_t>(r);
    seki_set(0, 1);
    yamamake_static_reset();
    haipai_hint = 0;

    mj_default_set();
    mjbtlteam* teams[TEAM_MAX] = {};
    for (int t = 0; t < seats; ++t) {
        teams[t] = &g_mj_team[t];
        teams[t]->team_no = t;
        teams[t]->cpu_flag = 1;
        if (opts.seat[t].deal_skill)
            deal_skill_set(*teams[t], t, opts.seat[t].deal_skill);
    }

    double progress_sum[4] = {};
    char buf[96];
    for (int d = 0; d < opts.deals; ++d) {
        // The hand preparation: the luck values and tendencies as the effect
        // engine would leave them, the chosen stack tiles, the shuffle.
        for (int t = 0; t < seats; ++t) {
            // The luck, tendencies and stack are written again before each deal, so every deal
            // starts from the chosen options.
            mjbtlteam& team = *teams[t];
            for (int i = 0; i < 4; ++i)
                team.luck[i] = opts.seat[t].luck[i];
            team.tend[0] = 0;
            team.tend[1] = 50;
            team.tend[2] = 50;
            const std::vector<int>& st = opts.seat[t].stack;
            // mjdeal_parse allows at most 13 tiles of kinds 1 to 34, so the narrowing to bytes
            // loses nothing.
            team.stack_cnt_list = static_cast<uint8_t>(st.size());
            team.stack_limit = static_cast<uint8_t>(st.size());
            for (size_t i = 0; i < st.size(); ++i)
                team.stack_kind[i] = static_cast<uint8_t>(st[i]);
        }
        kyoku_init();
        yama_reset();
        // Builds the target hands and pools that pools_fault compares, so the comparison comes
        // right after it and before the deal. A negative answer is not a fault; it is reported as
        // the attempt.
        const int attempt = yamamake_try(teams, seats);
        std::string fault = pools_fault(seats);
        if (fault.empty())
            fault = yama_perm_fault(ru3_sys_cur);
        haipai_kubari();
        if (fault.empty())
            fault = tile_places_fault(ru3_sys_cur);
        // Compares the dealt tiles with the hand kept for each seat. It is skipped when the
        // attempt is negative or an earlier check has already failed, so the first reason is the
        // one reported.
        for (int s = 0; s < seats && fault.empty() && attempt >= 0; ++s)
            fault = dealt_hand_fault(ru3_sys_cur, s, haipai_prev[s]);
        if (!fault.empty()) {
            out += "{\"error\":\"" + fault + "\",\"deal\":" + std::to_string(d) +
                   ",\"seed\":" + std::to_string(opts.seed) + "}\n";
            return 1;
        }
        out += "{\"deal\":" + std::to_string(d) + ",\"attempt\":" + std::to_string(attempt) + ",\"seats\":[";
        for (int s = 0; s < seats; ++s) {
            seat_rec& seat = ru3_sys_cur->seat[s];
            uint8_t kinds[13];
            for (int i = 0; i < 13; ++i)
                kinds[i] = static_cast<uint8_t>(seat.hai[i] & 63);
            // Sorted by kind, so the text runs m, s, p, z: kinds 28, 3 and 10 read "3m1s1z".
            std::sort(kinds, kinds + 13);
            std::string tiles;
            for (uint8_t k : kinds)
                tiles += tile_text(k);
            // The shape is taken from a copy holding just the 13 tiles with all else zero, so
            // other fields of the live seat have no part in the result and hand_shape cannot
            // change them.
            seat_rec scratch;
            std::memset(&scratch, 0, sizeof scratch);
            std::memcpy(scratch.hai, seat.hai, 13);
            shape_rec sh;
            hand_shape(&scratch, sh);
            progress_sum[s] += sh.progress;
            // The text starts with the quote that closes the tiles string. It has 43 fixed
            // characters and four numbers of at most 11, so with the ending NUL it needs 88 of the
            // 96 bytes.
            std::snprintf(buf, sizeof buf, "\",\"progress\":%d,\"factor\":%d,\"pattern\":%d,\"mode\":%d}",
                          sh.progress, teams[s]->deal_progress, teams[s]->deal_pattern, teams[s]->draw_mode);
            out += (s ? ",{\"seat\":" : "{\"seat\":") + std::to_string(s) + ",\"tiles\":\"" + tiles + buf;
        }
        out += "]}\n";
    }
    out += "{\"summary\":{\"deals\":" + std::to_string(opts.deals) + ",\"mean_progress\":[";
    for (int s = 0; s < seats; ++s) {
        // The parser requires at least one deal, so the division is defined. Progress values 3 and
        // 4 over two deals print as 3.500.
        std::snprintf(buf, sizeof buf, "%s%.3f", s ? "," : "", progress_sum[s] / opts.deals);
        out += buf;
    }
    out += "]}}\n";
    ru3_sys_free();
    return 0;
}

// Answers 2 for bad arguments, with the reason and usage in err, and otherwise the result of the
// run: 0, or 1 for a fault, whose reason is in out as a JSON line.
int mjdeal_main(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    mjdeal_opts opts;
    std::string error;
    if (!mjdeal_parse(args, opts, error)) {
        err = "mjdeal: " + error + "\n" + USAGE;
        return 2;
    }
    return mjdeal_run(opts, out);
}
