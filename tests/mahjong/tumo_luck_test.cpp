// The luck-steered draw on crafted walls: forced modes, the first draw after
// riichi, the one-shot requests, the tenpai luck and the overriding no-win
// and keep-natural requests. Every draw keeps every code in one place.
#include "mahjong/tumo_luck.h"

#include "app/rand.h"
#include "mahjong/agari.h"
#include "mahjong/rand_deck.h"
#include "mahjong/hai.h"
#include "mahjong/yama.h"
#include "mj_fixture.h"
#include "platform/seed.h"
#include "tools/lib/match_check.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class TumoLuckTest : public TableTest {
protected:
    void SetUp() override
    {
        make_table(MJ_LAYOUT_VS);
        seed_set(41);
        rand_reset();
        rand_deck_a_make(41);
        team = std::make_unique<mjbtlteam>();
        chr = mjgamechr{};
        chr.team = team.get();
        chr.seat = &ru3_sys_cur->seat[0];
    }
    // Seat 0 holds `mine`, seat 1 `theirs`; the wall holds every other code
    // hidden, `next` first at the draw position, then the hands' codes taken.
    void deal(const std::string& mine, const std::string& theirs, int next_kind)
    {
        hand(0, mine);
        hand(1, theirs);
        ru3_sys* t = ru3_sys_cur;
        std::vector<hai_code> hidden, taken;
        bool held[256] = {};
        uint8_t owner[256] = {};
        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < 16; ++i)
                if (t->seat[r].hai[i]) {
                    held[t->seat[r].hai[i]] = true;
                    owner[t->seat[r].hai[i]] = static_cast<uint8_t>(r);
                }
        hai_code next = 0;
        for (int c = 0; c < 4 && !next; ++c)
            if (!held[hai_make(next_kind, c)])
                next = hai_make(next_kind, c);
        ASSERT_NE(next, 0);
        hidden.push_back(next);
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            for (int c = 0; c < 4; ++c) {
                const hai_code code = hai_make(k, c);
                if (held[code])
                    taken.push_back(code);
                else if (code != next)
                    hidden.push_back(code);
            }
        int p = 0;
        for (hai_code c : hidden)
            t->yama[p++] = {c, YAMA_HIDDEN, YAMA_OWNER_WALL, 0};
        for (hai_code c : taken)
            t->yama[p++] = {c, YAMA_TAKEN, owner[c], 0};
        t->tumo_pos = 0;
        t->dead_pos = 126;
        t->dora_cnt = 0;
        ASSERT_EQ(tile_places_fault(t), "");
    }
    hai_code next() const { return yama_next_hai(); }
    int draw()
    {
        const hai_code c = tumo_luck(&chr);
        EXPECT_EQ(c, yama_next_hai());
        EXPECT_EQ(tile_places_fault(ru3_sys_cur), "");
        EXPECT_EQ(yama_perm_fault(ru3_sys_cur), "");
        return c & 63;
    }
    bool wins_with(int kind)
    {
        seat_rec* s = chr.seat;
        s->hai[13] = hai_make(kind, 3);
        const bool w = agari_list(s) > 0;
        s->hai[13] = 0;
        return w;
    }
    std::unique_ptr<mjbtlteam> team;
    mjgamechr chr;
};

constexpr const char* TENPAI_5P = "123456789m1235p";  // waits on 5p (kind 23)
constexpr const char* NOT_TENPAI = "147m258p369s1357z";
constexpr const char* OTHER = "111s222s333s444s5s";

}  // namespace

TEST_F(TumoLuckTest, ZeroLuckDrawsTheNaturalTile)
{
    deal(NOT_TENPAI, OTHER, 34);
    const hai_code n = next();
    EXPECT_EQ(tumo_luck(&chr), n);
    EXPECT_EQ(team->last_tumo, n);
    EXPECT_EQ(tumo_luck(nullptr), 0);
    mjgamechr bare{};
    EXPECT_EQ(tumo_luck(&bare), 0);
}

TEST_F(TumoLuckTest, ForcedModes)
{
    // 200: a winning tile, the mode consumed, the last drawn tile untouched.
    deal(TENPAI_5P, OTHER, 34);
    team->draw_mode = DRAW_MODE_WIN;
    team->last_tumo = 77;
    EXPECT_EQ(draw(), 23);
    EXPECT_EQ(team->draw_mode, 0);
    EXPECT_EQ(team->last_tumo, 77);
    // 200 with every winning copy out: natural, the mode still consumed.
    deal(TENPAI_5P, "555p111s222s333s4s", 34);
    team->draw_mode = DRAW_MODE_WIN;
    EXPECT_EQ(draw(), 34);
    EXPECT_EQ(team->draw_mode, 0);
    // 102 on a tenpai seat: natural at once, the requests left set.
    deal(TENPAI_5P, OTHER, 34);
    team->draw_mode = DRAW_MODE_STACKED;
    team->draw_req[DRAW_REQ_PIN] = 1;
    EXPECT_EQ(draw(), 34);
    EXPECT_EQ(team->draw_req[DRAW_REQ_PIN], 1);
    // 100 on a seat that is not tenpai: the requests are consumed, no exchange.
    deal(NOT_TENPAI, OTHER, 34);
    team->draw_mode = DRAW_MODE_NATURAL;
    team->draw_req[DRAW_REQ_PIN] = 1;
    EXPECT_EQ(draw(), 34);
    EXPECT_EQ(team->draw_req[DRAW_REQ_PIN], 0);
    // Any other nonzero mode is a natural draw too, whatever luck or request
    // would have chosen: consumed, the request consumed, nothing exchanged.
    for (int32_t mode : {1, 7, 101, 199, 201}) {
        deal(NOT_TENPAI, OTHER, 34);
        team->draw_mode = mode;
        team->luck[1] = 100;
        team->draw_req[DRAW_REQ_PIN] = 1;
        EXPECT_EQ(draw(), 34) << mode;
        EXPECT_EQ(team->draw_mode, 0) << mode;
        EXPECT_EQ(team->draw_req[DRAW_REQ_PIN], 0) << mode;
        deal(TENPAI_5P, OTHER, 34);
        team->draw_mode = mode;
        team->luck[3] = 100;
        team->draw_req[DRAW_REQ_PIN] = 1;
        EXPECT_EQ(draw(), 34) << mode;
        EXPECT_EQ(team->draw_req[DRAW_REQ_PIN], 1) << mode;
        team->luck[1] = team->luck[3] = 0;
        team->draw_req[DRAW_REQ_PIN] = 0;
    }
}

TEST_F(TumoLuckTest, OneShotRequests)
{
    struct {
        int req;
        int32_t value;
        bool (*ok)(int kind);
    } cases[] = {
        {DRAW_REQ_MAN, 1, [](int k) { return hai_suit[k] == SUIT_MAN; }},
        {DRAW_REQ_PIN, 1, [](int k) { return hai_suit[k] == SUIT_PIN; }},
        {DRAW_REQ_SOU, 1, [](int k) { return hai_suit[k] == SUIT_SOU; }},
        {DRAW_REQ_HONOR, 1, [](int k) { return k >= HAI_TON; }},
        {DRAW_REQ_WHITE, 1, [](int k) { return k == HAI_HAKU; }},
        {DRAW_REQ_GREEN, 1, [](int k) { return k == HAI_HATU; }},
        {DRAW_REQ_RED, 1, [](int k) { return k == HAI_TYUN; }},
        {DRAW_REQ_VALUE_HONOR, 3, [](int k) { return k == HAI_TON || k >= HAI_HAKU; }},
        {DRAW_REQ_PAIR, 1, [](int k) { return k == 1 || k == 4 || k == 7 || k == 20 || k == 23 || k == 26 ||
                                              k == 12 || k == 15 || k == 18 || k == 28 || k == 30 || k == 32 ||
                                              k == 34; }},
    };
    for (const auto& c : cases) {
        deal(NOT_TENPAI, OTHER, 2);  // the natural tile fits none of the requests
        team->draw_req[c.req] = c.value;
        EXPECT_TRUE(c.ok(draw())) << c.req;
        EXPECT_EQ(team->draw_req[c.req], 0) << c.req;
    }
    // The dora request: the kind the shown indicator names.
    deal(NOT_TENPAI, OTHER, 2);
    ru3_sys_cur->dora_cnt = 1;
    const int dora = dora_next[ru3_sys_cur->yama[126].hai & 63];
    team->draw_req[DRAW_REQ_DORA] = 1;
    EXPECT_EQ(draw(), dora);
    ru3_sys_cur->dora_cnt = 0;
    // The triplet request completes a pair of the hand.
    deal("11m258p369s1357z", OTHER, 2);
    team->draw_req[DRAW_REQ_TRIPLET] = 1;
    EXPECT_EQ(draw(), 1);
    // The same-kind request follows the last drawn tile; before the first
    // draw of the hand it asks for kind 0 and the draw stays natural.
    deal(NOT_TENPAI, OTHER, 2);
    team->last_tumo = hai_make(9, 2);
    team->draw_req[DRAW_REQ_SAME_KIND] = 1;
    EXPECT_EQ(draw(), 9);
    deal(NOT_TENPAI, OTHER, 2);
    team->last_tumo = 0;
    team->draw_req[DRAW_REQ_SAME_KIND] = 1;
    EXPECT_EQ(draw(), 2);
    // Several requests: the last in table order decides, all are consumed.
    deal(NOT_TENPAI, OTHER, 2);
    team->draw_req[DRAW_REQ_MAN] = 1;
    team->draw_req[DRAW_REQ_RED] = 1;
    team->draw_req[DRAW_REQ_DORA] = 1;
    EXPECT_EQ(draw(), HAI_TYUN);
    for (int i = 0; i < DRAW_REQ_COUNT; ++i)
        EXPECT_EQ(team->draw_req[i], i == DRAW_REQ_TURN ? team->draw_req[i] : 0) << i;
    // Team counter 39 draws a wind and is not consumed.
    deal(NOT_TENPAI, OTHER, 2);
    team->team_cnt[TEAM_CNT_DRAW_MODE13] = 2;
    const int w = draw();
    EXPECT_TRUE(w >= HAI_TON && w <= HAI_PEI) << w;
    EXPECT_EQ(team->team_cnt[TEAM_CNT_DRAW_MODE13], 2);
}

TEST_F(TumoLuckTest, OverridesKeepNaturalAndNoWin)
{
    // Keep-natural beats a request (which is still consumed).
    deal(NOT_TENPAI, OTHER, 2);
    team->tumo_sel[TUMO_SEL_NATURAL] = 1;
    team->draw_req[DRAW_REQ_RED] = 1;
    EXPECT_EQ(draw(), 2);
    EXPECT_EQ(team->draw_req[DRAW_REQ_RED], 0);
    EXPECT_EQ(team->tumo_sel[TUMO_SEL_NATURAL], 0);
    // No-win: the natural winning tile is exchanged for one that misses.
    deal(TENPAI_5P, OTHER, 23);
    team->no_win_req = 1;
    const int k = draw();
    EXPECT_NE(k, 23);
    EXPECT_FALSE(wins_with(k));
    EXPECT_EQ(team->no_win_req, 0);
}

TEST_F(TumoLuckTest, TenpaiLuckAndTheFirstDrawAfterRiichi)
{
    // Tenpai luck 100: a closed tenpai seat draws its winning tile while one
    // is hidden.
    for (int i = 0; i < 20; ++i) {
        deal(TENPAI_5P, OTHER, 34);
        team->luck[3] = 100;
        EXPECT_EQ(draw(), 23);
    }
    // The first draw after riichi zeroes the tenpai luck: natural.
    deal(TENPAI_5P, OTHER, 34);
    team->luck[3] = 100;
    chr.seat->riti = 1;
    chr.seat->riti_turn = 2;
    chr.seat->turn_cnt = 3;
    EXPECT_EQ(draw(), 34);
    // Riichi luck 100 on that draw: the winning tile and the mark.
    deal(TENPAI_5P, OTHER, 34);
    team->luck[2] = 100;
    EXPECT_EQ(draw(), 23);
    EXPECT_EQ(team->win_mark, 1);
    // A later draw in riichi: the tenpai luck counts again.
    deal(TENPAI_5P, OTHER, 34);
    team->luck[2] = 0;
    team->luck[3] = 100;
    chr.seat->turn_cnt = 5;
    EXPECT_EQ(draw(), 23);
}

// The first draw after riichi with a natural tile that completes the hand:
// a riichi roll that succeeds keeps it against a one-shot request (left set,
// as the requests are not read); a failed roll lets the request replace it.
// A bonus of 100 makes the roll certain.
TEST_F(TumoLuckTest, TheFirstDrawAfterRiichiKeepsAWinningNaturalTileOnItsRoll)
{
    const struct {
        int32_t riichi_luck, bonus;
        int kind;
        int32_t request_left;
    } cases[] = {{100, 0, 23, 1}, {0, 100, 23, 1}, {0, 0, HAI_TYUN, 0}};
    for (const auto& c : cases) {
        deal(TENPAI_5P, OTHER, 23);
        chr.seat->riti = 1;
        chr.seat->riti_turn = 2;
        chr.seat->turn_cnt = 3;
        team->luck[2] = c.riichi_luck;
        team->riichi_bonus[0] = c.bonus;
        team->draw_req[DRAW_REQ_RED] = 1;
        EXPECT_EQ(draw(), c.kind) << c.riichi_luck << "/" << c.bonus;
        EXPECT_EQ(team->draw_req[DRAW_REQ_RED], c.request_left) << c.riichi_luck << "/" << c.bonus;
        team->draw_req[DRAW_REQ_RED] = 0;
    }
}

TEST_F(TumoLuckTest, PicksOnTheirOwn)
{
    deal(TENPAI_5P, OTHER, 34);
    EXPECT_EQ(yama_copy_find(23), hai_make(23, 1));
    EXPECT_EQ(yama_copy_find(0), 0);
    EXPECT_EQ(yama_copy_find(35), 0);
    EXPECT_EQ(tumo_mode_pick(&chr, 15, 10, 0), 0);
    EXPECT_EQ(tumo_mode_pick(&chr, 0, 10, 0), 0);
    const int k14 = tumo_mode_pick(&chr, 14, 10, 0) & 63;
    EXPECT_NE(hai_class[k14], 0);
    EXPECT_EQ(tumo_agari_pick(&chr) & 63, 23);
    EXPECT_EQ(chr.seat->tumo, 0);
    const int miss = tumo_hazure_pick(&chr) & 63;
    EXPECT_NE(miss, 0);
    EXPECT_FALSE(wins_with(miss));
    deal(NOT_TENPAI, OTHER, 2);
    EXPECT_EQ(tumo_hazure_pick(&chr), 0);
    EXPECT_NE(tumo_tehai_pick(&chr), 0);
    const int shares = team->share[0] + team->share[1] + team->share[2];
    EXPECT_EQ(shares, 100);
}
