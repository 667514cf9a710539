// The real program from a fresh game folder through a new game's first won
// match into the camp, headless on the null device under a fixed seed and
// frame clock with the run watch on (tests/e2e/first_win_camp.txt): the
// player hands every hand of the first match to the computer (おまかせ at
// each deal window), the last won hand busts the opponent, and the win pays
// the hands' QP and 種火 and the match bonus. In the camp the money buys on
// the pages that sell: a hero's job for QP and a step of the partner's
// strength for 種火; the seal page stays shut below bond level 10; the party
// page gives the hero the bought job, whose skills the hero then holds. The
// slot written when the camp is left holds the purchases, the job and the
// rest of the pay.
#include "game_folder.h"
#include "playthrough_join.h"
#include "temp_dir.h"
#include "flow/gameflag_rec.h"
#include "flow/save.h"
#include "tools/lib/sys_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int FRAME_LIMIT = 16400;  // the script closes the window at 16173
constexpr int PARTNER = 38;
constexpr int OPPONENT = 3;
// What the first win paid: the won hands' QP and 種火 and the match bonus of
// the opponent's reward row at difficulty 0 (1,000 of each).
constexpr uint32_t PAID_QP = 1120, PAID_EMBERS = 1010;
constexpr uint32_t JOB_PRICE_QP = 500;
constexpr int JOB_BOUGHT = 3;         // 見習い盗賊, the second row of the hero's jobs
constexpr uint32_t STEP_EMBERS = 9;  // 点数 from its second step to its third
constexpr int HERO = 40;
constexpr int JOB_SKILLS[] = {46, 18};  // 見習い盗賊's 牌交換 and 透視眼

const playthrough_shots shots = {{15173, "fw_root_after"}, {15460, "fw_job_cost"},
                                 {15670, "fw_strength_cost"}, {15850, "fw_seals"}, {15990, "fw_hero_job"}};

}  // namespace

TEST(FirstWinCamp, TheFirstWonMatchPaysAndTheCampSellsAJobAndAStrengthForIt)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    std::string out, log;
    ASSERT_EQ(playthrough_run(dir, sys_file_write_preset(), "first_win_camp.txt", FRAME_LIMIT, shots, out, log), 0)
        << out;
    EXPECT_EQ(log_missing(log), "");
    std::istringstream lines(log);
    int finals = 0, deals = 0;
    playthrough_ranking ranking;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.find("run watch:"), std::string::npos) << line;
        EXPECT_NE(line.rfind("TAV_FRAMES", 0), 0u) << "the frame limit came before the window was closed";
        ranking.take(line);
        // The match trace: "trace <frame> ...".
        int frame = 0;
        char what[64] = {};
        if (std::sscanf(line.c_str(), "trace %d %63[^\n]", &frame, what) != 2)
            continue;
        const std::string w = what;
        deals += w == "draw state 44";
        finals += w.rfind("draw state 421 final", 0) == 0;
    }
    EXPECT_GE(deals, 2) << "more than one hand: the won hands pay";
    EXPECT_EQ(finals, 1) << "the match ended by a bust in a won hand";
    ASSERT_NO_FATAL_FAILURE(ranking.expect_won());
    EXPECT_NE(log.find("wm_close"), std::string::npos);
    playthrough_shots_check(shots);

    std::vector<uint8_t> made;
    ASSERT_NO_FATAL_FAILURE(playthrough_slot_read(dir, made, out));
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(made.data());
    EXPECT_EQ(r.first_choice, uint32_t(PARTNER));
    EXPECT_EQ(r.last_teki, OPPONENT);
    EXPECT_EQ(r.difficulty, 0u);
    EXPECT_EQ(r.v2.beaten[OPPONENT][0], 1u);
    // The pay, less what the camp took.
    EXPECT_EQ(r.qp, PAID_QP - JOB_PRICE_QP);
    EXPECT_EQ(r.ember, PAID_EMBERS - STEP_EMBERS);
    EXPECT_EQ(r.item_count[JOB_BOUGHT], 1u) << "the job bought";
    EXPECT_EQ(r.chr[PARTNER].para[0], 3) << "the partner's 点数 one step up from the start's 2";
    for (const uint8_t b : r.chr[PARTNER].seal_bought)
        EXPECT_EQ(b, 0) << "no seal below bond level 10";
    // The bought job is the party's, and the hero holds its skills.
    EXPECT_EQ(r.party_cur, 0u);
    EXPECT_EQ(r.party[0].sel, JOB_BOUGHT) << "the hero's job of the first party";
    const chr_rec& hero = r.chr[HERO];
    const int n = std::clamp(hero.waza_cnt, 0, CHR_WAZA_MAX);
    for (const int id : JOB_SKILLS)
        EXPECT_NE(std::find(hero.waza_id, hero.waza_id + n, id), hero.waza_id + n) << "the job's skill " << id;
}
