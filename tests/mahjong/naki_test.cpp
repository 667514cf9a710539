// Call and win availability, applying calls, settlement and riichi.
#include "mahjong/agari.h"
#include "mahjong/naki.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"
#include "mahjong/yaku.h"
#include "mj_fixture.h"
#include "tools/lib/match_check.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class NakiTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        ru3_sys_cur->tumo_max = 70;
        ru3_sys_cur->tumo_cnt = 10;
        ru3_sys_cur->dead_pos = 126;
        for (int p = 0; p < 136; ++p)
            ru3_sys_cur->yama[p].state = YAMA_HIDDEN;
        for (int r = 0; r < 4; ++r) {
            ru3_sys_cur->seat[r].ten = 25000;
            ru3_sys_cur->seat[r].first_turn = 0;
            ru3_sys_cur->seat[r].turn_cnt = 3;
        }
    }
    // Appends a discard of the record to the log.
    hai_code discard(int rec, const std::string& text, uint8_t kind = SUTE_NORMAL)
    {
        hai_code c = pool.codes(text)[0];
        ru3_sys_cur->sute_log[ru3_sys_cur->sute_cnt++] = {c, kind, static_cast<uint8_t>(rec), 0};
        return c;
    }
    seat_rec* seat(int rec) { return &ru3_sys_cur->seat[rec]; }
};

int kind_at(const naki_rec& n, int j) { return hai_kind_of(n.tiles[j]); }

}  // namespace

TEST_F(NakiTest, ChiCandidatesAndWhoMayCall)
{
    seat_rec* s = hand(1, "1245m123p456s789s");
    discard(0, "3m");
    ASSERT_TRUE(tiichk(s));
    ASSERT_EQ(s->kouho_cnt, 3);
    EXPECT_EQ(kind_at(s->kouho[0], 0), 3);
    EXPECT_EQ(kind_at(s->kouho[0], 2), 5);
    EXPECT_EQ(kind_at(s->kouho[1], 0), 2);
    EXPECT_EQ(kind_at(s->kouho[2], 0), 1);
    EXPECT_EQ(s->kouho[1].type, NAKI_CHI);
    EXPECT_EQ(s->kouho[1].from, 0);
    // Across and before the discarder: no chi.
    hand(2, "1245m123p456s789s");
    hand(3, "1245m123p456s789s");
    EXPECT_FALSE(tiichk(seat(2)));
    EXPECT_FALSE(tiichk(seat(3)));
    // With nothing left to draw: no chi or pon, but an open kan and a ron.
    hand(2, "333m123p456s789s1z");
    ru3_sys_cur->tumo_cnt = ru3_sys_cur->tumo_max;
    EXPECT_FALSE(tiichk(s));
    EXPECT_FALSE(ponchk(seat(2)));
    EXPECT_TRUE(minkanchk(seat(2)));
    seat(1)->riti = 1;
    hand(1, "12m123456p456s11z");
    EXPECT_EQ(ronchk(seat(1)), 1);
    // A discard removed from play cannot be taken into a meld.
    ru3_sys_cur->tumo_cnt = 10;
    ru3_sys_cur->sute_log[0].kind |= SUTE_REMOVED;
    EXPECT_FALSE(ponchk(seat(2)));

    // Two seats: the other seat can always chi.
    make_table(MJ_LAYOUT_VS);
    ru3_sys_cur->tumo_max = 36;
    hand(0, "1245m123p456s789s");
    discard(1, "3m");
    EXPECT_TRUE(tiichk(&ru3_sys_cur->seat[0]));
}

TEST_F(NakiTest, FuritenAndRonGuards)
{
    // Waits on 1m and 4m; only the 4m gives a yaku (tanyao, mixed triple run).
    seat_rec* s = hand(1, "23m234p234s555p88s");
    discard(0, "4m");
    EXPECT_EQ(ronchk(s), 1);
    // A discard of a winning kind made earlier: furiten.
    ru3_sys_cur->sute_log[1] = ru3_sys_cur->sute_log[0];
    ru3_sys_cur->sute_log[0] = {pool.take(4), SUTE_NORMAL, 1, 0};
    ru3_sys_cur->sute_cnt = 2;
    EXPECT_EQ(ronchk(s), 0);
    // A 1m discarded earlier completes only without yaku: no furiten.
    ru3_sys_cur->sute_log[0] = {pool.take(1), SUTE_NORMAL, 1, 0};
    EXPECT_EQ(ronchk(s), 1);
    // Riichi: letting a ron pass (1) still allows this discard, not later ones.
    s->ron_grd = 1;
    EXPECT_EQ(ronchk(s), 1);
    hand(2, "123456789m1234p5p");
    ASSERT_TRUE(sute_set(seat(2), seat(2)->hai[13], 0));
    EXPECT_EQ(s->ron_grd, 2);
    EXPECT_EQ(ronchk(s), 0);
    s->ron_grd = 10;
    EXPECT_EQ(ronchk(s), 0);
    // After the seat's own chi or pon no tsumo.
    pool = {};
    s = hand(1, "23m234p234s555p88s4m");
    EXPECT_EQ(tumochk(s), 1);
    s->tumo_ban = 1;
    EXPECT_EQ(tumochk(s), 0);
}

TEST_F(NakiTest, ClosedKanUnderRiichiKeepsTheWaits)
{
    // 111m 234p 567p 789s 5s waits on 5s; the drawn 1m makes a kan that keeps it.
    seat_rec* s = hand(0, "111m234p567p789s5s1m");
    s->riti = 1;
    s->kouho_cnt = 0;
    EXPECT_EQ(ankanchk(s), 1);
    // 2223m 456p 789p 555s waits on 1m, 3m and 4m; a kan of the drawn 2m
    // leaves only 3m and is refused.
    pool = {};
    s = hand(0, "2223m456p789p555s2m");
    s->riti = 1;
    s->kouho_cnt = 0;
    EXPECT_EQ(ankanchk(s), 0);
    s->riti = 0;
    s->kouho_cnt = 0;
    EXPECT_EQ(ankanchk(s), 1);
}

TEST_F(NakiTest, CallsAreApplied)
{
    seat_rec* s = hand(1, "55m123p456s789s11z");
    hai_code d = discard(0, "5m", SUTE_RITI);
    ASSERT_TRUE(ponchk(s));
    naki_rec pon = s->kouho[0];
    ASSERT_EQ(naki_set(s, &pon), 1);
    EXPECT_EQ(s->naki_cnt, 1);
    EXPECT_EQ(s->tumo_ban, 1);
    EXPECT_EQ(ru3_sys_cur->turn, 1);
    EXPECT_EQ(ru3_sys_cur->sute_log[0].kind, SUTE_RITI_PON);
    EXPECT_EQ(ru3_sys_cur->sute_log[0].taker, 1);
    EXPECT_EQ(s->naki[0].tiles[0], d);
    for (int i = 0; i < 16; ++i)
        EXPECT_NE(hai_kind_of(s->hai[i]), 5);
    // Added kan with the drawn tile: the pon becomes a kan; no new meld.
    sute_set(s, s->hai[0], 0);
    hai_sort(s->hai);
    s->hai[tumo_slot(s)] = pool.take(5);
    s->kouho_cnt = 0;
    ASSERT_EQ(kakanchk(s), 1);
    naki_rec add = s->kouho[0];
    ASSERT_EQ(naki_set(s, &add), 1);
    EXPECT_EQ(s->naki_cnt, 1);
    EXPECT_EQ(s->naki[0].type, NAKI_KAKAN);
    EXPECT_EQ(hai_kind_of(s->naki[0].tiles[3]), 5);
    EXPECT_EQ(ru3_sys_cur->kakan_wait, 1);
    // A fifth meld is refused and changes nothing.
    s->naki_cnt = 4;
    ru3_sys before = *ru3_sys_cur;
    naki_rec chi = {NAKI_CHI, 0, 3, s->hai[0], {s->hai[0], s->hai[1], s->hai[2], 0}};
    EXPECT_EQ(naki_set(s, &chi), 0);
    EXPECT_EQ(std::memcmp(&before, ru3_sys_cur, sizeof before), 0);
    // A call of tiles the seat does not hold is refused.
    s->naki_cnt = 1;
    naki_rec fake = {NAKI_ANKAN, 1, 4, 0, {0x21, 0x61, 0xA1, 0xE1}};
    EXPECT_EQ(naki_set(s, &fake), 0);
}

// A double riichi declared on the first discard stands for the hand: a pon
// after the declaration ends the ippatsu only; a call before it leaves a
// plain riichi.
TEST_F(TableTest, DoubleRiichiAndALaterCall)
{
    const struct Case {
        bool call_first;
        int want_id, want_fan;
    } cases[] = {{false, YAKU_WRITI, 2}, {true, YAKU_RITI, 1}};
    for (const Case& c : cases) {
        make_table(MJ_LAYOUT_P4);
        kyoku_init();
        ru3_sys* t = ru3_sys_cur;
        t->tumo_max = 70;
        t->tumo_cnt = 10;
        t->dead_pos = 126;
        for (int p = 0; p < 136; ++p)
            t->yama[p].state = YAMA_HIDDEN;
        for (int r = 0; r < 4; ++r)
            t->seat[r].ten = 25000;
        seat_rec* riichi = hand(0, "123m456p789s11z55z9m");
        seat_rec* caller = hand(2, "99p1357m2468s123z");
        auto pon_of_a_discard = [&] {
            t->sute_log[t->sute_cnt++] = {pool.take(hai_kind_of(caller->hai[0])), SUTE_NORMAL, 1, 0};
            ASSERT_TRUE(ponchk(caller));
            naki_rec pon = caller->kouho[0];
            ASSERT_EQ(naki_set(caller, &pon), 1);
        };
        if (c.call_first)
            pon_of_a_discard();
        ASSERT_TRUE(sute_set(riichi, riichi->hai[13], 1));
        if (!c.call_first)
            pon_of_a_discard();
        ++riichi->turn_cnt;  // its next own turn, the winning draw
        riichi->tumo = 1;
        agari_rec r{};
        yaku_chk_riti(r, riichi);
        std::map<int, int> got;
        for (int i = 0; i < r.yaku_cnt; ++i)
            got[r.yaku[i].id] = r.yaku[i].fan;
        EXPECT_EQ(got.count(YAKU_WRITI + YAKU_RITI - c.want_id), 0u) << c.call_first;
        EXPECT_EQ(got[c.want_id], c.want_fan) << c.call_first;
        EXPECT_EQ(got.count(YAKU_IPPATSU), 0u) << c.call_first;
    }
}

TEST_F(NakiTest, NoKanWithoutAReplacementPlace)
{
    seat_rec* s = hand(0, "1111m234p567p789s5s");
    ru3_sys_cur->yama_top = 0;
    ru3_sys_cur->tumo_pos = 52 + ru3_sys_cur->tumo_cnt;  // the live wall reaches 121
    s->kouho_cnt = 0;
    EXPECT_EQ(ankanchk(s), 1);
    for (int j = 0; j < 4; ++j)
        ru3_sys_cur->yama[122 + j].state = YAMA_TAKEN;
    s->kouho_cnt = 0;
    EXPECT_EQ(ankanchk(s), 0);
    EXPECT_FALSE(kanchk(s));
}

TEST_F(NakiTest, Settlement)
{
    ru3_sys* t = ru3_sys_cur;
    seat_rec* w = seat(1);
    t->agari_no = 1;
    struct Case {
        int winner, points, honba, sticks;
        int want[4];
    } tsumo_cases[] = {
        {1, 1000, 0, 0, {-500, 1100, -300, -300}},
        {1, 2900, 0, 0, {-1500, 3100, -800, -800}},   // the payment rounding
        {1, 5800, 0, 0, {-2900, 5900, -1500, -1500}},
        {1, 7100, 0, 0, {-3600, 7200, -1800, -1800}},
        {1, 8000, 1, 1, {-4100, 9300, -2100, -2100}},
        {0, 2000, 0, 0, {2100, -700, -700, -700}},
    };
    for (const auto& c : tsumo_cases) {
        for (int r = 0; r < 4; ++r)
            t->seat[r].ten = 25000;
        t->agari_no = c.winner;
        t->honba = static_cast<uint8_t>(c.honba);
        t->riti_bou = static_cast<uint8_t>(c.sticks);
        seat_rec* ws = seat(c.winner);
        ws->tumo = 1;
        ws->ron = 0;
        ws->agari_sel.points = c.points;
        agari_ten_pay();
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(t->seat[r].ten_new - 25000, c.want[r]) << c.points << " seat " << r;
    }
    // A ron on a riichi declaration returns the stick.
    t->agari_no = 1;
    t->honba = 0;
    t->riti_bou = 2;
    w->tumo = 0;
    w->ron = 1;
    w->agari_sel.points = 3900;
    seat_rec* d = seat(2);
    d->ten = 24000;
    d->riti = 1;
    d->riti_cnt = 1;
    d->riti_turn = 3;
    d->turn_cnt = 4;
    t->sute_cnt = 0;
    discard(2, "5p", SUTE_RITI);
    agari_ten_pay();
    EXPECT_EQ(t->riti_bou, 1);
    EXPECT_EQ(d->ten_new, 25000 - 3900);
    EXPECT_EQ(w->ten_new, 25000 + 3900 + 1000);
    kyoku_end_agari();
    EXPECT_EQ(t->oya_no, 1);
    EXPECT_EQ(t->honba, 0);

    // Two seats: a tsumo of 8000 with two counters costs the other 8600.
    make_table(MJ_LAYOUT_VS);
    t = ru3_sys_cur;
    t->agari_no = 0;
    t->honba = 2;
    t->seat[0].tumo = 1;
    t->seat[0].agari_sel.points = 8000;
    agari_ten_pay();
    EXPECT_EQ(t->seat[1].ten_new, -8600);
    EXPECT_EQ(t->seat[0].ten_new, 8600);
}

TEST_F(NakiTest, ExhaustiveDrawAndRiichi)
{
    ru3_sys* t = ru3_sys_cur;
    struct Case {
        int tenpai_seats;
        int want_tenpai, want_other;
    } cases[] = {{1, 3000, -1000}, {2, 1500, -1500}, {3, 1000, -3000}};
    for (const Case& c : cases) {
        pool = {};
        for (int r = 0; r < 4; ++r) {
            t->seat[r].ten = 25000;
            hand(r, r >= 4 - c.tenpai_seats ? "123m456p789s1122z" : "1357m2468p13579s");
        }
        ryu_ten_set();
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(t->seat[r].ten_ryu - 25000, r >= 4 - c.tenpai_seats ? c.want_tenpai : c.want_other);
        EXPECT_EQ(t->ryu_kekka, 2);  // the dealer (record 0) is not tenpai
    }
    uint8_t honba = t->honba;
    kyoku_end_ryu();
    EXPECT_EQ(t->honba, honba);

    // Riichi with exactly 1000 points and a closed kan as the only meld.
    pool = {};
    meld(1, NAKI_ANKAN, "1111z");
    seat_rec* s = hand(1, "123m456p789s5s");
    s->ten = 1000;
    EXPECT_TRUE(ritichk(s));
    s->ten = 900;
    EXPECT_FALSE(ritichk(s));
    s->ten = 1000;
    t->rule_mode = RULE_NO_RITI;
    EXPECT_FALSE(ritichk(s));
    t->rule_mode = 0;
    s->naki[0].type = NAKI_PON;
    EXPECT_FALSE(ritichk(s));

    // Discards that keep the hand tenpai.
    pool = {};
    s = hand(2, "123m456p789s1z555z9m");
    EXPECT_EQ(tenpai_sute_flags(s), 2);
    EXPECT_EQ(s->sute_ok[9], 1);   // the 1z
    EXPECT_EQ(s->sute_ok[13], 1);  // the 9m
    EXPECT_TRUE(yakuhai_chk(s, 0x20));   // a dragon
    EXPECT_TRUE(yakuhai_chk(s, 0x5E));   // west, the seat's wind
    EXPECT_TRUE(yakuhai_chk(s, 0x1C));   // east, the round wind
    EXPECT_FALSE(yakuhai_chk(s, 0x1D));  // south
}

TEST_F(NakiTest, ListsAfterADiscard)
{
    hand(1, "55m123p456s789s11z");   // pon
    hand(2, "23m234567p234s88s");    // ron on 1m/4m with tanyao only on 4m
    hand(3, "4m123p456s789s111z2z");
    discard(0, "4m");
    naki_list_make();
    const seat_list& l = ru3_sys_cur->naki_list;
    ASSERT_EQ(l.count, 1);
    EXPECT_EQ(l.rec[0], 2);
    EXPECT_EQ(l.mask[0], MASK_RON);
    EXPECT_EQ(ru3_sys_cur->ron_list.count, 1);
    EXPECT_EQ(ru3_sys_cur->naki_no, SEAT_NONE);
}

// A win is offered exactly when scoring that same win finds a value: the
// table's rule mode and the ron flag are part of the valuation.
TEST_F(NakiTest, WinsAreOfferedOnlyWhenTheyValue)
{
    enum How { TSUMO, RON, ROB };
    struct Case {
        const char* what;
        int rule_mode;
        const char* held;  // 13 tiles (14 for a tsumo)
        const char* win;   // the discard or the robbed kan tile
        How how;
        bool offered;
    } cases[] = {
        {"thirteen orphans tsumo", RULE_NONE, "19m19p19s1234567z1m", "", TSUMO, true},
        {"thirteen orphans tsumo, no yakuman", RULE_NO_YAKUMAN, "19m19p19s1234567z1m", "", TSUMO, false},
        {"thirteen orphans ron, no yakuman", RULE_NO_YAKUMAN, "19m19p19s1234567z", "1m", RON, false},
        {"plain tanyao tsumo", RULE_NONE, "23m234p234s555p88s4m", "", TSUMO, true},
        {"plain tanyao tsumo, yakuman only", RULE_YAKUMAN_ONLY, "23m234p234s555p88s4m", "", TSUMO, false},
        {"plain tanyao ron, yakuman only", RULE_YAKUMAN_ONLY, "23m234p234s555p88s", "4m", RON, false},
        {"plain hand robbing a kan, yakuman only", RULE_YAKUMAN_ONLY, "23m234p234s555p88s", "4m", ROB, false},
        // The discard completes the third concealed triplet: it is an open
        // one, so no three concealed triplets and no yaku at all.
        {"triplet completed by the discard", RULE_NONE, "111m222p99p33s456s", "3s", RON, false},
        {"the same triplet drawn", RULE_NONE, "111m222p99p33s456s3s", "", TSUMO, true},
        // Robbing a kan is a yaku of its own.
        {"the same tile robbed from a kan", RULE_NONE, "111m222p99p33s456s", "3s", ROB, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_table(MJ_LAYOUT_P4);
        ru3_sys* t = ru3_sys_cur;
        t->tumo_max = 70;
        t->tumo_cnt = 10;
        for (int r = 0; r < 4; ++r) {
            t->seat[r].ten = 25000;
            t->seat[r].turn_cnt = 3;
            t->seat[r].first_turn = 0;
        }
        t->rule_mode = static_cast<uint8_t>(c.rule_mode);
        seat_rec* s = hand(1, c.held);
        int got = 0;
        if (c.how == TSUMO) {
            s->tumo = 1;
            got = tumochk(s);
        } else {
            hai_code tile = discard(0, c.win);
            if (c.how == RON) {
                got = ronchk(s);
            } else {
                t->kakan_wait = 1;
                t->kakan_hai = tile;
                got = tyankanchk(s);
            }
        }
        EXPECT_EQ(got != 0, c.offered);
        // Scoring the declared win agrees with the offer.
        t->agari_no = 1;
        s->ron = c.how != TSUMO;
        s->tyankan = c.how == ROB;
        agari_ten_set();
        EXPECT_EQ(s->agari_sel.points > 0, c.offered);
        EXPECT_EQ(s->ron, c.how != TSUMO);  // the tests leave the flags as they were
    }
}

TEST_F(NakiTest, AWinOfNoValueIsNotPaid)
{
    ru3_sys* t = ru3_sys_cur;
    t->agari_no = 1;
    t->honba = 2;
    t->riti_bou = 1;
    seat_rec* w = seat(1);
    w->riti = 1;
    w->tumo = 1;
    w->agari_sel.points = 0;
    agari_ten_pay();
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(t->seat[r].ten_new, 25000) << "seat " << r;
    EXPECT_EQ(t->riti_bou, 1);
    EXPECT_EQ(t->ura_open[0], 0);
}

// A table state whose discard count runs past the log (it arrives whole
// from a seat's copy) reads the log's last entry, never beyond it.
TEST_F(NakiTest, DiscardCountBeyondTheLog)
{
    ru3_sys* t = ru3_sys_cur;
    hand(1, "55m123p456s789s11z");
    hand(2, "23m234567p234s88s");
    for (int i = 0; i < 136; ++i)
        t->sute_log[i] = {pool.take(1 + i % 9), SUTE_NORMAL, 0, 0};
    t->sute_log[135] = {0x85, SUTE_NORMAL, 0, 0};  // a 5m, copy 2
    t->sute_cnt = 200;
    ASSERT_EQ(sute_last(), &t->sute_log[135]);
    EXPECT_EQ(sute_last_hai(), 0x85);
    naki_list_make();
    EXPECT_TRUE(ponchk(seat(1)));
    EXPECT_FALSE(tiichk(seat(2)));
    EXPECT_EQ(ronchk(seat(2)), 0);
    naki_rec pon = seat(1)->kouho[0];
    ASSERT_EQ(naki_set(seat(1), &pon), 1);
    EXPECT_EQ(t->sute_log[135].kind, SUTE_PON);
}

// A pon takes the first two held tiles of the discard's kind and an open
// kan the first three, wherever they lie among the sixteen slots; with one
// tile fewer the call is not offered.
TEST_F(NakiTest, PonAndOpenKanNeedTwoAndThreeHeldTilesOfTheKind)
{
    const hai_code d = discard(0, "5p");
    const int kind = hai_kind_of(d);
    struct Case {
        std::vector<int> slots;  // where the held copies lie
        bool pon, kan;
    };
    const Case cases[] = {
        {{}, false, false},          {{3}, false, false},         {{15}, false, false},
        {{0, 13}, true, false},      {{7, 14}, true, false},      {{2, 9, 12}, true, true},
        {{1, 14, 15}, true, true},
    };
    for (const Case& c : cases) {
        seat_rec* s = hand(1, "1m2m3m7m8m9m1s2s3s7s8s9s1z");
        for (size_t i = 0; i < c.slots.size(); ++i)
            s->hai[c.slots[i]] = static_cast<hai_code>(hai_make(kind, static_cast<int>(i) + (hai_copy_of(d) <= static_cast<int>(i) ? 1 : 0)));
        const std::string name = "copies in " + std::to_string(c.slots.size()) + " slots, first " +
                                 std::to_string(c.slots.empty() ? -1 : c.slots[0]);
        ASSERT_EQ(ponchk(s), c.pon) << name;
        if (c.pon) {
            EXPECT_EQ(s->kouho[0].tiles[1], s->hai[c.slots[0]]) << name;
            EXPECT_EQ(s->kouho[0].tiles[2], s->hai[c.slots[1]]) << name;
        }
        s->kouho_cnt = 0;
        ASSERT_EQ(minkanchk_add(s) != 0, c.kan) << name;
        if (c.kan) {
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(s->kouho[0].tiles[j], s->hai[c.slots[j]]) << name;
        }
    }
}
