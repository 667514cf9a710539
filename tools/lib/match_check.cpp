// Invariant checks of a hand in play and of a running match (see match_check.h).
#include "tools/lib/match_check.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "match/mjgamepkt.h"
#include "match/ser_mng.h"
#include "match/ten_ledger.h"
#include "tools/lib/tool_io.h"

namespace {

// Every tile byte of the table where a tile may lie, with its place's name:
// the wall (hidden and indicators), the hands, the melds, the river, the
// removed tiles.
template <class Put>
void tile_places_walk(const ru3_sys* t, Put put)
{
    for (int p = 0; p < 136; ++p) {
        // Entries taken by anyone but the wall are passed over: those tiles have to turn up in a
        // hand, a meld, the river or the removed tiles, and putting them here too would count them
        // twice.
        const yama_ent& e = t->yama[p];
        if (e.state == YAMA_HIDDEN)
            put(e.hai, "wall");
        else if (e.state == YAMA_TAKEN && e.owner == YAMA_OWNER_WALL)
            put(e.hai, "indicator");
    }
    // The counts are clamped here and below because this walk runs on tables that may be damaged;
    // a bad count must end as a reported fault, not as a read outside the arrays.
    const int seats = t->seat_num < 0 ? 0 : t->seat_num > 4 ? 4 : t->seat_num;
    for (int r = 0; r < seats; ++r) {
        const seat_rec& s = t->seat[r];
        for (int i = 0; i < 16; ++i)
            if (s.hai[i])
                put(s.hai[i], "hand");
        const int melds = s.naki_cnt < 0 ? 0 : s.naki_cnt > 4 ? 4 : s.naki_cnt;
        for (int m = 0; m < melds; ++m) {
            // Chi and pon have three tiles; every other meld type is read as four.
            int n = s.naki[m].type == NAKI_CHI || s.naki[m].type == NAKI_PON ? 3 : 4;
            for (int j = 0; j < n; ++j)
                put(s.naki[m].tiles[j], "meld");
        }
    }
    const int sutes = t->sute_cnt < 0 ? 0 : t->sute_cnt > static_cast<int>(sizeof t->sute_log / sizeof t->sute_log[0])
                                                ? static_cast<int>(sizeof t->sute_log / sizeof t->sute_log[0])
                                                : t->sute_cnt;
    for (int i = 0; i < sutes; ++i) {
        const sute_ent& e = t->sute_log[i];
        // Entries of other kinds are not put, so a tile named by one must be found in another
        // place or its code comes up short.
        if (e.kind == SUTE_NORMAL || e.kind == SUTE_RITI)
            put(e.hai, "river");
    }
    const int jogai_max = static_cast<int>(sizeof t->jogai / sizeof t->jogai[0]);
    const int removed = t->jogai_cnt < 0 ? 0 : t->jogai_cnt > jogai_max ? jogai_max : t->jogai_cnt;
    for (int i = 0; i < removed; ++i)
        put(t->jogai[i], "removed");
}

}  // namespace

bool checked_fields_same(const ru3_sys& a, const ru3_sys& b)
{
    // the wall, the river and the removed tiles with their counts, in one run
    constexpr size_t tiles_lo = offsetof(ru3_sys, yama);
    // The run goes from the first wall entry to the end of the removed tiles and takes in whatever
    // lies between, so a difference in any byte there makes the tables differ.
    constexpr size_t tiles_hi = offsetof(ru3_sys, jogai) + sizeof(ru3_sys::jogai);
    // Stops the build if a change of layout moves either count out of the compared run.
    static_assert(offsetof(ru3_sys, sute_cnt) > tiles_lo && offsetof(ru3_sys, jogai_cnt) < tiles_hi);
    if (a.seat_num != b.seat_num || a.riti_bou != b.riti_bou ||
        std::memcmp(reinterpret_cast<const uint8_t*>(&a) + tiles_lo, reinterpret_cast<const uint8_t*>(&b) + tiles_lo,
                    tiles_hi - tiles_lo) != 0)
        return false;
    // The meld count and the melds are compared with one memcmp starting at the count, which works
    // only while they are adjacent.
    static_assert(offsetof(seat_rec, naki) == offsetof(seat_rec, naki_cnt) + sizeof(seat_rec::naki_cnt));
    // All four records are compared, even when fewer seats are in play.
    for (int r = 0; r < 4; ++r) {
        const seat_rec& x = a.seat[r];
        const seat_rec& y = b.seat[r];
        if (x.ten != y.ten || std::memcmp(x.hai, y.hai, sizeof x.hai) != 0 ||
            std::memcmp(&x.naki_cnt, &y.naki_cnt, sizeof x.naki_cnt + sizeof x.naki) != 0)
            return false;
    }
    return true;
}

std::string tile_places_fault(const ru3_sys* t)
{
    // Counted first (every step of a checked run asks); the places of a
    // faulty code are gathered only to word the fault.
    int seen[256] = {};
    tile_places_walk(t, [&](hai_code c, const char*) { ++seen[c]; });
    // A sound table holds each tile code once and no other byte.
    static const auto sound = [] {
        std::array<int, 256> once{};
        for (int c = 0; c < 256; ++c)
            once[static_cast<size_t>(c)] = hai_valid(static_cast<hai_code>(c)) ? 1 : 0;
        return once;
    }();
    // A sound table is settled by this one comparison; no text is built for it.
    if (std::memcmp(seen, sound.data(), sizeof seen) == 0)
        return {};
    // Walks the table again for a single code and joins the names of its places: a code lying in a
    // hand and in the river gives "hand,river", a lost one an empty list.
    auto places = [&](int code) {
        std::string where;
        tile_places_walk(t, [&](hai_code c, const char* place) {
            if (c != code)
                return;
            if (!where.empty())
                where += ",";
            where += place;
        });
        return where;
    };
    // Goes upward, so with several faults the lowest code is the one reported.
    for (int c = 0; c < 256; ++c) {
        bool tile = hai_valid(static_cast<hai_code>(c));
        if (tile && seen[c] != 1)
            return std::string("code ") + std::to_string(c) + " found " + std::to_string(seen[c]) + " times (" +
                   places(c) + ")";
        if (!tile && seen[c])
            return std::string("stray byte ") + std::to_string(c) + " in " + places(c);
    }
    return {};
}

// Reads all 136 entries whatever their state. With 136 valid codes and as many positions, finding
// no invalid byte and no repeat proves that each code is there once, so missing codes need no
// search of their own.
std::string yama_perm_fault(const ru3_sys* t)
{
    int seen[256] = {};
    int first[256] = {};
    for (int p = 0; p < 136; ++p) {
        const hai_code c = t->yama[p].hai;
        if (!hai_valid(c))
            return "wall position " + std::to_string(p) + " holds byte " + std::to_string(c);
        // Tests the count before raising it: the first sighting passes and has its position kept
        // in `first`, the second is reported with both positions.
        if (seen[c]++)
            return "code " + std::to_string(c) + " at wall positions " + std::to_string(first[c]) + " and " +
                   std::to_string(p);
        first[c] = p;
    }
    return {};
}

std::string dealt_hand_fault(const ru3_sys* t, int rec, const uint8_t target[13])
{
    if (rec < 0 || rec >= 4)
        return "no seat record " + std::to_string(rec);
    const seat_rec& s = t->seat[rec];
    // Compared slot by slot, so the right tiles in another order are a fault too.
    for (int i = 0; i < 13; ++i)
        if (s.hai[i] != target[i])
            return "seat " + std::to_string(rec) + " slot " + std::to_string(i) + " holds " +
                   std::to_string(s.hai[i]) + ", target " + std::to_string(target[i]);
    // The check fits the moment right after the deal; a fourteenth tile already in the hand fails
    // it.
    for (int i = 13; i < 16; ++i)
        if (s.hai[i])
            return "seat " + std::to_string(rec) + " slot " + std::to_string(i) + " holds " +
                   std::to_string(s.hai[i]) + " after the deal";
    return {};
}

// --- points and the match watchdog ---

std::string points_fault(const ru3_sys* t, int64_t expected_total)
{
    if (!t)
        return "no table state";
    // Riichi sticks are points that have left a seat but not the table. Two sticks and four seats
    // at 24,500 make 2,000 + 98,000 = 100,000. The sum is kept in 64 bits.
    int64_t sum = 1000 * static_cast<int64_t>(t->riti_bou);
    const int seats = t->seat_num < 0 ? 0 : t->seat_num > 4 ? 4 : t->seat_num;
    for (int r = 0; r < seats; ++r)
        sum += t->seat[r].ten;
    if (sum == expected_total)
        return {};
    return "points add up to " + std::to_string(sum) + " (sticks " + std::to_string(t->riti_bou) +
           "), expected " + std::to_string(expected_total);
}

std::string points_ledger_fault(const ru3_sys* t, int64_t start_total)
{
    // The ledger's net change moves the expected total: a start of 100,000 with a ledger of -500
    // requires 99,500 on the table. The ledger is added to the message only when there is a fault.
    std::string f = points_fault(t, start_total + ten_ledger());
    if (!f.empty())
        f += " (ledger " + std::to_string(ten_ledger()) + ")";
    return f;
}

match_watchdog::match_watchdog(int limit, std::string dump_path)
    : limit_(limit), dump_path_(std::move(dump_path))
{
}

// Fields whose object does not exist keep their defaults. `last_` starts as the same blank mark,
// so steps made before the game exists already count towards the limit.
match_watchdog::mark match_watchdog::current()
{
    mark m;
    if (g_ser_game) {
        m.mst = g_ser_game->mst;
        for (int t = 0; t < 4; ++t)
            m.pks[t] = g_ser_game->team[t].pks;
    }
    if (g_kari_mas) {
        m.mode = g_kari_mas->mode;
        m.draw_state = g_kari_mas->draw_state;
        m.act_state = g_kari_mas->act_state;
    }
    return m;
}

bool match_watchdog::step()
{
    // Once tripped it stays tripped, so the report and the dump are made a single time.
    if (tripped_)
        return false;
    const mark now = current();
    if (now == last_) {
        // Counts the steps that repeat the last mark. With a limit of 3, a step that brings a new
        // mark sets the count to 0 and the third unchanged step after it trips.
        if (++still_ >= limit_) {
            trip();
            return false;
        }
    } else {
        // A change in any one field of the mark is progress and starts the count again.
        last_ = now;
        still_ = 0;
    }
    return true;
}

std::string match_describe()
{
    std::string out;
    char line[256];
    if (!g_ser_mng || !g_ser_game)
        return "no referee\n";
    const ser_game* g = g_ser_game;
    std::snprintf(line, sizeof line, "mst %d jump %d teams %d registered %d\n", g->mst, g->mst_jump,
                  g->team_cnt, g->reg_cnt);
    out += line;
    for (int t = 0; t < 4; ++t) {
        std::snprintf(line, sizeof line, "team %d pks %d slot id %u\n", t, g->team[t].pks, g->team[t].slot_id);
        out += line;
    }
    for (const ser_slot& s : g_ser_mng->slot) {
        if (!s.in_use)
            continue;
        // A slot in use but not yet registered is shown with team -1 in place of its stored team
        // number.
        std::snprintf(line, sizeof line,
                      "slot %d id %u team %d request %d act answer %d draw ack %d phase %d/%d\n", s.index,
                      s.slot_id, s.registered ? s.team_no : -1, s.req, s.act_ans, s.draw_ack, s.phase,
                      s.phase_ack);
        out += line;
    }
    std::snprintf(line, sizeof line, "queues in %d out %d\n", g_ser_mng->in_cnt, g_ser_mng->out_cnt);
    out += line;
    if (g_kari_mas) {
        std::snprintf(line, sizeof line, "presentation mode %d draw %d act %d\n", g_kari_mas->mode,
                      g_kari_mas->draw_state, g_kari_mas->act_state);
        out += line;
    }
    return out;
}

void match_watchdog::trip()
{
    tripped_ = true;
    report_ = "match stopped advancing for " + std::to_string(limit_) + " steps\n" + match_describe();
    if (g_ser_game && !dump_path_.empty()) {
        // The dump is the record's raw memory, so it can be read only with the same ser_game
        // layout.
        const auto* p = reinterpret_cast<const uint8_t*>(g_ser_game);
        // A failed write becomes a line of the report; the trip itself still stands.
        if (tool_write_file(dump_path_, bytes_t(p, p + sizeof(ser_game))))
            report_ += "game record written to " + dump_path_ + "\n";
        else
            report_ += "game record could not be written to " + dump_path_ + "\n";
    }
    std::fputs(report_.c_str(), stderr);
}

// ---------------------------------------------------------------------------
// Hand sizes.

std::string hand_size_fault(const ru3_sys* t, int turn_rec)
{
    const int seats = t->seat_num < 0 ? 0 : t->seat_num > 4 ? 4 : t->seat_num;
    for (int rec = 0; rec < seats; ++rec) {
        const seat_rec& s = t->seat[rec];
        int tiles = 0;
        for (int i = 0; i < 16; ++i)
            tiles += s.hai[i] != 0;
        // With turn_rec at -1 no record matches and every seat must come to 13.
        const int want = rec == turn_rec ? 14 : 13;
        // Each meld counts three, a four-tile one as well. Ten tiles and one meld make 10 + 3 =
        // 13; the seat between its draw and its discard has eleven and makes 14.
        if (tiles + 3 * s.naki_cnt != want)
            return "seat " + std::to_string(rec) + " holds " + std::to_string(tiles) + " tiles and " +
                   std::to_string(s.naki_cnt) + " melds, not " + std::to_string(want);
    }
    return {};
}
