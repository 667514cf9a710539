// The hand-valuation tool against an independent scorer: every hand of the
// scored-hands file that both rule sets value alike must agree in yakuman,
// han, fu, points, transfers and yaku. Left out, with the reason:
// - red fives: the game has none (the tool refuses them, checked here);
// - a pair of the double wind: the game counts 2 fu, the scorer 4;
// - three consecutive triplets are readable: the game counts that local
//   yaku, the scorer does not;
// - several yakuman at once: the game adds 12000 per further yakuman, the
//   scorer doubles.
#include "test_paths.h"
#include "tools/lib/json_lite.h"
#include "tools/lib/mjhand_eval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Checks the hand-valuation tool at three levels: scoring against recorded results, refusal of bad
// input, and the built command itself. The comparison test reads each recorded hand, scores it
// with mjhand_setup and then mjhand_score, and matches the result with the recorded one. The
// helpers before it turn the scorer's yaku names into ids and decide which hands are not
// comparable. Setup and scoring share state through the global ru3_sys_cur, which has to point at
// the filled table while mjhand_score runs. The other tests go through mjhand_value_text and
// through a pipe.
std::string u8s(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

// The scorer's yaku names by our yaku_id; 12 (value honours) and 36 (dora)
// collect several of its names.
std::map<std::string, int> scorer_ids()
{
    std::map<std::string, int> m = {
        {u8s(u8"立直"), 5}, {u8s(u8"ダブル立直"), 6}, {u8s(u8"一発"), 7}, {u8s(u8"門前清自摸和"), 8},
        {u8s(u8"海底摸月"), 9}, {u8s(u8"河底撈魚"), 10}, {u8s(u8"嶺上開花"), 11}, {u8s(u8"平和"), 13},
        {u8s(u8"断幺九"), 14}, {u8s(u8"一盃口"), 15}, {u8s(u8"対々和"), 16}, {u8s(u8"三色同順"), 17},
        {u8s(u8"一気通貫"), 18}, {u8s(u8"七対子"), 19}, {u8s(u8"混全帯幺九"), 20}, {u8s(u8"混一色"), 21},
        {u8s(u8"三暗刻"), 22}, {u8s(u8"小三元"), 24}, {u8s(u8"純全帯幺九"), 25}, {u8s(u8"二盃口"), 26},
        {u8s(u8"混老頭"), 27}, {u8s(u8"三色同刻"), 28}, {u8s(u8"三槓子"), 29}, {u8s(u8"清一色"), 30},
        {u8s(u8"槍槓"), 31}, {u8s(u8"ドラ"), 36}, {u8s(u8"裏ドラ"), 36}, {u8s(u8"国士無双"), 37},
        {u8s(u8"国士無双十三面"), 38}, {u8s(u8"四暗刻"), 40}, {u8s(u8"四暗刻単騎"), 41}, {u8s(u8"大三元"), 43},
        {u8s(u8"小四喜"), 45}, {u8s(u8"大四喜"), 46}, {u8s(u8"四槓子"), 47}, {u8s(u8"字一色"), 48},
        {u8s(u8"清老頭"), 49}, {u8s(u8"緑一色"), 50}, {u8s(u8"九蓮宝燈"), 51}, {u8s(u8"純正九蓮宝燈"), 52},
        {u8s(u8"天和"), 53}, {u8s(u8"地和"), 54},
    };
    return m;
}

int scorer_id(const std::map<std::string, int>& ids, const std::string& name)
{
    // These three names are matched as prefixes, so whatever follows them is ignored. They are not
    // in the map, so the exact lookup below would give -1 for them.
    for (const std::string& p : {u8s(u8"翻牌"), u8s(u8"場風"), u8s(u8"自風")})
        if (name.rfind(p, 0) == 0)
            return 12;
    auto it = ids.find(name);
    // An unknown name gives -1, which the comparison test reports together with the name.
    return it == ids.end() ? -1 : it->second;
}

// Kind counts of the whole hand (red fives counted as fives).
void hand_counts(const json_value& in, int counts[35])
{
    // A suit letter comes before its digits and holds until the next letter; commas and call marks
    // such as - or + match neither branch and are passed over. Counts start at index 1, with m at
    // 1, s at 10, p at 19 and honours at 28. So p5 goes to 18 + 5 = 23, and p0 goes there too.
    std::string text = in.get("shoupai")->text;
    if (const json_value* r = in.get("rongpai"))
        text += "," + r->text;
    int base = -1;
    for (char c : text) {
        if (c == 'm' || c == 'p' || c == 's' || c == 'z')
            base = c == 'm' ? 0 : c == 's' ? 9 : c == 'p' ? 18 : 27;
        else if (c >= '0' && c <= '9' && base >= 0)
            ++counts[base + (c == '0' ? 5 : c - '0')];
    }
}

// Gives the first reason that applies, or an empty string for a hand to compare. Red fives must
// stay first: the caller expects a refusal for that reason, and a later reason returned in its
// place would skip that check.
std::string leave_out(const json_value& in, const json_value& out)
{
    std::string text = in.get("shoupai")->text;
    if (const json_value* r = in.get("rongpai"))
        text += r->text;
    if (text.find('0') != std::string::npos)
        return "red five";
    int c[35] = {};
    hand_counts(in, c);
    const json_value* p = in.get("param");
    int round = static_cast<int>(p->get("zhuangfeng")->number), seat = static_cast<int>(p->get("menfeng")->number);
    // Winds count from 0, so wind 1 is honour 2 at index 29. Exactly two means a pair; a triplet
    // of the double wind is still compared.
    if (round == seat && c[28 + round] == 2)
        return "double-wind pair";
    // The bases are the 1 of each suit, and n stops at 6 so that the last group is 7-8-9 and never
    // runs into the next suit. For example, m222333444 is caught at base 1, n = 1.
    for (int base : {1, 10, 19})
        for (int n = 0; n < 7; ++n)
            if (c[base + n] >= 3 && c[base + n + 1] >= 3 && c[base + n + 2] >= 3)
                return "consecutive triplets";
    // The field may be missing or not a number; a single yakuman is still compared.
    const json_value* k = out.get("damanguan");
    if (k && k->is_number() && k->number >= 2)
        return "several yakuman";
    return {};
}

}  // namespace

TEST(MjHand, AgreesWithTheIndependentScorer)
{
    std::string tried;
    std::ifstream f(tav_test_shared_file("data/scored-hands/hule.json", &tried), std::ios::binary);
    ASSERT_TRUE(f.is_open()) << "the scored-hands file is missing from" << tried;
    std::stringstream ss;
    ss << f.rdbuf();
    json_value all;
    std::string error;
    ASSERT_TRUE(json_parse(ss.str(), all, error)) << error;
    ASSERT_TRUE(all.is_array());
    const auto ids = scorer_ids();
    std::map<std::string, int> left_out;
    int compared = 0, failures = 0;
    for (size_t n = 0; n < all.items.size(); ++n) {
        const json_value& e = all.items[n];
        const json_value& in = *e.get("in");
        const json_value& want = *e.get("out");
        mjhand_result got;
        // One static table serves all hands in turn, and nothing here clears it between them.
        static ru3_sys table;
        int winner = 0;
        if (mjhand_setup(in, table, winner, got.error)) {
            // mjhand_score is not handed the table, so the pointer must be set before the call; it
            // is cleared again so that it is null between hands.
            ru3_sys_cur = &table;
            mjhand_score(winner, got);
            ru3_sys_cur = nullptr;
        }
        // Asked only after the tool has run, so that the refusal of red fives can be checked
        // before the hand is skipped.
        std::string why = leave_out(in, want);
        if (why == "red five") {
            EXPECT_FALSE(got.ok);
            EXPECT_EQ(got.error, "a red five");
        }
        if (!why.empty()) {
            ++left_out[why];
            continue;
        }
        ++compared;
        std::string line;
        json_write(line, in);
        SCOPED_TRACE(line);
        ASSERT_TRUE(got.ok) << got.error;
        const json_value* k = want.get("damanguan");
        int yakuman = k && k->is_number() ? static_cast<int>(k->number) : 0;
        EXPECT_EQ(got.yakuman, yakuman);
        int han_sum = 0;
        // Summed by id, so the order of the yaku does not matter and names sharing an id add up: a
        // dora of 2 and an ura dora of 1 both go to id 36 and make 3.
        std::map<int, int> want_yaku, got_yaku;
        bool chiitoi = false;
        for (const json_value& y : want.get("hupai")->items) {
            int id = scorer_id(ids, y.get("name")->text);
            EXPECT_GE(id, 0) << y.get("name")->text;
            const json_value* h = y.get("fanshu");
            // Yakuman carry text instead of a number: "**" becomes 1002 and other text 1001. The
            // tool's fan values must use the same numbers, since the two maps are compared whole.
            int han = h->is_number() ? static_cast<int>(h->number) : (h->text == "**" ? 1002 : 1001);
            want_yaku[id] += han;
            chiitoi = chiitoi || id == 19;
            if (h->is_number())
                han_sum += han;
        }
        for (int i = 0; i < got.yaku_cnt; ++i)
            got_yaku[got.yaku[i].id] += got.yaku[i].fan;
        EXPECT_EQ(got_yaku, want_yaku);
        if (!yakuman) {
            EXPECT_EQ(got.han, static_cast<int>(want.get("fanshu")->number));
            // From 5 han up the points no longer depend on fu, so fu is compared only below that,
            // and not for seven pairs (id 19).
            if (got.han < 5 && !chiitoi) {
                EXPECT_EQ(got.fu, static_cast<int>(want.get("fu")->number));
            }
        }
        EXPECT_EQ(got.points, static_cast<int>(want.get("defen")->number));
        const json_value* fenpei = want.get("fenpei");
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(got.transfers[s], static_cast<int>(fenpei->items[s].number)) << "seat " << s;
        // HasFailure stays true once a check in this test has failed, so the loop ends ten
        // compared hands after the first bad one, which bounds the output.
        if (::testing::Test::HasFailure() && ++failures > 10)
            break;
    }
    // Keeps the test from passing on a short file or when leave_out drops too much.
    EXPECT_GT(compared, 5000);
    for (const auto& [why, count] : left_out)
        std::printf("left out (%s): %d\n", why.c_str(), count);
    std::printf("compared: %d\n", compared);
}

TEST(MjHand, RefusesWhatTheGameCannotTake)
{
    // A null error means that only the "bad JSON" beginning is checked. Each line must get past
    // the earlier checks to reach its own: m11111p12345s789z1 has 5 + 5 + 3 + 1 = 14 tiles, so it
    // passes the tile count and fails on the five equal tiles. The wind case has only three tiles,
    // so it also pins that winds are checked before the count.
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {R"({"shoupai":"m0p123456s789z11m5","param":{"zhuangfeng":0,"menfeng":0,"hupai":{},"baopai":[]}})", "a red five"},
        {R"({"shoupai":"m12345p123456s789z11","param":{"zhuangfeng":0,"menfeng":0}})", "not a hand of 14 tiles (16)"},
        {R"({"shoupai":"m11111p12345s789z1","param":{"zhuangfeng":0,"menfeng":0}})", "more than four tiles of a kind"},
        {R"({"shoupai":"m1357p2468s13579z1","param":{"zhuangfeng":0,"menfeng":1}})", "not a winning hand"},
        {R"({"shoupai":"m234p567s2,m456-,p789-","rongpai":"s2+","param":{"zhuangfeng":0,"menfeng":1}})", "no yaku"},
        {R"({"shoupai":"m123","param":{"zhuangfeng":9,"menfeng":1}})", "seat or round wind out of range"},
        {R"({"shoupai":"x123"})", "no param"},
        {R"({"shoupai":"m12345678p123s1z18","param":{"zhuangfeng":0,"menfeng":0}})", "honour digit above 7"},
        {R"({"shoupai":"m123p456s78z11,m135-","rongpai":"s9-","param":{"zhuangfeng":0,"menfeng":0}})",
         "a chi that is not a run"},
        {R"([1,2)", nullptr},
        {R"("text")", "not a JSON object"},
    };
    for (const Case& c : cases) {
        mjhand_result r = mjhand_value_text(c.line);
        EXPECT_FALSE(r.ok) << c.line;
        if (c.error)
            EXPECT_EQ(r.error, c.error) << c.line;
        else
            EXPECT_EQ(r.error.rfind("bad JSON", 0), 0u) << r.error;
        EXPECT_EQ(mjhand_format(r).rfind("{\"error\":\"", 0), 0u);
    }
}

TEST(MjHand, ToolWritesOneLinePerHand)
{
    // A good hand, an empty line and a refused hand: the empty line must give no output, and the
    // refused one still gets its own line.
    const char* input =
        R"({"shoupai":"m234678p234s5699","rongpai":"s7-","param":{"zhuangfeng":0,"menfeng":1,"hupai":{"lizhi":1},"baopai":["z1"],"fubaopai":["z2"],"jicun":{"changbang":1,"lizhibang":1}}})"
        "\n\n"
        R"({"shoupai":"m0","param":{}})"
        "\n";
    std::string path = std::string(TAV_BINARY_DIR) + "/mjhand_test_input.jsonl";
    {
        // The inner block closes the stream, so the whole input is on disk before the command
        // reads it.
        std::ofstream in(path, std::ios::binary);
        in << input;
    }
    std::string cmd = std::string(TAV_BINARY_DIR) + "/mjhand < " + path;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    // A refused hand does not make the command fail; its exit status stays 0.
    EXPECT_EQ(pclose(p), 0);
    // Riichi and pinfu by ron: 2 han 30 fu, 2000 from the east seat with a
    // counter and a riichi stick for the winner.
    std::string first = out.substr(0, out.find('\n'));
    json_value v;
    std::string error;
    ASSERT_TRUE(json_parse(first, v, error)) << first;
    ASSERT_NE(v.get("han"), nullptr) << first;
    EXPECT_EQ(v.get("han")->number, 2);
    EXPECT_EQ(v.get("fu")->number, 30);
    EXPECT_EQ(v.get("points")->number, 2000);
    // The winner in seat 1 gets 2000 + 300 for the counter + 1000 for the stick = 3300; seat 0
    // pays 2000 + 300 = 2300, as the stick was already on the table.
    EXPECT_EQ(v.get("transfers")->items[1].number, 3300);
    EXPECT_EQ(v.get("transfers")->items[0].number, -2300);
    // The tool prints the game's own yaku names, which differ from the scorer's (立直 there).
    EXPECT_EQ(v.get("yaku")->items[0].get("name")->text, u8s(u8"リーチ"));
    std::string second = out.substr(first.size() + 1);
    EXPECT_EQ(second.rfind("{\"error\":", 0), 0u) << second;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
}
