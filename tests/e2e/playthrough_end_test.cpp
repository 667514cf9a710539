// The playthrough's second run: the real program, headless on the null
// device under a fixed seed and frame clock, unpaced, with the run watch on,
// started again in a game folder whose slot 1 holds the story's last
// stretch: the first run's game when it left one (playthrough_join.h; CTest
// runs the first run before this one), else the same game made by the
// story's preset, with the progress made in matches since put on top
// (tools/lib/save_story.h): every cast member but the last opponent beaten
// at rank 2, EXPERT open, the wars won. One input script loads the slot; the
// news announces the wars' clear and its bonus is taken; the root menu opens
// the opponent board, where the player picks the last opponent (16) at rank
// 2, and the two-seat match is played: at the first turn the partner's
// skill from the turn window, then the computer plays the seat (おまかせ)
// until the opponent goes bust. The win is applied and its follow-up event
// plays, ending 1 raises its staff roll and the event after the ending, the
// news that follows is read; the root menu opens the wars (and leaves them),
// then the four-player selection and its table, where the player hands
// each hand to the computer to the match's end and its result screen; the
// menu bar goes back to the title and the gallery shows the pictures and
// scenes seen. The run must end with exit 0, no script error and no watch
// trip in LOG.TXT, the skill and the player's won match against 16 in the
// trace, a picture at each named point (kept in the build folder under
// playthrough/), and the slot and the system file must hold the win at rank
// 2, the ending seen and the gallery filled.
#include "test_paths.h"
#include "game_folder.h"
#include "playthrough_join.h"
#include "temp_dir.h"
#include "flow/gameflag_rec.h"
#include "flow/save.h"
#include "app/sys_file.h"
#include "tools/lib/image_io.h"
#include "tools/lib/save_story.h"
#include "tools/lib/sys_file_writer.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The picture of the four-seat result screen, taken while it waits for the
// decide that leaves it.
constexpr int RESULT_SHOT = 46196;
// The named points of the script, by frame, and its last frame.
const playthrough_shots shots = {
    {310, "11_clear_bonus"},        {380, "12_root"},           {565, "13_opponent_16"},
    {600, "14_talk"},               {690, "15_deal_window"},    {1025, "16_turn_window"},
    {2600, "17_last_draws"},        {4954, "18_follow_up"},     {5064, "19_staff_roll"},
    {5144, "20_after_ending"},      {5224, "21_news"},          {5474, "22_opponents_after"},
    {5564, "23_root"},              {5644, "24_wars"},          {5834, "25_four_seat_selection"},
    {5894, "26_four_seat_table"},   {9615, "27_four_seat_hand"}, {RESULT_SHOT, "28_four_seat_result"},
    {46696, "29_title"},            {46786, "30_gallery"},      {46866, "31_gallery_scenes"},
};
constexpr int LAST_FRAME = 46886;
// The seed under which the match against 16 ends in the first hand.
constexpr int SEED = 3;
constexpr int SKILL_FRAME = 1032;  // the click on the partner's skill
constexpr int AUTO_FRAME = 1182;   // the click on "おまかせ"
// The events of the story's end: the follow-up of the win against the last
// opponent and the event after ending 1.
constexpr int EVT_LAST_FOLLOW_UP = 430;
constexpr int EVT_AFTER_ENDING1 = 540;
constexpr int LEAD = 40;
constexpr int RANK = 2;

}  // namespace

TEST(PlaythroughEnd, TheLastStretchWinsAgainstTheLastOpponentAtTheTableThroughTheEndingTheWarsAndTheFourSeatTableToTheGallery)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    // The first run's slot and system file when it left them (CTest runs it
    // first), else the same game made by the story's preset: a won match
    // against 3 with its follow-up seen. The later progress goes on top.
    bytes_t part1_slot, sys;
    save_writer slot;
    const bool joined = playthrough_part1_read(part1_slot, sys) && slot.read(part1_slot) &&
                        sys.size() == sizeof(sys_file_t);
    if (joined) {
        save_story_progress_apply(slot);
    } else {
        slot = save_story_progress_preset("\x82\xa0\x82\xa2");  // あい
        sys = sys_file_write_preset();
        sys_file_t& s = *reinterpret_cast<sys_file_t*>(sys.data());
        s.cg_seen[STORY_FIRST][1] = 1;
        s.event_seen[404] = 1;
    }
    std::printf("the second run starts from %s\n", joined ? "the first run's game" : "the story's preset");
    ASSERT_TRUE(tool_write_file(dir / "game/TAV_001.SAV", slot.bytes()));
    std::string out, log;
    ASSERT_EQ(playthrough_run(dir, sys, "playthrough_end.txt", LAST_FRAME, shots, out, log, SEED), 0) << out;
    ASSERT_FALSE(log.empty()) << out;
    EXPECT_EQ(log_missing(log), "") << "every picture and glyph the screens asked for";

    // The match against 16: the player's skill from the turn window, then
    // the computer playing the seat, to the end of the match (the first
    // final ranking of the trace), which the player's team wins with the
    // opponent bust.
    const std::vector<std::string> trace = log_match_trace(log);
    const auto final_at = [](const std::string& w) {
        return w.rfind("draw state 421 final", 0) == 0 || w.rfind("draw state 422 final", 0) == 0;
    };
    const auto first_final = std::find_if(trace.begin(), trace.end(), final_at);
    ASSERT_NE(first_final, trace.end()) << "the match against 16 was not played to its end";
    EXPECT_EQ(*first_final, "draw state 421 final") << "the match against 16 ended by a bust";
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), final_at), 2)
        << "the match against 16 and the four-seat match, each played to its end";

    std::istringstream lines(log);
    int deal_windows = 0, skills = 0, own_discards = 0;
    // The four-seat match's end and its result screen: "trace <frame> draw
    // state 42x final", then "keka <frame> shown: <rows> rows" once every row
    // is up and "keka <frame> left" at the decide that leaves it.
    int four_final = -1, result_shown = -1, result_rows = 0, result_left = -1, finals = 0;
    bool first_match = true;
    playthrough_ranking ranking;  // the match against 16, the first ranking printed
    for (std::string line; std::getline(lines, line);) {
        ranking.take(line);
        // The match trace up to the first final ranking: "trace <frame> ...".
        int frame = 0;
        char what[64] = {};
        if (std::sscanf(line.c_str(), "trace %d %63[^\n]", &frame, what) == 2 && final_at(what) && ++finals == 2)
            four_final = frame;
        char step[16] = {};
        int rows = 0;
        if (std::sscanf(line.c_str(), "keka %d %15s %d", &frame, step, &rows) >= 2) {
            if (std::string(step) == "shown:" && result_shown < 0) {
                result_shown = frame;
                result_rows = rows;
            } else if (std::string(step) == "left" && result_left < 0) {
                result_left = frame;
            }
        }
        if (first_match && std::sscanf(line.c_str(), "trace %d %63[^\n]", &frame, what) == 2) {
            const std::string w = what;
            first_match = !final_at(w);
            skills += frame == SKILL_FRAME && w.rfind("act team 0 state 145 answer 146", 0) == 0;
            own_discards += frame > AUTO_FRAME && w.rfind("act team 0 state 145 answer 145", 0) == 0;
        }
        EXPECT_EQ(line.find("DID_MES_"), std::string::npos) << "script error: " << line;
        EXPECT_EQ(line.find("run watch:"), std::string::npos) << line;
        // The player's selection windows: "window <frame> kind <k>: ...",
        // kind 1 the deal window.
        int window_frame = 0, kind = -1;
        if (std::sscanf(line.c_str(), "window %d kind %d:", &window_frame, &kind) == 2 && kind == 1)
            ++deal_windows;
    }
    EXPECT_EQ(skills, 1) << "the partner's skill, used from the turn window";
    EXPECT_GE(own_discards, 3) << "the computer played the player's seat";
    ASSERT_NO_FATAL_FAILURE(ranking.expect_won());
    EXPECT_GE(deal_windows, 2) << "the deal windows of the two tables";
    // The four-seat result screen came after the match, showed a row for
    // every seat, and its picture was taken before the decide that left it.
    ASSERT_GT(four_final, 0) << "the four-seat match was not played to its end";
    EXPECT_GT(result_shown, four_final) << "the four-seat result screen never showed";
    EXPECT_EQ(result_rows, 4);
    EXPECT_LT(result_shown, RESULT_SHOT);
    EXPECT_GT(result_left, RESULT_SHOT) << "the result screen was left before its picture";
    playthrough_shots_check(shots);

    // The slot: the played win recorded at rank 2, the story's end seen,
    // the news emptied.
    std::vector<uint8_t> made;
    ASSERT_NO_FATAL_FAILURE(playthrough_slot_read(dir, made, out));
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(made.data());
    EXPECT_STREQ(r.hero_name, "\x82\xa0\x82\xa2");
    EXPECT_EQ(r.difficulty, RANK);
    EXPECT_EQ(r.v2.beaten[STORY_LAST][RANK], 1);
    EXPECT_EQ(r.chr_v2[LEAD].wins[STORY_LAST][RANK], 1u) << "the win counted for the lead at rank 2";
    EXPECT_EQ(r.evt_pending[0], 0u);
    EXPECT_EQ(r.evt_seen[EVT_LAST_FOLLOW_UP], 1);
    EXPECT_EQ(r.evt_seen[EVT_AFTER_ENDING1], 1);
    EXPECT_EQ(r.prog_flag[753 - 688], 1) << "ending 1 seen";
    EXPECT_EQ(r.prog_flag[693 - 688], 2) << "ending 1 shown";
    EXPECT_EQ(r.wars_cleared, 0u) << "the wars' clear announced and the wars reset";
    for (uint32_t v : r.info_slot)
        EXPECT_EQ(v, 0u);
    // The four-player match was set up with the four chosen.
    EXPECT_EQ(r.match_kind, 0u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(r.p4_chr[i], 0) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_NE(r.p4_chr[i], r.p4_chr[j]) << i << " " << j;
    }

    // The system file: the gallery holds the follow-ups of 3 and 16 and
    // the event after ending 1.
    const std::vector<uint8_t> sys_after = dir.read("game/TAV_SYS.SAV");
    ASSERT_GE(sys_after.size(), sizeof(sys_file_t));
    const sys_file_t& t = *reinterpret_cast<const sys_file_t*>(sys_after.data());
    EXPECT_EQ(t.cg_seen[STORY_FIRST][1], 1);
    EXPECT_EQ(t.cg_seen[STORY_LAST][1], 1);
    EXPECT_EQ(t.cg_seen[38][2], 1);
    EXPECT_EQ(t.event_seen[EVT_LAST_FOLLOW_UP], 1);
    EXPECT_EQ(t.event_seen[EVT_AFTER_ENDING1], 1);
}
