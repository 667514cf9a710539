// Card effects and the dora gauge on a discard.
#include "match/card_effects.h"

#include <array>

#include "mahjong/ru3_sys.h"
#include "match/ser_lookup.h"
#include "match/skill_charge.h"
#include "match/team_rec.h"
#include "match/ten_ledger.h"
#include "skills/kouka.h"
#include "skills/waza_kouka.h"
#include "table/kouka_draw.h"

namespace {

// Fires the cards whose suit matches a discarded tile, and feeds the team gauge when that tile is
// a dora. A card id splits into a block, which is its suit, and a place in the block, which picks
// the effect. card_sute_set walks the team's members and hands matching ids to card_fire, which
// changes the member, the seat or a team's gauge and queues a popup. team_dora_gauge works apart
// from the cards, from the dora indicators of the current table.
constexpr int CARD_FIRST = 27;
constexpr int CARD_BLOCK = 21;
constexpr int CARD_BLOCKS = 4;
constexpr int BONUS_CARD_MAX = 5;
constexpr int GAUGE_MAX = 99;
constexpr int KT_DORA_STAR = 188;

// Popup types of the card effects.
enum card_popup : int {
    POP_TEN_BACK = 35, POP_STAR_UP = 113, POP_STAR_DOWN = 114, POP_CARD_A = 117,
    POP_CARD_B = 118, POP_CARD_Q = 119, POP_NP_UP = 124, POP_WAIT_DOWN = 132,
};

// Amounts by place in a block.
constexpr int place_amount[CARD_BLOCK] = {10, 10, 5, 5, 10, 1000, 1, 1, 1, 1};

// Status-effect categories places 10..20 remove.
constexpr int place_category[11] = {216, 217, 218, 219, 220, 236, 161, 162, 239, 237, 238};

struct card_tables {
    std::array<int8_t, CARD_IDS> suit{};
    std::array<int16_t, CARD_IDS> amount{};
};

// Id 53 gives b = 26, so suit 26 / 21 = 1, place 26 % 21 = 5 and amount 1000. The four blocks
// cover ids 27..110; ids outside them get suit -1 and amount 0. Places 10..20 also have amount 0,
// since place_amount lists ten values and the rest are zero-filled.
constexpr card_tables make_tables()
{
    card_tables t{};
    for (int id = 0; id < CARD_IDS; ++id) {
        const int b = id - CARD_FIRST;
        const bool in = b >= 0 && b < CARD_BLOCK * CARD_BLOCKS;
        t.suit[id] = static_cast<int8_t>(in ? b / CARD_BLOCK : -1);
        t.amount[id] = static_cast<int16_t>(in ? place_amount[b % CARD_BLOCK] : 0);
    }
    return t;
}
constexpr card_tables tables = make_tables();

// A full draw queue drops the popup alone; the callers' changes to the game state stand either
// way.
void popup(const btl_member& m, int type, int value, int param)
{
    if (kouka_draw_count() < KOUKA_DRAW_MAX)
        kouka_draw_set(m, type, value, param);
}

// A bonus counter + 1, at most 5, with its popup while it was below 5.
void bonus_card(btl_member& m, int k, int type)
{
    if (m.card_num[k] >= BONUS_CARD_MAX)
        return;
    ++m.card_num[k];
    popup(m, type, 1, 0);
}

// The id must lie inside the four blocks, or the place below could come out negative;
// card_sute_set checks this through card_suit. Both other and seat may be null, which turns off
// the places that need them.
void card_fire(mjbtlteam& team, mjbtlteam* other, seat_rec* seat, btl_member& m, int id)
{
    const int p = (id - CARD_FIRST) % CARD_BLOCK;
    const int amount = tables.amount[id];
    switch (p) {
    case 2:
        // np_add runs as an argument, so the charge is added even when popup then finds the queue
        // full.
        popup(m, POP_NP_UP, np_add(seat, m, amount), 1);
        break;
    case 3:
        if (team.gauge < GAUGE_MAX) {
            team_gauge_add(&team, amount);
            popup(team_holder(team), POP_STAR_UP, amount, 0);
        }
        break;
    case 4:
        if (other && other->gauge > 0) {
            team_gauge_add(other, -amount);
            popup(team_holder(*other), POP_STAR_DOWN, amount, 0);
        }
        break;
    case 5:
        // points back, never above the starting score
        if (seat && seat->ten < seat->ten_start) {
            // The smaller of gap and amount is paid: 500 below the start gives 500 back, 3000
            // below gives 1000.
            const int32_t gap = seat->ten_start - seat->ten;
            const int32_t back = ten_add(seat, gap < amount ? gap : amount);
            popup(team_holder(team), POP_TEN_BACK, back, 0);
        }
        break;
    case 6: bonus_card(m, 2, POP_CARD_A); break;
    case 7: bonus_card(m, 0, POP_CARD_B); break;
    case 8: bonus_card(m, 1, POP_CARD_Q); break;
    case 9: {
        bool changed = false;
        const int wn = member_waza_limit(m);
        for (int k = 0; k < wn; ++k) {
            // A wait of 0 is left alone so it can't go negative. However many skills get shorter,
            // the member shows one popup.
            if (m.waza[k].wait != 0) {
                --m.waza[k].wait;
                changed = true;
            }
        }
        if (changed)
            popup(m, POP_WAIT_DOWN, 1, 0);
        break;
    }
    default:
        // Places 0 and 1 also land here, and the test keeps them from indexing place_category
        // below its start. The category number doubles as the popup type.
        if (p >= 10) {
            const int cat = place_category[p - 10];
            if (kouka_cat_count(m, cat) != 0) {
                kouka_cat_del(m, cat);
                popup(m, cat, 0, 0);
            }
        }
        break;
    }
}

}  // namespace

int card_suit(int id) { return id >= 0 && id < CARD_IDS ? tables.suit[id] : -1; }
int card_amount(int id) { return id >= 0 && id < CARD_IDS ? tables.amount[id] : 0; }

void card_sute_set(mjbtlteam* team, seat_rec* seat, hai_code tile)
{
    if (!team || !hai_valid(tile))
        return;
    const int suit = hai_suit[hai_kind_of(tile)];
    mjbtlteam* other = ser_team_other(team);
    const int n = team_member_limit(*team);
    for (int i = 0; i < n; ++i) {
        btl_member& m = team->member[i];
        // Ids outside the blocks have suit -1 and are dropped first, so they can't match a tile by
        // that value or reach card_fire.
        for (int32_t id : m.equip_kouka)
            if (card_suit(id) >= 0 && card_suit(id) == suit)
                card_fire(*team, other, seat, m, id);
    }
}

void team_dora_gauge(mjbtlteam* team, hai_code tile)
{
    const ru3_sys* t = ru3_sys_cur;
    if (!team || !t || !hai_valid(tile))
        return;
    const int kind = hai_kind_of(tile);
    const int shown = t->dora_cnt < 0 ? 0 : t->dora_cnt > 5 ? 5 : t->dora_cnt;
    bool dora = false;
    for (int k = 0; k < shown && !dora; ++k) {
        // Indicators lie two wall places apart from dead_pos. The double modulo wraps both ways:
        // 134 + 4 gives 2, and -2 gives 134.
        const int ind = hai_kind_of(t->yama[((t->dead_pos + 2 * k) % 136 + 136) % 136].hai);
        dora = ind >= 1 && ind <= HAI_KIND_MAX && dora_next[ind] == kind;
    }
    if (!dora)
        return;
    const int n = team_member_limit(*team);
    for (int i = 0; i < n; ++i) {
        const int32_t v = kouka_sum(team->member[i], KT_DORA_STAR);
        if (v == 0)
            continue;
        // The sum is taken in 64 bits and clamped to 0..99 after each member, so member order can
        // matter: from 95, +10 then -5 ends at 94.
        const int64_t g = static_cast<int64_t>(team->gauge) + v;
        team->gauge = static_cast<int32_t>(g < 0 ? 0 : g > GAUGE_MAX ? GAUGE_MAX : g);
    }
}
