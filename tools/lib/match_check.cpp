// Checks on a running match (see match_check.h).
#include "tools/lib/match_check.h"

#include <cstdio>

#include "match/mjgamepkt.h"
#include "match/ser_mng.h"
#include "tools/lib/tool_io.h"

// --- points and the match watchdog ---

std::string points_fault(const ru3_sys* t, int64_t expected_total)
{
    if (!t)
        return "no table state";
    int64_t sum = 1000 * static_cast<int64_t>(t->riti_bou);
    const int seats = t->seat_num < 0 ? 0 : t->seat_num > 4 ? 4 : t->seat_num;
    for (int r = 0; r < seats; ++r)
        sum += t->seat[r].ten;
    if (sum == expected_total)
        return {};
    return "points add up to " + std::to_string(sum) + " (sticks " + std::to_string(t->riti_bou) +
           "), expected " + std::to_string(expected_total);
}

match_watchdog::match_watchdog(int limit, std::string dump_path)
    : limit_(limit), dump_path_(std::move(dump_path))
{
}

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
    if (tripped_)
        return false;
    const mark now = current();
    if (now == last_) {
        if (++still_ >= limit_) {
            trip();
            return false;
        }
    } else {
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
        const auto* p = reinterpret_cast<const uint8_t*>(g_ser_game);
        if (tool_write_file(dump_path_, bytes_t(p, p + sizeof(ser_game))))
            report_ += "game record written to " + dump_path_ + "\n";
        else
            report_ += "game record could not be written to " + dump_path_ + "\n";
    }
    std::fputs(report_.c_str(), stderr);
}
