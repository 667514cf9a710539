/*
 * Checks what a discard does when the team's members have cards equipped: card_sute_set applies
 * the cards whose suit matches the tile, changing gauges, points, counters, skill waits or
 * effects, and queues popups in g_kouka_draw. The tests that apply effects work on a fresh
 * skill_table, while the points ledger is reset by hand. team_dora_gauge is tested apart, because
 * it depends on the dora indicators in the wall and on effect 188 instead of cards.
 */
#include "match/card_effects.h"

#include <gtest/gtest.h>

#include "match/ten_ledger.h"
#include "skill_table.h"
#include "skills/kouka.h"

namespace {

// Card ids by suit block (characters, bamboos, circles, honours) and place.
int card(int suit, int place) { return 27 + 21 * suit + place; }

const hai_code man5 = hai_make(5, 0);
const hai_code sou5 = hai_make(14, 0);
const hai_code pin5 = hai_make(23, 0);

TEST(CardTables, SuitsAndAmounts)
{
    // A suit block is 21 ids long, so its edges are tested: 27 is place 0 of suit 0, 47 its place
    // 20, and 48 place 0 of suit 1. Ids outside 27 to 110 give suit -1 and amount 0.
    struct {
        int id, suit, amount;
    } const cases[] = {
        {26, -1, 0}, {27, 0, 10}, {29, 0, 5}, {32, 0, 1000}, {47, 0, 0}, {48, 1, 10},
        {69, 2, 10}, {90, 3, 10}, {110, 3, 0}, {111, -1, 0}, {139, -1, 0}, {140, -1, 0},
        {-5, -1, 0}, {100000, -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(card_suit(c.id), c.suit) << c.id;
        EXPECT_EQ(card_amount(c.id), c.amount) << c.id;
    }
}

TEST(CardSuteSet, GaugeCardsFireOnTheirSuitOnly)
{
    skill_table t;
    btl_member& m = t.member(0, 0);
    m.equip_kouka[0] = card(2, 3);
    m.equip_kouka[3] = card(2, 3);
    card_sute_set(&t.team(0), &t.seat(0), sou5);
    EXPECT_EQ(t.team(0).gauge, 0);
    card_sute_set(&t.team(0), &t.seat(0), pin5);
    EXPECT_EQ(t.team(0).gauge, 10) << "two circle cards of place 3, 5 each";
    EXPECT_EQ(kouka_draw_count(), 2);
    EXPECT_EQ(g_kouka_draw.req[0].type, 113);
    // The popup carries the member id from the holder slot, although the cards were put on member
    // 0.
    EXPECT_EQ(g_kouka_draw.req[0].member_id, t.member(0, TEAM_HOLDER_SLOT).member_id);
}

TEST(CardSuteSet, PointsBackUpToTheStartingScore)
{
    // card(0, 5) is id 32, worth 1000. From 24600 only 400 is paid, because the gain stops at
    // 25000; a score of 30000 is not pulled down to it.
    struct {
        int32_t ten;
        int32_t after;
    } const cases[] = {{20000, 21000}, {24600, 25000}, {25000, 25000}, {30000, 30000}};
    for (const auto& c : cases) {
        skill_table t;
        ten_ledger_reset();
        t.seat(0).ten = c.ten;
        t.member(0, 1).equip_kouka[2] = card(0, 5);
        card_sute_set(&t.team(0), &t.seat(0), man5);
        EXPECT_EQ(t.seat(0).ten, c.after) << c.ten;
        EXPECT_EQ(ten_ledger(), c.after - c.ten) << c.ten << ": the change is in the ledger";
        EXPECT_EQ(kouka_draw_count(), c.after != c.ten ? 1 : 0) << c.ten;
    }
    ten_ledger_reset();
}

TEST(CardSuteSet, OtherPlaces)
{
    skill_table t;
    mjbtlteam& own = t.team(0);
    mjbtlteam& other = t.team(1);
    btl_member& m = t.member(0, 0);
    other.gauge = 3;
    m.card_num[2] = 5;   // place 6 raises counter 2: already full
    m.card_num[0] = 4;   // place 7 raises counter 0
    m.waza_count = 2;
    m.waza[0].wait = 2;
    effect_put(m, 51, 1);  // poison: category 216 removes it
    m.equip_kouka[0] = card(3, 4);
    m.equip_kouka[1] = card(3, 6);
    m.equip_kouka[2] = card(3, 7);
    m.equip_kouka[3] = card(3, 9);
    m.equip_kouka[4] = card(3, 10);
    card_sute_set(&own, &t.seat(0), hai_make(HAI_TON, 0));
    EXPECT_EQ(other.gauge, 0) << "place 4 lowers the other team's gauge, not below 0";
    EXPECT_EQ(m.card_num[2], 5);
    EXPECT_EQ(m.card_num[0], 5);
    // A wait drops by 1 and stops at 0: 2 becomes 1, and the second skill's 0 stays.
    EXPECT_EQ(m.waza[0].wait, 1);
    EXPECT_EQ(m.waza[1].wait, 0);
    int types[KOUKA_DRAW_MAX] = {};
    for (int i = 0; i < kouka_draw_count(); ++i)
        types[i] = g_kouka_draw.req[i].type;
    EXPECT_EQ(kouka_draw_count(), 3 + (kouka_cat_chk(216, 51) ? 1 : 0));
    EXPECT_EQ(types[0], 114);
    EXPECT_EQ(types[1], 118) << "no popup for the full counter";
    EXPECT_EQ(types[2], 132);
}

TEST(CardSuteSet, AFullPopupQueueStillAppliesEveryEffect)
{
    skill_table t;
    // Fills the queue to its limit first, so the cards below find no room for their popups.
    for (int i = 0; i < KOUKA_DRAW_MAX; ++i)
        kouka_draw_set(t.member(1, 0), 1, i, 0);
    t.seat(0).ten = 10000;
    btl_member& m = t.member(0, 0);
    m.equip_kouka[0] = card(1, 3);
    m.equip_kouka[1] = card(1, 5);
    m.equip_kouka[2] = card(1, 8);
    card_sute_set(&t.team(0), &t.seat(0), sou5);
    EXPECT_EQ(t.team(0).gauge, 5);
    EXPECT_EQ(t.seat(0).ten, 11000);
    EXPECT_EQ(m.card_num[1], 1);
    EXPECT_EQ(kouka_draw_count(), KOUKA_DRAW_MAX);
    ten_ledger_reset();
}

TEST(TeamDoraGauge, OncePerDiscardOfADoraKind)
{
    skill_table t;
    ru3_sys& s = t.g->sys;
    s.dead_pos = 10;
    s.dora_cnt = 3;
    // Shown indicators stand two wall places apart, here at 10, 12 and 14. All three point to
    // 5-man, yet the gauge gains 7 + 2 = 9 once, not 27.
    for (int k = 0; k < 3; ++k)
        s.yama[10 + 2 * k].hai = hai_make(4, k);  // three indicators of 4-man: 5-man is dora
    s.yama[11].hai = hai_make(HAI_MAN1, 0);         // an ura indicator counts for nothing
    effect_put(t.member(0, 0), 188, 7);
    effect_put(t.member(0, 1), 188, 2);
    team_dora_gauge(&t.team(0), man5);
    EXPECT_EQ(t.team(0).gauge, 9);
    team_dora_gauge(&t.team(0), hai_make(2, 0));
    EXPECT_EQ(t.team(0).gauge, 9);
    // 95 + 9 would be 104, so this reaches the cap of 99.
    t.team(0).gauge = 95;
    team_dora_gauge(&t.team(0), man5);
    EXPECT_EQ(t.team(0).gauge, 99);
}

}  // namespace
