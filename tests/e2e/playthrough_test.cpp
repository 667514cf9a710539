// The real program played from a fresh game folder by one input script,
// headless on the null device under a fixed seed and frame clock, unpaced,
// with the run watch on: the title, a new game with its name entry, the
// start partner and its introduction, the root menu, the opponent board, the
// talk before the match, and the two-seat match against opponent 3. At its
// first turn the player uses the partner's skill from the turn window, then
// hands the seat to the computer; the poisoned opponent goes bust at the
// hand's end and the match is won. Then the follow-up talk, the new
// companion's notice and the news, the party screen, the root menu, the
// camp with one page used (a featured character chosen) and left, which
// saves the slot, and the user closes the window. The run must end with
// exit 0 before its frame limit, no script error and no watch trip in
// LOG.TXT, the skill and the won match in the trace, a slot that loads with
// the win and the choices in it, and a picture at each named point (kept in
// the build folder under playthrough/ for review; the null device's
// pictures are blank, the same script on the OpenGL device draws them:
// TAV_D3D9_BACKEND=gl, see the note in playthrough.txt).
#include "test_paths.h"
#include "game_folder.h"
#include "playthrough_join.h"
#include "temp_dir.h"
#include "flow/gameflag_rec.h"
#include "flow/save.h"
#include "app/sys_file.h"
#include "tools/lib/image_io.h"
#include "tools/lib/sys_file_writer.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The named points of the script, by frame.
const playthrough_shots shots = {
    {148, "01_title"},        {190, "02_name_entry"},     {215, "03_slots"},
    {425, "04_start_partner"}, {500, "05_intro"},          {910, "06_root"},
    {1120, "07_opponents"},   {1220, "08_talk"},          {1290, "09_deal_window"},
    {1585, "10_turn_window"}, {1700, "11_poisoned"},      {3150, "12_last_draws"},
    {4201, "13_follow_up"},   {4351, "14_companion"},     {4411, "15_news"},
    {4571, "16_party"},       {4701, "17_root_after"},    {4821, "18_camp"},
    {4891, "19_featured"},    {5001, "20_root_saved"},
};
// The frame limit: the script closes the window at frame 5031, well before.
constexpr int FRAME_LIMIT = 5300;
constexpr int SKILL_FRAME = 1592;  // the click on the skill
constexpr int AUTO_FRAME = 1742;   // the click on "おまかせ"
constexpr int LEAD = 40;
constexpr int OPPONENT = 3;        // also the companion it becomes, featured in the camp


}  // namespace

TEST(Playthrough, AFreshFolderPlaysANewGameWinsTheFirstMatchWithASkillVisitsTheCampAndQuits)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    playthrough_part1_clear();
    std::string out, log;
    ASSERT_EQ(playthrough_run(dir, sys_file_write_preset(), "playthrough.txt", FRAME_LIMIT, shots, out, log), 0) << out;
    ASSERT_FALSE(log.empty()) << out;
    EXPECT_EQ(log_missing(log), "") << "every picture and glyph the screens asked for";
    std::istringstream lines(log);
    int deals = 0, own_discards = 0, skills = 0, finals = 0;
    playthrough_ranking ranking;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.find("DID_MES_"), std::string::npos) << "script error: " << line;
        EXPECT_EQ(line.find("run watch:"), std::string::npos) << line;
        EXPECT_NE(line.rfind("TAV_FRAMES", 0), 0u) << "the frame limit came before the window was closed";
        if (ranking.take(line))
            continue;
        // The match trace: "trace <frame> ...".
        int frame = 0;
        char what[64] = {};
        if (std::sscanf(line.c_str(), "trace %d %63[^\n]", &frame, what) != 2)
            continue;
        const std::string w = what;
        deals += w.rfind("draw state 44", 0) == 0;
        // The player's skill, used from the turn window (answer 146).
        skills += frame == SKILL_FRAME && w.rfind("act team 0 state 145 answer 146", 0) == 0;
        // The player's team discarding with no input: the computer plays its seat.
        own_discards += frame > AUTO_FRAME && w.rfind("act team 0 state 145 answer 145", 0) == 0;
        finals += w.rfind("draw state 421 final", 0) == 0;  // the match ended by a bust
    }
    EXPECT_EQ(deals, 1) << "one hand: the bust ends the match at its end";
    EXPECT_EQ(skills, 1);
    EXPECT_GE(own_discards, 3);
    EXPECT_EQ(finals, 1);
    ASSERT_NO_FATAL_FAILURE(ranking.expect_won());
    EXPECT_NE(log.find("wm_close"), std::string::npos) << "the run ends on the window's close";
    playthrough_shots_check(shots);

    // The slot the new game took, written again when the camp was left:
    // it loads and holds what the script chose and the won match.
    std::vector<uint8_t> made;
    ASSERT_NO_FATAL_FAILURE(playthrough_slot_read(dir, made, out));
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(made.data());
    EXPECT_STREQ(r.hero_name, "あい");
    EXPECT_EQ(r.lead, LEAD);
    EXPECT_EQ(r.started, 1u);
    EXPECT_EQ(r.partner, OPPONENT) << "the featured character chosen in the camp";
    EXPECT_EQ(r.last_teki, OPPONENT);
    ASSERT_GE(r.difficulty, 0);
    ASSERT_LT(r.difficulty, 8);
    // A new game keeps its counts in the v2 area.
    ASSERT_NE(r.v2_on, 0u);
    EXPECT_EQ(r.v2.beaten[OPPONENT][r.difficulty], 1u);
    EXPECT_EQ(r.chr_v2[LEAD].wins[OPPONENT][r.difficulty], 1u);
    EXPECT_EQ(r.chr[LEAD].win_total, 1);
    EXPECT_EQ(r.win_total, 1u);
    EXPECT_EQ(r.match_won, 0u) << "the outcome was taken into the record once";
    // The second run (PlaythroughEnd) goes on from this game.
    if (!HasFailure()) {
        EXPECT_TRUE(playthrough_part1_keep(dir / "game"));
    }
}
