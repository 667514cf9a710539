// The match driver with the computer seats: whole seeded matches through
// mj_main_init / mj_main / mj_main_exit (same seed, same game record at every
// hand start and at the end), a silent seat tripping the watchdog, the
// computer seats' answers and their delays, and the final ranking.
#include "match/mj_main.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "app/mem_tag.h"
#include "app/rand.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "mahjong/cpu_naki.h"
#include "mahjong/tumo_luck.h"
#include "match/mjgamechr.h"
#include "match/mj_pkt.h"
#include "match/mjgamepkt.h"
#include "match/pkt_block.h"
#include "match/seat_act.h"
#include "match/ser_mng.h"
#include "hand_harness.h"
#include "match_fixture.h"
#include "skills/kouka.h"
#include "skills/kouka_type.h"
#include "temp_dir.h"
#include "table/table_state.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/mjsim.h"
#include "zlib.h"

namespace {

uint32_t game_crc()
{
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(g_ser_game), sizeof(ser_game)));
}

// The game record's CRC at every hand start, then at the end.
std::vector<uint32_t> hand_start_crcs(int seats, uint32_t seed)
{
    mjsim_opts o;
    std::string error;
    EXPECT_TRUE(mjsim_teams(o, seats, error)) << error;
    // short matches: the first seat to fall to 0 ends it
    for (mjbtlteam& t : g_mj_team)
        t.points = 1500;
    std::vector<uint32_t> crcs;
    int32_t last = -1;
    mjsim_hooks hooks;
    hooks.each_frame = [&](int64_t) {
        if (g_ser_game->mst == MST_HAND_START && last != MST_HAND_START)
            crcs.push_back(game_crc());
        last = g_ser_game->mst;
    };
    const mjsim_match m = mjsim_play(o, seats, seed, &hooks);
    EXPECT_TRUE(m.ok) << m.error;
    EXPECT_TRUE(m.end_state == 421 || m.end_state == 422) << m.end_state;
    crcs.push_back(m.crc_game);
    return crcs;
}

TEST(MatchDriver, TheSameSeedPlaysTheSameMatchAndAnotherSeedDiffers)
{
    const uint32_t blocks = mem_tag_count();
    for (int seats : {2, 4}) {
        const std::vector<uint32_t> a = hand_start_crcs(seats, 11);
        const std::vector<uint32_t> b = hand_start_crcs(seats, 11);
        const std::vector<uint32_t> c = hand_start_crcs(seats, 12);
        EXPECT_GE(a.size(), 2u) << seats;
        EXPECT_EQ(a, b) << seats;
        EXPECT_NE(a, c) << seats;
    }
    EXPECT_EQ(mem_tag_count(), blocks);
    EXPECT_EQ(g_mj.active, 0);
}

TEST(MatchDriver, ASilentSeatTripsTheWatchdogWithItsDump)
{
    TempDir dir;
    mjsim_opts o;
    o.dump_dir = dir.path();
    std::string error;
    ASSERT_TRUE(mjsim_teams(o, 2, error)) << error;
    mjsim_hooks hooks;
    hooks.each_frame = [](int64_t frame) {
        // from the second hand on, seat 1's endpoint hands its seat nothing
        if (frame > 50 && g_mjgamepkt_cnt > 1)
            g_mjgamepkt[1]->chr = nullptr;
    };
    const mjsim_match m = mjsim_play(o, 2, 5, &hooks);
    ASSERT_FALSE(m.ok);
    EXPECT_EQ(m.error.rfind("watchdog: ", 0), 0u) << m.error;
    struct stat st {};
    ASSERT_EQ(stat(m.dump.c_str(), &st), 0) << m.dump;
    EXPECT_EQ(static_cast<size_t>(st.st_size), sizeof(ser_game));
    EXPECT_EQ(g_mj.active, 0);
}

// The tile and points checks pass over steps that leave the table as it
// was last found sound; a table changed after a long quiet stretch is
// still checked, and its fault named at the step that made it.
TEST(MatchDriver, AFaultMadeAfterQuietStepsIsCaughtAtItsStep)
{
    struct fault_case {
        const char* says;
        std::function<void(ru3_sys&)> make;
    };
    const fault_case cases[] = {
        {"points at ", [](ru3_sys& t) { t.seat[0].ten += 1000; }},
        {"tiles at ", [](ru3_sys& t) { t.seat[0].hai[0] = t.seat[1].hai[0]; }},
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.says);
        TempDir dir;
        mjsim_opts o;
        o.dump_dir = dir.path();
        std::string error;
        ASSERT_TRUE(mjsim_teams(o, 4, error)) << error;
        mjsim_hooks hooks;
        constexpr int64_t AT = 400;
        hooks.each_frame = [&](int64_t frame) {
            if (frame == AT && g_ser_game)
                c.make(g_ser_game->sys);
        };
        const mjsim_match m = mjsim_play(o, 4, 5, &hooks);
        ASSERT_FALSE(m.ok);
        EXPECT_EQ(m.error.rfind(c.says, 0), 0u) << m.error;
        EXPECT_EQ(m.frames, AT);
    }
}

// Everything of the connection protocol one step leaves behind: the
// referee's state and table, its counters, slots and both queues (holders, packet
// bytes, list places with their gaps), and every seat channel with its
// slots' packets (whose check bytes follow the runtime generator).
uint32_t protocol_crc()
{
    uint32_t c = 0;
    auto add = [&c](const void* p, size_t n) {
        c = static_cast<uint32_t>(crc32(c, static_cast<const Bytef*>(p), static_cast<uInt>(n)));
    };
    // A hand-start snapshot's team records count by their request words:
    // for seats on the referee's records the rest is never written (the
    // block keeps what it held), and a seat with a copy of its own shows
    // the rest in its team record.
    auto add_packet = [&add](const uint8_t* pkt, uint32_t size) {
        const auto* full = reinterpret_cast<const pkt_full*>(pkt);
        if (size != sizeof(pkt_full) || full->head.cmd != CMD_SNAP) {
            add(pkt, size);
            return;
        }
        add(pkt, offsetof(pkt_full, team));
        for (const mjbtlteam& t : full->team)
            add(&t.pks, sizeof t.pks);
        add(pkt + offsetof(pkt_full, ident), size - offsetof(pkt_full, ident));
    };
    const ser_mng* m = g_ser_mng;
    EXPECT_TRUE(ser_queue_keys_agree()) << "the queues' counts by slot and command, state " << m->game->mst;
    add(&m->game->mst, sizeof m->game->mst);
    add(&m->game->sys, sizeof m->game->sys);
    const int32_t words[] = {static_cast<int32_t>(m->next_seq), m->in_cnt, m->out_cnt, m->in_top, m->out_top, m->joined, m->in_quick_cnt};
    add(words, sizeof words);
    add(m->slot, sizeof m->slot);
    auto queue = [&](const tpkt_hold* hold, tpkt_hold* const* list, int32_t cnt) {
        for (int i = 0; i < cnt; ++i) {
            const int32_t at = list[i] ? static_cast<int32_t>(list[i] - hold) : -1;
            add(&at, sizeof at);
        }
        for (int i = 0; i < SER_QUEUE_MAX; ++i) {
            const tpkt_hold& h = hold[i];
            const uint32_t f[] = {h.used, h.size, h.state, h.frames, h.done, h.pkt ? 1u : 0u};
            add(f, sizeof f);
            if (h.pkt)
                add_packet(h.pkt, h.size);
        }
    };
    queue(m->in_hold, m->in_list, m->in_cnt);
    queue(m->out_hold, m->out_list, m->out_cnt);
    for (int e = 0; e < g_mjgamepkt_cnt; ++e) {
        const mj_pkt* ch = g_mjgamepkt[e]->ch;
        const int32_t f[] = {static_cast<int32_t>(ch->next_seq), ch->state, ch->peer_phase, ch->draw_req, ch->team_no,
                             ch->release0, ch->slot_index};
        add(f, sizeof f);
        for (const mj_pkt_slot* slots : {ch->send, ch->recv})
            for (int i = 0; i < MJ_PKT_SLOTS; ++i) {
                const mj_pkt_slot& s = slots[i];
                const uint32_t g[] = {s.in_use, s.size, s.sent, s.acked, s.frames};
                add(g, sizeof g);
                if (s.in_use && s.pkt)
                    add_packet(s.pkt, s.size);
            }
    }
    return c;
}

// A seeded headless match with a CRC taken after every step, and its line.
struct stepped_match {
    std::vector<uint32_t> steps;
    std::string line;
};

stepped_match play_stepped(int seats, uint32_t seed, bool skills, int32_t points, const std::function<uint32_t()>& crc)
{
    mjsim_opts o;
    o.hands = true;
    o.skills = skills;
    std::string error;
    EXPECT_TRUE(mjsim_teams(o, seats, error)) << error;
    for (mjbtlteam& t : g_mj_team)
        t.points = points;
    stepped_match r;
    mjsim_hooks hooks;
    hooks.each_frame = [&](int64_t) { r.steps.push_back(crc()); };
    const mjsim_match m = mjsim_play(o, seats, seed, &hooks);
    EXPECT_TRUE(m.ok) << m.error;
    r.line = mjsim_line(o, m);
    return r;
}

// The two matches take the same steps, each leaving the same state.
void expect_same_steps(const stepped_match& got, const stepped_match& want, size_t min_steps)
{
    ASSERT_GE(want.steps.size(), min_steps);
    ASSERT_EQ(got.steps.size(), want.steps.size());
    size_t first = 0;
    while (first < got.steps.size() && got.steps[first] == want.steps[first])
        ++first;
    EXPECT_EQ(first, got.steps.size()) << "the first step that differs";
    EXPECT_EQ(got.line, want.line);
}

// The seats' acknowledgements of connection checks, held outside the
// inbound queue, leave every step of a match as queueing each one on
// arrival leaves it: the same protocol state after every step.
TEST(MatchDriver, HeldCheckAcknowledgementsLeaveEveryStepAsTheQueueWould)
{
    auto play = [](int seats, uint32_t seed, bool hold) {
        ser_in_hold_enable(hold);
        const stepped_match r = play_stepped(seats, seed, false, 1500, protocol_crc);
        ser_in_hold_enable(true);
        return r;
    };
    for (int seats : {2, 4})
        for (uint32_t seed : {3u, 21u}) {
            SCOPED_TRACE(testing::Message() << seats << " seats, seed " << seed);
            expect_same_steps(play(seats, seed, true), play(seats, seed, false), 1000);
        }
}

// Seats that read the referee's team records where they stand play the
// matches that seats with copies of their own play: after every step the
// protocol state, the referee's game record and the seats' memory of the
// request are as with the copies, and so is the match line with its record
// and trace CRCs. Four seats and two, with the demo skills and without.
TEST(MatchDriver, SeatsReadingTheRefereesTeamsLeaveEveryStepAsTheirCopiesWould)
{
    const bytes_t image = demo_para2_image();
    std::string err;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
    int shared = 0;  // actors on the referee's records, at the last step
    auto step_crc = [&shared] {
        // The game record but its teams after every step (a seat's writes
        // reach the referee's team sooner when it reads it in place: with
        // its own copy they arrive with its answer), the whole record at
        // every hand start.
        uint32_t c = protocol_crc();
        const auto* g = reinterpret_cast<const Bytef*>(g_ser_game);
        const size_t teams_lo = offsetof(ser_game, team), teams_hi = teams_lo + sizeof g_ser_game->team;
        c = static_cast<uint32_t>(crc32(c, g, teams_lo));
        c = static_cast<uint32_t>(crc32(c, g + teams_hi, sizeof(ser_game) - teams_hi));
        if (g_ser_game->mst == MST_HAND_START)
            c = static_cast<uint32_t>(crc32(c, g + teams_lo, teams_hi - teams_lo));
        shared = 0;
        for (int a = 0; a < g_mjgamechr_cnt && a < MJGAMECHR_MAX; ++a) {
            const mjgamechr* chr = g_mjgamechr[a];
            const int32_t seen[] = {chr->pks_view, chr->pks_seen, chr->answered, chr->sute_sel};
            c = static_cast<uint32_t>(crc32(c, reinterpret_cast<const Bytef*>(seen), sizeof seen));
            shared += mjgamechr_team_is_referees(chr) ? 1 : 0;
        }
        return c;
    };
    const struct {
        int seats;
        uint32_t seed;
        bool skills;
    } cases[] = {{2, 3, false}, {4, 21, false}, {2, 1, true}, {4, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seats << " seats, seed " << c.seed << (c.skills ? ", skills" : ""));
        mjgamechr_team_share(false);
        const stepped_match copied = play_stepped(c.seats, c.seed, c.skills, 6000, step_crc);
        EXPECT_EQ(shared, 0);
        mjgamechr_team_share(true);
        const stepped_match on_referees = play_stepped(c.seats, c.seed, c.skills, 6000, step_crc);
        EXPECT_EQ(shared, c.seats);
        expect_same_steps(on_referees, copied, 500);
    }
}

// A driver that plays matches in a row gets the last match's blocks back
// from the cache with that match's bytes in them: stale bytes in the blocks
// the set-up takes (the referee object with its rollback copy, its packet
// buffer, the outbound holders of the full-state packets, the seats' send
// blocks their team packets are built in) change no step of the next match,
// its protocol state and its whole game record included.
TEST(MatchDriver, StaleBytesInKeptBlocksChangeNoStepOfTheNextMatch)
{
    auto step_crc = [] {
        const uint32_t c = protocol_crc();
        return static_cast<uint32_t>(crc32(c, reinterpret_cast<const Bytef*>(g_ser_game), sizeof(ser_game)));
    };
    auto play = [&step_crc](int seats, uint32_t seed, int stain) -> stepped_match {
        const pkt_block_keeper keep;
        const struct {
            uint32_t size;
            const char* tag;
        } blocks[] = {{sizeof(ser_mng), "ser_mng"}, {SER_OUT_BUF_SIZE, "msrt"}, {sizeof(pkt_full), "tpkt2"},
                      {sizeof(pkt_full), "tpkt2"}, {sizeof(pkt_full), "tpkt2"}, {sizeof(pkt_full), "tpkt2"},
                      {PKT_TEAM_SIZE, "r_xbuf"}, {PKT_TEAM_SIZE, "r_xbuf"}, {PKT_TEAM_SIZE, "r_xbuf"},
                      {PKT_TEAM_SIZE, "r_xbuf"}};
        void* held[std::size(blocks)];
        for (size_t i = 0; i < std::size(blocks); ++i) {
            held[i] = pkt_block_alloc(blocks[i].size, blocks[i].tag);
            if (!held[i])
                return {};
            std::memset(held[i], stain, blocks[i].size);
        }
        for (size_t i = 0; i < std::size(blocks); ++i)
            pkt_block_free(held[i], blocks[i].size, blocks[i].tag);
        return play_stepped(seats, seed, false, 1500, step_crc);
    };
    for (int seats : {2, 4}) {
        SCOPED_TRACE(testing::Message() << seats << " seats");
        expect_same_steps(play(seats, 9, 0xA5), play(seats, 9, 0), 500);
    }
}

TEST(MatchDriver, SecondExitAndSkipFlag)
{
    const uint32_t blocks = mem_tag_count();
    mj_default_set();
    g_mj_setting.skip = 1;
    mj_main_init();
    EXPECT_EQ(g_ser_mng, nullptr);
    EXPECT_EQ(g_mjgamepkt_cnt, 0);
    EXPECT_NE(g_kari_mas, nullptr);
    mj_main_exit();
    mj_main_exit();
    EXPECT_EQ(g_kari_mas, nullptr);
    EXPECT_EQ(mem_tag_count(), blocks);
}

TEST(MatchDriver, AFailedAllocationOfTheSetUpIsAFatalErrorNamingWhatIsMissing)
{
    const struct {
        const char* tag;
        const char* says;
    } cases[] = {
        {"ru3_sys", "mj_main_init: no memory for the client table state"},
        {"mjgamepkt", "mj_main_init: no memory for a seat's endpoint"},
        {"kari_mastert", "mj_main_init: no memory for the presentation master"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                mj_default_set();
                mem_tag_fail_tag(c.tag);
                mj_main_init();
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), c.says)
            << c.tag;
}

// --- the computer seats' answers ---

struct SeatAnswers : ConnectedMatch {
    mjgamechr* a = nullptr;
    void SetUp() override
    {
        match_connect(MJ_LAYOUT_P4);
        a = g_mjgamechr[1];
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->seat, nullptr);
        seat_act_reset();
        serifu_line_reset();
        // no opening lines this hand
        for (int i = 0; i < g_mjgamechr_cnt; ++i)
            g_mjgamechr[i]->team->rsv_254816[0] = 1;
    }
    // Calls the handler as the dispatcher does until it answers; the call
    // that answered (1 = the first) and the answer.
    std::pair<int, int32_t> run(seat_handler h, int limit = 20)
    {
        for (int n = 1; n <= limit; ++n)
            if (const int32_t r = h(a, n == 1 ? 1 : 0))
                return {n, r};
        return {0, 0};
    }
    void hand(std::initializer_list<int> kinds)
    {
        std::memset(a->seat->hai, 0, sizeof a->seat->hai);
        int i = 0;
        for (int k : kinds) {
            a->seat->hai[i] = static_cast<uint8_t>(k + 64 * (i % 3));
            ++i;
        }
        a->seat->tumo = 1;
    }
};

TEST_F(SeatAnswers, HandlersAnswerAtTheirTimes)
{
    // no call, no chankan possible: a pass at once, 263 on the fifth call at 260
    std::memset(&g_mj_client_sys->naki_list, 0, sizeof g_mj_client_sys->naki_list);
    hand({1, 4, 7, 11, 14, 17, 20, 23, 26, 28, 29, 30, 31});
    const struct {
        int32_t pks;
        int call;
        int32_t answer;
    } cases[] = {
        {267, 1, 1},  {260, 5, 263}, {245, 1, 1},   {357, 1, 1},  {379, 1, 1},
        {170, 1, 1},  {196, 1, 1},   {276, 1, 1},   {59, 1, 1},   {72, 1, 1},
        {104, 1, 1},  {35, 1, 1},    {37, 1, 1},
    };
    for (const auto& c : cases) {
        a->team->pks = a->pks_view = c.pks;
        int32_t counter = 0;
        const seat_handler h = seat_handler_for(c.pks, &counter);
        ASSERT_NE(h, nullptr) << c.pks;
        const auto [call, answer] = run(h);
        EXPECT_EQ(call, c.call) << c.pks;
        EXPECT_EQ(answer, c.answer) << c.pks;
    }
}

TEST_F(SeatAnswers, CounterAnswersOfTheSkillStates)
{
    const struct {
        int32_t pks, counter;
    } cases[] = {{59, 61}, {383, 385}, {72, 74}, {104, 106}, {145, 0}, {260, 0}, {30, 0}};
    for (const auto& c : cases) {
        int32_t counter = -1;
        const seat_handler h = seat_handler_for(c.pks, &counter);
        EXPECT_EQ(counter, c.counter) << c.pks;
        EXPECT_EQ(h == nullptr, c.pks == 30) << c.pks;
    }
}

TEST_F(SeatAnswers, TheComputerOnlyFlagMakesTheDealTimeSeatAComputer)
{
    g_mj.set.cpu_only = 1;
    a->team->cpu_flag = 0;
    a->team->act.active = 1;
    a->team->pks = a->pks_view = 35;
    EXPECT_EQ(run(haipai_sel_act).second, 1);
    EXPECT_EQ(a->team->cpu_flag, 1);
    EXPECT_EQ(a->team->act.active, 0);
    g_mj.set.cpu_only = 0;
}

TEST_F(SeatAnswers, TheSkipDrawWordSkipsTheDraw)
{
    a->team->skip_word = 1;
    const ru3_sys before = *g_mj_client_sys;
    EXPECT_EQ(run(tumo_act), (std::pair<int, int32_t>{1, 1}));
    EXPECT_EQ(a->team->skip_word, 0);
    EXPECT_EQ(std::memcmp(&before, g_mj_client_sys, sizeof before), 0);
}

TEST_F(SeatAnswers, TheDiscardTakesTsumoFirstThenDiscardsOnTheNextCall)
{
    // 234m 345m 456p 678s 55p with the drawn tile: a closed tsumo
    hand({2, 3, 4, 3, 4, 5, 22, 23, 24, 15, 16, 17, 23, 23});
    a->team->pks = a->pks_view = 145;
    EXPECT_EQ(run(sute_act), (std::pair<int, int32_t>{1, 376}));
    EXPECT_EQ(a->sw.tsumo_said, 1);

    // a hand far from complete: the discard is written and 1 answered on the second call
    hand({1, 4, 7, 11, 14, 17, 20, 23, 26, 28, 29, 30, 31, 32});
    a->seat->sute_hai = 0;
    const auto [call, answer] = run(sute_act);
    EXPECT_EQ(call, 2);
    EXPECT_EQ(answer, 1);
    ASSERT_GE(a->sute_sel, 0);
    EXPECT_EQ(a->seat->sute_hai, a->seat->hai[a->sute_sel]);
    EXPECT_EQ(a->team->drawn_chosen, a->sute_sel == 13 ? 1 : 0);
}

TEST_F(SeatAnswers, ForcedDiscardsComeInOrderAndFallThroughWhenTheyFindNoTile)
{
    mjbtlteam& t = *a->team;
    const member_key src{1, static_cast<int32_t>(t.team_id)};
    struct forced_case {
        const char* what;
        std::function<void()> set;
        int call;     // the call that answers 1
        int slot;     // the discarded slot, or -1 when only the suit is known
        int suit;     // the discarded tile's suit, or -1
        bool cut;     // the member value cuts were applied
    } const cases[] = {
        {"kind: the last slot holding it", [&] { t.sute_kind_flag = 1; t.sute_kind = 7; }, 1, 12, -1, true},
        {"kind not held: falls through to the tsumogiri word",
         [&] { t.sute_kind_flag = 1; t.sute_kind = 9; t.next_tsumogiri = 1; }, 1, 13, -1, false},
        {"kind in riichi: falls through",
         [&] { t.sute_kind_flag = 1; t.sute_kind = 7; a->seat->riti = 1; t.next_tsumogiri = 1; }, 1, 13, -1, false},
        {"the suit of the last discard",
         [&] { t.sute_last_suit = 1; g_mj_client_sys->sute_cnt = 1; g_mj_client_sys->sute_log[0].hai = 22; },
         1, -1, 2, true},
        {"the suit of no discard: falls through",
         [&] { t.sute_last_suit = 1; g_mj_client_sys->sute_cnt = 0; t.next_tsumogiri = 1; }, 1, 13, -1, false},
        {"a suit", [&] { t.sute_suit_flag = 1; t.sute_suit = SUIT_JI; }, 1, -1, SUIT_JI, true},
        {"a suit in riichi: only the drawn tile",
         [&] { t.sute_suit_flag = 1; t.sute_suit = SUIT_JI; a->seat->riti = 1; }, 1, 13, -1, true},
        {"a suit in riichi that the drawn tile lacks: falls through",
         [&] { t.sute_suit_flag = 1; t.sute_suit = SUIT_MAN; a->seat->riti = 1; t.next_tsumogiri = 1; }, 1, 13, -1,
         false},
        {"a forced discard of the drawn tile (effect 58)",
         [&] { kouka_add(team_holder(t), src, 0, KT_TUMOGIRI, 5, 1, 0); }, 1, 13, -1, false},
        {"effect 207 voids it: the computer chooses (second call)",
         [&] {
             kouka_add(team_holder(t), src, 0, KT_TUMOGIRI, 5, 1, 0);
             kouka_add(team_holder(t), src, 0, KT_TUMOGIRI_MUKOU, 5, 1, 0);
         },
         2, -1, -1, false},
    };
    for (const forced_case& c : cases) {
        SCOPED_TRACE(c.what);
        hand({1, 4, 7, 11, 14, 17, 20, 23, 26, 28, 29, 30, 7, 31});
        a->seat->riti = 0;
        a->team->pks = a->pks_view = 145;
        t.next_tsumogiri = 0;
        t.sute_cut_val = 10;
        t.sute_cut_pct = 50;
        kouka_del(team_holder(t), KT_TUMOGIRI);
        kouka_del(team_holder(t), KT_TUMOGIRI_MUKOU);
        btl_member& m = t.member[0];
        m.sp_max = 100;
        m.sp_val = 25;
        m.c_gauge = 40;
        seat_act_reset();
        c.set();
        const auto [call, answer] = run(sute_act);
        EXPECT_EQ(call, c.call);
        EXPECT_EQ(answer, 1);
        ASSERT_GE(a->sute_sel, 0);
        if (c.slot >= 0) {
            EXPECT_EQ(a->sute_sel, c.slot);
        }
        if (c.suit >= 0) {
            EXPECT_EQ(hai_suit[hai_kind_of(a->seat->hai[a->sute_sel])], c.suit);
        }
        EXPECT_EQ(a->seat->sute_hai, a->seat->hai[a->sute_sel]);
        EXPECT_EQ(t.drawn_chosen, a->sute_sel == 13 ? 1 : 0);
        EXPECT_EQ(m.sp_val, c.cut ? 15 : 25);
        EXPECT_EQ(m.c_gauge, c.cut ? 20 : 40);
        EXPECT_EQ(t.sute_kind_flag, 0);
        EXPECT_EQ(t.sute_last_suit, 0);
        EXPECT_EQ(t.sute_suit_flag, 0);
        EXPECT_EQ(kouka_find(team_holder(t), KT_TUMOGIRI), nullptr) << "58 is used up or voided";
    }
    a->seat->riti = 0;
    g_mj_client_sys->sute_cnt = 0;
}

TEST_F(SeatAnswers, TheComputersDrawChoiceTakesAKindItsDrawEffectsOffer)
{
    hand_harness h;  // a dealt wall
    ASSERT_TRUE(h.run_to(145)) << h.fault;
    mjbtlteam& t = *a->team;
    const member_key src{1, static_cast<int32_t>(t.team_id)};
    auto in = [](int lo, int hi) { return [lo, hi](int k) { return k >= lo && k <= hi; }; };
    struct draw_case {
        const char* what;
        int32_t mode;         // the draw mode before the turn's effects are read
        int effect;           // a draw-choice effect on the team-wide holder, or 0
        std::function<bool(int)> offered;  // the kinds it offers; null: tumo_luck's tile stands
    } const cases[] = {
        {"honours", 0, 19, in(28, 34)},
        {"bamboos", 0, 16, in(10, 18)},
        {"characters", 0, 18, in(1, 9)},
        {"the three dragons", 0, 97, in(32, 34)},
        {"mode 35 without a pending effect", DRAW_SEL_EFFECTS, 0, nullptr},
        {"mode 24: the luck raise leaves tumo_luck's tile", 24, 0, nullptr},
    };
    for (const draw_case& c : cases) {
        SCOPED_TRACE(c.what);
        a->seat->hai[13] = 0;  // the draw slot is free
        a->seat->tumo = 0;
        t.tumo_sel[TUMO_SEL_KINDS] = c.mode;
        for (int type : {16, 18, 19, 97})
            kouka_del(team_holder(t), type);
        if (c.effect) {
            ASSERT_NE(kouka_add(team_holder(t), src, 0, c.effect, 100, 1, 1), nullptr);
        }
        // tumo_luck's tile, from the same state
        const ru3_sys table = *g_mj_client_sys;
        const rand_state rng = g_rand;
        tumo_luck(a);
        const hai_code natural = yama_next_hai();
        *g_mj_client_sys = table;
        g_rand = rng;
        bool any_left = false;
        for (int k = 1; k <= 34 && c.offered; ++k)
            any_left = any_left || (c.offered(k) && yama_copy_find(k));

        a->team->pks = a->pks_view = 134;
        EXPECT_EQ(run(tumo_sel_act), (std::pair<int, int32_t>{1, 1}));
        const hai_code drawn = yama_next_hai();
        ASSERT_NE(drawn, 0);
        if (c.offered && any_left) {
            EXPECT_TRUE(c.offered(hai_kind_of(drawn))) << int(drawn);
        } else {
            EXPECT_EQ(drawn, natural);
        }
        for (int type : {16, 18, 19, 97})
            EXPECT_EQ(kouka_find(team_holder(t), type), nullptr) << "draw-choice effects are spent";
        // the wall keeps its tiles
        std::vector<int> before, after;
        for (const auto& y : table.yama)
            before.push_back(y.hai);
        for (const auto& y : g_mj_client_sys->yama)
            after.push_back(y.hai);
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(before, after);
    }
    t.tumo_sel[TUMO_SEL_KINDS] = 0;
}

// --- the final ranking ---

TEST(Keka, TiesShareTheBetterRank)
{
    const struct {
        int n;
        int32_t points[4];
        int32_t ranks[4];
    } cases[] = {
        {4, {100, 200, 200, 50}, {2, 0, 0, 3}},
        {4, {300, 300, 300, 300}, {0, 0, 0, 0}},
        {4, {10, 20, 30, 40}, {3, 2, 1, 0}},
        {4, {0, 500, 0, -100}, {1, 0, 1, 3}},
        {2, {25000, 25000}, {0, 0}},
        {2, {-300, 1200}, {1, 0}},
    };
    for (const auto& c : cases) {
        int32_t rank[4] = {9, 9, 9, 9};
        keka_rank(c.points, c.n, rank);
        for (int r = 0; r < c.n; ++r)
            EXPECT_EQ(rank[r], c.ranks[r]) << c.points[0] << "," << c.points[1] << " seat " << r;
    }
}

TEST(Keka, WritesTheSaveRecordOnlyWhenOneIsLoaded)
{
    ru3_sys* saved = g_mj_client_sys;
    auto t = std::make_unique<ru3_sys>();
    *t = {};
    t->seat_num = 2;
    t->seat[0].ten = 0;
    t->seat[1].ten = 41000;
    g_mj_client_sys = t.get();

    gameflag_rec* keep = save_rec;
    save_rec = nullptr;
    keka();  // nothing to write into

    auto rec = std::make_unique<gameflag_rec>();
    std::memset(rec.get(), 0, sizeof *rec);
    save_rec = rec.get();
    keka();
    EXPECT_EQ(rec->final_point[0], 0);
    EXPECT_EQ(rec->final_point[1], 41000);
    EXPECT_EQ(rec->final_point[2], 1000000);
    EXPECT_EQ(rec->final_rank[0], 1);
    EXPECT_EQ(rec->final_rank[1], 0);
    EXPECT_EQ(rec->final_rank[3], 3);
    EXPECT_EQ(rec->match_lost, 1u);
    EXPECT_EQ(rec->match_won, 0u);
    save_rec = keep;
    g_mj_client_sys = saved;
}

TEST(DrawDispatcher, EveryPresentedStateOfTheRefereeHasAPresentation)
{
    for (int32_t s = 0; s < MST_MAX; ++s) {
        int32_t next = 0;
        bool keeps = false;
        if (!ser_draw_state(s, &next, &keeps))
            continue;
        EXPECT_TRUE(draw_has_presentation(s)) << s;
    }
}

// --- the skill display's hand writes ---

struct SkillDisplayHands : ConnectedMatch {};

TEST_F(SkillDisplayHands, AfterCopiesReachTheHandsTheDisplayNames)
{
    match_connect(MJ_LAYOUT_VS);
    mjgamechr* own = g_mjgamechr[0];
    mjgamechr* other = g_mjgamechr[1];
    ASSERT_NE(own->seat, nullptr);
    ASSERT_NE(other->seat, nullptr);
    waza_rec& w = own->team->member[0].waza[0];
    ASSERT_NE(w.uniq_id, 0);
    const uint8_t before[14] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 11, 12, 13, 14, 15};
    const uint8_t after[14] = {19, 18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25};
    const uint8_t sorted_after[14] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25};
    enum { KEPT, AFTER, SORTED };
    const struct {
        int16_t kind, type;
        uint32_t outcome;  // 0: no battle-log line
        int own_hand, other_hand;
    } cases[] = {
        {12, 0, 0, SORTED, KEPT},   {8, 0, WAZA_LOG_APPLIED, SORTED, KEPT},
        {8, 0, WAZA_LOG_NULLIFIED, KEPT, KEPT},  {9, 0, 0, KEPT, SORTED},
        {9, 0, WAZA_LOG_GUARDED, KEPT, KEPT},    {10, 0, WAZA_LOG_GUARDED, KEPT, SORTED},
        {1, 89, 0, AFTER, AFTER},   {1, 90, 0, AFTER, KEPT},
        {1, 65, WAZA_LOG_NO_EFFECT, KEPT, KEPT}, {1, 160, 0, KEPT, AFTER},
        {12, 0, WAZA_LOG_UNUSABLE, KEPT, KEPT},  {1, 3, 0, KEPT, KEPT},
    };
    for (const auto& c : cases) {
        for (mjgamechr* a : {own, other}) {
            std::memcpy(a->seat->hai, before, 14);
            std::memcpy(a->seat->hai_after, after, 14);
        }
        w.kind = c.kind;
        w.kouka_type = c.type;
        own->team->log.shown = c.outcome ? 1 : 0;
        own->team->log.result = c.outcome;
        int32_t* ref = g_mj_client_sys->waza_ev.a;
        ref[0] = 1;
        ref[1] = static_cast<int32_t>(own->team->team_id);
        ref[2] = w.member_id;
        ref[3] = w.uniq_id;
        waza_kouka_apply();
        const auto expect = [&](const mjgamechr* a, int want) {
            const uint8_t* hand = want == KEPT ? before : want == AFTER ? after : sorted_after;
            return std::memcmp(a->seat->hai, hand, 14) == 0;
        };
        EXPECT_TRUE(expect(own, c.own_hand)) << c.kind << "/" << c.type << "/" << c.outcome;
        EXPECT_TRUE(expect(other, c.other_hand)) << c.kind << "/" << c.type << "/" << c.outcome;
    }
    g_mj_client_sys->waza_ev.a[0] = 0;
}

}  // namespace
