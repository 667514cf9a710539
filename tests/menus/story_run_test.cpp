// The real program, headless, in the demo data set, played by input scripts
// through the menus as a player would: a new game from the title through the
// name entry and the start partner's intro to the root (by the mouse, by the
// keys alone, by the keys after a mouse start, by quick clicks whose release
// falls in the frame of their press); and a loaded game
// from the root through the opponent board, the rank panel, an opponent and
// its talk into a running match. Each run checks the slot file it leaves and
// compares shots at its key points with reviewed golden regions
// (TAV_UPDATE_GOLDEN=1 writes them anew).
#include "flow/gameflag_rec.h"
#include "game_folder.h"
#include "run_golden.h"
#include "temp_dir.h"
#include "test_paths.h"
#include "tools/lib/image_io.h"
#include "tools/lib/save_menus.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct shot {
    int frame;
    const char* name;
    int x, y, w, h;  // the compared region; w 0: not compared with a golden
};

std::string script_path(const char* script)
{
    return script[0] == '/' ? std::string(script) : std::string(TAV_SOURCE_DIR) + "/tests/menus/scripts/" + script;
}

// Runs the program for the frames with the script (a file of
// tests/menus/scripts, or a path) and the shots; false (with the output)
// when it did not end well.
::testing::AssertionResult run(const TempDir& dir, int frames, const char* script, const std::vector<shot>& shots,
                               const std::string& more = "")
{
    std::string list;
    for (const shot& s : shots)
        list += (list.empty() ? "" : ",") + std::to_string(s.frame) + ":" + (dir / s.name);
    const std::string command = game_gl_command(
        dir, "TAV_SEED=1 TAV_FRAMES=" + std::to_string(frames) + " TAV_INPUT=" + script_path(script) +
                 " TAV_SHOT=" + list + (more.empty() ? "" : " " + more));
    const int status = std::system(command.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return ::testing::AssertionSuccess();
    const std::vector<uint8_t> out = dir.read("out.txt");
    return ::testing::AssertionFailure() << "exit " << status << "\n" << std::string(out.begin(), out.end());
}

void goldens(const TempDir& dir, const std::vector<shot>& shots)
{
    for (const shot& s : shots)
        if (s.w > 0)
            run_golden_check(dir / s.name, s.name, s.x, s.y, s.w, s.h);
}

bool slot_read(const TempDir& dir, std::vector<uint8_t>& bytes)
{
    return tool_read_file(dir / "game/TAV_001.SAV", bytes) && bytes.size() >= sizeof(gameflag_rec);
}

const gameflag_rec& rec_of(const std::vector<uint8_t>& bytes)
{
    return *reinterpret_cast<const gameflag_rec*>(bytes.data());
}

// A run that went as scripted logs nothing.
void log_empty(const TempDir& dir)
{
    const std::vector<uint8_t> log = dir.read("game/LOG.TXT");
    EXPECT_EQ(std::string(log.begin(), log.end()), "");
}

bool same_picture(const std::string& a, const std::string& b)
{
    image_rgba pa, pb;
    std::string error;
    return png_read(a, pa, error) && png_read(b, pb, error) && pa.rgba == pb.rgba;
}

// A copy of a script in dir whose clicks are quick ones: the button goes
// down and up again inside one frame, as a short click or a touchpad tap
// can fall between two frames. Its path.
std::string quick_clicks(const TempDir& dir, const char* script)
{
    std::vector<uint8_t> text;
    tool_read_file(script_path(script), text);
    std::istringstream in(std::string(text.begin(), text.end()));
    std::string out;
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" click ");
        if (at == std::string::npos || line[0] == '#') {
            out += line + "\n";
            continue;
        }
        const std::string frame = line.substr(0, at), button = line.substr(at + 7);
        out += frame + " mousedown " + button + "\n" + frame + " mouseup " + button + "\n";
    }
    const std::string name = std::string("quick_") + script;
    dir.write(name, out);
    return dir / name;
}

// A demo game folder with no saved game: the title starts a new one.
void new_game_folder(const TempDir& dir)
{
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    for (const char* name : {"TAV_001.SAV", "TAV_002.SAV", "TAV_003.SAV", "TAV_004.SAV"})
        std::remove((dir / "game/" + name).c_str());
}

// The slot a new game from the title leaves: the hero "あい" with partner 38
// at the root; and the run logged nothing.
void new_game_slot_check(const TempDir& dir)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(slot_read(dir, bytes)) << "the new game wrote no slot 1";
    const gameflag_rec& r = rec_of(bytes);
    EXPECT_STREQ(r.hero_name, "\x82\xa0\x82\xa2");  // "あい" in CP932
    EXPECT_EQ(r.started, 1u);
    EXPECT_EQ(r.first_choice, 38);
    EXPECT_EQ(r.partner, 38);
    EXPECT_EQ(r.lead, 40);
    for (const party_rec& row : r.party) {
        EXPECT_EQ(row.member[0], 38u);
        EXPECT_EQ(row.hero, 40u);
    }
    log_empty(dir);
}

TEST(StoryRun, ANewGameNamesTheHeroChoosesThePartnerAndReachesTheRootAfterItsIntro)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(new_game_folder(dir));
    const std::vector<shot> shots = {
        {218, "name_entry.png", 360, 200, 560, 330},  // two kana typed
        {329, "st.png", 0, 0, 1280, 720},             // the partner list as it opens
        {334, "st_hover.png", 0, 0, 1280, 720},       // the first partner hovered
        {370, "intro.png", 0, 0, 1280, 720},          // the intro's line
        {450, "root_new.png", 0, 0, 1280, 720},       // the root with the partner
    };
    ASSERT_TRUE(run(dir, 450, "new_game.txt", shots));
    goldens(dir, shots);

    new_game_slot_check(dir);
}

// The same new game with the keys alone, each key down for one frame: the
// title's row and the name entry's board take the key focus, and every
// arrow moves its cursor.
TEST(StoryRun, TheKeysAloneTakeANewGameFromTheTitleToTheRoot)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(new_game_folder(dir));
    ASSERT_TRUE(run(dir, 450, "new_game_keys.txt", {{450, "keys_root.png", 0, 0, 0, 0}}));
    new_game_slot_check(dir);
}

// A new game started with a click and played on with the keys alone: the
// kana keyboard, the overwrite question of a used slot and the start
// partner list each follow the keys, however the game was started.
TEST(StoryRun, AfterAMouseStartTheKeysAloneNameTheHeroOverwriteASlotAndChooseAPartner)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(new_game_folder(dir));
    ASSERT_TRUE(tool_write_file(dir / "game/TAV_001.SAV", save_writer::started("テスト", 1).bytes()));
    ASSERT_TRUE(run(dir, 520, "new_game_mouse_keys.txt", {{520, "mouse_keys_root.png", 0, 0, 0, 0}}));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(slot_read(dir, bytes));
    const gameflag_rec& r = rec_of(bytes);
    EXPECT_STREQ(r.hero_name, "\x82\xa0\x82\xa2");  // "あい" in CP932
    EXPECT_EQ(r.started, 1u);
    EXPECT_EQ(r.first_choice, 3) << "the second row of the partner list";
    EXPECT_EQ(r.partner, 3);
    log_empty(dir);
}

// The new game again with every click a quick one (down and up inside one
// frame): the title's row, the kana keys, the prompt, the slot, the partner
// row and the intro's line each take theirs.
TEST(StoryRun, QuickClicksTakeANewGameFromTheTitleToTheRoot)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(new_game_folder(dir));
    ASSERT_TRUE(run(dir, 450, quick_clicks(dir, "new_game.txt").c_str(), {}));
    new_game_slot_check(dir);
}

// A loaded game from the root through the board, the rank panel and a talk
// into a running match, by the script (vs_match.txt or its quick-click
// copy, which plays the same frames).
void board_to_match(const TempDir& dir, const std::string& script)
{
    const std::vector<shot> shots = {
        {448, "vs_board.png", 0, 0, 640, 720},     // the board, reached from the root
        {500, "rank_panel.png", 0, 0, 1280, 640},  // the rank panel as it opens
        {600, "talk.png", 0, 0, 1280, 720},        // opponent 3's talk
        {820, "match_a.png", 0, 0, 0, 0},
        {860, "match_b.png", 0, 0, 0, 0},
    };
    ASSERT_TRUE(run(dir, 860, script.c_str(), shots, "TAV_WATCHDOG=300"));
    goldens(dir, shots);
    EXPECT_FALSE(same_picture(dir / "match_a.png", dir / "match_b.png")) << "the match stands still";

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(slot_read(dir, bytes));
    const gameflag_rec& r = rec_of(bytes);
    // The rank panel's decide saved its row; the talk and the match's start
    // save nothing (the match is counted in the file when it ends).
    EXPECT_EQ(r.difficulty, 1) << "the rank panel's second row";
    EXPECT_EQ(r.last_teki, 0);
    log_empty(dir);
}

void menus_game_folder(const TempDir& dir)
{
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    const std::string game = dir / "game";
    for (const char* name : {"TAV_001.SAV", "TAV_SYS.SAV"})
        std::remove((game + "/" + name).c_str());
    ASSERT_TRUE(tool_write_file(game + "/TAV_001.SAV", save_menus_preset("テスト").bytes()));
}

TEST(StoryRun, TheRootLeadsThroughTheBoardTheRankPanelAndATalkIntoARunningMatch)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(menus_game_folder(dir));
    board_to_match(dir, "vs_match.txt");
}

// The same road with every click a quick one: the title's row, the slot, the
// news, the root's plate, the board's rank button, the panel's row, the
// opponent's icon, the talk's lines and the table's start window each act.
TEST(StoryRun, QuickClicksLeadThroughTheBoardIntoARunningMatch)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(menus_game_folder(dir));
    board_to_match(dir, quick_clicks(dir, "vs_match.txt"));
}

}  // namespace
