// The real program, headless, in the demo data set: a started slot is
// loaded, TAV_MATCH starts a watched demo match, and the table is shot
// right after the deal. The frame must match the reviewed picture of its
// layout in tests/table/golden within 2 per channel, and the line log's
// match trace must open with the deal's three presentations.
//
// TAV_UPDATE_GOLDEN=1 writes the frames as the new golden pictures (review
// them before committing them).
#include "test_paths.h"
#include "game_folder.h"
#include "frame_golden.h"
#include "temp_dir.h"
#include "app/sys_file.h"
#include "tools/lib/image_io.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/sys_file_writer.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {


// Load (title row 2), slot 2; the menus then start the match.
std::string road_script()
{
    return "150 move 300 430\n152 click left\n190 move 640 270\n194 click left\n";
}

class TableRun : public ::testing::Test {
public:
    TempDir dir;
    std::string game = dir / "game";
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
        // The line log on (the trace) and the voices off (waits end on
        // timers); the riichi auto-discard off, as the planned scripts were
        // timed with the player's riichi turns answered by keys.
        sys_write(0);
        ASSERT_TRUE(tool_write_file(game + "/TAV_002.SAV", save_writer::started("テスト", 1).bytes()));
    }
    void sys_write(int riichi_auto_discard)
    {
        bytes_t sys = sys_file_write_preset();
        auto* block = reinterpret_cast<sys_file_t*>(sys.data());
        block->log_on = 1;
        block->voice_on = 0;
        block->riichi_auto_discard = uint8_t(riichi_auto_discard);
        ASSERT_TRUE(tool_write_file(game + "/TAV_SYS.SAV", sys));
    }
    int run(int row, int frame, const std::string& shot)
    {
        dir.write("input.txt", road_script());
        const std::string command =
            game_gl_command(dir, "TAV_SEED=1 TAV_MATCH=" + std::to_string(row) + " TAV_FRAMES=" + std::to_string(frame) +
                                     " TAV_INPUT=" + (dir / "input.txt") + " TAV_SHOT=" + std::to_string(frame) + ":" +
                                     (dir / shot));
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string text_of(const std::string& path)
    {
        bytes_t data;
        tool_read_file(path, data);
        return std::string(data.begin(), data.end());
    }
    // The match trace: "trace <frame> ..." lines of the line log, frames left out.
    std::vector<std::string> trace()
    {
        return log_match_trace(text_of(game + "/LOG.TXT"));
    }
    void golden_check(const std::string& shot, const std::string& name)
    {
        image_rgba got;
        std::string error;
        ASSERT_TRUE(png_read(dir / shot, got, error)) << error;
        ::golden_check(std::string(TAV_SOURCE_DIR) + "/tests/table/golden/" + name + ".png", got,
                       {2, 32, name + "_got.png", ""});
    }
};

}  // namespace

TEST_F(TableRun, BothTablesAfterTheDealMatchTheirPicturesAndTraceTheDeal)
{
    const struct {
        int row;    // of the demo match list: the watched matches
        int frame;  // with seed 1, three frames after the deal's last presentation
        const char* name;
    } cases[] = {{1, 676, "table_two_after_deal"}, {3, 428, "table_four_after_deal"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((game + "/LOG.TXT").c_str());
        const int code = run(c.row, c.frame, std::string(c.name) + ".png");
        ASSERT_EQ(code, 0) << text_of(dir / "out.txt");
        const std::vector<std::string> t = trace();
        ASSERT_GE(t.size(), 3u);
        EXPECT_EQ(t[0], "draw state 26");
        EXPECT_EQ(t[1], "draw state 44");
        EXPECT_EQ(t.back(), "draw state 67");  // the deal's last presentation
        golden_check(std::string(c.name) + ".png", c.name);
    }
}

// The played two-seat demo match, the player at the keys: Enter every 20
// frames after the road in passes the deal window and discards from the
// hand cursor (which starts on the drawn tile). The line log traces the
// player's team answering the discard state with a discard.
TEST_F(TableRun, ThePlayerDiscardsAtThePlayedTable)
{
    std::string script = road_script();
    for (int f = 600; f < 1100; f += 20)
        script += std::to_string(f) + " down Return\n" + std::to_string(f + 2) + " up Return\n";
    dir.write("input.txt", script);
    std::remove((game + "/LOG.TXT").c_str());
    const std::string command = game_gl_command(
        dir, "TAV_SEED=1 TAV_MATCH=0 TAV_FRAMES=1100 TAV_INPUT=" + (dir / "input.txt"));
    const int status = std::system(command.c_str());
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << text_of(dir / "out.txt");
    const std::vector<std::string> t = trace();
    const bool discarded = std::any_of(t.begin(), t.end(), [](const std::string& l) {
        return l.rfind("act team 0 state 145 answer 1", 0) == 0;
    });
    std::string all;
    for (const std::string& l : t)
        all += l + "\n";
    EXPECT_TRUE(discarded) << all;
}

// Voices on, the watched two-seat match twice with the same seed and
// script, on the in-memory device: the sound runs on the fixed frame clock,
// so every presentation that waits for its voice ends on the same frame in
// both runs, and the traces, frames and all, are the same.
TEST_F(TableRun, SeededRunsWithVoicesOnTraceTheSameFrames)
{
    bytes_t sys = sys_file_write_preset();
    auto* block = reinterpret_cast<sys_file_t*>(sys.data());
    block->log_on = 1;
    block->voice_on = 1;
    ASSERT_TRUE(tool_write_file(game + "/TAV_SYS.SAV", sys));
    dir.write("input.txt", road_script());
    std::vector<std::string> traces[2];
    for (std::vector<std::string>& lines : traces) {
        std::remove((game + "/LOG.TXT").c_str());
        const std::string command = game_gl_command(
            dir, "TAV_D3D9_BACKEND=null TAV_SEED=1 TAV_MATCH=1 TAV_FRAMES=1000 TAV_INPUT=" + (dir / "input.txt"));
        const int status = std::system(command.c_str());
        ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << text_of(dir / "out.txt");
        std::istringstream log(text_of(game + "/LOG.TXT"));
        for (std::string line; std::getline(log, line);)
            if (line.rfind("trace ", 0) == 0)
                lines.push_back(line);
    }
    ASSERT_GE(traces[0].size(), 5u) << "the deal's presentations";
    EXPECT_EQ(traces[0], traces[1]);
}

namespace {

// Return and Escape every 20 frames from `from` to `to` answer whatever
// waits at the played table: the deal window passes, the hand cursor
// discards the drawn tile, a command window with nothing to take is left, a
// win on offer is taken, every presentation is acknowledged.
std::string answer_all(int from, int to)
{
    std::string script;
    for (int f = from; f < to; f += 20)
        script += std::to_string(f) + " down Return\n" + std::to_string(f + 2) + " up Return\n" +
                  std::to_string(f + 10) + " down Escape\n" + std::to_string(f + 12) + " up Escape\n";
    return script;
}

// A played demo match (the two-seat one unless `row` says otherwise) on the
// in-memory device, the seed and script given, the watchdog on; the match
// trace.
std::vector<std::string> played_run(TableRun& t, const std::string& script, int frames, int row = 0, int seed = 1)
{
    t.dir.write("input.txt", script);
    std::remove((t.game + "/LOG.TXT").c_str());
    const std::string command = game_gl_command(
        t.dir, "TAV_D3D9_BACKEND=null TAV_SEED=" + std::to_string(seed) + " TAV_MATCH=" + std::to_string(row) +
                   " TAV_WATCHDOG=1800 TAV_FRAMES=" + std::to_string(frames) + " TAV_INPUT=" + (t.dir / "input.txt"));
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << t.text_of(t.dir / "out.txt");
    return t.trace();
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

bool has_line(const std::vector<std::string>& lines, const char* head)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
}

// The match's end in a played run's line log: the trace ends on the final
// ranking, no two trace lines stand more than 3,600 frames apart (a request
// that never changed), and the menus save the loaded slot (`slot`, its file
// name) after the final state.
void match_end_check(const std::string& log, const char* slot)
{
    std::istringstream in(log);
    long prev = 0, gap_from = 0, gap_to = 0;
    std::string last;
    bool saved_after = false;
    const auto final_state = [](const std::string& line) {
        return line.find("draw state 421 final") != std::string::npos ||
               line.find("draw state 422 final") != std::string::npos;
    };
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("trace ", 0) == 0) {
            const long frame = std::strtol(line.c_str() + 6, nullptr, 10);
            if (prev != 0 && frame - prev > 3600 && gap_from == 0) {
                gap_from = prev;
                gap_to = frame;
            }
            prev = frame;
            last = line;
        } else if (line.rfind("save:", 0) == 0 && line.find(slot) != std::string::npos && final_state(last)) {
            saved_after = true;
        }
    }
    EXPECT_TRUE(final_state(last)) << "the trace ends with: " << last;
    EXPECT_EQ(gap_from, 0) << "requests stood still from frame " << gap_from << " to " << gap_to;
    EXPECT_TRUE(saved_after) << "the menus did not save the slot after the match";
}

}  // namespace

// At the player's first turn (the hand cursor opens at frame 372) Escape
// opens the turn window, a click on the member panel's "気絶の一撃" opens
// its target list, Escape leaves it, and a click on "ソーズ呼び" uses that
// skill. The line log shows the list left with no activation, the trace
// the skill used.
TEST_F(TableRun, ThePlayerLeavesATargetListAndUsesASkill)
{
    const std::string script = road_script() + answer_all(270, 390) +
                               "384 move 800 229\n386 click left\n"  // 気絶の一撃: its target list
                               "400 down Escape\n402 up Escape\n"    // left: the turn window again
                               "410 move 450 265\n412 click left\n"  // ソーズ呼び
                               + answer_all(450, 700);
    const std::vector<std::string> t = played_run(*this, script, 700);
    EXPECT_TRUE(has_line(t, "act team 0 state 145 answer 146")) << "the skill used\n" << joined(t);
    EXPECT_TRUE(has_line(t, "act team 0 state 145 answer 145")) << "then the discard\n" << joined(t);
    const std::string log = text_of(game + "/LOG.TXT");
    const size_t opened = log.find("team 0 target list active 1");
    const size_t left = log.find("team 0 target cancelled active 0");
    ASSERT_NE(opened, std::string::npos);
    ASSERT_NE(left, std::string::npos) << "the cancelled target list leaves no activation";
    EXPECT_LT(opened, left);
    EXPECT_GT(log.find("answer", opened), left) << "nothing answered while the list was open";
}

// At the player's first turn the turn window's "選択ツモ" (a chosen draw,
// used with a discard) is clicked and the drawn tile clicked away; at the
// team's next draw the draw-choice window opens (kind 10 in the line log)
// and the player's seat answers the draw-choice state. No counter answers
// the skill: the hand is never played again.
TEST_F(TableRun, ThePlayersChosenDrawOpensTheDrawChoice)
{
    const std::string script = road_script() + answer_all(270, 380) +
                               "384 move 450 247\n386 click left\n"  // 選択ツモ
                               "394 move 988 670\n396 click left\n"  // the drawn tile
                               + answer_all(400, 900);
    const std::vector<std::string> t = played_run(*this, script, 900);
    EXPECT_TRUE(has_line(t, "act team 0 state 145 answer 145")) << joined(t);
    EXPECT_FALSE(has_line(t, "draw state 419")) << "no rollback\n" << joined(t);
    EXPECT_TRUE(has_line(t, "act team 0 state 134 answer")) << "the draw choice\n" << joined(t);
    const std::string log = text_of(game + "/LOG.TXT");
    EXPECT_NE(log.find(" kind 10:"), std::string::npos) << "the draw-choice window opened";
}

// The call: at the opponent's discard of frame 961 the call window offers
// chi; Right and Return take it, Return picks the first candidate in the
// call-variant window. The trace shows the player's chi (271).
TEST_F(TableRun, ThePlayerCallsChiThroughTheVariantWindow)
{
    const std::string script = road_script() + answer_all(270, 960) +
                               "966 down Right\n968 up Right\n970 down Return\n972 up Return\n"  // チー
                               "982 down Return\n984 up Return\n"  // the first candidate
                               + answer_all(1000, 1120);
    const std::vector<std::string> t = played_run(*this, script, 1120);
    EXPECT_TRUE(has_line(t, "act team 0 state 267 answer 271")) << joined(t);
    const std::string log = text_of(game + "/LOG.TXT");
    EXPECT_NE(log.find("kind 3: 8=0 5=1"), std::string::npos) << "the call window offered chi";
    EXPECT_NE(log.find("kind 5:"), std::string::npos) << "the call-variant window opened";
}

namespace {

// A planned script for a played demo match (tests/table/scripts, made with
// scripts/played_plan.py): the player discards toward ready, declares
// riichi when the turn window offers it and takes the win offered later.
struct riichi_case {
    const char* script;  // in tests/table/scripts
    int row, seed, frames;
    const char* win;     // the player's winning answer
    const char* slot;    // the loaded slot, saved after the match's end; null: the run stops before it
};

// The trace shows the player's riichi, then the player's win, and nothing
// of the player's between them but draws, discards and passes.
void riichi_and_win_check(TableRun& t, const riichi_case& c)
{
    // the scripts were planned with the riichi auto-discard on, the preset:
    // the player's riichi turns go by themselves
    t.sys_write(1);
    if (c.row == 2) {  // the four-seat match starts from a slot at the menus
        save_writer slot;
        ASSERT_TRUE(save_preset("menus", "テスト", slot));
        ASSERT_TRUE(tool_write_file(t.game + "/TAV_001.SAV", slot.bytes()));
    }
    bytes_t data;
    ASSERT_TRUE(tool_read_file(std::string(TAV_SOURCE_DIR) + "/tests/table/scripts/" + c.script, data));
    const std::vector<std::string> tr = played_run(t, std::string(data.begin(), data.end()), c.frames, c.row, c.seed);
    const auto win = std::find(tr.begin(), tr.end(), c.win);
    ASSERT_NE(win, tr.end()) << "the player's win\n" << joined(tr);
    // the riichi of the winning hand: the last one before the win
    const auto riichi = std::find(std::make_reverse_iterator(win), tr.rend(), "act team 0 state 145 answer 167");
    ASSERT_NE(riichi, tr.rend()) << "the player's riichi before the win\n" << joined(tr);
    for (auto i = riichi.base(); i != win; ++i) {
        if (i->rfind("act team 0 ", 0) == 0) {
            EXPECT_TRUE(*i == "act team 0 state 123 answer 123" || *i == "act team 0 state 145 answer 145" ||
                        *i == "act team 0 state 267 answer 267")
                << *i;
        }
    }
    if (c.slot) {
        match_end_check(t.text_of(t.game + "/LOG.TXT"), c.slot);
    }
}

}  // namespace

// Two seats (seed 4): the riichi and the tsumo come in the first hand, and
// the run stops after the win.
TEST_F(TableRun, ThePlayerDeclaresRiichiAndWinsAtTheTwoSeatTable)
{
    riichi_and_win_check(*this, {"two_seat_riichi.txt", 0, 4, 3300, "act team 0 state 145 answer 376", nullptr});
}

// Four seats (seed 6, slot 1 loaded): a riichi and a ron in the first hand;
// then Return and Escape every 20 frames answer whatever waits (おまかせ
// would not carry the hands: any press takes the seat back) to the match's
// final ranking, after which the menus save the slot.
TEST_F(TableRun, ThePlayerDeclaresRiichiAndWinsAtTheFourSeatTable)
{
    riichi_and_win_check(*this,
                         {"four_seat_riichi.txt", 2, 6, 15013, "act team 0 state 260 answer 352", "TAV_001.SAV"});
}

// The played four-seat demo match (seed 1), slot 1 loaded: Return and
// Escape every 20 frames pass the deal window and discard; at the call
// window of frame 1005 (chi offered by the seat on the left) Right and
// Return take the chi and Return picks the first candidate in the
// call-variant window; then the player discards again.
TEST_F(TableRun, TheFourSeatPlayerDiscardsAndCallsChi)
{
    save_writer slot;
    ASSERT_TRUE(save_preset("menus", "テスト", slot));
    ASSERT_TRUE(tool_write_file(game + "/TAV_001.SAV", slot.bytes()));
    const std::string road = "150 move 300 430\n152 click left\n175 move 640 90\n178 click left\n";
    const std::string script = road + answer_all(300, 1000) +
                               "1010 down Right\n1012 up Right\n1014 down Return\n1016 up Return\n"  // チー
                               "1026 down Return\n1028 up Return\n"  // the first candidate
                               + answer_all(1050, 1130);
    const std::vector<std::string> t = played_run(*this, script, 1130, 2);
    EXPECT_TRUE(has_line(t, "act team 0 state 145 answer 145")) << "a discard\n" << joined(t);
    EXPECT_TRUE(has_line(t, "act team 0 state 267 answer 271")) << "the chi\n" << joined(t);
    const std::string log = text_of(game + "/LOG.TXT");
    const size_t offered = log.find("kind 3: 8=0 5=1");
    ASSERT_NE(offered, std::string::npos) << "the call window offered chi";
    EXPECT_NE(log.find("kind 5:", offered), std::string::npos) << "the call-variant window opened";
    const size_t chi = log.find("answer 271");
    EXPECT_NE(log.find("act team 0 state 145 answer 145", chi), std::string::npos) << "a discard after the chi";
}

// The whole played two-seat match at the keys: Return and Escape every 20
// frames answer every window and acknowledge every presentation, with the
// watchdog on. The trace must end on the match's final state, no request may
// stand unanswered for a minute, and the menus must save the slot after the
// match.
TEST_F(TableRun, ThePlayedMatchReachesItsEndWithEveryPresentationAcknowledged)
{
    played_run(*this, road_script() + answer_all(270, 10400), 10800);
    match_end_check(text_of(game + "/LOG.TXT"), "TAV_002.SAV");
}

// The watched two-seat demo match (seed 2; under seed 1 the first hand's
// win ends the match): the speech lines keep speaking after the first hand. After the first hand's end (its win or draw state,
// 406 or 409) a seat speaks a line on the hand it was dealt (types 21-23)
// or of the hand in play (17, 18, 24-26); a line slot that kept its state
// from the first hand would never show them again.
TEST_F(TableRun, TheWatchedMatchSpeaksItsHandLinesInALaterHand)
{
    played_run(*this, road_script(), 5000, 1, 2);
    std::istringstream in(text_of(game + "/LOG.TXT"));
    bool first_hand_over = false;
    std::vector<int> later;
    for (std::string line; std::getline(in, line);) {
        unsigned frame = 0;
        int team = 0, type = 0;
        if (line.find("draw state 406") != std::string::npos || line.find("draw state 409") != std::string::npos)
            first_hand_over = first_hand_over || line.rfind("trace ", 0) == 0;
        else if (first_hand_over && std::sscanf(line.c_str(), "serifu %u team %d type %d", &frame, &team, &type) == 3)
            later.push_back(type);
    }
    ASSERT_TRUE(first_hand_over) << "the first hand did not end";
    EXPECT_TRUE(std::any_of(later.begin(), later.end(),
                            [](int t) { return (t >= 17 && t <= 18) || (t >= 21 && t <= 26); }))
        << "no hand line after the first hand";
}

namespace {

// The lines of a played run's line log that begin with `head`, the head and
// the frame left out ("hand 501 team 0 cursor -1: 6 7" gives "team 0 cursor -1: 6 7").
std::vector<std::string> log_lines(const std::string& log, const char* head)
{
    std::vector<std::string> out;
    std::istringstream in(log);
    const std::string h = std::string(head) + " ";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(h, 0) == 0) {
            const size_t sp = line.find(' ', h.size());
            out.push_back(sp == std::string::npos ? "" : line.substr(sp + 1));
        }
    return out;
}

std::vector<int> numbers_after_colon(const std::string& line)
{
    std::vector<int> out;
    std::istringstream in(line.substr(line.find(':') + 1));
    for (int v; in >> v;)
        out.push_back(v);
    return out;
}

}  // namespace

// The played two-seat demo match (seed 2), the player's own hand: a click
// on the deal window, then a click at frame 520 with the pointer off the
// hand, which must throw nothing; with the pointer on the hand's first tile
// a click every 20 frames throws that tile three times; then the keys:
// Right (from the drawn tile round to the first) and Return, every 20
// frames, three times more; Escape passes the chi the call window offers
// at frame 919. Every discard is the first tile of the hand the cursor
// opened on (the line log's "hand" lines), and the river holds exactly
// those six tiles.
TEST_F(TableRun, ThePlayerThrowsTheTilesPointedAtByMouseAndKeys)
{
    std::string script = road_script() + "258 move 440 197\n262 click left\n520 click left\n530 move 352 670\n";
    for (int f = 540; f <= 700; f += 20)
        script += std::to_string(f) + " click left\n";
    for (int f = 720; f <= 980; f += 20)
        script += f == 920 ? "924 down Escape\n926 up Escape\n"  // the call window: no chi
                           : std::to_string(f) + " down Right\n" + std::to_string(f + 2) + " up Right\n" +
                                 std::to_string(f + 8) + " down Return\n" + std::to_string(f + 10) + " up Return\n";
    played_run(*this, script, 1000, 0, 2);
    const std::string log = text_of(game + "/LOG.TXT");
    std::vector<int> meant;
    for (const std::string& l : log_lines(log, "hand")) {
        const std::vector<int> hand = numbers_after_colon(l);
        if (l.rfind("team 0 ", 0) == 0 && !hand.empty() && hand[0] != 0)
            meant.push_back(hand[0]);
    }
    std::vector<int> river;
    for (const std::string& l : log_lines(log, "river"))
        if (l.rfind("team 0:", 0) == 0)
            river = numbers_after_colon(l);
    ASSERT_EQ(meant.size(), 6u) << log;
    EXPECT_EQ(river, meant) << "the river holds the tiles pointed at, and nothing else";
}

// The played two-seat demo match (seed 1): a click on the deal window's
// "おまかせ" gives the hand to the computer, which answers the player's
// first draw and discard; Escape at frame 900, during the opponent's turn,
// takes the seat back. From then on the player's seat waits for the player:
// with no further input none of its requests is answered.
TEST_F(TableRun, EscapeTakesTheHandBackFromTheComputer)
{
    const std::string script =
        road_script() + "258 move 860 197\n262 click left\n"  // おまかせ
                        "900 down Escape\n902 up Escape\n";
    const std::vector<std::string> t = played_run(*this, script, 1300, 0, 1);
    int before = 0, after = 0;
    std::string frames;
    std::istringstream in(text_of(game + "/LOG.TXT"));
    for (std::string line; std::getline(in, line);) {
        unsigned frame = 0;
        int team = -1;
        if (std::sscanf(line.c_str(), "trace %u act team %d", &frame, &team) == 2 && team == 0) {
            ++(frame < 900 ? before : after);
            frames += " " + std::to_string(frame);
        }
    }
    EXPECT_GE(before, 2) << "the computer played the player's first turn (answers at" << frames << ")\n"
                         << joined(t);
    EXPECT_EQ(after, 0) << "after the Escape the player's seat waits for the player\n" << joined(t);
}

// The riichi auto-discard (on by the system file): the two-seat planned
// script up to the player's winning riichi (frame 2515), then no input at
// all. The player's next two turns draw and throw by themselves; the turn
// where tsumo is possible stops at the turn window.
TEST_F(TableRun, AfterRiichiTheDrawnTileGoesByItself)
{
    sys_write(1);
    bytes_t data;
    ASSERT_TRUE(tool_read_file(std::string(TAV_SOURCE_DIR) + "/tests/table/scripts/two_seat_riichi.txt", data));
    std::istringstream in(std::string(data.begin(), data.end()));
    std::string script;
    for (std::string line; std::getline(in, line);)
        if (std::atoi(line.c_str()) <= 2519)
            script += line + "\n";
    const std::vector<std::string> t = played_run(*this, script, 3300, 0, 4);
    const auto riichi = std::find(t.begin(), t.end(), "act team 0 state 145 answer 167");
    ASSERT_NE(riichi, t.end()) << joined(t);
    const long turns = std::count(riichi, t.end(), "act team 0 state 145 answer 145");
    EXPECT_GE(turns, 2) << "two riichi turns without a press\n" << joined(t);
    EXPECT_NE(text_of(game + "/LOG.TXT").find("kind 2: 4=1"), std::string::npos)
        << "the turn window stops for the tsumo";
}

// The played two-seat demo match (seed 1): Escape at the player's first
// turn opens the turn window, whose key cursor starts on "ツモ"; the shot of
// frame 398 shows its explanation ("ツモします", white) in the panel's place
// at (300, 461), whose background the two-seat table keeps hidden.
TEST_F(TableRun, TheTwoSeatTurnWindowExplainsTheHoveredCommand)
{
    dir.write("input.txt", road_script() + answer_all(270, 390));
    const std::string command =
        game_gl_command(dir, "TAV_SEED=1 TAV_MATCH=0 TAV_FRAMES=400 TAV_INPUT=" + (dir / "input.txt") +
                                 " TAV_SHOT=398:" + (dir / "setu.png"));
    const int status = std::system(command.c_str());
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << text_of(dir / "out.txt");
    image_rgba got;
    std::string error;
    ASSERT_TRUE(png_read(dir / "setu.png", got, error)) << error;
    int white = 0;
    for (uint32_t y = 462; y < 500; ++y)
        for (uint32_t x = 300; x < 700; ++x) {
            const uint8_t* p = &got.rgba[(y * got.w + x) * 4];
            white += p[0] >= 240 && p[1] >= 240 && p[2] >= 240 ? 1 : 0;
        }
    EXPECT_GT(white, 40) << "the explanation text is drawn";
}

// The played four-seat demo match (seed 1) twice, the loaded slot's hero
// named "テスト" and then "ミカド", no input after the road in: the shots
// of frame 600 (the first hand, the player at the bottom) differ at the
// bottom seat's name plate (366, 532, 104 x 18) and at the first score
// panel's name (73, 48, 168 x 23), where the typed name stands, and
// nowhere in the hand and river rows below (left of the turn column,
// whose figure's plate names the hero on the hero's turn).
TEST_F(TableRun, TheTypedHeroNameShowsAtTheTable)
{
    image_rgba shots[2];
    const char* names[2] = {"テスト", "ミカド"};
    for (int i = 0; i < 2; ++i) {
        save_writer slot;
        ASSERT_TRUE(save_preset("menus", names[i], slot));
        ASSERT_TRUE(tool_write_file(game + "/TAV_001.SAV", slot.bytes()));
        dir.write("input.txt", "150 move 300 430\n152 click left\n175 move 640 90\n178 click left\n");
        const std::string shot = dir / ("name" + std::to_string(i) + ".png");
        const std::string command = game_gl_command(
            dir, "TAV_SEED=1 TAV_MATCH=2 TAV_FRAMES=602 TAV_INPUT=" + (dir / "input.txt") + " TAV_SHOT=600:" + shot);
        const int status = std::system(command.c_str());
        ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << text_of(dir / "out.txt");
        std::string error;
        ASSERT_TRUE(png_read(shot, shots[i], error)) << error;
    }
    const auto differing = [&](uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
        int n = 0;
        for (uint32_t y = y0; y < y0 + h; ++y)
            for (uint32_t x = x0; x < x0 + w; ++x) {
                const size_t at = (size_t(y) * shots[0].w + x) * 4;
                n += std::memcmp(&shots[0].rgba[at], &shots[1].rgba[at], 3) != 0 ? 1 : 0;
            }
        return n;
    };
    ASSERT_EQ(shots[0].w, 1280u);
    EXPECT_GT(differing(366, 532, 104, 18), 20) << "the seat's name plate";
    EXPECT_GT(differing(73, 48, 168, 23), 20) << "the score panel's name";
    EXPECT_EQ(differing(0, 640, 1030, 80), 0) << "the hand row";
}

// The played four-seat demo match (seed 1): the deal window opens at frame
// 238, built once although the three computers take their first calls in
// the same frame; the pointer already on "配牌する", a press on the next
// frame (the first the player can answer the window in) takes it: the
// deal goes on with no second press.
TEST_F(TableRun, TheFirstPressOnTheDealWindowCounts)
{
    save_writer slot;
    ASSERT_TRUE(save_preset("menus", "テスト", slot));
    ASSERT_TRUE(tool_write_file(game + "/TAV_001.SAV", slot.bytes()));
    const std::string script = "150 move 300 430\n152 click left\n175 move 640 90\n178 click left\n"
                               "200 move 430 268\n239 mousedown left\n245 mouseup left\n";
    const std::vector<std::string> t = played_run(*this, script, 400, 2);
    const std::string log = text_of(game + "/LOG.TXT");
    const std::vector<std::string> windows = log_lines(log, "window");
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows[0].rfind("kind 1:", 0), 0u) << windows[0];
    EXPECT_EQ(std::count(windows.begin(), windows.end(), windows[0]), 1) << "the deal window was built again";
    EXPECT_TRUE(has_line(t, "draw state 44")) << "the deal went on\n" << joined(t);
    EXPECT_NE(log.find("window 238 kind 1:"), std::string::npos) << "the window opens at frame 238";
}
