// mjsim: its arguments, stable match lines (a second run and a match run
// alone print the same line), a short soak of both layouts, and its exit
// status for bad input.
#include "tools/lib/mjsim.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/mem_tag.h"
#include "match/mj_main.h"
#include "demo_cache.h"
#include "test_paths.h"

namespace {

bool parse(std::vector<const char*> args, mjsim_opts& o, std::string& error)
{
    args.insert(args.begin(), "mjsim");
    return mjsim_parse(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(MjSim, ArgumentsAndTheirRefusals)
{
    mjsim_opts o;
    std::string error;
    ASSERT_TRUE(parse({"--seats", "4", "--matches", "3", "--seed", "9", "--hands", "--no-check"}, o, error)) << error;
    EXPECT_EQ(o.seats, 4);
    EXPECT_EQ(o.matches, 3);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_TRUE(o.hands);
    EXPECT_FALSE(o.check);
    ASSERT_TRUE(parse({"--soak"}, o, error));
    EXPECT_TRUE(o.soak);
    EXPECT_EQ(o.soak_n, 1000);
    ASSERT_TRUE(parse({"--soak", "12", "--seats", "both"}, o, error));
    EXPECT_EQ(o.soak_n, 12);
    EXPECT_EQ(o.seats, 0);
    EXPECT_TRUE(o.check) << "the checks are on by default";
    EXPECT_FALSE(o.full_check);
    ASSERT_TRUE(parse({"--full-check"}, o, error));
    EXPECT_TRUE(o.check && o.full_check);

    const std::vector<std::vector<const char*>> bad = {
        {"--seats", "3"}, {"--seats"},  {"--matches", "0"}, {"--matches", "x"}, {"--seed", "-1"},
        {"--skills"},     {"--data", "d"}, {"--soak", "0"},   {"--bogus"}, {"--no-check", "--full-check"},
    };
    for (const auto& b : bad) {
        std::string e;
        EXPECT_FALSE(parse(b, o, e)) << b[0];
        EXPECT_FALSE(e.empty()) << b[0];
    }
}

// The tool's lines for the options (short matches: every team starts low).
std::vector<std::string> lines_of(mjsim_opts o, int* status)
{
    o.points = 1500;
    std::FILE* f = std::tmpfile();
    *status = mjsim_main(o, f);
    std::rewind(f);
    std::vector<std::string> out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, f))
        out.emplace_back(buf);
    std::fclose(f);
    return out;
}

TEST(MjSim, MatchLinesAreStableAndAMatchAloneEqualsItsRunAmongOthers)
{
    const uint32_t blocks = mem_tag_count();
    mjsim_opts o;
    o.matches = 2;
    o.seed = 21;
    o.hands = true;
    int status = -1;
    const std::vector<std::string> a = lines_of(o, &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(a.size(), 5u);  // two two-seat, two four-seat, the summary
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(a[i].find("\"end\":421") != std::string::npos || a[i].find("\"end\":422") != std::string::npos)
            << a[i];
        EXPECT_NE(a[i].find("\"seats\":" + std::to_string(i < 2 ? 2 : 4)), std::string::npos) << a[i];
    }
    EXPECT_EQ(a[4].rfind("{\"summary\":", 0), 0u);

    const std::vector<std::string> b = lines_of(o, &status);
    ASSERT_EQ(b.size(), a.size());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i], b[i]) << i;

    o.matches = 1;
    o.seed = 22;
    o.seats = 4;
    const std::vector<std::string> alone = lines_of(o, &status);
    ASSERT_EQ(alone.size(), 2u);
    EXPECT_EQ(alone[0], a[3]);
    EXPECT_EQ(mem_tag_count(), blocks);
}

// A hundred seeded two-seat matches of the demo cast with skills: play never
// asks the counter question, so no hand rolls back (state 416) and no hand is
// played again; every match ends on its final ranking with its tiles and
// points checked. The summary counts each skill row's uses; the payment
// guards the teams hold (rows 28, 29, 32) and カエデ's doubling curse (87)
// change what some wins move; wins_under counts the wins settled while the
// loser paid double, the winner's dora or yakuman were sealed (ユウキ's 89,
// ミナト's 92) or a rule mode stood (no member of these teams aims one).
TEST(MjSim, SeededSkillMatchesRollNoHandBack)
{
    std::string folder, error;
    ASSERT_TRUE(demo_cache_folder(folder, error)) << error;
    constexpr int matches = 100;
    mjsim_opts o;
    o.matches = matches;
    o.seed = 1;
    o.seats = 2;
    o.skills = true;
    o.data = folder;
    int status = -1;
    const std::vector<std::string> a = lines_of(o, &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(a.size(), matches + 1u);
    int skills_used = 0;
    for (int i = 0; i < matches; ++i) {
        EXPECT_EQ(a[i].find("\"error\""), std::string::npos) << a[i];
        EXPECT_NE(a[i].find("\"rollbacks\":0,"), std::string::npos) << a[i];
        EXPECT_TRUE(a[i].find("\"end\":421,") != std::string::npos ||
                    a[i].find("\"end\":422,") != std::string::npos)
            << a[i];
        const size_t k = a[i].find("\"skills_used\":");
        if (k != std::string::npos)
            skills_used += std::atoi(a[i].c_str() + k + 14);
    }
    // the skills were in play, or the run proves nothing about the counter
    EXPECT_GT(skills_used, 5 * matches);
    const std::string& sum = a[matches];
    EXPECT_NE(sum.find("\"failures\":0,"), std::string::npos) << sum;
    // "skill_rows":{"ID":{"used":N,"changed_payment":M},...}
    auto row = [&sum](int id, const char* field) {
        const size_t at = sum.find("\"" + std::to_string(id) + "\":{\"used\":");
        if (at == std::string::npos)
            return -1L;
        const size_t f = sum.find(std::string("\"") + field + "\":", at);
        return f == std::string::npos ? -1L : std::atol(sum.c_str() + f + std::strlen(field) + 3);
    };
    ASSERT_NE(sum.find("\"skill_rows\":{"), std::string::npos) << sum;
    long guard_changes = 0, used = 0;
    for (int id : {28, 29, 32}) {
        used += std::max(0L, row(id, "used"));
        guard_changes += std::max(0L, row(id, "changed_payment"));
    }
    EXPECT_GT(used, 0) << sum;
    EXPECT_GT(guard_changes, 0) << sum;
    // a row that changed payments was used
    EXPECT_GT(row(62, "used"), 0) << sum;
    EXPECT_GT(row(87, "changed_payment"), 0) << sum;
    EXPECT_EQ(row(89, "changed_payment"), 0) << "a seal changes the win, not its payment\n" << sum;
    // "wins_under":{"doubled":N,"dora_sealed":N,"dora_hidden":N,"yakuman_sealed":N,"rule_mode":N}
    const size_t under = sum.find("\"wins_under\":{");
    ASSERT_NE(under, std::string::npos) << sum;
    auto under_of = [&sum, under](const char* field) {
        const size_t f = sum.find(std::string("\"") + field + "\":", under);
        return f == std::string::npos ? -1L : std::atol(sum.c_str() + f + std::strlen(field) + 3);
    };
    // every payment the curse changed was a win under it
    EXPECT_GT(under_of("doubled"), 0) << sum;
    EXPECT_LE(row(87, "changed_payment"), under_of("doubled")) << sum;
    EXPECT_GT(under_of("dora_sealed"), 0) << sum;
    // ミナト's yakuman seal is used; a win under it is rarer (22 of 200 matches)
    EXPECT_GT(row(92, "used"), 0) << sum;
    EXPECT_GE(under_of("yakuman_sealed"), 0) << sum;
    EXPECT_EQ(under_of("dora_hidden"), 0) << sum;
    EXPECT_EQ(under_of("rule_mode"), 0) << sum;
}

TEST(MjSim, AShortSoakOfBothLayoutsEndsWithoutFailure)
{
    mjsim_opts o;
    o.soak = true;
    o.soak_n = 6;
    o.seed = 300;
    int status = -1;
    const std::vector<std::string> out = lines_of(o, &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(out.size(), 1u) << out[0];
    EXPECT_NE(out[0].find("\"matches\":6,\"failures\":0"), std::string::npos) << out[0];
}

TEST(MjSim, BadInputExitsWithStatusTwo)
{
    const struct {
        std::string args;
        const char* says;
    } cases[] = {
        {"--seats 5", "usage"},
        {"--skills --data /nonexistent/dir", "/nonexistent/dir"},
    };
    for (const auto& c : cases) {
        const std::string cmd = std::string(TAV_BINARY_DIR) + "/mjsim " + c.args + " 2>&1";
        std::FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string text;
        char buf[512];
        while (std::fgets(buf, sizeof buf, p))
            text += buf;
        const int st = ::pclose(p);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2) << c.args;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
}

}  // namespace
