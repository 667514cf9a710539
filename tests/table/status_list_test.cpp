// The table's status lists: the team list of a seat and the effect list of
// a member, and the effect names they show.
#include "table/kouka_disp.h"

#include "match/team_rec.h"
#include "skills/member_rec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the status lists by filling a team's or member's effect entries, having the list
// functions write lines into a fixed array, and comparing text and colour with what is expected.
// Each case starts from a zeroed team or member, because entries are appended and counters add
// lines of their own. Team effects go into the holder slot and member effects into a member's own
// entries. The last test only calls the drawing functions with null.
void kouka_add(btl_member& m, int type, int turn, int val = 0, int on = 1, int del = 0)
{
    // A failed ASSERT returns from this helper alone, so nothing is written past the array, but
    // the calling test carries on.
    ASSERT_LT(m.kouka_count, MEMBER_KOUKA_MAX);
    kouka_rec& k = m.kouka[m.kouka_count++];
    k = kouka_rec{};
    // The fields are narrow: 150 turns fit in the unsigned byte, while 256 would wrap to 0.
    k.type = uint8_t(type);
    k.turn = uint8_t(turn);
    k.val = int16_t(val);
    k.on = uint8_t(on);
    k.del = uint8_t(del);
}

struct shown {
    std::string text;
    int r, g, b;
};

// Reads only the first n lines, the count the list function returned; entries beyond it may never
// have been written.
std::vector<shown> as_list(const status_line* l, int n)
{
    std::vector<shown> v;
    for (int i = 0; i < n; ++i)
        v.push_back({l[i].text, l[i].colour.r, l[i].colour.g, l[i].colour.b});
    return v;
}

// Comparing vectors of lines in EXPECT_EQ relies on this operator.
bool operator==(const shown& a, const shown& b)
{
    return a.text == b.text && a.r == b.r && a.g == b.g && a.b == b.b;
}

void PrintTo(const shown& s, std::ostream* os) { *os << "(" << s.r << "," << s.g << "," << s.b << ")"; }

const shown good(const std::string& t) { return {t, 23, 209, 255}; }
const shown bad(const std::string& t) { return {t, 231, 8, 8}; }

}  // namespace

TEST(KoukaDispName, EveryTypeHasItsOwnNameAndOutsideIsEmpty)
{
    std::set<std::string> seen;
    for (int t = 0; t < KOUKA_DISP_MAX; ++t) {
        const std::string n = kouka_disp_name(t);
        EXPECT_FALSE(n.empty()) << t;
        // Two-byte characters always give an even length, so a single one-byte character makes it
        // odd.
        EXPECT_EQ(n.size() % 2, 0u) << "full-width only: " << t;
        seen.insert(n);
    }
    // The set drops duplicates, so the sizes match only if no two types share a name.
    EXPECT_EQ(seen.size(), size_t(KOUKA_DISP_MAX));
    EXPECT_STREQ(kouka_disp_name(-1), "");
    EXPECT_STREQ(kouka_disp_name(KOUKA_DISP_MAX), "");
}

// How the team list reads the team-wide holder and the team's counters.
TEST(TeamStatusLines, CaseTable)
{
    const std::string T1 = kouka_disp_name(1), T3 = kouka_disp_name(3), T40 = kouka_disp_name(40),
                      T149 = kouka_disp_name(149), T150 = kouka_disp_name(150),
                      T156 = kouka_disp_name(156);
    // fill is a plain function pointer, so its lambdas cannot capture and must work on the team
    // passed in.
    struct row {
        const char* what;
        void (*fill)(mjbtlteam&);
        std::vector<shown> want;
    };
    const std::vector<row> rows = {
        {"nothing", [](mjbtlteam&) {}, {}},
        {"timed good effect", [](mjbtlteam& t) { kouka_add(t.member[TEAM_HOLDER_SLOT], 1, 3); },
         {good(T1 + "　３Ｔ")}},
        {"largest turns of a type",
         [](mjbtlteam& t) {
             // Entries of 2 and 12 turns give one line with 12, neither two lines nor the sum 14.
             kouka_add(t.member[TEAM_HOLDER_SLOT], 1, 2);
             kouka_add(t.member[TEAM_HOLDER_SLOT], 1, 12);
         },
         {good(T1 + "　１２Ｔ")}},
        {"100 turns and over: no turns",
         [](mjbtlteam& t) { kouka_add(t.member[TEAM_HOLDER_SLOT], 40, 150); }, {good(T40)}},
        {"removed and switched-off entries",
         [](mjbtlteam& t) {
             // Each entry fails one condition only: the first is on but deleted, the second is not
             // deleted but off.
             kouka_add(t.member[TEAM_HOLDER_SLOT], 1, 3, 0, 1, 1);
             kouka_add(t.member[TEAM_HOLDER_SLOT], 40, 3, 0, 0, 0);
         },
         {}},
        {"a member's entry is not the team's",
         [](mjbtlteam& t) { kouka_add(t.member[0], 1, 3); }, {}},
        {"order: good, type 3, seals",
         [](mjbtlteam& t) {
             // Added in the reverse of the expected order, so a list in insertion order would
             // fail.
             kouka_add(t.member[TEAM_HOLDER_SLOT], 149, 2);
             kouka_add(t.member[TEAM_HOLDER_SLOT], 3, 4);
             kouka_add(t.member[TEAM_HOLDER_SLOT], 1, 5);
         },
         {good(T1 + "　５Ｔ"), bad(T3 + "　４Ｔ"), bad(T149 + "　２Ｔ")}},
        {"seal counter stands in for a seal entry",
         [](mjbtlteam& t) { t.team_cnt[TEAM_CNT_BAN_RITI] = 4; }, {bad(T150 + "　４Ｔ")}},
        {"a live seal entry wins over its counter",
         [](mjbtlteam& t) {
             // The counter says 7 and the entry 2; the single expected line shows 2.
             t.team_cnt[TEAM_CNT_SEAL_TUMO] = 7;
             kouka_add(t.member[TEAM_HOLDER_SLOT], 156, 2);
         },
         {bad(T156 + "　２Ｔ")}},
        {"seal counter of 100 and over: no turns",
         [](mjbtlteam& t) { t.team_cnt[TEAM_CNT_BAN_AGARI] = 150; }, {bad(T149)}},
        {"forced tsumogiri over the members",
         [](mjbtlteam& t) {
             // The values 2 and 1, one on a member and one on the holder, add up to the 3 shown.
             kouka_add(t.member[0], 58, 3, 2);
             kouka_add(t.member[TEAM_HOLDER_SLOT], 58, 3, 1);
         },
         {bad("ツモ切り　３回")}},
        {"chosen draws", [](mjbtlteam& t) { t.tumo_sel[TUMO_SEL_COUNT] = 3; },
         {{"好きな牌ツモ　３回", 64, 255, 64}}},
        {"free choice, value 0 counts 1",
         [](mjbtlteam& t) { kouka_add(t.member[TEAM_HOLDER_SLOT], 23, 3, 0); },
         {{"ツモ選択好きな　１回", 144, 255, 144}}},
        {"draw choice and disturbance labels",
         [](mjbtlteam& t) {
             kouka_add(t.member[TEAM_HOLDER_SLOT], 20, 3, 0);
             kouka_add(t.member[TEAM_HOLDER_SLOT], 93, 3, 2);
             kouka_add(t.member[TEAM_HOLDER_SLOT], 21, 3, 0, 1, 1);
         },
         {{"ツモ選択対子　２Ｔ", 64, 255, 64}, {"ツモ乱れテンパイ　１Ｔ", 32, 208, 32}}},
    };
    for (const row& r : rows) {
        // A fresh team for each row keeps one row's entries and counters out of the next.
        auto team = std::make_unique<mjbtlteam>();
        team->member_count = 2;
        r.fill(*team);
        status_line lines[TEAM_STATUS_LINES];
        const int n = team_status_lines(*team, lines, TEAM_STATUS_LINES);
        EXPECT_EQ(as_list(lines, n), r.want) << r.what;
    }
}

TEST(TeamStatusLines, StopsAtTheListsRoom)
{
    auto team = std::make_unique<mjbtlteam>();
    team->member_count = 1;
    // Entries of this type are not merged as type 1 is, so 30 of them can fill the list.
    // MEMBER_KOUKA_MAX must be at least 30 for this loop.
    for (int i = 0; i < 30; ++i)
        kouka_add(team->member[TEAM_HOLDER_SLOT], 93, 3, 1);
    status_line lines[TEAM_STATUS_LINES];
    EXPECT_EQ(team_status_lines(*team, lines, TEAM_STATUS_LINES), TEAM_STATUS_LINES);
}

TEST(MemberStatusLines, GoodTypesFirstInListOrderThenBadOnes)
{
    btl_member m{};
    kouka_add(m, 135, 3);   // bad
    kouka_add(m, 1, 3);     // not listed for members
    kouka_add(m, 64, 3);    // good, after 40 in the list
    kouka_add(m, 40, 120);  // good
    kouka_add(m, 146, 3);   // bad, first of its list
    kouka_add(m, 64, 5);    // shown once
    kouka_add(m, 210, 2, 0, 1, 1);  // removed
    status_line lines[MEMBER_STATUS_LINES];
    const int n = member_status_lines(m, lines, MEMBER_STATUS_LINES);
    // Member lines carry the bare name without turns, for 3 turns as for 120.
    const std::vector<shown> want = {good(kouka_disp_name(40)), good(kouka_disp_name(64)),
                                     bad(kouka_disp_name(146)), bad(kouka_disp_name(135))};
    EXPECT_EQ(as_list(lines, n), want);
}

TEST(MemberStatusLines, StopsAtTheListsRoom)
{
    btl_member m{};
    // Fourteen different types, since a repeated type is shown once and would not fill the list.
    for (int t = 135; t <= 148; ++t)
        kouka_add(m, t, 3);
    status_line lines[MEMBER_STATUS_LINES];
    EXPECT_EQ(member_status_lines(m, lines, MEMBER_STATUS_LINES), MEMBER_STATUS_LINES);
}

TEST(StatusCallbacks, WithoutOwnerOrObjectDoNothing)
{
    // There is nothing to compare here; the test passes if the three calls return without
    // crashing.
    team_status_cb(nullptr);
    member_status_cb(nullptr);
    text_fit_draw(nullptr, "テスト", 10, 0, 0, 1, 2, 3);
}
