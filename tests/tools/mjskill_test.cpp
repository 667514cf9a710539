// mjskill: the demo skills listed on the headless table, from the built-in
// rows or a game folder's master file.
#include "tools/lib/mjskill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "temp_dir.h"
#include "cp932.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/json_lite.h"
#include "tools/lib/tool_io.h"

namespace {

TEST(Mjskill, ListsTheDemoSkillsWithTheirStates)
{
    std::string out, err;
    ASSERT_EQ(mjskill_run({"list", "--timing", "2", "--seed", "1"}, out, err), 0) << err;
    // Names come out in UTF-8 (the literals here are Shift-JIS).
    const std::string rule = "{\"id\":388,\"name\":\"" + cp932_to_utf8("ルール変更") +
                             "\",\"kind\":3,\"type\":3,\"timing\":6,\"schk\":1,\"listed\":true,\"acts\":true}";
    EXPECT_NE(out.find(rule), std::string::npos) << out;
    const std::string heal = "{\"id\":8,\"name\":\"" + cp932_to_utf8("癒しの光") +
                             "\",\"kind\":3,\"type\":3,\"timing\":6,\"schk\":0,\"listed\":false,\"acts\":true}";
    EXPECT_NE(out.find(heal), std::string::npos);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 36);

    // The counter is listed nowhere and cannot act: the counter question
    // (asked timing 18) admits no class in play.
    const std::string counter = "{\"id\":11,\"name\":\"" + cp932_to_utf8("巻き戻し") +
                                "\",\"kind\":5,\"type\":118,\"timing\":11,\"schk\":1,\"listed\":";
    for (const char* timing : {"13", "18"}) {
        std::string at;
        ASSERT_EQ(mjskill_run({"list", "--timing", timing}, at, err), 0);
        EXPECT_NE(at.find(counter + "false,\"acts\":false}"), std::string::npos) << timing << "\n" << at;
    }
}

// Every demo row runs on every seeded table through the entry the game
// uses for it (the counter through the short variant, which asks for the
// rollback state); one seed replays the same lines.
TEST(Mjskill, AllRunsEveryDemoRow)
{
    std::string out, err;
    ASSERT_EQ(mjskill_run({"all", "--seeds", "3"}, out, err), 0) << err;
    std::istringstream lines(out);
    std::string line;
    std::set<int> ids;
    double tables = 0;
    while (std::getline(lines, line)) {
        json_value v;
        ASSERT_TRUE(json_parse(line, v, err)) << err << ": " << line;
        if (const json_value* id = v.get("id")) {
            ids.insert(static_cast<int>(id->number));
            // the status skills (seal, poison, stun) tell the log what landed
            const int n = static_cast<int>(id->number);
            const std::string& text = v.get("line")->text;
            if (n == 4 || n == 6 || n == 7) {
                const std::string head = cp932_to_utf8("が発動！CR");
                const size_t at = text.find(head);
                EXPECT_TRUE(at != std::string::npos && text.size() > at + head.size() + 2) << line;
            }
            // Every skill says what it did, and says it true: no line left
            // empty, no action or effect left unnamed, no heal of nothing, no
            // rule without a name.
            EXPECT_FALSE(text.empty()) << line;
            for (const char* lie : {"ＸＸ", "点数が０点回復", "なしがルール"})
                EXPECT_EQ(text.find(cp932_to_utf8(lie)), std::string::npos) << line;
        } else {
            tables = v.get("tables")->number;
        }
    }
    // The passive abilities are named, not applied.
    std::set<int> want;
    int used = 0;
    for (const demo_skill_info& d : demo_skill_list()) {
        want.insert(d.id);
        used += d.kind < 5;
    }
    EXPECT_EQ(ids, want);
    EXPECT_EQ(tables, 3.0 * used);

    std::string one;
    ASSERT_EQ(mjskill_run({"use", "39", "--seed", "2"}, one, err), 0) << err;
    EXPECT_NE(one.find("\"result\":1"), std::string::npos) << one;
    ASSERT_EQ(mjskill_run({"use", "11", "--seed", "2"}, one, err), 0) << err;
    EXPECT_NE(one.find(cp932_to_utf8("この局の開始まで戻す！！")), std::string::npos) << one;
    // A row the master file lacks is refused by name.
    err.clear();
    EXPECT_EQ(mjskill_run({"use", "10"}, one, err), 1);
    EXPECT_NE(err.find("10"), std::string::npos) << err;
}

TEST(Mjskill, ReadsAGameFoldersMasterFile)
{
    TempDir dir;
    std::string built_in, from_folder, err;
    bytes_t arc;
    ASSERT_TRUE(arc_write({{"CID_OTHER", bytes_t(4, 1)}, {"DID_VLT_PARA2_DAT", demo_para2_image()}}, arc, err));
    ASSERT_TRUE(tool_write_file(dir.path() + "/TAV_BASE.DAT", arc));
    ASSERT_EQ(mjskill_run({"list"}, built_in, err), 0);
    ASSERT_EQ(mjskill_run({"list", "--data", dir.path()}, from_folder, err), 0) << err;
    EXPECT_EQ(from_folder, built_in);
}

// mjskill cast: a line per start partner and opponent of the demo cast, each
// skill it holds marked as acting; the run exits 0 only when every one acts.
TEST(Mjskill, CastListsEveryPartnerAndOpponentWithSkillsThatAct)
{
    std::string out, err;
    ASSERT_EQ(mjskill_run({"cast"}, out, err), 0) << err << out;
    std::istringstream in(out);
    int partners = 0, opponents = 0;
    for (std::string line; std::getline(in, line);) {
        EXPECT_NE(line.find("\"all_act\":true}"), std::string::npos) << line;
        EXPECT_EQ(line.find("\"acts\":false"), std::string::npos) << line;
        partners += line.find("\"partner\":true") != std::string::npos;
        opponents += line.find("\"opponent\":true") != std::string::npos;
    }
    EXPECT_EQ(partners, 6);
    EXPECT_EQ(opponents, 6);
    // カエデ, a start partner and an opponent, with the doubling curse
    const std::string kaede = "{\"chr\":3,\"name\":\"" + cp932_to_utf8("カエデ") + "\",\"partner\":true,\"opponent\":true,";
    EXPECT_NE(out.find(kaede), std::string::npos) << out;
    const std::string curse = "{\"id\":87,\"name\":\"" + cp932_to_utf8("倍返しの呪い") + "\",\"acts\":true}";
    EXPECT_NE(out.find(curse), std::string::npos) << out;
    EXPECT_EQ(mjskill_run({"cast", "--seed"}, out, err), 1);
}

TEST(Mjskill, RefusesBadInput)
{
    std::string out, err;
    EXPECT_EQ(mjskill_run({}, out, err), 1);
    EXPECT_EQ(mjskill_run({"list", "--seed", "x"}, out, err), 1);

    TempDir dir;
    err.clear();
    EXPECT_EQ(mjskill_run({"list", "--data", dir.path()}, out, err), 2);
    EXPECT_NE(err.find("TAV_BASE.DAT"), std::string::npos) << err;

    // A master file too short for its header.
    bytes_t arc;
    ASSERT_TRUE(arc_write({{"DID_VLT_PARA2_DAT", bytes_t(10, 0)}}, arc, err));
    ASSERT_TRUE(tool_write_file(dir.path() + "/TAV_BASE.DAT", arc));
    err.clear();
    out.clear();
    EXPECT_EQ(mjskill_run({"list", "--data", dir.path()}, out, err), 2);
    EXPECT_FALSE(err.empty());
    EXPECT_TRUE(out.empty());
}

// Both computer teams list, pick, aim and use skills at every asked timing
// over scripted turns; every tile stays in one place after every decision,
// and one seed replays the same decisions.
TEST(Mjskill, ComputerTeamsUseSkillsOverScriptedTurns)
{
    std::string out, err;
    ASSERT_EQ(mjskill_run({"cpu", "--seed", "3", "--turns", "6"}, out, err), 0) << err;
    std::istringstream lines(out);
    std::string line;
    std::set<int> timings, used_by[2];
    int decisions = 0;
    while (std::getline(lines, line)) {
        json_value v;
        ASSERT_TRUE(json_parse(line, v, err)) << err << ": " << line;
        ++decisions;
        ASSERT_TRUE(v.get("tiles") && v.get("candidates") && v.get("aim"));
        EXPECT_EQ(v.get("tiles")->text, "ok") << line;
        timings.insert(static_cast<int>(v.get("timing")->number));
        const json_value* choice = v.get("choice");
        if (choice->is_number()) {
            // The choice is one of the listed candidates with a nonzero score.
            bool listed = false;
            for (const json_value& c : v.get("candidates")->items)
                listed |= c.get("id")->number == choice->number && c.get("score")->number != 0;
            EXPECT_TRUE(listed) << line;
            if (v.get("result")->is_number())
                used_by[static_cast<int>(v.get("team")->number)].insert(static_cast<int>(choice->number));
        }
    }
    EXPECT_EQ(decisions, 6 * 9 * 2);
    EXPECT_EQ(timings, (std::set<int>{1, 2, 3, 13, 14, 16, 22, 23, 24}));
    EXPECT_GE(used_by[0].size(), 3u);
    EXPECT_GE(used_by[1].size(), 3u);

    std::string again;
    ASSERT_EQ(mjskill_run({"cpu", "--seed", "3", "--turns", "6"}, again, err), 0) << err;
    EXPECT_EQ(again, out);
}

TEST(Mjskill, ComputerUseOverSeededTablesCountsEveryChoice)
{
    std::string out, err;
    ASSERT_EQ(mjskill_run({"cpu", "--seeds", "2", "--turns", "20"}, out, err), 0) << err;
    json_value v;
    ASSERT_TRUE(json_parse(out, v, err)) << err;
    EXPECT_EQ(v.get("tables")->number, 2);
    EXPECT_EQ(v.get("decisions")->number, 2 * 20 * 9 * 2);
    EXPECT_EQ(v.get("tiles")->text, "ok");
    EXPECT_GE(v.get("chosen")->members.size(), 10u);

    std::string one;
    ASSERT_EQ(mjskill_run({"cpu", "--seed", "1", "--timing", "13"}, one, err), 0) << err;
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 2) << "one decision per team";
    EXPECT_EQ(mjskill_run({"cpu", "--seeds", "0"}, out, err), 1);
    EXPECT_EQ(mjskill_run({"cpu", "--timing", "x"}, out, err), 1);
}

}  // namespace
