// The playthrough's second run: the real program, headless on the null
// device under a fixed seed and frame clock, unpaced, with the run watch on,
// started again in a game folder whose slot 1 holds the story's last
// stretch: the first run's game when it left one (playthrough_join.h; CTest
// runs the first run before this one), else the same game made by the
// story's preset, with the progress made in matches since put on top
// (tools/lib/save_story.h), down to a won match against the last opponent
// that the menus have not applied yet. One input script loads the slot; the
// win is applied and its follow-up event plays, ending 1 raises its staff
// roll and the event after the ending; the news announces the wars' clear
// and its bonus is taken; the root menu opens the wars (and leaves them),
// then the four-player selection and its table, where the player hands
// each hand to the computer (おまかせ) to the match's end and its result
// screen; the menu bar goes back to the title and the gallery
// shows the pictures and scenes seen. The run must end with exit 0, no
// script error and no watch trip in LOG.TXT, a picture at each named point
// (kept in the build folder under playthrough/), and the slot and the
// system file must hold the ending seen and the gallery filled.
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

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The named points of the script, by frame, and its last frame.
const playthrough_shots shots = {
    {330, "11_follow_up"},        {440, "12_staff_roll"},   {520, "13_after_ending"},
    {610, "14_clear_bonus"},      {880, "15_root"},         {960, "16_wars"},
    {1150, "17_four_seat_selection"}, {1210, "18_four_seat_table"}, {5000, "19_four_seat_hand"},
    {17380, "20_four_seat_result"}, {17850, "21_title"}, {17940, "22_gallery"}, {18020, "23_gallery_scenes"},
};
constexpr int LAST_FRAME = 18040;
// The events of the story's end: the follow-up of the win against the last
// opponent and the event after ending 1.
constexpr int EVT_LAST_FOLLOW_UP = 430;
constexpr int EVT_AFTER_ENDING1 = 540;


}  // namespace

TEST(PlaythroughEnd, TheLastStretchRunsFromTheLoadThroughTheEndingTheWarsClearAndTheFourSeatTableToTheGallery)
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
        save_story_end_apply(slot);
    } else {
        slot = save_story_end_preset("\x82\xa0\x82\xa2");  // あい
        sys = sys_file_write_preset();
        sys_file_t& s = *reinterpret_cast<sys_file_t*>(sys.data());
        s.cg_seen[STORY_FIRST][1] = 1;
        s.event_seen[404] = 1;
    }
    std::printf("the second run starts from %s\n", joined ? "the first run's game" : "the story's preset");
    ASSERT_TRUE(tool_write_file(dir / "game/TAV_001.SAV", slot.bytes()));
    std::string out, log;
    ASSERT_EQ(playthrough_run(dir, sys, "playthrough_end.txt", LAST_FRAME, shots, out, log), 0) << out;
    ASSERT_FALSE(log.empty()) << out;
    std::istringstream lines(log);
    int deal_windows = 0, finals = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("trace ", 0) == 0 && (line.find("draw state 421 final") != std::string::npos ||
                                             line.find("draw state 422 final") != std::string::npos))
            ++finals;
        EXPECT_EQ(line.find("DID_MES_"), std::string::npos) << "script error: " << line;
        EXPECT_EQ(line.find("run watch:"), std::string::npos) << line;
        // The player's selection windows: "window <frame> kind <k>: ...",
        // kind 1 the deal window.
        int frame = 0, kind = -1;
        if (std::sscanf(line.c_str(), "window %d kind %d:", &frame, &kind) == 2 && kind == 1)
            ++deal_windows;
    }
    EXPECT_GE(deal_windows, 1) << "the four-seat table showed no deal window";
    EXPECT_EQ(finals, 1) << "the four-seat match was not played to its end";
    playthrough_shots_check(shots);

    // The slot: the win applied, the story's end seen, the news emptied.
    const std::vector<uint8_t> made = dir.read("game/TAV_001.SAV");
    ASSERT_EQ(made.size(), GAMEFLAG_REC_SIZE) << out;
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(made.data());
    std::string why;
    EXPECT_TRUE(save_rec_check(r, why)) << why;
    EXPECT_STREQ(r.hero_name, "\x82\xa0\x82\xa2");
    EXPECT_EQ(r.v2.beaten[STORY_LAST][2], 1);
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
