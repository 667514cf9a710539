// Yaku and scoring through the game's own routines, hands written in the
// majiang notation of the scored-hands files (see tools/lib/mjhand_eval.h):
// the edge cases of the valuation, the hands where the game's rules and the
// common rules differ (the game's values asserted), and the mended faults.
#include "test_paths.h"
#include "mahjong/agari.h"
#include "mahjong/naki.h"
#include "mahjong/ten.h"
#include "mahjong/yaku.h"
#include "app/sys_file.h"
#include "platform/log.h"
#include "platform/log_flush.h"
#include "platform/records.h"
#include "platform/startup.h"
#include "tools/lib/mjhand_eval.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Want {
    int han, fu, yakuman, points;
    std::map<int, int> yaku;  // yaku_id -> value; empty = not checked
};

std::string line(const char* hand, const char* ron, int seat, int round, const char* hupai,
                 const char* dora = "", const char* extra = "")
{
    std::string s = std::string("{\"shoupai\":\"") + hand + "\"";
    if (ron && *ron)
        s += std::string(",\"rongpai\":\"") + ron + "\"";
    s += ",\"param\":{\"zhuangfeng\":" + std::to_string(round) + ",\"menfeng\":" + std::to_string(seat) +
         ",\"hupai\":{" + hupai + "},\"baopai\":[" + dora + "]" + extra + "}}";
    return s;
}

// Values a hand, letting the test change the table first.
mjhand_result value(const std::string& text, const std::function<void(ru3_sys&, seat_rec&)>& tweak = {})
{
    mjhand_result r;
    static ru3_sys table;
    int winner = 0;
    if (!mjhand_setup_text(text, table, winner, r.error))
        return r;
    if (tweak)
        tweak(table, table.seat[winner]);
    ru3_sys* saved = ru3_sys_cur;
    ru3_sys_cur = &table;
    mjhand_score(winner, r);
    ru3_sys_cur = saved;
    return r;
}

void expect(const mjhand_result& r, const Want& w, const std::string& what)
{
    ASSERT_TRUE(r.ok) << what << ": " << r.error;
    EXPECT_EQ(r.han, w.han) << what;
    EXPECT_EQ(r.fu, w.fu) << what;
    EXPECT_EQ(r.yakuman, w.yakuman) << what;
    EXPECT_EQ(r.points, w.points) << what;
    if (!w.yaku.empty()) {
        std::map<int, int> got;
        for (int i = 0; i < r.yaku_cnt; ++i)
            got[r.yaku[i].id] = r.yaku[i].fan;
        EXPECT_EQ(got, w.yaku) << what;
    }
}

}  // namespace

TEST(Valuation, EdgeCases)
{
    struct Case {
        const char* what;
        std::string text;
        Want want;
    } cases[] = {
        // `points` is what the payers give for the hand (a tsumo's shares summed).
        {"1 han 30 fu ron, non-dealer", line("m234p567s234s9,z555-", "s9-", 1, 0, ""), {1, 30, 0, 1000, {{12, 1}}}},
        {"1 han 30 fu ron, dealer", line("m234p567s234s9,z555-", "s9-", 0, 0, ""), {1, 30, 0, 1500, {{12, 1}}}},
        {"pinfu and tsumo: 20 fu", line("m12356p567s23488m7", "", 1, 0, ""), {2, 20, 0, 1500, {{8, 1}, {13, 1}}}},
        {"riichi, ippatsu, tsumo", line("m12356p567s23488m7", "", 1, 0, "\"lizhi\":1,\"yifa\":true"),
         {4, 20, 0, 5200, {{5, 1}, {7, 1}, {8, 1}, {13, 1}}}},
        {"double riichi", line("m12356p567s23488", "m7-", 1, 0, "\"lizhi\":2"), {3, 30, 0, 3900, {{6, 2}, {13, 1}}}},
        {"last tile from a replacement draw: both", line("m12p567s222z11m3,m6666", "", 1, 0,
                                                        "\"haidi\":1,\"lingshang\":true"),
         {3, 50, 0, 6400, {{8, 1}, {9, 1}, {11, 1}}}},
        {"ron on the last discard", line("m12356p567s23488", "m7-", 1, 0, "\"haidi\":2"),
         {2, 30, 0, 2000, {{10, 1}, {13, 1}}}},
        {"open tanyao", line("m234p567s2348,s678-", "s8-", 1, 0, ""), {1, 30, 0, 1000, {{14, 1}}}},
        {"double-wind triplet: 2 yakuhai", line("m234p567s2348z111", "s8-", 0, 0, ""), {2, 40, 0, 3900, {{12, 2}}}},
        {"four concealed triplets by ron on a shanpon", line("m111p555s999m44z33", "m4-", 1, 0, ""),
         {4, 60, 0, 8000, {{16, 2}, {22, 2}}}},
        {"four concealed triplets by ron on the pair", line("m111p555s999z333m4", "m4-", 1, 0, ""),
         {0, 0, 2, 40000, {{41, 1002}}}},
        {"four concealed triplets by tsumo on a shanpon", line("m111p555s999m44z33m4", "", 1, 0, ""),
         {0, 0, 1, 32000, {{40, 1001}}}},
        {"three concealed triplets, ron completes one: none", line("m11p555s999s234p77", "m1-", 1, 0, "\"lizhi\":1"),
         {1, 50, 0, 1600, {{5, 1}}}},
        {"the same by tsumo", line("m11p555s999s234p77m1", "", 1, 0, "\"lizhi\":1"),
         {4, 50, 0, 8000, {{5, 1}, {8, 1}, {22, 2}}}},
        {"mixed triple run with an open chi", line("m123p123s5z555,s123-", "s5-", 1, 0, ""),
         {2, 30, 0, 2000, {{12, 1}, {17, 1}}}},
        {"mixed triple run closed", line("m234p234s234s88z66", "z6-", 1, 0, "\"lizhi\":1"),
         {4, 40, 0, 8000, {{5, 1}, {12, 1}, {17, 2}}}},
        {"all honours: only that yakuman", line("z1112223355566", "z3-", 1, 0, ""), {0, 0, 1, 32000, {{48, 1001}}}},
        {"pure nine gates on the extra 5m", line("m1112345678999m5", "", 1, 0, ""), {0, 0, 2, 40000, {{52, 1002}}}},
        {"nine gates won on the 1m", line("m1123455678999m1", "", 1, 0, ""), {0, 0, 1, 32000, {{51, 1001}}}},
        {"no pinfu: only 1-2-3m holds the 3m", line("m12p234567s23455", "m3-", 1, 0, "\"lizhi\":1"),
         {1, 40, 0, 1300, {{5, 1}}}},
        {"pinfu: 3-4-5m holds the 3m", line("m45p234567s23455", "m3-", 1, 0, "\"lizhi\":1"),
         {3, 30, 0, 3900, {{5, 1}, {13, 1}, {14, 1}}}},
        {"4 han 30 fu, dealer", line("m12356p567s23488", "m7-", 0, 0, "\"lizhi\":1", "\"s7\""), {4, 30, 0, 11600, {}}},
        {"4 han 40 fu: mangan", line("m23p567s222s789m88", "m4-", 1, 0, "\"lizhi\":1", "\"m7\",\"p4\""),
         {4, 40, 0, 8000, {}}},
        {"seven pairs with riichi and tsumo", line("m1133p5577s2299z4z4", "", 1, 0, "\"lizhi\":1"),
         {4, 50, 0, 6400, {{5, 1}, {8, 1}, {19, 2}}}},
        {"all terminals and honours: no outside hand", line("m111p111z555z2,m999-", "z2-", 1, 0, ""),
         {7, 0, 0, 12000, {{12, 1}, {16, 2}, {22, 2}, {27, 2}}}},
        {"closed kan of winds, pon of dragons, kanchan tsumo: 60 fu", line("m13p234s55m2,z4444,z555-", "", 1, 0, ""),
         {1, 60, 0, 2000, {{12, 1}}}},
        {"13 han without yakuman", line("m12356p567s23488", "m7-", 1, 0, "\"lizhi\":1",
                                        "\"s7\",\"s7\",\"s7\",\"m6\",\"m5\"", ",\"fubaopai\":[\"s7\",\"m5\"]"),
         {13, 0, 0, 32000, {}}},
    };
    for (const Case& c : cases)
        expect(value(c.text), c.want, c.what);
}

// Where the game keeps its own choice and the common rules value the hand
// otherwise; the game's values are asserted.
TEST(Valuation, GameRulesThatDifferFromCommonRules)
{
    struct Case {
        const char* what;
        std::string text;
        Want want;
    } cases[] = {
        // Common rules: 4 fu for the pair, 50 fu, 2400.
        {"double-wind pair earns 2 fu", line("m111p234s567m45z11", "m6-", 0, 0, "\"lizhi\":1"),
         {1, 40, 0, 2000, {{5, 1}}}},
        // Common rules: 64000 for a non-dealer's double yakuman.
        {"double yakuman: one yakuman and 12000 more", line("m1z444,z111+,z222=,z333-", "m1+", 1, 0, ""),
         {0, 0, 2, 40000, {{46, 1002}}}},
        // Common rules: riichi and three concealed triplets only, 3 han.
        {"three consecutive triplets count", line("m111222333p456s7", "s7-", 1, 0, "\"lizhi\":1"),
         {5, 0, 0, 8000, {{5, 1}, {22, 2}, {23, 2}}}},
        // Common rules: 25 fu; the points agree.
        {"seven pairs show 50 fu", line("m1122p3344s5566z7", "z7-", 1, 0, "\"lizhi\":1"),
         {3, 50, 0, 3200, {{5, 1}, {19, 2}}}},
        // Not a yakuman in the common rules: a full flush with ryanpeikou, 24000.
        {"seven pairs of circles 2-8", line("p2233445566778", "p8-", 1, 0, ""), {0, 0, 1, 32000, {{44, 1001}}}},
    };
    for (const Case& c : cases)
        expect(value(c.text), c.want, c.what);

    // Renhou is a mangan that strikes the other yaku below 5 han, and is
    // dropped for the han of the hand from 5 han on.
    auto renhou = [](ru3_sys&, seat_rec& s) {
        s.first_turn = 1;
        s.turn_cnt = 0;
    };
    expect(value(line("m12356p567s23488", "m7-", 1, 0, "\"lizhi\":1", "\"s7\""), renhou),
           {5, 0, 0, 8000, {{33, 1000}}}, "renhou with riichi and two dora");
    expect(value(line("m12356p567s23488", "m7-", 1, 0, "", "\"s7\",\"s7\",\"s7\""), renhou),
           {6, 0, 0, 12000, {{36, 6}}}, "renhou and six dora");
}

// Faults of the game's own rules that are mended: the common value is taken
// (the three fu rules have their own table below).
TEST(Valuation, MendedRules)
{
    // Nine gates needs a closed hand: open, it is a full flush with a straight.
    expect(value(line("m2345678999m1,m111-", "", 1, 0, "")), {6, 0, 0, 12000, {{18, 1}, {30, 5}}},
           "open nine gates");
    // A yakuman under the yakuman seal with nothing else is no win.
    mjhand_result sealed = value(line("m19p19s19z1234567", "z1-", 1, 0, ""),
                                 [](ru3_sys&, seat_rec& s) { s.fuin[FUIN_YAKUMAN] = 1; });
    EXPECT_FALSE(sealed.ok);
    EXPECT_EQ(sealed.error, "no yaku");
}

// The three fu rules where the game's own rule and the common rule part
// (rule_choices.h): each row gives the value the common rule takes, which
// the game keeps, and in its comment the value the game's own rule would
// give. The rows after them show where the choice changes nothing.
TEST(Valuation, CommonFuRulesTakeTheCommonValue)
{
    struct Case {
        const char* what;
        std::string text;
        Want want;
    } cases[] = {
        // An open hand with no fu from blocks and a two-sided wait (open
        // tanyao): 30 fu, 1000. The literal rule would give 20 fu, 700
        // (20 x 2 x 4 x 4 = 640).
        {"open hand, no fu", line("m234p66s45,p4-56,s6-78", "s3-", 1, 0, ""), {1, 30, 0, 1000, {{14, 1}}}},
        // The same with a pair that earns nothing and one meld: 30 fu,
        // 1000; the literal rule 20 fu, 700.
        {"open hand, no fu, one meld", line("m234p567s2388,s678-", "s4-", 1, 0, ""), {1, 30, 0, 1000, {{14, 1}}}},
        // A shanpon completed by ron: the 8p triplet is open, 2 fu:
        // 30 + 8 (1m) + 2 = 40 fu, 1300. The literal rule counts it
        // concealed: 30 + 8 + 4 = 42, 50 fu, 1600.
        {"ron triplet", line("m111456p88s55789", "p8-", 1, 0, "\"lizhi\":1"), {1, 40, 0, 1300, {{5, 1}}}},
        // The drawn 3m reads as the edge of 1-2-3 and the two-sided end of
        // 3-4-5: the edge wait earns 2 fu: 20 + 8 (1p) + 2 + 2 = 32, 40 fu;
        // riichi and tsumo: 2700. The literal rule drops the wait fu once
        // any reading is two-sided: 30 fu, 2000.
        {"edge wait that also reads two-sided", line("m12345p111s678p99m3", "", 1, 0, "\"lizhi\":1"),
         {2, 40, 0, 2700, {{5, 1}, {8, 1}}}},
        // The same reading open, by ron: 20 + 4 + 4 + 2 + 2 = 32, 40 fu,
        // 1300. The literal rule gives 30 fu (30 of the count, no minimum
        // needed), 1000.
        {"open edge wait that also reads two-sided", line("m12345p555z77,z666-", "m3-", 1, 0, ""),
         {1, 40, 0, 1300, {{12, 1}}}},
        // Rows both rules value alike. A triplet only the ron tile
        // completed, where open and concealed round alike: 30 + 4 (1m,
        // open) + 4 + 8 = 46, 50 fu; concealed 30 + 8 + 4 + 8 = 50; 1600.
        {"ron triplet, same either way", line("m11p555s999s234p77", "m1-", 1, 0, "\"lizhi\":1"),
         {1, 50, 0, 1600, {{5, 1}}}},
        // The same shanpon drawn: the
        // triplet is concealed (20 + 8 + 4 + 2 = 34, 40 fu, 2700).
        {"shanpon drawn", line("m111456p88s55789p8", "", 1, 0, "\"lizhi\":1"), {2, 40, 0, 2700, {{5, 1}, {8, 1}}}},
        // A plain two-sided wait earns no wait fu (pinfu by ron, 30 fu).
        {"two-sided only", line("m12356p567s23488", "m4-", 1, 0, "\"lizhi\":1"), {2, 30, 0, 2000, {{5, 1}, {13, 1}}}},
        // An open hand already at 30 fu or more keeps its own count:
        // 20 + 4 (pon of 1m) + 4 (pon of east) + 4 (pon of 9p) + 2
        // (kanchan) = 34, 40 fu.
        {"open hand above the minimum", line("p55s68,m111-,z111-,p999-", "s7-", 1, 0, ""), {1, 40, 0, 1300, {{12, 1}}}},
    };
    for (const Case& c : cases)
        expect(value(c.text), c.want, c.what);
}

TEST(Valuation, SealsRulesAndTies)
{
    // 13 han under the yakuman seal: sanbaiman.
    expect(value(line("m12356p567s23488", "m7-", 1, 0, "\"lizhi\":1", "\"s7\",\"s7\",\"s7\",\"m6\",\"m5\"",
                      ",\"fubaopai\":[\"s7\",\"m5\"]"),
                 [](ru3_sys&, seat_rec& s) { s.fuin[FUIN_YAKUMAN] = 1; }),
           {13, 0, 0, 24000, {}}, "counted yakuman under the seal");
    // The dora seal: the dora are cancelled.
    expect(value(line("m12356p567s23488", "m7-", 1, 0, "\"lizhi\":1", "\"m1\""),
                 [](ru3_sys&, seat_rec& s) { s.fuin[FUIN_DORA] = 1; }),
           {2, 30, 0, 2000, {{5, 1}, {13, 1}}}, "dora seal");
    // Special rules: no win below yakuman, no win at yakuman.
    EXPECT_FALSE(value(line("m12356p567s23488", "m7-", 1, 0, "\"lizhi\":1"),
                       [](ru3_sys& t, seat_rec&) { t.rule_mode = RULE_YAKUMAN_ONLY; }).ok);
    EXPECT_FALSE(value(line("m19p19s19z1234567", "z1-", 1, 0, ""),
                       [](ru3_sys& t, seat_rec&) { t.rule_mode = RULE_NO_YAKUMAN; }).ok);
    EXPECT_TRUE(value(line("m19p19s19z1234567", "z1-", 1, 0, ""),
                      [](ru3_sys& t, seat_rec&) { t.rule_mode = RULE_YAKUMAN_ONLY; }).ok);
    // Tenhou strikes the ordinary yaku.
    expect(value(line("m12356p567s23488m7", "", 0, 0, "\"tianhu\":1")), {0, 0, 1, 48000, {{53, 1001}}}, "tenhou");
    // Two readings: seven pairs (4 han) and ryanpeikou (5 han): the higher value.
    expect(value(line("m223344p556677s8", "s8-", 1, 0, "\"lizhi\":1")), {5, 0, 0, 8000, {{5, 1}, {14, 1}, {26, 3}}},
           "two readings");
}

// With the line log on, the valuation writes each valued arrangement, the
// chosen one and its yaku list.
TEST(Valuation, LogLines)
{
    std::string dir = std::string(TAV_BINARY_DIR) + "/ten_log_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    copy_text(g_GameFolder, dir.c_str());
    LogTxtReset();
    sys_file.log_on = 1;
    mjhand_result r = value(line("m12356p567s23488", "m7-", 1, 0, "\"lizhi\":1"));
    sys_file.log_on = 0;
    LogTxtFlush();
    ASSERT_TRUE(r.ok);
    std::ifstream f(dir + "/LOG.TXT", std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    std::string log = text.str();
    EXPECT_NE(log.find("   #ten:    2000 fan:  2 fu:: 30  :1:0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("#set_ten:    2000 fan:  2 fu:: 30  :1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("#t_yaku 0 "), std::string::npos) << log;
    EXPECT_NE(log.find(" 1 ten:2000 fu:30 fan:2 yt:0\n"), std::string::npos) << log;
}

namespace {

// FNV-1a over a byte range.
void fold(uint64_t& h, const void* p, size_t n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ b[i]) * 1099511628211ull;
}

// Values the winner's hand of the current table and folds every result a
// caller can read into h: the answer, the whole table (the chosen record,
// the payments, the seats' points) and the list of arrangements.
void value_into(uint64_t& h, ru3_sys& table, int winner)
{
    ru3_sys* saved = ru3_sys_cur;
    ru3_sys_cur = &table;
    const bool won = agari_best(&table.seat[winner]);
    if (won)
        agari_ten_pay();
    ru3_sys_cur = saved;
    fold(h, &won, sizeof won);
    fold(h, &table, sizeof table);
    fold(h, &agari_list_cnt, sizeof agari_list_cnt);
    for (int i = 0; i < agari_list_cnt && i < AGARI_LIST_MAX; ++i)
        fold(h, &agari_list_rec[i], sizeof agari_list_rec[i]);
}

std::vector<std::pair<ru3_sys, int>> scored_hands()
{
    std::vector<std::pair<ru3_sys, int>> out;
    std::ifstream f(tav_test_shared_file("data/scored-hands/hule.json"), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    json_value all;
    std::string error;
    if (!json_parse(ss.str(), all, error))
        return out;
    static ru3_sys table;
    for (const json_value& e : all.items) {
        int winner = 0;
        if (const json_value* in = e.get("in"); in && mjhand_setup(*in, table, winner, error))
            out.emplace_back(table, winner);
    }
    return out;
}

// A random complete hand in the winner's seat, around the melds it has:
// runs, triplets and a pair drawn from one suit and the honours, the greens,
// the terminals and honours, or every kind, no kind held more than four
// times; the flags the yaku read are drawn too.
void random_hand(ru3_sys& table, int winner, uint32_t& seed)
{
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
    };
    seat_rec& s = table.seat[winner];
    uint8_t held[HAI_TABLE] = {};
    int melds = s.naki_cnt < 0 ? 0 : s.naki_cnt > 4 ? 4 : s.naki_cnt;
    for (int m = 0; m < melds; ++m)
        for (int j = 0; j < 4; ++j)
            if (int k = s.naki[m].tiles[j] & 63; k && k < HAI_TABLE)
                ++held[k];
    std::vector<int> pool;
    const int style = next(5);
    const int suit = next(3);
    for (int k = 1; k <= HAI_KIND_MAX; ++k) {
        bool in = true;
        if (style == 0)
            in = hai_suit[k] == suit || hai_suit[k] == SUIT_JI;
        else if (style == 1)
            in = hai_green[k] != 0;
        else if (style == 2)
            in = hai_class[k] != 0;
        else if (style == 3)
            in = hai_suit[k] == suit;
        if (in)
            pool.push_back(k);
    }
    std::vector<int> tiles;
    for (int tries = 0; tries < 200 && static_cast<int>(tiles.size()) < 3 * (4 - melds); ++tries) {
        const int k = pool[next(static_cast<int>(pool.size()))];
        if (next(2) && hai_suit[k] < SUIT_JI && hai_num[k] <= 7) {
            if (held[k] < 4 && held[k + 1] < 4 && held[k + 2] < 4) {
                for (int d = 0; d < 3; ++d) {
                    ++held[k + d];
                    tiles.push_back(k + d);
                }
            }
        } else if (held[k] + 3 <= 4) {
            held[k] = static_cast<uint8_t>(held[k] + 3);
            tiles.insert(tiles.end(), {k, k, k});
        }
    }
    for (int tries = 0; tries < 100; ++tries) {
        const int k = pool[next(static_cast<int>(pool.size()))];
        if (held[k] + 2 <= 4) {
            held[k] = static_cast<uint8_t>(held[k] + 2);
            tiles.insert(tiles.end(), {k, k});
            break;
        }
    }
    for (size_t i = tiles.size(); i > 1; --i)
        std::swap(tiles[i - 1], tiles[next(static_cast<int>(i))]);
    std::memset(s.hai, 0, sizeof s.hai);
    uint8_t copies[HAI_TABLE] = {};
    for (size_t i = 0; i < tiles.size() && i < 16; ++i)
        s.hai[i] = hai_make(tiles[i], copies[tiles[i]]++ & 3);
    s.tumo = static_cast<uint8_t>(next(2));
    s.ron = static_cast<uint8_t>(!s.tumo);
    s.riti = static_cast<uint8_t>(melds == 0 && next(2));
    s.ippatsu = static_cast<uint8_t>(s.riti && next(2));
    s.ba = static_cast<uint8_t>(next(4));
    table.bakaze = static_cast<uint8_t>(next(2));
}

}  // namespace

// Every valuation gives what it always gave: the scored hands, each again as
// a ron and a self-draw, and random complete hands around their melds. The
// fingerprint folds the whole table after valuing and paying (the chosen
// arrangement, its yaku list in order, han, fu, points, payments) and the
// list of arrangements; it was taken before the valuation was reworked.
TEST(Valuation, EveryResultAsItWasOverScoredAndRandomHands)
{
    const std::vector<std::pair<ru3_sys, int>> hands = scored_hands();
    ASSERT_GT(hands.size(), 5000u);
    static ru3_sys table;
    uint64_t scored = 1469598103934665603ull, flipped = scored, random = scored;
    uint32_t seed = 7;
    int won = 0;
    for (const auto& [start, winner] : hands) {
        table = start;
        value_into(scored, table, winner);
        table = start;
        seat_rec& s = table.seat[winner];
        std::swap(s.tumo, s.ron);
        value_into(flipped, table, winner);
        for (int round = 0; round < 3; ++round) {
            table = start;
            random_hand(table, winner, seed);
            value_into(random, table, winner);
            won += table.seat[winner].agari_sel.points > 0;
        }
    }
    EXPECT_GT(won, 15000);
    if (std::getenv("TAV_PRINT_PINS"))
        std::printf("scored %016llx flipped %016llx random %016llx won %d\n", static_cast<unsigned long long>(scored),
                    static_cast<unsigned long long>(flipped), static_cast<unsigned long long>(random), won);
    EXPECT_EQ(scored, 0x8c9767cbfef1e0dbull);
    EXPECT_EQ(flipped, 0xbe5686045def5300ull);
    EXPECT_EQ(random, 0x175363a261b3e538ull);
}

// The dora counted from the hand's slots already counted by kind agree with
// the count from the seat itself: holes and stray bytes in the slots, melds
// of every kind (a pon's or chi's fourth byte included), up to six shown
// indicators, riichi on and off.
TEST(Valuation, DoraFromTheCountedHandAsFromTheSeat)
{
    static ru3_sys table;
    ru3_sys* saved = ru3_sys_cur;
    ru3_sys_cur = &table;
    uint32_t x = 12345;
    auto next = [&x](uint32_t n) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % n;
    };
    const uint8_t meld_types[] = {NAKI_CHI, NAKI_PON, NAKI_ANKAN, NAKI_MINKAN, NAKI_KAKAN};
    int with_dora = 0, with_ura = 0;
    for (int round = 0; round < 4000; ++round) {
        table = ru3_sys{};
        for (auto& y : table.yama)
            y.hai = static_cast<hai_code>(1 + next(HAI_KIND_MAX) + (next(4) << 6));
        table.dead_pos = static_cast<int32_t>(next(136)) - (round % 7 == 0 ? 136 : 0);
        table.dora_cnt = static_cast<int32_t>(next(7));
        seat_rec& s = table.seat[0];
        for (auto& h : s.hai) {
            const uint32_t pick = next(10);
            h = pick == 0 ? 0 : pick == 1 ? static_cast<hai_code>(next(256)) : static_cast<hai_code>(1 + next(HAI_KIND_MAX));
        }
        s.naki_cnt = static_cast<int32_t>(next(5));
        for (int m = 0; m < 4; ++m) {
            s.naki[m].type = meld_types[next(5)];
            for (auto& t : s.naki[m].tiles)
                t = next(4) == 0 ? 0 : static_cast<hai_code>(1 + next(HAI_KIND_MAX));
        }
        s.riti = next(2);
        uint8_t cnt[64] = {};
        for (int i = 0; i < 16; ++i)
            ++cnt[s.hai[i] & 63];
        int want_dora = -1, want_ura = -1, dora = -1, ura = -1;
        dora_seat_counts(&s, want_dora, want_ura);
        dora_hand_counts(&s, cnt, dora, ura);
        ASSERT_EQ(dora, want_dora) << round;
        ASSERT_EQ(ura, want_ura) << round;
        ASSERT_EQ(dora, dora_seat_count(&s, 0)) << round;
        with_dora += dora > 0;
        with_ura += ura > 0;
    }
    ru3_sys_cur = saved;
    EXPECT_GT(with_dora, 1000);
    EXPECT_GT(with_ura, 500);
}

// Valuing one listed arrangement by itself writes into its record the score
// the best-arrangement choice gave the seat: over the scored hands, one
// listed arrangement valued alone matches the chosen record in every field
// but the yaku list (which the choice rebuilds with the dora), and none is
// worth more.
TEST(Valuation, OneArrangementValuedAloneAsChosen)
{
    const std::vector<std::pair<ru3_sys, int>> hands = scored_hands();
    ASSERT_GT(hands.size(), 5000u);
    static ru3_sys table;
    ru3_sys* saved = ru3_sys_cur;
    int compared = 0;
    for (size_t h = 0; h < hands.size(); ++h) {
        table = hands[h].first;
        ru3_sys_cur = &table;
        seat_rec& s = table.seat[hands[h].second];
        if (!agari_best(&s))
            continue;
        const agari_rec& sel = s.agari_sel;
        int same = 0;
        for (int i = 0; i < agari_list_cnt; ++i) {
            agari_rec r;
            std::memcpy(&r, &agari_list_rec[i], sizeof r);
            ten_work w;
            if (!ten_calc(&s, w, r))
                continue;
            EXPECT_LE(r.points, sel.points) << h;
            EXPECT_EQ(w.points, r.points) << h;
            r.yaku_cnt = sel.yaku_cnt;
            std::memcpy(r.yaku, sel.yaku, sizeof r.yaku);
            same += std::memcmp(&r, &sel, sizeof r) == 0;
        }
        EXPECT_GE(same, 1) << h;
        ++compared;
    }
    ru3_sys_cur = saved;
    EXPECT_GT(compared, 5000);
}
