// The engine's effect-type stage: after the kind stage, the skill's effect
// type may change the table, a team or a member and write its battle-log
// line. A case replaces the line unless it appends or writes none; the
// status stage runs after every case.
#include <algorithm>
#include <cstring>

#include "app/rand.h"
#include "mahjong/hai.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"
#include "match/ser_lookup.h"
#include "skills/kouka.h"
#include "skills/kouka_rate.h"
#include "skills/waza_kouka.h"

// A riichi never happened: the seat's stick comes back from the table (the
// points stay the same in sum; without a stick on the table none is given).
void riichi_undo(seat_rec* s)
{
    // Without a riichi nothing is touched, so a second call for the same seat can't hand back a
    // second stick.
    if (!s || !s->riti)
        return;
    s->riti = 0;
    s->riti_sute = 0;
    if (s->riti_cnt > 0)
        --s->riti_cnt;
    // The table count and the seat's points move together: 2 sticks and 24000 points become 1
    // stick and 25000. With no game loaded the flags above are still cleared.
    if (g_ser_game && g_ser_game->sys.riti_bou > 0) {
        --g_ser_game->sys.riti_bou;
        s->ten += 1000;
    }
}

namespace {

// Borrowed context of the running call. The helpers below read it without a null check, so they
// may run only between its setting and its reset in waza_type_stage. A helper that runs outside
// that span would dereference null.
const waza_run_ctx* g_c = nullptr;

// Keeps the table pushed for the length of a block. The destructor also runs on an early return or
// break, so push and pop stay balanced on every path out.
struct table_scope {
    bool pushed = false;
    // The null test comes first, so without a game nothing is pushed and pushed stays false.
    // Callers that need the table test that flag.
    table_scope() { pushed = g_ser_game && ru3_sys_push(&g_ser_game->sys); }
    ~table_scope()
    {
        // A push that failed must not be popped, or the pop would have no push of ours to match.
        if (pushed)
            ru3_sys_pop();
    }
};

void cat(const char* s) { sj_cat(g_c->line, g_c->line_cap, s); }
void num(int n) { sj_num_cat(g_c->line, g_c->line_cap, n); }
// Only the first byte is set. That is enough because the appending helpers continue from the
// terminator.
void clear() { g_c->line[0] = 0; }
const char* name() { return g_c->owner->name; }
// A missing target gives an empty name, so the sentence is still built, just without its subject.
const char* target() { return g_c->target ? g_c->target->name : ""; }
waza_rec& skill() { return *g_c->w; }
// The turn count in draws. Values of 100 and more are worded as "for one hand" by the cases that
// tell the two apart.
int turns() { return skill().lv_param[6]; }
int count() { return skill().lv_param[5]; }
void ha_cr(const mjbtlteam* t) { team_ha_cat(g_c->line, g_c->line_cap, t); }
void result(uint32_t r) { g_c->own->log.result = r; }

// "+ bonus": the bonuses are added once per run, whichever stage asks first.
void bonus()
{
    // A state of 2 is left as it is and any other value goes back to 0 before waza_bonus_text is
    // asked. Cases that place words between the reset and the text repeat these steps inline.
    if (g_waza_eng.bonus_state != 2)
        g_waza_eng.bonus_state = 0;
    // The text is built in the separate bonus buffer and joins the line only when the call reports
    // that there is some.
    if (waza_bonus_text(g_c->w, g_c->bonus, g_c->bonus_cap, g_c->own, g_c->own_seat, g_waza_eng.power, 0))
        cat(g_c->bonus);
}

void cut()
{
    // Works like bonus(), but for the target's side, and leaves bonus_state alone.
    if (waza_cut_text(g_c->w, g_c->target, g_c->bonus, g_c->bonus_cap))
        cat(g_c->bonus);
}

void no_effect()
{
    // Replaces whatever the line held. The log result is not set here; a caller that wants it
    // recorded calls result() itself.
    clear();
    cat(name());
    cat("は");
    cat(skill().name);
    cat("を使ったが効果がなかった…");
}

// Finds the first slot that holds this exact tile code, or -1. Code 0 marks an empty slot, so
// asking for it gives -1 and not the first gap.
int slot_of(const seat_rec* s, hai_code c)
{
    for (int i = 0; i < 14; ++i)
        if (c && s->hai[i] == c)
            return i;
    return -1;
}

// Counts filled slots, so gaps in the middle of the hand do no harm.
int hand_count(const seat_rec* s)
{
    int n = 0;
    for (int i = 0; i < 14; ++i)
        n += s->hai[i] != 0;
    return n;
}

void sort3(seat_rec* s)
{
    for (int pass = 0; pass < 3; ++pass)
        hai_sort(s->hai);
}

// The line of a skill that changes the user's tiles: whether any changed.
void tiles_changed_line(bool changed)
{
    // With no change the bonus is skipped and the log result is set to no effect, so callers must
    // pass whether a tile really moved.
    clear();
    cat(name());
    if (changed) {
        cat("の牌が変わった！CR");
        bonus();
    } else {
        result(WAZA_LOG_NO_EFFECT);
        cat("の牌が変わらなかった！");
    }
}

// 65: recorded own tiles of numbers 1 to 8 move up one number.
void tiles_up()
{
    seat_rec* own = g_c->own_seat;
    int moved = 0;
    {
        table_scope scope;
        if (scope.pushed && own) {
            // The recorded pairs are capped at 14, the number of hand slots.
            const int pairs = std::min(waza_xchg_count(g_c->own->xchg), 14);
            for (int i = 0; i < pairs; ++i) {
                const hai_code t = g_c->own->xchg.own[i];
                const int kind = hai_kind_of(t);
                const int slot = slot_of(own, t);
                // Skips a recorded tile that has left the hand, honours (kinds above 27) and
                // nines. Kind 8 gives 7 % 9 = 7 and may rise to 9; kind 9 gives 8 and is skipped,
                // because kind 10 would be the 1 of the next suit.
                if (slot < 0 || kind < 1 || kind > 27 || (kind - 1) % 9 == 8)
                    continue;
                const hai_code up = yama_kind_find(kind + 1);
                // The checks run left to right: a tile of the next kind must exist, be live and be
                // exchanged in the wall. The hand slot is written only after that, so a failed
                // exchange leaves hand and wall in agreement.
                if (up && yama_live_chk(up) && yama_swap(t, up)) {
                    own->hai[slot] = up;
                    ++moved;
                }
            }
            // This copy is taken before the sort, so the raised tiles still stand in their old
            // slots there; hai_after gets the sorted hand. Moving the sort up would make both
            // copies the same.
            std::memcpy(own->reserved172, own->hai, 14);
            sort3(own);
            std::memcpy(own->hai_after, own->hai, 14);
        }
    }
    tiles_changed_line(moved);
}

// 71: the drawn tile leaves play and the seat draws again.
void redraw()
{
    seat_rec* own = g_c->own_seat;
    bool done = false;
    {
        table_scope scope;
        // With an empty wall there is nothing to draw, so the hand is left alone and the line
        // reports no change.
        if (scope.pushed && own && yama_left() > 0) {
            int last = -1;
            // No break on purpose: the last filled slot is taken as the drawn tile.
            for (int i = 0; i < 14; ++i)
                if (own->hai[i])
                    last = i;
            // Copied before the redraw and then blanked at the drawn slot, so it shows the hand
            // without its drawn tile. hai_after is taken once the new tile is in.
            std::memcpy(own->reserved172, own->hai, 14);
            if (last >= 0) {
                own->reserved172[last] = 0;
                // Success is whatever hai_chg_tumo reports; an empty hand doesn't reach this and
                // counts as unchanged.
                done = hai_chg_tumo(own, own->hai[last]);
            }
            std::memcpy(own->hai_after, own->hai, 14);
        }
    }
    tiles_changed_line(done);
}

// 76: count random tiles of the other hand may not be discarded for turns.
void bar_random()
{
    seat_rec* s = g_c->other_seat;
    if (s) {
        table_scope scope;
        // Earlier bars on this seat are dropped first, so a new use replaces them and doesn't add
        // to them.
        seat_bar_clear(s);
        bool picked[14] = {};
        // The clamp keeps the number of picks within the 14 hand slots.
        const int n = std::clamp(count(), 0, 14);
        for (int k = 0; k < n; ++k) {
            int at = static_cast<int>(rand_get() % 14);
            // Walks on from the random slot, past gaps and tiles already picked, and wraps at the
            // end: from 12 it tries 13, then 0. Fifty steps cover the 14 slots more than three
            // times, so a free tile is found if one is left; otherwise this pick bars nothing.
            for (int step = 0; step < 50; ++step, at = (at + 1) % 14) {
                if (s->hai[at] && !picked[at]) {
                    picked[at] = true;
                    seat_bar_add(s, s->hai[at], turns());
                    break;
                }
            }
        }
    }
    clear();
    num(turns());
    cat("ツモ分の間、");
    num(count());
    cat("枚の牌を捨てれなくした！！");
    bonus();
}

// 89 and 155: the two hands change places when the meld counts agree.
void hand_swap(bool append)
{
    seat_rec* a = g_c->own_seat;
    seat_rec* b = g_c->other_seat;
    if (a && b) {
        table_scope scope;
        // Both hands are stored as they were before the exchange and again after it. When the
        // exchange is refused the two copies are equal.
        std::memcpy(a->hai_sub, a->hai, 14);
        std::memcpy(b->hai_sub, b->hai, 14);
        const int n = hand_count(b);
        // Equal meld counts keep each hand's size in line with its own melds, and a user in riichi
        // keeps the hand. The first n slots change places, n being the other hand's tile count:
        // with 14 tiles against 13, packed from slot 0, slot 13 stays, so the drawn tile remains
        // with the user.
        if (a->naki_cnt == b->naki_cnt && !a->riti)
            for (int i = 0; i < n; ++i)
                std::swap(a->hai[i], b->hai[i]);
        std::memcpy(a->hai_after, a->hai, 14);
        std::memcpy(b->hai_after, b->hai, 14);
    }
    // Type 155 adds to the text already in the line, and type 89 starts a fresh one.
    if (!append)
        clear();
    cat(name());
    cat(append ? "は相手の手牌といれかえた！" : "はいれかえた！");
}

// 90: the own hand is dealt again.
void redeal()
{
    seat_rec* s = g_c->own_seat;
    // This one skill has to pass a chance that grows with each failed try; the others go straight
    // to the deal.
    const bool hunch = skill().waza_id == 264;
    clear();
    if (!s)
        return;
    table_scope scope;
    std::memcpy(s->hai_sub, s->hai, 14);
    // Set to the unchanged hand first, so a miss or a failed deal leaves before and after equal.
    std::memcpy(s->hai_after, s->hai, 14);
    if (hunch) {
        mjbtlteam* own = g_c->own;
        ++own->redeal_cnt;
        const int r = static_cast<int>(rand_get() % 100);
        // r runs from 0 to 99 and the counter was raised just before. The first try succeeds on r
        // = 0 alone, 1 in 100; the 30th on 0 to 29; the 100th can't miss.
        if (r >= own->redeal_cnt) {
            own->allstop_word = 1;
            cat(name());
            cat("はひらめかなかった･･･");
            return;
        }
        // The chance starts over once the roll succeeds, before it is known whether the deal
        // itself works.
        own->redeal_cnt = 0;
        own->allstop_word = 0;
    }
    // The second copy and the bonus depend on a deal that succeeded.
    if (hand_redeal(s)) {
        std::memcpy(s->hai_after, s->hai, 14);
        cat(name());
        cat("は手配を変えた！CR");
        bonus();
    } else {
        cat(name());
        cat(hunch ? "はひらめかなかった･･･" : "が失敗した！！");
    }
}

// 92: the own drawn tile for an opponent tile, without the wall.
void drawn_for_opponent()
{
    seat_rec* a = g_c->own_seat;
    seat_rec* b = g_c->other_seat;
    {
        table_scope scope;
        if (a)
            std::memcpy(a->hai_sub, a->hai, 14);
        // Old pairs are dropped even if no exchange follows, so the record can't show one from an
        // earlier skill.
        waza_xchg_clear(g_c->own->xchg);
        // An opponent in riichi keeps the hand as it is.
        if (a && b && !b->riti) {
            int mine = -1;
            for (int i = 0; i < 14; ++i)
                if (a->hai[i])
                    mine = i;
            // The loop below doesn't stop at the first hit, so it ends on the last filled slot of
            // a full round. With start 5 it visits 5 to 13, then 0 to 4, and takes slot 4 if that
            // is filled.
            const int start = static_cast<int>((rand_get() + 1) % 14);
            int theirs = -1;
            for (int k = 0; k < 14; ++k) {
                const int i = (start + k) % 14;
                if (b->hai[i])
                    theirs = i;
            }
            if (mine >= 0 && theirs >= 0) {
                // Recorded before the swap, while each hand still holds its own tile. Afterwards
                // the two codes would go in the wrong way round.
                waza_xchg_push(g_c->own->xchg, a->hai[mine], b->hai[theirs]);
                std::swap(a->hai[mine], b->hai[theirs]);
                // The opponent's hand is put back in order. The user's is not, so the received
                // tile stays in the slot of the drawn one.
                sort3(b);
            }
        }
    }
    clear();
    cat(name());
    cat("は、ツモ牌と相手の手牌の１枚と交換した");
    bonus();
}

const char* join_names(btl_member* const* list, int n, char* buf, size_t cap)
{
    // Ends the buffer first, so an empty list gives an empty string and the appends start at the
    // front.
    buf[0] = 0;
    for (int i = 0; i < n; ++i) {
        if (i)
            sj_cat(buf, cap, "、");
        sj_cat(buf, cap, list[i]->name);
    }
    return buf;
}

// Puts out part 0, argument a, part 1, argument b and so on. A null part ends the text and a null
// argument is passed over. The parts {"", "は", "が失敗した！"} with a and b give a, は, b, が失敗した！.
void formatted(const char* a, const char* b, const char* c, const char* d, const char* parts[5])
{
    // Builds "%s..%s..%s..%s" texts from their fixed parts.
    const char* args[4] = {a, b, c, d};
    clear();
    for (int i = 0; i < 5 && parts[i]; ++i) {
        cat(parts[i]);
        if (i < 4 && args[i])
            cat(args[i]);
    }
}

// 48: stop or poison attack on the other team.
void attack()
{
    waza_rec& w = skill();
    mjbtlteam* t = g_c->other;
    // Slot 8 holds the draws of a stop, slot 9 those of a poison and slot 7 the chance in percent.
    // A zero turn count means the skill lacks that effect.
    const int stop = w.lv_param[8], poison = w.lv_param[9], pct = w.lv_param[7];
    if (!t) {
        no_effect();
        return;
    }
    btl_member* list[TEAM_MEMBER_SLOTS];
    int n = 0;
    const int lim = team_member_limit(*t);
    char digits[32] = {};
    // A set flag means a single random victim with one roll. Without it each member of the other
    // team gets a separate roll.
    if (w.lv_param[11]) {
        for (int i = 0; i < lim; ++i) {
            btl_member& m = t->member[i];
            // Members who already suffer from the effect are no candidates, so a running count
            // isn't restarted.
            if (poison ? m.drain_turn == 0 : m.stop_turn == 0)
                list[n++] = &m;
        }
        // Besides giving the right line, this keeps the modulo below from dividing by zero.
        if (n == 0) {
            no_effect();
            return;
        }
        btl_member& m = *list[(rand_get() & 0xFFFF) % static_cast<uint32_t>(n)];
        const bool ok = waza_rate_chk(pct) != 0;
        if (stop) {
            sj_num_cat(digits, sizeof digits, stop);
            if (ok) {
                stop_set(m, stop);
                const char* p[] = {"", "は", "への", "が成功し、", "回ツモる間、行動を停止させた！！"};
                formatted(name(), m.name, w.name, digits, p);
            } else {
                const char* p[] = {"", "は", "への", "を失敗した！！", nullptr};
                formatted(name(), m.name, w.name, nullptr, p);
            }
        } else {
            sj_num_cat(digits, sizeof digits, poison);
            if (ok) {
                drain_set(m, poison);
                const char* p[] = {"", "は", "への", "が成功し、", "回ツモる間、毒の状態になった！！"};
                formatted(name(), m.name, w.name, digits, p);
            } else {
                const char* p[] = {"", "は", "への", "が失敗した！！", nullptr};
                formatted(name(), m.name, w.name, nullptr, p);
            }
        }
        return;
    }
    // The chance is rolled before the member's state is looked at, so one who is already affected
    // can pass the roll and still not be listed. The list ends up with those newly hit.
    for (int i = 0; i < lim; ++i) {
        btl_member& m = t->member[i];
        if (!waza_rate_chk(pct))
            continue;
        if (stop) {
            if (m.stop_turn == 0) {
                stop_set(m, stop);
                list[n++] = &m;
            }
        } else if (poison && m.drain_turn == 0) {
            drain_set(m, poison);
            list[n++] = &m;
        }
    }
    if (n == 0) {
        no_effect();
        return;
    }
    // Half a line at most for the names, which leaves room for the rest of the sentence.
    char names[WAZA_LINE_CAP / 2];
    join_names(list, n, names, sizeof names);
    sj_num_cat(digits, sizeof digits, stop ? stop : poison);
    const char* tail = poison ? "回ツモる間、毒の状態にさせた！！"
                      : n == 1 ? "回ツモる間、行動を停止させた！！"
                               : "回ツモる間、行動不能にした！！";
    const char* p[] = {"", "は", "への", "が成功し、", tail};
    formatted(name(), names, w.name, digits, p);
}

// 127: cure of stop and poison.
void cure()
{
    waza_rec& w = skill();
    const int stop = w.lv_param[8], poison = w.lv_param[9];
    if (w.lv_param[11]) {
        const char* fail[] = {"", "は", "が失敗した！", nullptr, nullptr};
        // The failure text is written in advance and stays if no member is chosen or found, or if
        // there is nothing to cure. A successful branch replaces it, since formatted() clears the
        // line.
        formatted(name(), w.name, nullptr, nullptr, fail);
        // A requested member of 0 means nobody was chosen.
        const int id = g_ser_game ? g_ser_game->req.tgt_member : 0;
        btl_member* m = id ? kouka_member_find(id) : nullptr;
        if (!m)
            return;
        // Has to be tested before the single cures: with stop 3 and poison 2 on the member, the
        // next branch would clear the stop and leave the poison.
        if (stop && poison && m->stop_turn && m->drain_turn) {
            const char* p[] = {"", "は", "の毒と麻痺を回復させた！", nullptr, nullptr};
            formatted(name(), m->name, nullptr, nullptr, p);
            m->stop_turn = 0;
            m->drain_turn = 0;
        } else if (stop && m->stop_turn) {
            const char* p[] = {"", "は", "の麻痺を回復させた！", nullptr, nullptr};
            formatted(name(), m->name, nullptr, nullptr, p);
            m->stop_turn = 0;
        } else if (poison && m->drain_turn) {
            const char* p[] = {"", "は", "の毒を回復した！！", nullptr, nullptr};
            formatted(name(), m->name, nullptr, nullptr, p);
            m->drain_turn = 0;
        }
        return;
    }
    mjbtlteam* t = g_c->own;
    btl_member* list[TEAM_MEMBER_SLOTS];
    int n = 0;
    const int lim = team_member_limit(*t);
    for (int i = 0; i < lim; ++i) {
        btl_member& m = t->member[i];
        // The affected members are gathered before the team is cleared; afterwards their counts
        // could no longer tell who was cured.
        if ((stop && m.stop_turn) || (poison && m.drain_turn))
            list[n++] = &m;
    }
    if (n == 0) {
        no_effect();
        return;
    }
    char names[WAZA_LINE_CAP / 2];
    join_names(list, n, names, sizeof names);
    if (poison)
        team_drain_clear(*t);
    if (stop)
        team_stop_clear(*t);
    const char* p[] = {"", "は", poison ? "の毒を回復した！！" : "の麻痺を回復した！！", nullptr, nullptr};
    formatted(name(), names, nullptr, nullptr, p);
    // For a cure of both, this party text replaces the line just written above.
    if (stop && poison) {
        const char* q[] = {"", "はパーティの毒と麻痺を回復させた！！", nullptr, nullptr, nullptr};
        formatted(name(), nullptr, nullptr, nullptr, q);
    }
}

// A seal of rand mod 11 more draws than the skill's turns, kept in the
// class of those turns: a timed seal stays at most 99 draws.
int seal_turns(int base)
{
    // Adds 0 to 10 draws. A base of 95 below KOUKA_TURN_HAND with a roll of 8 gives 103 and is cut
    // to 99, so the sum can't slip into the next class and be read as a seal for the hand.
    const int r = static_cast<int>(rand_get() % 11);
    const int top = base < KOUKA_TURN_HAND ? 99 : base < KOUKA_TURN_MATCH ? KOUKA_TURN_MATCH - 1 : 255;
    return std::clamp(base + r, 0, top);
}

// 101 and 120: one opponent skill sealed.
void skill_seal(bool for_hand)
{
    mjbtlteam* t = g_c->other;
    // Candidate and owner share an index, and both arrays hold every skill slot of a full team.
    waza_rec* cand[TEAM_MEMBER_SLOTS * MEMBER_WAZA_MAX];
    btl_member* owner[TEAM_MEMBER_SLOTS * MEMBER_WAZA_MAX];
    int n = 0;
    if (t) {
        const int lim = team_member_limit(*t);
        // A timed seal looks first for unsealed skills of members who can act. Only if there are
        // none does the second pass offer skills already sealed, whose count is then replaced.
        for (int pass = 0; pass < 2 && n == 0; ++pass) {
            for (int i = 0; i < lim; ++i) {
                btl_member& m = t->member[i];
                const int k = member_waza_limit(m);
                for (int j = 0; j < k; ++j) {
                    waza_rec& e = m.waza[j];
                    if (!e.in_use)
                        continue;
                    // A seal for the hand takes unsealed skills and doesn't ask whether the member
                    // is out of action.
                    const bool take = for_hand ? e.dis_turn == 0
                                      : pass == 0 ? e.dis_turn == 0 && !m.out_of_action
                                                  : e.dis_turn != 0;
                    if (take) {
                        cand[n] = &e;
                        owner[n++] = &m;
                    }
                }
            }
            // A second pass would apply the same test to the same skills, so one is enough here.
            if (for_hand)
                break;
        }
    }
    if (n == 0) {
        no_effect();
        return;
    }
    const int pick = static_cast<int>(rand_get() % static_cast<uint32_t>(n));
    waza_rec& e = *cand[pick];
    const int turns_now = for_hand ? 200 : seal_turns(turns());
    // e refers to the record inside the team, so the seal takes hold at once. It is written before
    // waza_seal_sync is called with that record.
    e.dis_turn = turns_now;
    waza_seal_sync(t, &e);
    clear();
    cat(owner[pick]->name);
    cat("の");
    cat(e.name);
    cat("が");
    if (for_hand) {
        cat("１局の間使えなくなった！！");
    } else {
        num(turns_now);
        cat("ツモ分使えなくなった！！");
    }
}

// 121: one call kind of the other team sealed.
void call_seal()
{
    mjbtlteam* t = g_c->other;
    seat_rec* s = g_c->other_seat;
    if (!t) {
        no_effect();
        return;
    }
    // This table, the words and the seat flags below share one index, so their order must stay the
    // same.
    static const int cnt[5] = {TEAM_CNT_SEAL_CHI, TEAM_CNT_SEAL_PON, TEAM_CNT_SEAL_KAN, TEAM_CNT_SEAL_RON,
                               TEAM_CNT_SEAL_TUMO};
    static const char* const words[5] = {"がチーを", "がポンを", "がカンを", "がロンを", "がツモを"};
    int cand[5], n = 0;
    for (int i = 0; i < 5; ++i)
        if (t->team_cnt[cnt[i]] == 0)
            cand[n++] = i;
    // When all five kinds are sealed each becomes a candidate again and one gets a new count. It
    // also means n is never 0 in the modulo.
    if (n == 0)
        for (int i = 0; i < 5; ++i)
            cand[n++] = i;
    const int turns_now = seal_turns(turns());
    const int k = cand[rand_get() % static_cast<uint32_t>(n)];
    t->team_cnt[cnt[k]] = turns_now;
    // The team counter is set even without a seat; the seat flag makes the ban hold on the current
    // table.
    if (s) {
        static const int ban[5] = {FUIN_CHI, FUIN_PON, FUIN_KAN, FUIN_RON, FUIN_TUMO};
        s->fuin[ban[k]] = 1;
        // The closed kan has a flag of its own, so a kan seal has to set both.
        if (k == 2)
            s->fuin[FUIN_ANKAN] = 1;
    }
    clear();
    cat(target());
    cat(words[k]);
    num(turns_now);
    cat("ツモ分使えなくなった！！CR");
    bonus();
}

void ban(int type)
{
    mjbtlteam* t = g_c->other;
    seat_rec* s = g_c->other_seat;
    struct row {
        int type, fuin, fuin2, cnt;
        const char* subject;
        const char* phrase;
    };
    // One row per ban: the seat flag, the team counter and the two halves of the text. A new ban
    // needs its row here and its case in the switch.
    static const row rows[] = {
        {99, 7, -1, TEAM_CNT_BAN_TENHOU, "の天和が", "１局の間、使用禁止になった"},
        {100, FUIN_DORA, -1, TEAM_CNT_BAN_DORA, "のドラが", "１局の間、無効化されるようになった。"},
        {102, FUIN_NAKI, -1, TEAM_CNT_BAN_NAKI, "のチー、ポン、カンが", "１局の間、使用禁止になった"},
        {103, FUIN_YAKUMAN, -1, TEAM_CNT_BAN_YAKUMAN, "の役満が", "１局の間、使用禁止になった"},
        {104, FUIN_RITI, -1, TEAM_CNT_BAN_RITI, "のリーチが", "１局の間、使用禁止になった"},
        {105, FUIN_AGARI, -1, TEAM_CNT_BAN_AGARI, "の上がりが", "１局の間、使用禁止になったCR"},
    };
    // Type 106 is handled as 105 and shares its row.
    const int key = type == 106 ? 105 : type;
    for (const row& r : rows) {
        if (r.type != key)
            continue;
        // Seat and team are set independently, so one may be missing. The 200 stands for the whole
        // hand, well above the counts worded in draws.
        if (s)
            s->fuin[r.fuin] = 1;
        if (t)
            t->team_cnt[r.cnt] = 200;
        clear();
        cat(target());
        cat(r.subject);
        cat(r.phrase);
        if (key == 105)
            bonus();
        else
            cut();
        return;
    }
}

void cancel_answer()
{
    g_waza_eng.stat_cut = 1;
    g_waza_eng.stop = 1;
    // Without a game the phase is 0, which undoes nothing and blocks nothing.
    const int phase = g_ser_game ? g_ser_game->skill_phase : 0;
    {
        table_scope scope;
        // In phase 6 the answered action is a riichi, which is taken back along with its stick.
        if (phase == 6)
            riichi_undo(g_c->other_seat);
    }
    // Phases 7 to 10, 12 and 14 block the other team's answer; 11 and 13 do not.
    if ((phase >= 7 && phase <= 10) || phase == 12 || phase == 14)
        if (g_c->other)
            g_c->other->answer_block = 1;
    clear();
    cat(name());
    cat("は相手の");
    cat(action_name(phase));
    cat("を無効化した！！CR");
    cut();
}

}  // namespace

void waza_type_stage(const waza_run_ctx& c)
{
    // These five are read without a check further on. The other team, the target and the two seats
    // may be null, so new code has to test them before use.
    if (!c.w || !c.owner || !c.own || !c.line || !c.bonus)
        return;
    // Must come before turns() below, which reads through it. Cases leave by break and not by
    // return, so that the reset at the end is reached.
    g_c = &c;
    waza_rec& w = *c.w;
    mjbtlteam* own = c.own;
    mjbtlteam* other = c.other;
    seat_rec* own_seat = c.own_seat;
    seat_rec* other_seat = c.other_seat;
    const int t = turns();
    switch (w.kouka_type) {
    case 10: {
        own->bonus_ippatsu += 100;
        own->bonus_tsumo += 100;
        g_waza_eng.bonus_state = 1;
        table_scope scope;
        // Power times the level value, at most 5 tries: power 2 with a value of 3 gives 6, and the
        // loop stops after 5.
        for (int i = 0; i < g_waza_eng.power * w.lv_param[3] && i < 5; ++i) {
            // Ends when there is no current table, the dora are hidden or five are already open.
            if (!ru3_sys_cur || dora_hide_get() || ru3_sys_cur->dora_cnt >= 5)
                break;
            const int before = ru3_sys_cur->dora_cnt;
            ser_dora_open();
            // Compared with the count before, so an opening that didn't happen isn't credited to
            // the team.
            if (ru3_sys_cur->dora_cnt > before)
                ++own->dora_open_cnt;
        }
        g_waza_eng.dora_done = 1;
        break;
    }
    case 38:
        kouka_slot_set(own, &w, t);
        clear();
        cat(name());
        ha_cr(own);
        if (t >= 100) {
            cat("１局の間、相手の待っているアタリ牌がわかるようになった！！");
        } else {
            num(t);
            cat("回ツモる間、相手の待っているアタリ牌がわかるようになった！！");
        }
        bonus();
        break;
    case 39: {
        {
            table_scope scope;
            riichi_undo(own_seat);
        }
        clear();
        cat(name());
        cat("は、リーチをなかったことにした！！");
        // Done inline and not through bonus(), because the name and team heading may appear only
        // when bonus text follows them.
        if (g_waza_eng.bonus_state != 2)
            g_waza_eng.bonus_state = 0;
        if (waza_bonus_text(&w, c.bonus, c.bonus_cap, own, own_seat, g_waza_eng.power, 0)) {
            cat("CR");
            cat(name());
            ha_cr(own);
            cat(c.bonus);
        }
        break;
    }
    case 42:
        if (other) {
            // Arms a trigger on the other team with the tile picked by the user. All 18 level
            // values are copied along, among them the two the text announces, 17 and 14.
            other->trig_flag = 1;
            other->trig_tile = own->xchg.pick;
            for (int i = 0; i < 18; ++i)
                other->trig_val[i] = w.lv_param[i];
        }
        clear();
        cat(name());
        cat("はCR");
        cat(w.name);
        cat("を発動させた！！");
        if (w.lv_param[17]) {
            cat("CR成功した場合、");
            num(w.lv_param[17]);
            cat("ＳＰのダメージを与えます！！");
        }
        if (w.lv_param[14]) {
            cat("CR成功した場合、");
            num(w.lv_param[14]);
            cat("％のＣゲージを削ります！！");
        }
        break;
    case 43:
        if (other) {
            if (g_waza_eng.bonus_state != 2)
                g_waza_eng.bonus_state = 0;
            // Appends to the line without clearing it; with no bonus text the line stays as it
            // was.
            if (waza_bonus_text(&w, c.bonus, c.bonus_cap, own, own_seat, g_waza_eng.power, 0)) {
                cat(name());
                ha_cr(own);
                cat(c.bonus);
            }
        }
        break;
    case 44:
        clear();
        cat(name());
        if (own->member_count >= 2)
            cat("達");
        cat("のＳＰがCR");
        cat("０");
        cat("回復した");
        break;
    case 47:
        g_waza_eng.stat_cut = 1;
        g_waza_eng.stop = 1;
        break;
    case 48: attack(); break;
    case 65: tiles_up(); break;
    case 68: {
        {
            table_scope scope;
            // Stored one higher than the draws named in the text: 3 turns store 4. Type 72 follows
            // the same pattern with 2 for a single draw.
            if (other)
                other->next_tsumogiri = t + 1;
            c.owner->stop_turn_b = t;
        }
        clear();
        cat(target());
        cat("を");
        num(t);
        cat("回ツモる間、ツモ切りさせる！！");
        break;
    }
    case 69:
        clear();
        bonus();
        break;
    case 70: {
        // A turn value of 0 means the whole hand, stored as 200 and therefore worded as such
        // below.
        const int v = t ? t : 200;
        kouka_slot_set(own, &w, v);
        clear();
        cat(name());
        ha_cr(own);
        if (v >= 100) {
            cat("は、１局の間、東南西北牌しかツモれなくなった！！");
        } else {
            num(v);
            cat("回ツモる間、東南西北牌しかツモれなくなった！！");
        }
        bonus();
        break;
    }
    case 71: redraw(); break;
    case 72:
        if (other)
            other->next_tsumogiri = 2;
        clear();
        cat(target());
        cat("の次のツモ牌をツモ切りさせる！！");
        break;
    case 73:
        own->every2_cnt = 200;
        own->every2_own = 1;
        if (other)
            other->every2_cnt = 200;
        clear();
        cat(target());
        cat("は１局の間、２回１回にツモぎり！！CR");
        cut();
        break;
    case 74:
        if (other)
            other->opp_choose = 2;
        clear();
        cat(name());
        ha_cr(own);
        cat("相手の次の捨て牌を決めれるようになった！！CR");
        bonus();
        break;
    case 76: bar_random(); break;
    case 77: {
        {
            table_scope scope;
            // The first taken tile of the exchange record is the one barred, so an empty record
            // bars nothing.
            if (other_seat && waza_xchg_count(own->xchg) > 0)
                seat_bar_set(other_seat, own->xchg.take[0], t);
        }
        clear();
        num(t);
        cat("ツモ分の間、指定した牌を捨てれなくした！！CR");
        bonus();
        break;
    }
    case 78:
        ser_dora_hide_on();
        // The fixed flag is what separates this from type 80: type 79 refuses to bring the dora
        // back while it is set.
        ser_dora_hide_fix_on();
        clear();
        cat(name());
        cat("は、ドラ山を");
        // The verb form depends on whether bonus text follows, so the result is needed before the
        // sentence can go on.
        if (g_waza_eng.bonus_state != 2)
            g_waza_eng.bonus_state = 0;
        if (waza_bonus_text(&w, c.bonus, c.bonus_cap, own, own_seat, g_waza_eng.power, 0)) {
            cat("破壊して、");
            cat(c.bonus);
        } else {
            cat("破壊した！！");
        }
        break;
    case 79: {
        const ru3_sys* sys = g_ser_game ? &g_ser_game->sys : nullptr;
        // Works only on dora that are hidden and not fixed. Both teams' marks are cleared, since
        // either may have hidden them.
        if (sys && sys->dora_hide && !sys->dora_hide_fix) {
            ser_dora_hide_off();
            own->dora_hide_mark = 0;
            if (other)
                other->dora_hide_mark = 0;
            clear();
            cat(name());
            cat("は、ドラを復活させた！！CR");
            bonus();
        } else {
            no_effect();
            result(WAZA_LOG_NO_EFFECT);
        }
        break;
    }
    case 80:
        ser_dora_hide_on();
        own->dora_hide_mark = 200;
        clear();
        cat(name());
        cat("のドラ山を隠したCR");
        cut();
        break;
    case 81:
        ser_dora_hide_off();
        own->dora_hide_mark = 0;
        if (other)
            other->dora_hide_mark = 0;
        clear();
        cat(name());
        cat("のドラ山をもどしたCR");
        cut();
        break;
    case 82:
        clear();
        cat(name());
        cat("は");
        num(t);
        cat("ツモ分捨て牌ガード！！CR");
        cut();
        break;
    case 83: {
        // Held until the end of the case, because the scope lives in the case's own braces.
        table_scope scope;
        if (other_seat)
            other_seat->naki_skip = 1;
        clear();
        cat(name());
        cat("の捨てた牌が鳴きやロンの対象からはずれた！！");
        break;
    }
    case 86:
        if (other)
            other->wrong_discard = 2;
        clear();
        cat(target());
        cat("が１回、捨て牌を間違えるようになった！！");
        bonus();
        break;
    case 87:
        clear();
        cat(name());
        cat("は捨て牌が変わった！CR");
        bonus();
        break;
    case 88:
        if (other_seat)
            ser_hai_list_flip(other_seat);
        clear();
        cat(target());
        cat("の手牌を反転させた！！");
        cut();
        break;
    case 89: hand_swap(false); break;
    case 90: redeal(); break;
    case 91:
        clear();
        cat(target());
        cat("は");
        num(t);
        cat("ツモ分、相手の捨て牌が見なくなった！！");
        break;
    case 92: drawn_for_opponent(); break;
    case 93: clear(); break;
    case 95: {
        {
            table_scope scope;
            if (own_seat)
                naki_vanish(own_seat);
        }
        // Both flags are set even when there is no seat whose melds could vanish.
        g_waza_eng.stat_cut = 1;
        g_waza_eng.stop = 1;
        clear();
        cat(name());
        cat("の鳴きハイが消滅した！！");
        cut();
        break;
    }
    case 96:
    case 97:
        ser_river_clear();
        clear();
        cat("すべての河の牌が消滅した！！");
        cut();
        break;
    case 98:
        clear();
        cat(target());
        cat("は");
        num(t);
        cat("ツモ分、捨て牌＆ドラ山が見なくなった！！");
        break;
    case 99:
    case 100:
    case 102:
    case 103:
    case 104:
    case 105:
    case 106: ban(w.kouka_type); break;
    case 101: skill_seal(true); break;
    case 114:
        // The text follows the return value, so a team with no slot to break gets the no-effect
        // line.
        if (other && kouka_slot_break(other)) {
            clear();
            cat(name());
            cat("は");
            cat(target());
            cat(other->member_count >= 2 ? "達の点数スキルを粉砕した！！" : "の点数スキルを粉砕した！！");
        } else {
            no_effect();
        }
        break;
    case 115:
        if (other)
            kouka_slot_set(other, &w, t);
        clear();
        cat(target());
        ha_cr(other);
        num(t);
        cat("回ツモる間、相手和了った時に点数が２倍になるようになった！！");
        break;
    case 116:
        if (own_seat)
            seat_bomb_set(own_seat, own_seat->sute_hai);
        clear();
        cat(name());
        cat("は捨て牌を爆弾に変えた！");
        break;
    case 117:
        clear();
        cat(name());
        cat("はドラに爆弾をセットした");
        break;
    case 118:
        clear();
        cat(name());
        cat("は相手が麻雀行為を行うと対局を戻す！！");
        cut();
        break;
    case 119: no_effect(); break;
    case 120: skill_seal(false); break;
    case 121: call_seal(); break;
    case 122: cancel_answer(); break;
    case 123:
        clear();
        cat(name());
        ha_cr(own);
        cat("チーポンカンロンツモに割り込むようになったCR");
        cut();
        break;
    case 124: {
        // Counted before the tiles are removed, and also used for the number in the text. Removal
        // itself needs a pushed table and skips empty entries.
        const int pairs = waza_xchg_count(own->xchg);
        {
            table_scope scope;
            if (scope.pushed)
                for (int i = 0; i < pairs; ++i)
                    if (own->xchg.take[i])
                        sute_remove(own->xchg.take[i]);
        }
        clear();
        cat(name());
        cat("は、");
        num(pairs);
        cat("枚しまいこんだ！！CR");
        cut();
        break;
    }
    case 125: {
        const int n = other_seat ? hand_count(other_seat) : 0;
        // A hand holds 3k + 2 tiles when a drawn tile is in it, since a meld takes three away.
        // With t = 4, a hand of 14 stores 3 because the current draw counts as one, and a hand of
        // 13 stores 4.
        const bool drawn = n == 2 || n == 5 || n == 8 || n == 11 || n == 14;
        if (other)
            other->tsumogiri_cnt = drawn ? t - 1 : t;
        clear();
        cat(target());
        cat("は");
        num(t - 1);
        cat("回ツモぎりさせる！！");
        break;
    }
    case 126:
        if (other)
            other->skip_word = 1;
        clear();
        cat(name());
        cat("は配牌の時間を飛ばした！！");
        cut();
        break;
    case 127: cure(); break;
    case 128:
    case 129:
        ++c.owner->grow_cnt;
        clear();
        cat(name());
        cat(w.kouka_type == 128 ? "は、強化された！！" : "は、進化した！！");
        break;
    case 155: hand_swap(true); break;
    case 158:
        if (other)
            other->trig_sute = 1;
        break;
    case 160: {
        {
            table_scope scope;
            if (other_seat) {
                // The hand is saved before it is wrecked; taken later, the old tiles would be
                // lost.
                std::memcpy(other_seat->hai_sub, other_seat->hai, 14);
                std::memcpy(other_seat->hai_after, other_seat->hai, 14);
                hand_wreck(other_seat);
                std::memcpy(other_seat->hai_after, other_seat->hai, 14);
            }
        }
        clear();
        cat(name());
        cat("は");
        cat(target());
        cat("の手牌をぶっ壊した！CR");
        bonus();
        break;
    }
    // Types without a case leave the line and the state as they were.
    default: break;
    }
    // The context belongs to the caller and may be gone after the return, so no pointer to it is
    // kept.
    g_c = nullptr;
}
