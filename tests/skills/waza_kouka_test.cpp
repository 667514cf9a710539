// The skill engine on the headless skill table: every tile stays in one
// place, the table-state stack stays balanced, the battle-log lines are the
// system's own, and the routines around the engine keep their bounds.
#include "skills/waza_kouka.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/rand.h"
#include "mahjong/tumo.h"
#include "match/ser_lookup.h"
#include "skills/kouka.h"
#include "skills/kouka_query.h"
#include "skills/kouka_type.h"
#include "skills/schk.h"
#include "tools/lib/match_check.h"
#include "tools/lib/skill_fixture.h"

namespace {

// Drives the skill engine on a seeded headless table and checks what it leaves behind. An engine
// test fills a team's act through cc_set_waza, copies it into the game's req, calls waza_kouka_on
// and then reads the team's log text, its result code and the tiles. Tests that call the table
// routines directly push the game's table onto the ru3_sys stack first and pop it afterwards,
// because the push and pop must balance. The tile check returns the first fault text it finds and
// looks at the wall order only when the tile places are in order.
std::string tiles_fault(ser_game& g)
{
    std::string f = tile_places_fault(&g.sys);
    if (f.empty())
        f = yama_perm_fault(&g.sys);
    return f;
}

struct WazaKoukaTest : ::testing::Test {
    // GoogleTest builds a new fixture object for each test, so changes to this table do not reach
    // the next test. Global state such as g_waza_eng is not covered by that.
    skill_fixture fx{3};
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a table that
    // was not built.
    void SetUp() override { ASSERT_TRUE(fx.ok()); }
    // Makes the skill the referee's pending request, as a seat's choice does.
    void request(waza_rec& w)
    {
        // The request is a copy of the team's act, so a test may alter game().req afterwards
        // without touching the act itself.
        cc_set_waza(w, fx.team(0), &fx.team(1), nullptr, 0);
        fx.game().req = fx.team(0).act;
    }
};

TEST(WazaText, AppendsWholeCharactersWithinItsCapacity)
{
    // Eight bytes hold seven characters of text and the terminator. After "ab" and two double-byte
    // characters six bytes are used; a third one would need bytes seven and eight and leave no
    // room for the terminator.
    char buf[8] = {};
    EXPECT_EQ(sj_cat(buf, sizeof buf, "ab"), 2u);
    EXPECT_EQ(sj_cat(buf, sizeof buf, "ドラ山"), 4u);  // the third character would pass the end
    EXPECT_STREQ(buf, "abドラ");
    // The one byte still free takes a single-byte character, and the next append reports 0 bytes
    // written and leaves the text as it was.
    EXPECT_EQ(sj_cat(buf, sizeof buf, "x"), 1u);
    EXPECT_EQ(sj_cat(buf, sizeof buf, "y"), 0u);
    EXPECT_EQ(std::strlen(buf), 7u);
    char num[32] = {};
    sj_num_cat(num, sizeof num, 120);
    EXPECT_STREQ(num, "１２０");
    // 600 double-byte characters are 1200 bytes, more than the line holds. The last usable byte
    // stays empty, since half a character is never written.
    char longline[WAZA_LINE_CAP] = {};
    for (int i = 0; i < 600; ++i)
        sj_cat(longline, sizeof longline, "牌");
    EXPECT_EQ(std::strlen(longline), WAZA_LINE_CAP - 2);  // 1022 bytes: 511 whole characters
}

TEST_F(WazaKoukaTest, BonusTextNamesTheDoraAndAddsTheBonusesOnce)
{
    waza_rec w = {};
    w.lv_param[3] = 2;
    char out[WAZA_BONUS_CAP];
    // bonus_state sits in the global engine record, so a value left by an earlier call has to be
    // reset before the text is built.
    g_waza_eng.bonus_state = 0;
    ASSERT_TRUE(ru3_sys_push(&fx.game().sys));
    EXPECT_EQ(waza_bonus_text(&w, out, sizeof out, &fx.team(0), &fx.seat(0), 1, 0), 1);
    EXPECT_STREQ(out, "ドラ山が２枚めくれた！！");
    // The skill and the arguments stay as they were; hiding the dora must bring the count of
    // reported bonuses from 1 down to 0.
    fx.game().sys.dora_hide = 1;
    EXPECT_EQ(waza_bonus_text(&w, out, sizeof out, &fx.team(0), &fx.seat(0), 1, 0), 0);
    fx.game().sys.dora_hide = 0;

    waza_rec b = {};
    b.lv_param[0] = 10;  // tsumo
    b.lv_param[4] = 5;   // tenpai
    // The bonus is compared as a rise over this value, read after both of the calls below. The
    // line puts tenpai before tsumo although tsumo has the lower lv_param index.
    const int before = fx.team(0).bonus_tsumo;
    g_waza_eng.bonus_state = 0;
    EXPECT_EQ(waza_bonus_text(&b, out, sizeof out, &fx.team(0), &fx.seat(0), 2, 1), 2);
    EXPECT_STREQ(out, "テンパイが＋５％、ツモアガリが＋１０％された！！");
    EXPECT_EQ(waza_bonus_text(&b, out, sizeof out, &fx.team(0), &fx.seat(0), 2, 1), 2);
    EXPECT_EQ(fx.team(0).bonus_tsumo, before + 20);
    ru3_sys_pop();
}

TEST_F(WazaKoukaTest, SlotsGaugeAndRate)
{
    mjbtlteam& t = fx.team(0);
    waza_rec w = {};
    w.kouka_type = 107;  // slot 30
    // A larger running value is kept (5 stays against 3) and a smaller one gives way (2 becomes
    // 40). 150 stays, but 250 is replaced by 3 although it is larger, and a negative value counts
    // as free.
    struct {
        int old, v, want;
    } rows[] = {{150, 3, 150}, {250, 3, 3}, {5, 3, 5}, {-4, 3, 3}, {2, 40, 40}};
    for (auto r : rows) {
        t.team_cnt[30] = r.old;
        kouka_slot_set(&t, &w, r.v);
        EXPECT_EQ(t.team_cnt[30], r.want) << r.old << " " << r.v;
    }
    // A type without a slot must be accepted by the call; the counters are set anew right after
    // it.
    w.kouka_type = 1;  // no slot
    kouka_slot_set(&t, &w, 9);
    // Every slot from 30 to 37 is emptied first, so the break below can find only the two values
    // set next. It clears the 20, leaves the 150 and reports one broken slot.
    for (int s : {30, 31, 32, 33, 34, 35, 36, 37})
        t.team_cnt[s] = 0;
    t.team_cnt[30] = 150;
    t.team_cnt[31] = 20;
    EXPECT_EQ(kouka_slot_break(&t), 1);
    EXPECT_EQ(t.team_cnt[30], 150);
    EXPECT_EQ(t.team_cnt[31], 0);

    // The gauge is held within 0 to 99: 95 + 10 stops at 99, and 99 - 200 stops at 0.
    t.gauge = 95;
    team_gauge_add(&t, 10);
    EXPECT_EQ(t.gauge, 99);
    team_gauge_add(&t, -200);
    EXPECT_EQ(t.gauge, 0);
    // A null team must be accepted without a crash.
    team_gauge_add(nullptr, 5);

    // Rates of 100 and 0 are the ends of the range and must not depend on luck; repeating the
    // check gives an error of one at either end a chance to show.
    for (int i = 0; i < 250; ++i) {
        EXPECT_EQ(waza_rate_chk(100), 1);
        EXPECT_EQ(waza_rate_chk(0), 0);
    }
}

TEST_F(WazaKoukaTest, BarredListStopsAtItsSixteenBytes)
{
    seat_rec& s = fx.seat(0);
    // Setting starts the list with one tile, adding appends to it, and ban_arg keeps the argument
    // of the latest call, here 4 in place of 3.
    seat_bar_set(&s, 5, 3);
    seat_bar_add(&s, 6, 4);
    EXPECT_EQ(s.ban_cnt, 2);
    EXPECT_EQ(s.ban_hai[0], 5);
    EXPECT_EQ(s.ban_hai[1], 6);
    EXPECT_EQ(s.ban_arg, 4);
    // Two entries are present, so 14 of these 30 calls fill the list to 16 and the other 16 are
    // dropped. The same tile is stored again each time, as duplicates are not merged.
    for (int i = 0; i < 30; ++i)
        seat_bar_add(&s, 7, 1);
    EXPECT_EQ(s.ban_cnt, 16);
    EXPECT_EQ(s.kouho_cnt, 0) << "the next field is untouched";
}

TEST_F(WazaKoukaTest, HandRoutinesKeepEveryTileInOnePlace)
{
    ser_game& g = fx.game();
    // Kept to prove at the end that the routines left the table stack as deep as they found it.
    const int depth = ru3_sys_stack.depth;
    ASSERT_TRUE(ru3_sys_push(&g.sys));
    seat_rec& s = g.sys.seat[0];

    // A closed kan made of four hand tiles, then every meld back into the hand.
    naki_rec& kan = s.naki[0];
    kan = {};
    kan.type = NAKI_ANKAN;
    kan.count = 4;
    // The tiles are moved, not copied: a tile left in the hand as well would be in two places and
    // fail the check below. They need not be four of a kind, because only their places matter
    // here.
    for (int j = 0; j < 4; ++j) {
        kan.tiles[j] = s.hai[j];
        s.hai[j] = 0;
    }
    kan.hai = kan.tiles[0];
    s.naki_cnt = 1;
    ASSERT_EQ(tiles_fault(g), "");
    // The code is read before the meld is dissolved. A hand that takes back a kan gets three of
    // its tiles, and the fourth goes out of play.
    const hai_code fourth = kan.tiles[3];
    // The old count is also the index at which the next removed tile is stored.
    const int removed = g.sys.jogai_cnt;
    naki_vanish(&s);
    EXPECT_EQ(s.naki_cnt, 0);
    EXPECT_EQ(g.sys.jogai_cnt, removed + 1);
    EXPECT_EQ(g.sys.jogai[removed], fourth);
    EXPECT_EQ(tiles_fault(g), "");

    // An added kan answered by a counter skill becomes its pon again.
    hai_code before[16];
    std::memcpy(before, s.hai, 16);
    naki_rec& pon = s.naki[0];
    pon = {};
    pon.type = NAKI_KAKAN;
    // The count stays at 3 although four tiles are stored; the added tile is the one in tiles[3].
    pon.count = 3;
    for (int j = 0; j < 4; ++j) {
        pon.tiles[j] = s.hai[j];
        s.hai[j] = 0;
    }
    // hai_old becomes the hand as it stands without the four meld tiles, and the next line puts
    // the added tile back into slot 0. kan_undo must make the live hand equal to this copy byte
    // for byte.
    std::memcpy(s.hai_old, s.hai, 16);
    s.hai_old[0] = pon.tiles[3];  // the hand before the added kan held the fourth tile
    s.naki_cnt = 1;
    // kakan_hai names the tile being added to the pon, which is what the counter skill answers; it
    // is reset after the check so the later steps start without a pending kan.
    g.sys.kakan_hai = pon.tiles[3];
    ASSERT_EQ(tiles_fault(g), "");
    kan_undo(&s);
    EXPECT_EQ(s.naki_cnt, 1);
    EXPECT_EQ(s.naki[0].type, NAKI_PON);
    EXPECT_EQ(s.naki[0].tiles[0], before[0]);
    EXPECT_EQ(s.naki[0].tiles[2], before[2]);
    // The fourth meld slot must be emptied, or the returned tile would be both in the meld and in
    // the hand.
    EXPECT_EQ(s.naki[0].tiles[3], 0);
    EXPECT_EQ(std::memcmp(s.hai, s.hai_old, 16), 0);
    EXPECT_EQ(tiles_fault(g), "");
    g.sys.kakan_hai = 0;

    // Re-deal with the pon left as a meld, then wreck; the rivers last.
    hand_redeal(&s);
    EXPECT_EQ(tiles_fault(g), "");
    hand_wreck(&s);
    EXPECT_EQ(tiles_fault(g), "");
    // The pop comes first, so ser_river_clear runs with the stack as the test found it, and its
    // result is read straight from the game's table.
    ru3_sys_pop();
    ser_river_clear();
    EXPECT_EQ(g.sys.sute_cnt, 0);
    EXPECT_EQ(tiles_fault(g), "");
    EXPECT_EQ(ru3_sys_stack.depth, depth);
}

TEST_F(WazaKoukaTest, RedealBuildsTripletsFromTheWall)
{
    ser_game& g = fx.game();
    ASSERT_TRUE(ru3_sys_push(&g.sys));
    seat_rec& s = g.sys.seat[1];
    // The number of tiles held is counted first, because the re-deal must return the same number.
    int n = 0;
    for (int i = 0; i < 16; ++i)
        n += s.hai[i] != 0;
    ASSERT_EQ(hand_redeal(&s), 1);
    int cnt[HAI_TABLE] = {}, m = 0;
    for (int i = 0; i < 16; ++i)
        if (s.hai[i]) {
            ++cnt[hai_kind_of(s.hai[i])];
            ++m;
        }
    EXPECT_EQ(m, n);
    int trips = 0;
    // A kind counts once however many tiles it has beyond three.
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        trips += cnt[k] >= 3;
    // As many triplets are expected as the hand can hold, up to four: 13 tiles give 13 / 3 = 4, 10
    // tiles give 3.
    EXPECT_GE(trips, n / 3 > 4 ? 4 : n / 3);
    EXPECT_EQ(tiles_fault(g), "");
    ru3_sys_pop();
}

TEST_F(WazaKoukaTest, SuteRemoveTakesOnlyRiverTilesOnce)
{
    ser_game& g = fx.game();
    ASSERT_TRUE(ru3_sys_push(&g.sys));
    ASSERT_GT(g.sys.sute_cnt, 0);
    // The code is copied out first, since removal may change the log entry it came from.
    const hai_code c = g.sys.sute_log[0].hai;
    const int removed = g.sys.jogai_cnt;
    sute_remove(c);
    // The second removal of the same tile must do nothing, so the count of removed tiles rises by
    // one and not by two.
    sute_remove(c);
    EXPECT_EQ(g.sys.jogai_cnt, removed + 1);
    sute_remove(g.sys.seat[0].hai[0]);  // a hand tile is no river tile
    EXPECT_EQ(g.sys.jogai_cnt, removed + 1);
    EXPECT_EQ(tiles_fault(g), "");
    ru3_sys_pop();
}

TEST_F(WazaKoukaTest, AMissingKeyChangesNothingAndANullifiedTeamGetsItsLine)
{
    ser_game& g = fx.game();
    // This is a copy of the member's skill; the engine has to find the skill by the uniq_id in the
    // request, which the test then spoils.
    waza_rec w = fx.member(0, 0).waza[0];
    request(w);
    g.req.waza.uniq_id = 999999;
    EXPECT_EQ(waza_kouka_on(), 0);
    EXPECT_EQ(g.req.active, 1) << "the request stays";

    request(w);
    fx.team(0).kekka.nullify = 1;
    // The result is 0 here too, as with the missing key. The difference is that this time the
    // request is used up and a line is written.
    EXPECT_EQ(waza_kouka_on(), 0);
    EXPECT_EQ(fx.team(0).log.result, WAZA_LOG_NULLIFIED);
    const std::string want = std::string(fx.member(0, 0).name) + "の" + w.name + "は無効化された！！";
    EXPECT_EQ(std::string(fx.team(0).log.text), want);
    EXPECT_EQ(g.req.active, 0);
    fx.team(0).kekka.nullify = 0;

    request(w);
    // nullify was cleared just above, so the 1 found afterwards was set by this call.
    EXPECT_EQ(waza_kouka_miss(), 1);
    EXPECT_EQ(fx.team(0).log.result, WAZA_LOG_UNUSABLE);
    EXPECT_EQ(std::string(fx.team(0).log.text), std::string(fx.member(0, 0).name) + "は" + w.name + "を使用できない！！");
    EXPECT_EQ(fx.team(0).kekka.nullify, 1);
}

TEST_F(WazaKoukaTest, DestructionGuardPierceAndProtection)
{
    const std::string owner = fx.member(0, 0).name;
    const std::string target = fx.member(1, 0).name;
    // The guard counter alone stops the destruction, and piercing gets past it, as the last row
    // shows. Effect 235 stops a skill with or without piercing, but the report differs: with
    // piercing the result is WAZA_LOG_GUARDED and the target is named, without it the result is
    // WAZA_LOG_APPLIED and the owner is said to have failed.
    struct {
        int guard;      // the other team's destruction-guard counter
        int pierce;     // the skill pierces (slot effect 126)
        int e235;       // the other side carries effect 235
        uint32_t result;
        std::string line;
        bool changed;
    } rows[] = {
        {1, 0, 0, WAZA_LOG_GUARDED, target + "は、牌の破壊を防いだ！！", false},
        {0, 1, 1, WAZA_LOG_GUARDED, target + "は、牌の破壊を防いだ！！", false},
        {0, 0, 1, WAZA_LOG_APPLIED, owner + "は相手の牌を破壊しようとしたが防がれた！！", false},
        {1, 1, 0, WAZA_LOG_APPLIED, owner + "は相手の牌を破壊した！！", true},
    };
    for (const auto& r : rows) {
        // Each row needs its own table, since a destroyed hand or an added effect would spoil the
        // next row. The seed equals that of fx, so the names taken from fx fit this table too.
        skill_fixture f2{3};
        ASSERT_TRUE(f2.ok());
        waza_rec& v = f2.member(0, 0).waza[0];
        v.kind = 10;
        // With the skill's own effect lines emptied, the log holds nothing but the outcome of the
        // destruction.
        std::memset(v.sub, 0, sizeof v.sub);
        v.slot_kouka = r.pierce ? 126 : 0;
        f2.team(1).destroy_grd = r.guard;
        if (r.e235)
            kouka_add(f2.member(1, 0), member_key_of(f2.member(0, 0)), 1, 235, 5, 1, 0);
        uint8_t before[14];
        std::memcpy(before, f2.seat(1).hai, 14);
        cc_set_waza(v, f2.team(0), &f2.team(1), nullptr, 0);
        f2.game().req = f2.team(0).act;
        EXPECT_EQ(waza_kouka_on(), 1);
        EXPECT_EQ(f2.team(0).log.result, r.result) << r.line;
        EXPECT_EQ(std::string(f2.team(0).log.text), r.line);
        EXPECT_EQ(std::memcmp(before, f2.seat(1).hai, 14) != 0, r.changed) << r.line;
        EXPECT_EQ(tiles_fault(f2.game()), "");
    }
}

TEST_F(WazaKoukaTest, RandomDestructionWithoutItsCountDestroysNothing)
{
    waza_rec& w = fx.member(0, 0).waza[0];
    w.kind = 9;
    w.waza_id = 12;
    std::memset(w.sub, 0, sizeof w.sub);
    uint8_t before[14];
    std::memcpy(before, fx.seat(1).hai, 14);
    request(w);
    // A return of 1 says that the engine dealt with the request, not that the skill succeeded;
    // only the line tells the outcome.
    EXPECT_EQ(waza_kouka_on(), 1);
    EXPECT_EQ(std::string(fx.team(0).log.text),
              std::string(fx.member(0, 0).name) + "は相手の牌を破壊しようとしたが防がれた！！");
    EXPECT_EQ(tiles_fault(fx.game()), "");
}

TEST_F(WazaKoukaTest, KindLinesAndTheirChanges)
{
    mjbtlteam& t = fx.team(0);
    const std::string name = fx.member(0, 0).name;
    waza_rec& w = fx.member(0, 0).waza[0];
    std::memset(w.lv_param, 0, sizeof w.lv_param);

    w.kind = 7;
    w.lv_param[0] = 50;  // bonuses do not change the line
    request(w);
    ASSERT_EQ(waza_kouka_on(), 1);
    EXPECT_EQ(std::string(t.log.text), name + "は積み込んだ！！");
    EXPECT_EQ(t.bonus_tsumo, 50);

    // Kind 15 with effect type 19 adds the count once.
    std::memset(w.lv_param, 0, sizeof w.lv_param);
    w.kind = 15;
    w.kouka_type = 19;
    w.lv_param[5] = 3;
    const int before = t.tumo_sel[TUMO_SEL_COUNT];
    request(w);
    ASSERT_EQ(waza_kouka_on(), 1);
    EXPECT_EQ(t.tumo_sel[TUMO_SEL_COUNT], before + 3);
    EXPECT_EQ(std::string(t.log.text), name + "達はCR好きな牌が３回選べるようになった");

    // Kind 28 without destroyed marks.
    w.kind = 28;
    w.kouka_type = 0;
    // The marks are emptied because this kind works on destroyed tiles; with none marked it
    // reports that it had no effect.
    std::memset(fx.seat(0).slot_mark, 0, 16);
    request(w);
    ASSERT_EQ(waza_kouka_on(), 1);
    EXPECT_EQ(std::string(t.log.text), name + "の配牌に効果がなかった！");

    // A shorter line after a longer one leaves no bytes of the longer behind
    // (the record's bytes and its check sums are compared between runs).
    const auto tail_clear = [&t] {
        const size_t n = std::strlen(t.log.text);
        for (size_t i = n; i < sizeof t.log.text; ++i)
            if (t.log.text[i] != 0)
                return false;
        return true;
    };
    EXPECT_TRUE(tail_clear());

    // Short variant: hand rollback.
    w.kind = 3;
    w.kouka_type = 118;
    request(w);
    ASSERT_EQ(waza_kouka_on_b(nullptr), 1);
    EXPECT_EQ(std::string(t.log.text), "この局の開始まで戻す！！");
    EXPECT_TRUE(tail_clear());
    // The engine leaves the rollback as a jump request in mst_jump, and the tiles must be in order
    // at that point.
    EXPECT_EQ(fx.game().mst_jump, MST_ROLLBACK);
    EXPECT_EQ(tiles_fault(fx.game()), "");
}

TEST(WazaXchg, PairsStopAtCapacityAndABadCountReadsAsItsBound)
{
    waza_xchg_rec x{};
    x.limit = 3;
    x.want = 5;
    x.pick = 9;
    // Own codes run from 1 to 136 while the taken ones run from 135 down to 0, so the first pair
    // takes tile 135.
    for (int i = 0; i < WAZA_XCHG_MAX; ++i)
        ASSERT_TRUE(waza_xchg_push(x, static_cast<uint8_t>(i % 136 + 1), static_cast<uint8_t>(135 - i % 136)));
    EXPECT_FALSE(waza_xchg_push(x, 1, 2));
    EXPECT_EQ(waza_xchg_count(x), WAZA_XCHG_MAX);
    EXPECT_TRUE(waza_xchg_taken(x, 135));
    // Code 0 means no tile and must not be reported as taken, even if a pair holds a 0.
    EXPECT_FALSE(waza_xchg_taken(x, 0));
    x.pairs = -4;
    EXPECT_EQ(waza_xchg_count(x), 0);
    x.pairs = 9999;
    EXPECT_EQ(waza_xchg_count(x), WAZA_XCHG_MAX);
    // The clear runs right after the bad count was set and must still empty the arrays from the
    // first entry to the last.
    waza_xchg_clear(x);
    EXPECT_EQ(x.pairs, 0);
    EXPECT_EQ(x.own[0], 0);
    EXPECT_EQ(x.take[WAZA_XCHG_MAX - 1], 0);
    EXPECT_EQ(x.limit, 3);  // the parameters outlive the pairs
    EXPECT_EQ(x.want, 5);
    EXPECT_EQ(x.pick, 9);
}

// What a chooser records is what the engine moves: a hand tile for a river tile.
TEST_F(WazaKoukaTest, TheEngineSwapsThePairsOfTheExchangeRecord)
{
    mjbtlteam& t = fx.team(0);
    waza_rec& w = fx.member(0, 0).waza[0];
    w.kind = 12;
    w.kouka_type = 0;
    ru3_sys& sys = fx.game().sys;
    int entry = -1;
    // Finds the first river entry of an ordinary or a riichi discard; entries of other kinds are
    // passed over.
    for (int e = 0; e < sys.sute_cnt && entry < 0; ++e)
        if (sys.sute_log[e].kind == SUTE_NORMAL || sys.sute_log[e].kind == SUTE_RITI)
            entry = e;
    ASSERT_GE(entry, 0);
    const hai_code mine = fx.seat(0).hai[2], take = sys.sute_log[entry].hai;
    waza_xchg_clear(t.xchg);
    ASSERT_TRUE(waza_xchg_push(t.xchg, mine, take));
    // This pair names the same river tile again, so acting on it would upset the swap made by the
    // first pair.
    ASSERT_TRUE(waza_xchg_push(t.xchg, 0, take));  // an empty own entry moves nothing
    request(w);
    ASSERT_EQ(waza_kouka_on(), 1);
    EXPECT_EQ(sys.sute_log[entry].hai, mine);
    // The tile may sit in any slot of the hand, so the whole hand is searched.
    EXPECT_NE(std::memchr(fx.seat(0).hai, take, 14), nullptr);
    EXPECT_EQ(tiles_fault(fx.game()), "");
}

// A skill aimed at a member whose request names none lands on a random
// member of the side its master row aims at (an opponent, or a team mate);
// any other skill keeps the other team's first member.
TEST_F(WazaKoukaTest, ASkillWithNoMemberNamedTakesARandomMemberOfTheSideItAimsAt)
{
    const struct {
        int row;  // demo master rows: 7 aims at an opponent, 45 at a team mate, 8 at nobody
        int scope;
        int hit_team;
        bool both_members;
    } cases[] = {{7, 8, 1, true}, {45, 7, 0, true}, {8, 7, 1, false}};
    for (const auto& c : cases) {
        int hits[2][2] = {};
        for (int run = 0; run < 16; ++run) {
            // Each run starts from the saved table; otherwise an effect added in one run would be
            // found and counted again in the next.
            fx.save();
            waza_rec& w = fx.blank_skill(0, 0);
            w.waza_id = c.row;
            // Guards the test data: if the demo master rows changed their aim, the cases below
            // would prove nothing.
            ASSERT_EQ(waza_taisyo_type(&w), c.row == 7 ? 8 : c.row == 45 ? 7 : 0);
            // one line, on the member aimed at, that always lands
            w.sub[0] = {KT_TENPAI_UP, 3, 10, 0, c.scope};
            w.sub_num = 1;
            w.kouka_type = 3;
            for (int r = 0; r < run; ++r)
                rand_get();  // each run from another point of the generator
            request(w);
            ASSERT_EQ(waza_kouka_on(), 1);
            for (int t = 0; t < 2; ++t)
                for (int m = 0; m < 2; ++m)
                    hits[t][m] += kouka_find(fx.member(t, m), KT_TENPAI_UP) != nullptr;
            fx.restore();
        }
        const int other = 1 - c.hit_team;
        EXPECT_EQ(hits[other][0] + hits[other][1], 0) << c.row;
        // Sixteen hits in sixteen runs, with none on the other team, and for a random aim both
        // members must turn up among them.
        EXPECT_EQ(hits[c.hit_team][0] + hits[c.hit_team][1], 16) << c.row;
        if (c.both_members)
            EXPECT_TRUE(hits[c.hit_team][0] > 0 && hits[c.hit_team][1] > 0) << c.row;
        else
            EXPECT_EQ(hits[c.hit_team][0], 16) << c.row;
    }
}

TEST(WazaKoukaAll, EverySkillOnSeveralTablesKeepsTilesAndStack)
{
    for (uint32_t seed : {1u, 2u, 5u, 9u}) {
        // One table serves all skills of a seed, so each skill meets the table as the earlier ones
        // left it.
        skill_fixture fx{seed};
        ASSERT_TRUE(fx.ok());
        for (int t = 0; t < 2; ++t)
            for (int slot = 0; slot < 2; ++slot) {
                btl_member& m = fx.member(t, slot);
                for (int k = 0; k < member_waza_limit(m); ++k) {
                    waza_rec& w = m.waza[k];
                    // Exchange pairs for the exchange kinds: own hand tiles and
                    // the other seat's river or a hidden wall tile.
                    mjbtlteam& team = fx.team(t);
                    // The record is written directly, so the count must be set along with the
                    // entries.
                    team.xchg.pairs = 2;
                    team.xchg.own[0] = fx.seat(t).hai[0];
                    team.xchg.own[1] = fx.seat(t).hai[1];
                    team.xchg.take[0] = fx.game().sys.sute_log[0].hai;
                    // The remainder keeps the index inside the 136 wall tiles.
                    team.xchg.take[1] = fx.game().sys.yama[fx.game().sys.tumo_pos % 136].hai;
                    cc_set_waza(w, team, &fx.team(1 - t), nullptr, 0);
                    fx.game().req = team.act;
                    const int depth = ru3_sys_stack.depth;
                    const int r = waza_kouka_on();
                    EXPECT_EQ(r, 1) << "skill " << w.waza_id << " seed " << seed;
                    EXPECT_EQ(ru3_sys_stack.depth, depth);
                    EXPECT_GE(team.log.result, 1u);
                    EXPECT_LE(team.log.result, 5u);
                    EXPECT_EQ(tiles_fault(fx.game()), "") << "skill " << w.waza_id << " seed " << seed;
                    EXPECT_EQ(fx.game().req.active, 0);
                }
            }
    }
}

}  // namespace
