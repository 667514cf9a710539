// The reset of a team between hands and the per-turn countdown.
#include "match/team_books.h"

#include <cstring>

#include "platform/log.h"
#include "skills/skill_links.h"

namespace {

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
constexpr byte_run reset_zero_runs[] = {
    {236736, 632}, {237372, 632}, {238004, 1652}, {239880, 24}, {255972, 12}, {256004, 8},
    {254180, 8},   {254200, 16},  {254220, 8},    {254232, 8},  {254240, 8},  {254296, 16},
    {255932, 16},
};
constexpr size_t reset_hundred_words[] = {
    240000, 240004, 240008, 239952, 239956, 239960, 239964, 239968, 239972, 256000,
};

}  // namespace

void team_reset(mjbtlteam* team, seat_rec* seat)
{
    if (!team)
        return;
    DebugPrintf("team_reset %s\n", team->name);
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
    team_reset_kouka(team, seat);
    act_jk(team, seat);
}

int team_count_down(mjbtlteam* team)
{
    if (!team)
        return 1;
    team->no_waza = 0;
    for (btl_member& m : team->member) {
        if (m.stop_turn_b != 0)
            --m.stop_turn_b;
        if (m.stop_turn != 0)
            --m.stop_turn;
        if (m.drain_turn != 0)
            --m.drain_turn;
    }
    for (int32_t& seal : team->waza_seal)
        if (seal >= 1 && seal <= 99)
            --seal;
    for (int i = 0; i < TEAM_CNT_MAX; ++i) {
        int32_t& c = team->team_cnt[i];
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
