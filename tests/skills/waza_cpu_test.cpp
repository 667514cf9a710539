// The computer's skill use on the headless skill table: the usefulness
// verdicts and targets, the pick from the usable list with its gates and
// random order, and the aims written into the team's parameter words and
// exchange record.
#include "skills/waza_cpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "app/rand.h"
#include "flow/rand_deck_b.h"
#include "mahjong/hai.h"
#include "mahjong/ru3_sys.h"
#include "skills/kouka.h"
#include "skills/schk.h"
#include "skills/waza_list.h"
#include "tools/lib/skill_fixture.h"

namespace {

// Computer skill use is tested in three stages: a verdict on one entry, a pick from the usable
// list, and an aim written into the team's records. Tests rewrite a live entry of the first member
// and set the seats, effects and counters that the verdict depends on. The pick reads a global
// list together with a global context, and both must name the same team. Since the generator and
// the percentage deck are global too, tests with random outcomes look ahead at the next number,
// restore the state, or repeat the call.
struct WazaCpuTest : ::testing::Test {
    skill_fixture fx{5};
    mjbtlteam& own = fx.team(0);
    mjbtlteam& oth = fx.team(1);
    btl_member& owner = fx.member(0, 0);
    void SetUp() override { ASSERT_TRUE(fx.ok()); }

    // The owner's first skill entry turned into skill `id` of the given kind
    // and effect type (kind 3 and type 0 reach the id table).
    waza_rec& probe(int id, int kind = 3, int type = 0)
    {
        // The same entry is rewritten by each call, so a later probe also changes what an earlier
        // reference shows. Fields other than these three, such as cost type, parameters and the
        // last target, keep their values and must be set or cleared by the test.
        waza_rec& w = owner.waza[0];
        w.waza_id = static_cast<int16_t>(id);
        w.kind = static_cast<int16_t>(kind);
        w.kouka_type = static_cast<int16_t>(type);
        return w;
    }
    // Team 0 at seat 0 is the side that acts and team 1 at seat 1 its opponent; tests that need
    // the reverse call the scorer directly.
    int score(waza_rec& w) { return waza_cpu_score(w, own, &fx.seat(0), &oth, &fx.seat(1)); }
    // The effect gets 200 turns and the value 1, and it names the member itself as its source.
    void add(btl_member& m, int type) { ASSERT_NE(kouka_add(m, member_key_of(m), 0, type, 200, 1, 0), nullptr); }
    // The next number of the percentage deck, without using it up.
    int deck_peek()
    {
        // Deck and generator are saved together, because a draw from a used-up deck deals a new
        // one and moves the generator too. Restoring just the cursor would make the real draw
        // differ from the number seen here.
        const rand_deck saved = g_rand_deck_b;
        const rand_state rs = g_rand;
        const int v = rand_deck_b_get();
        g_rand_deck_b = saved;
        g_rand = rs;
        return v;
    }
    // A list of the given entries, as the list builder leaves it.
    void list(int timing, std::initializer_list<waza_list_ent> ents)
    {
        // Entries are stored in the order given and are not sorted. A test for a foreign team
        // therefore changes the context or an entry after this call.
        waza_list_ctx = {timing, &own, &fx.seat(0), &oth, &fx.seat(1)};
        g_waza_list.count = 0;
        for (const waza_list_ent& e : ents)
            g_waza_list.ent[g_waza_list.count++] = e;
    }
    waza_list_ent ent(waza_rec& w, int priority, int chance)
    {
        return {1, priority, chance, &w, &owner, &own, &fx.seat(0), &oth, &fx.seat(1)};
    }
};

// ---------------------------------------------------------------------------
// Usefulness and target.

TEST_F(WazaCpuTest, IdTableVerdicts)
{
    // 37 is never used; ids below 37, above 941 and unlisted ids get 1.
    const struct {
        // 942 + 50 is 992, beyond the last listed id. The ids 47, 886 and 127 get 0 here because
        // of the situation at the start of the table, not because of their number.
        int id;
        int verdict;
    } rows[] = {{37, 0}, {47, 0}, {886, 0}, {1, 1}, {35, 1}, {942 + 50, 1}, {300, 1}, {127, 0}};
    for (const auto& r : rows)
        EXPECT_EQ(score(probe(r.id)), r.verdict) << "id " << r.id;
    fx.seat(1).riti = 1;  // 127: the other seat's riichi makes it useful
    EXPECT_EQ(score(probe(127)), 1);
}

// The deal-break guard rows: 177 and its kin weigh the guards of every own
// member still in play, 241 and its kin those of the skill's owner alone.
TEST_F(WazaCpuTest, DealBreakGuardRowsWeighTheirOwnGuards)
{
    fx.seat(0).turn_cnt = fx.seat(1).turn_cnt = 0;  // no discard yet: 177 rolls nothing
    btl_member& mate = fx.member(0, 1);
    ASSERT_NE(kouka_add(mate, member_key_of(mate), 0, 81, 200, 13, 0), nullptr);
    EXPECT_EQ(score(probe(177)), 0) << "the members' guards sum to 13";
    EXPECT_EQ(score(probe(241)), 1) << "the owner carries none";
    ASSERT_NE(kouka_add(owner, member_key_of(owner), 0, 81, 200, 13, 0), nullptr);
    EXPECT_EQ(score(probe(241)), 0);
    add(mate, 143);  // a member put out of action: its guards do not count
    // Without its effects the owner has no guard left, and the mate's 13 drops out through type
    // 143, so 177 finds a sum of 0 and becomes useful.
    owner.kouka_count = 0;
    EXPECT_EQ(score(probe(177)), 1);
}

TEST_F(WazaCpuTest, ClassByteOneAndKindThirteenAreRejected)
{
    waza_rec& w = probe(36);  // the demo row of class byte 1
    // An id of 36 lies below 37 and would get 1 from the id table, so the 0 shows that the class
    // byte is looked at first.
    EXPECT_EQ(score(w), 0);
    EXPECT_EQ(score(probe(3, 13, 0)), 0);
    EXPECT_EQ(score(probe(3, 4, 0)), 1);
}

TEST_F(WazaCpuTest, Skill61NeedsAGrowingNpSkill)
{
    // With the highest level pulled down to the present one, no skill of the owner can grow, and
    // skill 61 has nothing to work for.
    for (int k = 0; k < member_waza_limit(owner); ++k)
        owner.waza[k].np_lv_max = owner.waza[k].np_lv;
    waza_rec& w = probe(61);
    w.cost_type = WAZA_COST_FREE;
    // Fifty calls show that the rejection does not hang on a lucky number.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(score(w), 0);
}

TEST_F(WazaCpuTest, Skill50AimsAtItsHarmedOwner)
{
    waza_rec& w = probe(50);
    EXPECT_EQ(score(w), 1);  // unharmed: no target, the id table gives 1
    EXPECT_EQ(w.cpu_tgt.team_id, 0);
    add(owner, 3);  // a harmful type
    EXPECT_EQ(score(w), WAZA_CPU_URGENT);
    // Scoring also writes the target into the entry, and both member and team id are needed to
    // find it again.
    EXPECT_EQ(w.cpu_tgt.member_id, owner.member_id);
    EXPECT_EQ(w.cpu_tgt.team_id, owner.team_id);
}

TEST_F(WazaCpuTest, Skill144AimsAtTheCharmFreeMembers)
{
    btl_member& npc = fx.member(1, 0);  // character 2
    btl_member& pc = fx.member(1, 1);   // character 39, a player character
    waza_rec& w = probe(144);
    EXPECT_EQ(score(w), 1);
    EXPECT_EQ(w.cpu_tgt.member_id, npc.member_id);
    add(npc, 139);
    // The entry keeps the target of the last score. Cleared here, the next check can pass just
    // through a newly written one.
    w.cpu_tgt = {};
    EXPECT_EQ(score(w), 1);
    EXPECT_EQ(w.cpu_tgt.member_id, pc.member_id);
    add(pc, 140);
    w.cpu_tgt = {};
    // Types 139 and 140 both rule a member out. With one on either member nobody is left, so the
    // verdict is 0 and the target stays empty.
    EXPECT_EQ(score(w), 0);
    EXPECT_EQ(w.cpu_tgt.team_id, 0);
}

TEST_F(WazaCpuTest, GuardTestBySharesOfTheStartingScore)
{
    waza_rec& w = probe(60);
    fx.seat(0).ten_start = 25000;
    fx.seat(0).ten = 15000;  // 60 percent
    EXPECT_EQ(score(w), 0);
    fx.seat(0).ten = 5000;  // 20 percent: the deck number must be below 40
    for (int i = 0; i < 30; ++i) {
        // The look ahead has to stand directly before the score, which then draws this same
        // number. At 5000 of 25000 a 39 gives 1 and a 40 gives 0.
        const int next = deck_peek();
        EXPECT_EQ(score(w), next < 40 ? 1 : 0) << "deck number " << next;
    }
    fx.seat(1).riti = 1;
    EXPECT_EQ(score(w), 1);
    // An effect of type 82 on the owner outweighs even the opponent's riichi, which gave 1 just
    // before.
    add(owner, 82);
    EXPECT_EQ(score(w), 0);
}

TEST_F(WazaCpuTest, ShareOfAZeroStartingScoreCountsAsNothing)
{
    // A share of zero points would divide by zero, so the scorer needs a fixed answer for it, and
    // the checks below pin that answer to 0 percent.
    fx.seat(0).ten_start = 0;
    fx.seat(0).ten = 30000;
    fx.seat(1).ten = 31000;
    EXPECT_EQ(score(probe(596)), 1);  // the other score is below twice the own
    fx.seat(1).ten = 70000;
    EXPECT_EQ(score(probe(596)), 1);  // the share counts as 0, and the other leads
    add(fx.member(0, 1), 210);
    EXPECT_EQ(score(probe(810)), 1);
    fx.seat(0).ten_start = -5;
    // With a starting score of -5 the limit for the deck number is 50, not the 40 that applies to
    // a share of 20 percent.
    const int next = deck_peek();
    EXPECT_EQ(score(probe(60)), next < 50 ? 1 : 0);
}

TEST_F(WazaCpuTest, RuleChangerAndCleanseNeedTheirSituation)
{
    // Two rule changes still leave room for a third; at 3 the limit is reached and the skill
    // becomes useless.
    ru3_sys_cur->rule_cnt = 2;
    EXPECT_EQ(score(probe(388)), 1);
    ru3_sys_cur->rule_cnt = 3;
    EXPECT_EQ(score(probe(388)), 0);
    EXPECT_EQ(score(probe(436)), 0);
    add(fx.member(0, 1), 135);
    EXPECT_EQ(score(probe(436)), WAZA_CPU_URGENT);
}

TEST_F(WazaCpuTest, KindAndTypeVerdicts)
{
    const int id = 3;  // below 37: the id table answers 1
    // Uses are counted by skill id. Two lie below the limit of three, so the zeros in the table
    // come from kind and type and not from the counter.
    own.waza_use[id] = 2;
    const struct {
        int kind, type, verdict;
    } rows[] = {
        {5, 42, 1}, {5, 43, 0}, {5, 39, 0}, {12, 0, 1}, {11, 0, 0}, {15, 0, 0}, {19, 0, 0}, {3, 105, 1}, {3, 44, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(score(probe(id, r.kind, r.type)), r.verdict) << "kind " << r.kind << " type " << r.type;
    own.waza_use[id] = 3;
    EXPECT_EQ(score(probe(id, 12, 0)), 0);
    EXPECT_EQ(score(probe(id, 5, 42)), 0);
    fx.seat(0).riti = 1;
    EXPECT_EQ(score(probe(id, 5, 42)), 1);  // five uses with the own riichi
}

TEST_F(WazaCpuTest, OwnerMissingFromTheTeamIsRejected)
{
    // The copy still carries the key of a member of team 0. Searched for in team 1 it has no
    // owner, and the 1 that id 3 would get is not reached.
    waza_rec w = probe(3);
    EXPECT_EQ(waza_cpu_score(w, oth, &fx.seat(1), &own, &fx.seat(0)), 0);
}

// ---------------------------------------------------------------------------
// The pick.

TEST_F(WazaCpuTest, EmptyListOrAllScoresZeroAnswerNullWithoutARoll)
{
    list(2, {});
    // Comparing the whole generator state byte by byte also catches a draw whose result was thrown
    // away.
    const rand_state before = g_rand;
    EXPECT_EQ(chk_waza(100), nullptr);
    EXPECT_EQ(std::memcmp(&before, &g_rand, sizeof before), 0);

    waza_rec& w = probe(37);
    list(1, {ent(w, 10, 100), ent(w, 3, 100)});
    const uint16_t calls = g_rand.N;
    const int deck = g_rand_deck_b.cursor;
    EXPECT_EQ(chk_waza(100), nullptr);
    // The cast cuts the difference back to 16 bits, so the number of calls stays right even if the
    // counter wraps between the two readings.
    EXPECT_EQ(static_cast<uint16_t>(g_rand.N - calls), 20) << "one start index per priority, no roll";
    EXPECT_EQ(g_rand_deck_b.cursor, deck);
}

TEST_F(WazaCpuTest, ListOfAnotherTeamAnswersNull)
{
    waza_rec& w = probe(3);
    list(2, {ent(w, 10, 100)});
    // The entry now belongs to team 1 while the context still names team 0. The pick must refuse
    // it although chance 100 would let it through.
    g_waza_list.ent[0].team = &oth;
    EXPECT_EQ(chk_waza(100), nullptr);
    waza_list_ctx.team = nullptr;
    EXPECT_EQ(chk_waza(100), nullptr);
}

TEST_F(WazaCpuTest, SecondPassOnlyAtDealTimings)
{
    waza_rec& w = probe(3);
    for (int t : {1, 2, 3, 12, 13, 14, 16, 17, 22, 23}) {
        const bool second = t == 1 || t == 12 || t == 16 || t == 17;
        int taken = 0;
        for (int seed = 0; seed < 20; ++seed) {
            // With chance 1 and bonus 0 the first pass succeeds on a roll of 0 alone. Timings with
            // a second pass take the entry on all twenty tries, the others hardly ever, hence the
            // loose limit of 5.
            list(t, {ent(w, 4, 1)});  // a roll of 0 only passes in the first pass
            waza_rec* got = chk_waza(0);
            taken += got != nullptr;
        }
        if (second)
            EXPECT_EQ(taken, 20) << "timing " << t;
        else
            EXPECT_LT(taken, 5) << "timing " << t;
        list(t, {ent(w, 4, 0)});
        EXPECT_EQ(chk_waza(0), nullptr) << "chance and bonus 0 never pass, timing " << t;
        list(t, {ent(w, 4, 0)});
        // Passes count from 0, so pass 1 is the second one. A chance of 0 with a bonus of 1 fails
        // in the first pass and is taken at the timings that have another.
        EXPECT_EQ(chk_waza(1), second ? &w : nullptr) << "the bonus counts in pass 1, timing " << t;
    }
}

TEST_F(WazaCpuTest, PauseAndIntervalGates)
{
    waza_rec& plain = probe(3);      // verdict 1
    // The urgent skill needs an entry of its own, because probe would overwrite the plain one.
    waza_rec& urgent = owner.waza[1];
    urgent.waza_id = 436;            // 100 with a harmed own member
    urgent.kind = 3;
    urgent.kouka_type = 0;
    add(fx.member(0, 1), 135);
    // The pause holds back a plain verdict at timings 2 and 3 but lets the urgent one through.
    // Chance 100 takes the roll out of the picture, so the gate alone decides.
    own.cpu_rest = 2;
    const struct {
        int timing;
        bool plain_ok;
    } rows[] = {{2, false}, {3, false}, {13, true}, {14, true}, {22, true}, {1, true}};
    for (const auto& r : rows) {
        list(r.timing, {ent(plain, 0, 100)});
        EXPECT_EQ(chk_waza(0), r.plain_ok ? &plain : nullptr) << "timing " << r.timing;
        list(r.timing, {ent(urgent, 0, 100)});
        EXPECT_EQ(chk_waza(0), &urgent) << "timing " << r.timing;
    }
    own.cpu_rest = 0;
    // The interval is kept by skill id, here 3, and blocks at timings up to 11. Timings 12, 13 and
    // 22 ignore it.
    own.waza_cpu_int[3] = 2;
    for (int t : {1, 2, 3, 12, 13, 22}) {
        list(t, {ent(plain, 0, 100)});
        EXPECT_EQ(chk_waza(0), t > 11 ? &plain : nullptr) << "timing " << t;
    }
}

TEST_F(WazaCpuTest, OneSeedReplaysOneChoice)
{
    waza_rec* ws[4] = {&probe(3), &owner.waza[1], &owner.waza[2], &owner.waza[3]};
    for (int i = 1; i < 4; ++i) {
        // The ids 4, 5 and 6 lie below 37 like the 3 of the first entry. All four thus have equal
        // verdicts, priorities and chances, and just the random order separates them.
        ws[i]->waza_id = static_cast<int16_t>(i + 3);
        ws[i]->kind = 3;
        ws[i]->kouka_type = 0;
    }
    std::set<int> seen;
    for (int round = 0; round < 40; ++round) {
        const rand_state start = g_rand;
        list(2, {ent(*ws[0], 10, 30), ent(*ws[1], 10, 30), ent(*ws[2], 10, 30), ent(*ws[3], 10, 30)});
        waza_rec* a = chk_waza(0);
        const rand_state after = g_rand;
        // Going back to the saved state makes the second pick start from the same numbers; the
        // list is filled again so that its entries are the same too.
        g_rand = start;
        list(2, {ent(*ws[0], 10, 30), ent(*ws[1], 10, 30), ent(*ws[2], 10, 30), ent(*ws[3], 10, 30)});
        EXPECT_EQ(chk_waza(0), a);
        EXPECT_EQ(std::memcmp(&after, &g_rand, sizeof after), 0);
        // At 30 percent for each of four entries all can miss, 0.7 to the fourth power being about
        // 0.24, so a round without a choice is valid.
        if (a)
            seen.insert(a->waza_id);
    }
    EXPECT_EQ(seen.size(), 4u) << "every start place comes round";
}

TEST_F(WazaCpuTest, ComputerUseAtOneTiming)
{
    fx.actor(0).sute_sel = -1;
    EXPECT_EQ(vlt_waza_list_set(nullptr, 2), 0);
    ru3_sys_cur->mode = MJ_LAYOUT_P4;
    EXPECT_EQ(vlt_waza_list_set(&own, 2), 0);
    EXPECT_EQ(own.act.active, 0);
    ru3_sys_cur->mode = MJ_LAYOUT_VS;
    int recorded = 0;
    // One attempt may fail its rolls, so up to twenty are made, and the loop ends with the first
    // recorded activation.
    for (int i = 0; i < 20 && !recorded; ++i)
        recorded = vlt_waza_list_set(&own, 2);
    ASSERT_EQ(recorded, 1);
    EXPECT_EQ(own.act.active, 1);
    EXPECT_EQ(own.act.waza.team_id, static_cast<int32_t>(own.team_id));
    // The activation holds a copy of the skill, and its key must still lead to an owner in the
    // team.
    EXPECT_NE(waza_owner_get(waza_key_of(own.act.waza), own), nullptr);
}

// ---------------------------------------------------------------------------
// The aim.

struct WazaAimTest : WazaCpuTest {
    int aim(waza_rec& w, mjgamechr* chr = nullptr)
    {
        // Without an actor of its own, a test aims through the one at seat 0, whose chosen slot
        // several skill types read.
        return cc_waza_set(&w, &own, &fx.seat(0), &oth, &fx.seat(1), chr ? chr : &fx.actor(0));
    }
    // The own river: the given kinds as plain discards of seat 0.
    void river(std::initializer_list<int> kinds)
    {
        ru3_sys* t = ru3_sys_cur;
        t->sute_cnt = 0;
        int copy[HAI_TABLE] = {};
        // Repeated kinds get copy numbers 0, 1, 2 and 3, so up to four of a kind are distinct
        // tiles; a fifth would start again at 0.
        for (int k : kinds)
            t->sute_log[t->sute_cnt++] = {hai_make(k, copy[k]++ & 3), SUTE_NORMAL, fx.seat(0).seat_id, 0};
    }
    void hand(seat_rec& s, std::initializer_list<int> kinds)
    {
        // Slots behind the given tiles have to read as 0, or tiles of an earlier hand would still
        // count.
        std::memset(s.hai, 0, sizeof s.hai);
        int i = 0, copy[HAI_TABLE] = {};
        for (int k : kinds)
            s.hai[i++] = hai_make(k, copy[k]++ & 3);
    }
};

TEST_F(WazaAimTest, RuleChangerSetsTheRuleWhenItAims)
{
    waza_rec& w = probe(388);
    ru3_sys_cur->rule_cnt = 3;
    ru3_sys_cur->rule_mode = 0;
    // A refused aim must leave both counter and rule as they were.
    EXPECT_EQ(aim(w), 0);
    EXPECT_EQ(ru3_sys_cur->rule_cnt, 3);
    EXPECT_EQ(ru3_sys_cur->rule_mode, 0);
    ru3_sys_cur->rule_cnt = 0;
    std::set<int> modes;
    // Starting at 0, three aims raise the counter to 3, and the fourth one below is refused.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(aim(w), 1);
        EXPECT_EQ(ru3_sys_cur->rule_cnt, i + 1);
        modes.insert(ru3_sys_cur->rule_mode);
    }
    EXPECT_EQ(aim(w), 0);
    for (int m : modes)
        EXPECT_TRUE(m == 1 || m == 5 || m == 6 || m == 7 || m == 8) << m;
}

TEST_F(WazaAimTest, NamedKindIsAKindAndInRiichiAWinningOne)
{
    for (int type : {42, 158})
        for (int i = 0; i < 30; ++i) {
            // Kinds start at 1, so a cleared field exposes an aim that reports success without
            // naming one.
            own.named_kind = 0;
            EXPECT_EQ(aim(probe(3, 5, type)), 1);
            EXPECT_GE(own.named_kind, 1);
            EXPECT_LE(own.named_kind, 34);
        }
    // 123m 456m 789m 11p 23s (waits 1s and 4s) in riichi, a careful computer.
    hand(fx.seat(0), {1, 2, 3, 4, 5, 6, 7, 8, 9, 19, 19, 11, 12});
    fx.seat(0).naki_cnt = 0;
    fx.seat(0).riti = 1;
    own.cpu_level = 7;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(aim(probe(3, 5, 42)), 1);
        // The 2s and 3s of this hand are kinds 11 and 12, so its two waits are kinds 10 and 13.
        EXPECT_TRUE(own.named_kind == 10 || own.named_kind == 13) << own.named_kind;
    }
}

TEST_F(WazaAimTest, HandExchangeGivesMarkedTilesInSlotOrder)
{
    waza_rec& w = probe(3, 8, 26);
    w.lv_param[5] = 20;  // the exchange choice marks nothing at 20 and over
    EXPECT_EQ(aim(w), 0);
    EXPECT_EQ(own.xchg.pairs, 0);
    w.lv_param[5] = 2;
    EXPECT_EQ(aim(w), 1);
    EXPECT_EQ(own.xchg.limit, 2);
    ASSERT_GE(own.xchg.pairs, 1);
    ASSERT_LE(own.xchg.pairs, 2);
    int last = -1;
    for (int i = 0; i < own.xchg.pairs; ++i) {
        int slot = -1;
        // Tiles are looked up by value in the hand. One that is not there leaves the slot at -1
        // and fails the comparison, even for the first tile.
        for (int s = 0; s < 14; ++s)
            if (fx.seat(0).hai[s] == own.xchg.own[i])
                slot = s;
        EXPECT_GT(slot, last) << "a hand tile, in slot order";
        last = slot;
    }
}

TEST_F(WazaAimTest, RiverExchangeFallsBackToTheLastRiverTile)
{
    waza_rec& w = probe(3, 12, 24);
    mjgamechr& a = fx.actor(0);
    river({});
    a.sute_sel = 0;
    EXPECT_EQ(aim(w), 0) << "no river";
    river({5, 27});
    a.sute_sel = -1;
    own.drawn_chosen = 0;
    const int got = aim(w);
    if (own.xchg.pairs == 0 || own.xchg.take[0] == ru3_sys_cur->sute_log[1].hai) {
        // Without a pick the fallback needs a chosen slot.
        EXPECT_EQ(got, 0);
        // With hand slot 2 chosen, the fallback trades that tile for the newest one in the river,
        // entry 1 of the log.
        a.sute_sel = 2;
        EXPECT_EQ(aim(w), 1);
        EXPECT_EQ(own.xchg.pairs, 1);
        EXPECT_EQ(own.xchg.take[0], ru3_sys_cur->sute_log[1].hai);
        EXPECT_EQ(own.xchg.own[0], fx.seat(0).hai[2]);
    }
}

TEST_F(WazaAimTest, CollectingFourTripletsTakesTwelve)
{
    waza_rec& w = probe(3, 3, 124);
    w.lv_param[5] = 14;
    waza_xchg_clear(own.xchg);
    // Kinds 3, 12 and 21 lie there three times and 30 four times. Four triplets make 12 of the 14
    // wanted tiles; the fourth 30, the 5 and the 6 stay behind.
    river({3, 3, 3, 12, 12, 12, 21, 21, 21, 30, 30, 30, 30, 5, 6});
    EXPECT_EQ(aim(w), 1);
    EXPECT_EQ(own.xchg.pairs, 12);
    EXPECT_EQ(own.xchg.want, 14);
    int per_kind[HAI_TABLE] = {};
    for (int i = 0; i < own.xchg.pairs; ++i)
        ++per_kind[hai_kind_of(own.xchg.take[i])];
    for (int k : {3, 12, 21, 30})
        EXPECT_EQ(per_kind[k], 3) << "kind " << k;
    // The record is not cleared in between, so this aim adds to the twelve: 12 + 2 = 14.
    EXPECT_EQ(aim(w), 1);  // the last two: the lone characters
    EXPECT_EQ(own.xchg.pairs, 14);
    EXPECT_EQ(aim(w), 0) << "nothing left of a full collection";
}

TEST_F(WazaAimTest, CollectingNeverPassesTheTilesToCollect)
{
    const struct {
        int want;
        std::initializer_list<int> kinds;
        int collected;
    } rows[] = {
        {3, {32, 32, 32, 33, 33, 33, 4, 4, 4, 4}, 3},      // dragon triplets in the fallback plan
        {1, {5, 5, 8, 8, 11, 11}, 1},
        {12, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}, 12},  // the flush plan
        {14, {1, 9, 10, 18, 19, 27, 28, 29, 30, 31, 32, 33, 34, 1, 9}, 14},  // thirteen orphans and the pair
    };
    // The first row offers ten tiles, among them two triplets, and still has to stop at 3. A plan
    // that takes tiles in groups must be cut at the number wanted.
    for (const auto& r : rows) {
        waza_rec& w = probe(3, 3, 124);
        w.lv_param[5] = r.want;
        waza_xchg_clear(own.xchg);
        river(r.kinds);
        EXPECT_EQ(aim(w), 1) << "want " << r.want;
        EXPECT_EQ(own.xchg.pairs, r.collected) << "want " << r.want;
        std::set<uint8_t> once(own.xchg.take, own.xchg.take + own.xchg.pairs);
        EXPECT_EQ(once.size(), static_cast<size_t>(own.xchg.pairs)) << "each tile collected once";
    }
}

TEST_F(WazaAimTest, IsolatedTilePrefersALoneHonour)
{
    for (int type : {77, 133}) {
        // Kinds 29 and 34 are both held once, while 33 is a triplet. The lower one wins, also over
        // the lone suit tile 9.
        hand(fx.seat(1), {1, 2, 3, 9, 15, 15, 22, 22, 29, 33, 33, 33, 34});
        fx.seat(1).ban_cnt = 0;
        EXPECT_EQ(aim(probe(3, 3, type)), 1);
        EXPECT_EQ(own.xchg.pairs, 1);
        EXPECT_EQ(hai_kind_of(own.xchg.take[0]), 29) << "the first honour held once";
        hand(fx.seat(1), {1, 2, 3, 9, 15, 15, 22, 22, 33, 33, 33});
        EXPECT_EQ(aim(probe(3, 3, type)), 1);
        EXPECT_EQ(hai_kind_of(own.xchg.take[0]), 9) << "the only suit tile without neighbours";
        // 7 and 9 are two apart and count as neighbours, 15 is a pair and 1 2 3 a run, so no tile
        // is isolated.
        hand(fx.seat(1), {1, 2, 3, 7, 9, 15, 15});
        EXPECT_EQ(aim(probe(3, 3, type)), 0);
        fx.seat(1).ban_cnt = 1;
        hand(fx.seat(1), {29});
        EXPECT_EQ(aim(probe(3, 3, type)), 0) << "a barred discard";
    }
}

TEST_F(WazaAimTest, GoNoGoTests)
{
    mjgamechr& a = fx.actor(0);
    a.sute_sel = -1;
    EXPECT_EQ(aim(probe(3, 3, 93)), 0);
    EXPECT_EQ(aim(probe(3, 3, 116)), 0);
    EXPECT_EQ(aim(probe(3, 3, 87)), 0);
    a.sute_sel = 1;
    // Three calls of the other seat are not enough for type 93, four are, provided a discard slot
    // is chosen.
    fx.seat(1).naki_cnt = 3;
    EXPECT_EQ(aim(probe(3, 3, 93)), 0);
    fx.seat(1).naki_cnt = 4;
    EXPECT_EQ(aim(probe(3, 3, 93)), 1);
    EXPECT_EQ(aim(probe(3, 3, 116)), 1);
    // Stale pairs are planted so that the refusal of type 65 can be seen to wipe the record as
    // well.
    own.xchg.pairs = 3;
    own.xchg.own[0] = 5;
    EXPECT_EQ(aim(probe(3, 3, 65)), 0);
    EXPECT_EQ(own.xchg.pairs, 0);
    EXPECT_EQ(own.xchg.own[0], 0);
    EXPECT_EQ(aim(probe(3, 3, 3)), 1) << "other skills need nothing";
    EXPECT_EQ(cc_waza_set(nullptr, &own, &fx.seat(0), &oth, &fx.seat(1), &a), 0);
    EXPECT_EQ(cc_waza_set(&probe(3), nullptr, &fx.seat(0), &oth, &fx.seat(1), &a), 0);
}

TEST_F(WazaAimTest, DefendingThePlannedDiscardReadsWinningTiles)
{
    mjgamechr& a = fx.actor(0);
    hand(fx.seat(1), {1, 2, 3, 4, 5, 6, 7, 8, 9, 19, 19, 11, 12});  // waits 1s and 4s
    fx.seat(1).naki_cnt = 0;
    fx.seat(1).riti = 1;
    // The planned discard in slot 0 is a 4s, one of the two tiles seat 1 waits for. The read flag
    // checked at the end shows that the verdict came from reading those waits.
    fx.seat(0).hai[0] = hai_make(13, 3);
    a.sute_sel = 0;
    own.team_cnt[TEAM_CNT_PCT_B] = 1;  // may read winning tiles
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(aim(probe(3, 3, 87)), 1);
    EXPECT_EQ(a.cpu.read_flag, 1);
}

}  // namespace
