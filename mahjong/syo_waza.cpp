// Initial-hand pattern choice (see syo_waza.h).
#include "mahjong/syo_waza.h"

#include "app/rand.h"
#include "match/team_waza.h"
#include "platform/log.h"

namespace {

// Turns a team's deal-skill level into the three fields that steer its deal: deal_pattern,
// draw_mode and stack_cnt. syo_waza_set clears them, asks syo_waza_kind for the level, lets the
// level, the team's side and a random roll select one of the weighted lists, and has choose_code
// draw a code from that list. Every choice takes its words from rword, so the order of the draws
// is part of the result. ext_set just clears the same fields.
struct pat_ent {
    int16_t code;
    int16_t pct;
};

constexpr pat_ent L0[] = {{37, 10}, {38, 10}};
constexpr pat_ent L1[] = {{41, 10}, {42, 10}, {37, 10}};
constexpr pat_ent L2[] = {{39, 10}, {41, 10}, {42, 10}};
constexpr pat_ent L3[] = {{37, 10}, {38, 10}, {39, 10}, {40, 10}, {41, 10}, {42, 10}, {43, 10}, {44, 10}, {45, 10}};
constexpr pat_ent L4[] = {{26, 10}, {34, 10}, {29, 10}, {27, 10}, {36, 10}};
constexpr pat_ent L5[] = {{20, 8}, {23, 8}, {34, 5}, {22, 5}, {25, 5}, {35, 5}, {30, 5},
                          {32, 5}, {27, 5}, {26, 5}, {33, 5}, {21, 5}, {28, 5}};
constexpr pat_ent L6[] = {{20, 5}, {23, 5}, {34, 10}, {22, 5}, {25, 5}, {30, 10}, {35, 5},
                          {32, 5}, {27, 5}, {26, 5}, {33, 7}, {21, 5}, {28, 5}};
constexpr pat_ent L7[] = {{20, 10}, {23, 10}, {21, 10}, {22, 10}, {25, 10}, {26, 10}, {35, 10}};

struct pat_list {
    const pat_ent* ent;
    int n;
};
template <size_t N>
constexpr pat_list list_of(const pat_ent (&a)[N])
{
    return {a, static_cast<int>(N)};
}

uint32_t rword() { return rand_get() & 0xFFFF; }

// Starts at a random entry and walks round the list, rolling against the pct of each entry it
// meets; a pct of 10 passes on 0..10. The walk is bounded, 18 steps for a list of two, and falls
// back to the first entry when no roll passes. The list must not be empty, because n is a divisor.
int choose_code(pat_list l)
{
    int i = static_cast<int>(rword() % static_cast<uint32_t>(l.n));
    for (int step = 0; step < 4 * l.n + 10; ++step) {
        if (static_cast<int>(rword() % 100) <= l.ent[i].pct)
            return l.ent[i].code;
        i = (i + 1) % l.n;
    }
    return l.ent[0].code;
}

}  // namespace

void syo_waza_set(mjbtlteam* team)
{
    if (!team)
        return;
    team->deal_pattern = 0;
    team->draw_mode = 0;
    team->stack_cnt = 0;
    const int lv = syo_waza_kind(team);
    if (lv == 0)
        return;
    // Drawn for every nonzero level, even where the case ignores it; moving it into the cases
    // would shift the random words that follow.
    const int roll = static_cast<int>(rword() % 100);
    const bool player = team->team_no == 0;
    pat_list list = list_of(L1);
    int c = 0;
    int mode = 0;
    switch (lv) {
    case 40:
    case 47:
        list = list_of(L1);
        mode = 100;
        break;
    case 41:
        list = list_of(L0);
        mode = 200;
        break;
    case 42:
        list = list_of(L7);
        c = player ? 6 + static_cast<int>(rword() & 1) : 6;
        break;
    case 43:
        if (player) {
            list = roll >= 50 ? list_of(L7) : list_of(L5);
            c = 12;
        } else {
            list = list_of(L7);
            c = 10 + static_cast<int>(rword() % 3);
        }
        break;
    case 44:
        if (player) {
            list = roll >= 15 ? list_of(L6) : list_of(L4);
            c = 12 + static_cast<int>(rword() & 1);
        } else {
            list = list_of(L6);
            c = 10 + static_cast<int>(rword() % 3);
        }
        break;
    case 45:
        if (player) {
            list = roll >= 75 ? list_of(L6) : list_of(L4);
            c = 12 + static_cast<int>(rword() & 1);
        } else {
            list = roll >= 33 ? list_of(L6) : list_of(L4);
            c = 10 + static_cast<int>(rword() % 3);
        }
        break;
    case 46:
        if (player) {
            list = roll >= 35 ? list_of(L3) : list_of(L2);
            c = 12 + static_cast<int>(rword() % 3);
        } else {
            // The roll splits as 0..4 for L2, 5..19 for L3 and 20..99 for L4.
            list = roll < 5 ? list_of(L2) : roll < 20 ? list_of(L3) : list_of(L4);
            c = 8 + static_cast<int>(rword() & 3);
        }
        break;
    default:
        return;
    }
    DebugPrintf("syo waza set ef %x", lv);
    team->deal_pattern = choose_code(list);
    if (mode)
        team->draw_mode = mode;
    // A nonzero c selects mode 102 and hands over the count; levels 40, 41 and 47 leave c at 0 and
    // keep mode 100 or 200.
    if (c != 0) {
        team->draw_mode = 102;
        team->stack_cnt = c;
    }
}

void ext_set(mjbtlteam* team)
{
    if (!team)
        return;
    team->deal_pattern = 0;
    team->draw_mode = 0;
    team->stack_cnt = 0;
}
