// The seats' readers of the skill words of their team (see seat_words.h).
#include "match/seat_words.h"

#include "app/rand.h"
#include "mahjong/hai.h"
#include "mahjong/ru3_sys.h"
#include "skills/waza_kouka.h"

namespace {

// The last slot up to `last` holding the kind; in riichi only the drawn
// tile may go.
int kind_slot(const seat_rec& seat, int kind, int last)
{
    if (kind <= 0)
        return -1;
    // The scan runs down from the drawn-tile slot, so a matching drawn tile is met first. In
    // riichi a match further down therefore means the drawn tile is of another kind, and the
    // answer is -1.
    for (int i = last; i >= 0; --i)
        if (seat.hai[i] != 0 && hai_kind_of(seat.hai[i]) == kind)
            return !seat.riti || i == last ? i : -1;
    return -1;
}

}  // namespace

int skill_word_sute(mjbtlteam& team, const seat_rec& seat, int last, const mjbtlteam* other)
{
    if (last < 0)
        return -1;
    if (team.trig_flag) {
        // Cleared before the search, so a trigger that finds no tile is spent and the later words
        // still get their chance.
        team.trig_flag = 0;
        const int kind = team.trig_tile != 0 ? hai_kind_of(static_cast<hai_code>(team.trig_tile))
                                             : other ? other->named_kind : 0;
        const int slot = kind_slot(seat, kind, last);
        if (slot >= 0) {
            waza_stat_hit(team, team.trig_val);
            return slot;
        }
    }
    if (team.trig_sute) {
        team.trig_sute = 0;
        const int slot = kind_slot(seat, other ? other->named_kind : 0, last);
        if (slot >= 0)
            return slot;
    }
    // Without a drawn tile the answer is given before tsumogiri_cnt is lowered, so that count
    // keeps for a later turn.
    if (!seat.tumo)
        return -1;
    if (team.tsumogiri_cnt > 0) {
        --team.tsumogiri_cnt;
        return last;
    }
    if (team.every2_cnt > 0 && !team.every2_own && every2_turn(seat.turn_cnt))
        return last;
    return -1;
}

bool every2_turn(int turns) { return (turns & 1) != 0; }

bool every2_guarded(const mjbtlteam& team, const seat_rec& seat)
{
    // The discard has been made: the seat's turn count has passed it.
    return team.every2_cnt > 0 && team.every2_own && seat.turn_cnt > 0 && every2_turn(seat.turn_cnt - 1);
}

int wrong_sute_slot(mjbtlteam& team, const seat_rec& seat, int slot, int last)
{
    if (team.wrong_discard <= 0 || seat.riti || slot < 0 || last < 0)
        return slot;
    // Spent from here on, even when the hand holds no different tile and the chosen slot stands.
    team.wrong_discard = 0;
    int slots[16];
    int n = 0;
    for (int i = 0; i <= last && i < 16; ++i)
        if (i != slot && seat.hai[i] != 0 && seat.hai[i] != seat.hai[slot])
            slots[n++] = i;
    return n > 0 ? slots[rand_get() % static_cast<uint32_t>(n)] : slot;
}

bool answer_blocked(mjbtlteam* team)
{
    if (!team || !team->answer_block)
        return false;
    team->answer_block = 0;
    return true;
}
