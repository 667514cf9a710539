// The waits answer of the mjhand tool: a 13-tile hand object gives every
// kind that completes it with the value of the completed hand, valued on its
// own through the tool's 14-tile path; any 13-tile hand gets a list (empty
// when it is not tenpai); the program itself answers both kinds of line.
#include "test_paths.h"
#include "mahjong/agari.h"
#include "mahjong/ten.h"
#include "tools/lib/json_lite.h"
#include "tools/lib/mjhand_eval.h"
#include "tools/lib/mjhand_waits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

std::string line(const std::string& hand, int seat, const std::string& hupai = "", const std::string& dora = "")
{
    return "{\"shoupai\":\"" + hand + "\",\"param\":{\"zhuangfeng\":0,\"menfeng\":" + std::to_string(seat) +
           ",\"hupai\":{" + hupai + "},\"baopai\":[" + dora + "]}}";
}

// The value P of the best arrangement of a 14-tile hand text, 0 when none.
int value_of(const std::string& text)
{
    std::string error;
    return mjhand_best_points(text, error);
}

std::string with_tile(const std::string& hand, int kind)
{
    const size_t comma = hand.find(',');
    std::string out = hand;
    out.insert(comma == std::string::npos ? out.size() : comma, mjhand_tile_name(kind));
    return out;
}

// The answer line parsed into tile -> points; false when it is not a waits answer.
bool waits_of(const std::string& answer, std::map<std::string, int>& out)
{
    json_value v;
    std::string error;
    if (!json_parse(answer, v, error))
        return false;
    const json_value* w = v.get("waits");
    if (!w || !w->is_array())
        return false;
    for (const json_value& item : w->items)
        out[item.get("tile")->text] = static_cast<int>(item.get("points")->number);
    return true;
}

// Checks every kind of the answer against the completed hand's value.
void check_waits(const std::string& hand, int seat, const std::string& hupai, int& listed)
{
    const std::string answer = mjhand_answer(line(hand, seat, hupai));
    std::map<std::string, int> got;
    ASSERT_TRUE(waits_of(answer, got)) << hand << ": " << answer;
    for (int k = 1; k <= HAI_KIND_MAX; ++k) {
        const int want = value_of(line(with_tile(hand, k), seat, hupai));
        if (want < 0)
            continue;  // a fifth copy: the tool refuses such a hand
        const auto it = got.find(mjhand_tile_name(k));
        EXPECT_EQ(it == got.end() ? 0 : it->second, want) << hand << " + " << mjhand_tile_name(k);
    }
    listed += static_cast<int>(got.size());
}

}  // namespace

TEST(MjHandWaits, ListsEveryWaitWithTheCompletedHandsValue)
{
    struct Case {
        const char* hand;
        int seat;
        const char* hupai;
        const char* answer;  // exact answer, or null
    } cases[] = {
        {"m23p123s123789p99", 1, "", nullptr},
        {"m23p123s123789p99", 1, "\"lizhi\":1", nullptr},
        {"m1112345678999", 0, "", nullptr},
        {"m13s789p111z33,p4-56", 1, "", R"({"waits":[]})"},      // open, no yaku
        {"m19s19p19z1234567", 2, "", nullptr},
        {"z1112223334445", 1, "", nullptr},
        {"m1357p2468s13579", 1, "", R"({"waits":[]})"},          // not tenpai
        {"m4,m111=,p222-,s333+,z555=", 1, "", nullptr},         // single wait, open
        {"m2345p123s789z555", 1, "", nullptr},
    };
    int listed = 0;
    for (const Case& c : cases) {
        check_waits(c.hand, c.seat, c.hupai, listed);
        if (c.answer) {
            EXPECT_EQ(mjhand_answer(line(c.hand, c.seat, c.hupai)), c.answer) << c.hand;
        }
    }
    EXPECT_GT(listed, 20);
}

// Any 13-tile hand gets a list, never an error, over random hands.
TEST(MjHandWaits, AnyThirteenTileHand)
{
    std::mt19937 rng(13);
    int listed = 0, tenpai = 0;
    for (int round = 0; round < 40; ++round) {
        std::vector<int> deck;
        for (int k = 1; k <= HAI_KIND_MAX; ++k)
            for (int c = 0; c < 4; ++c)
                deck.push_back(k);
        std::shuffle(deck.begin(), deck.end(), rng);
        std::vector<int> tiles(deck.begin(), deck.begin() + 13);
        // Every other hand is made tenpai: one suit's worth of a complete
        // hand less one tile.
        if (round % 2) {
            const int base = 1 + 9 * static_cast<int>(rng() % 3);
            tiles = {base, base, base, base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, base + 7,
                     base + 8, base + 8, base + 8};
        }
        std::sort(tiles.begin(), tiles.end());
        std::string hand;
        for (int k : tiles)
            hand += mjhand_tile_name(k);
        const int before = listed;
        check_waits(hand, static_cast<int>(rng() % 4), "", listed);
        tenpai += listed > before;
    }
    EXPECT_GE(tenpai, 20);
}

TEST(MjHandWaits, RefusesWhatIsNoHand)
{
    for (const char* text : {R"({"shoupai":"m123","param":{"zhuangfeng":0,"menfeng":1}})",
                             R"({"shoupai":"m1234p1234s123,m5","param":{"zhuangfeng":0,"menfeng":1}})",
                             R"({"shoupai":"m11111p234s5678z1","param":{"zhuangfeng":0,"menfeng":1}})", "[1,",
                             R"({"shoupai":"m1112345678999","rongpai":"m9+","param":{"zhuangfeng":0,"menfeng":1}})"}) {
        const std::string answer = mjhand_answer(text);
        std::map<std::string, int> got;
        EXPECT_FALSE(waits_of(answer, got)) << text << ": " << answer;
    }
    // The 14-tile answer is unchanged by the waits path.
    const std::string winning =
        R"({"shoupai":"m234678p234s5699","rongpai":"s7-","param":{"zhuangfeng":0,"menfeng":1,"hupai":{"lizhi":1}}})";
    EXPECT_EQ(mjhand_answer(winning), mjhand_format(mjhand_value_text(winning)));
}

TEST(MjHandWaits, ToolAnswersWaitsAndWins)
{
    const std::string input = line("m23p123s123789p99", 1) + "\n" + line("m1357p2468s13579", 1) + "\n" +
                              R"({"shoupai":"m234678p234s5699","rongpai":"s7-","param":{"zhuangfeng":0,"menfeng":1}})" +
                              "\n";
    const std::string path = std::string(TAV_BINARY_DIR) + "/mjhand_waits_input.jsonl";
    {
        std::ofstream in(path, std::ios::binary);
        in << input;
    }
    const std::string cmd = std::string(TAV_BINARY_DIR) + "/mjhand < " + path;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    EXPECT_EQ(pclose(p), 0);
    std::vector<std::string> lines;
    for (size_t at = 0; at < out.size();) {
        const size_t end = out.find('\n', at);
        lines.push_back(out.substr(at, end - at));
        at = end == std::string::npos ? out.size() : end + 1;
    }
    ASSERT_EQ(lines.size(), 3u) << out;
    const std::string first = "{\"waits\":[{\"tile\":\"m1\",\"points\":" +
                              std::to_string(value_of(line("m23p123s123789p99m1", 1))) + "},{\"tile\":\"m4\",\"points\":" +
                              std::to_string(value_of(line("m23p123s123789p99m4", 1))) + "}]}";
    EXPECT_EQ(lines[0], first);
    EXPECT_EQ(lines[1], R"({"waits":[]})");
    EXPECT_EQ(lines[2].rfind("{\"han\":", 0), 0u) << lines[2];
}
