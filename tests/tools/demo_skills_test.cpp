// The demo cast's skill sets against the player's windows: for each answer
// a window of the player's seat gives for a chosen skill, some character of
// the demo cast holds a skill of the demo master file that gives it. A
// character's set is every skill of its default rows, grade rows, extra rows
// and its own skill.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "flow/chr_rec.h"
#include "flow/content.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "flow/waza_text.h"
#include "flow/wars_clr.h"
#include "skills/kouka_query.h"
#include "skills/member_rec.h"
#include "skills/waza_conv.h"
#include "skills/waza_list.h"
#include "table/selwin_win.h"
#include "tools/lib/demo_chr.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/mjskill.h"

namespace {

struct cast_skill {
    int chr_id;
    waza_rec w;
    int cls;  // the class byte of the master row (4: a special move)
};

void put_row(std::set<int>& ids, const int* row)
{
    for (int i = 0; row && i < 16 && row[i] >= 0; ++i)
        if (row[i] > 0)
            ids.insert(row[i]);
}

// Every skill of every character with a skill set, as a seat holds it.
std::vector<cast_skill> cast_skills()
{
    std::vector<cast_skill> out;
    auto chr = std::make_unique<chr_rec>();
    std::memset(chr.get(), 0, sizeof(chr_rec));
    auto m = std::make_unique<btl_member>();
    for (int id = 1; id < CHR_ID_COUNT; ++id) {
        for (int waza_id : cast_skill_ids(id)) {
            if (!para2_waza_has(waza_id))
                continue;
            std::memset(m.get(), 0, sizeof(btl_member));
            const waza_rec* w = waza_conv(*m, *chr, waza_id, 0);
            if (w)
                out.push_back({id, *w, para2_waza_get(waza_id).kind});
        }
    }
    return out;
}

// What the turn window answers for the skill (it lists it usable only at
// the turn's timings): -1016 with a target type, else by kind and effect type.
int32_t turn_answer(const waza_rec& w)
{
    if (!waza_timing_chk(TIMING_TURN, w))
        return 0;
    if (waza_taisyo_type(&w) != 0)
        return SELWIN_R_TARGET;
    int record = 0;
    return turn_waza_answer(w.kind, w.kouka_type, &record);
}

TEST(DemoSkills, TheCastReachesEveryAnswerOfThePlayersWindows)
{
    const bytes_t image = demo_para2_image();
    std::string error;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), error)) << error;
    const std::vector<cast_skill> all = cast_skills();
    ASSERT_FALSE(all.empty());

    struct want {
        const char* what;
        std::function<bool(const cast_skill&)> reaches;
    };
    auto turn = [](int32_t answer) {
        return [answer](const cast_skill& s) { return turn_answer(s.w) == answer; };
    };
    auto target = [](int type) {
        return [type](const cast_skill& s) {
            return turn_answer(s.w) == SELWIN_R_TARGET && waza_taisyo_type(&s.w) == type;
        };
    };
    auto window = [](int kind) {
        return [kind](const cast_skill& s) { return waza_timing_chk(kind, s.w) != 0; };
    };
    const want wants[] = {
        {"146: applied at once", turn(SELWIN_R_SKILL_NOW)},
        {"-300: an exchange", turn(SELWIN_R_XCHG)},
        {"-400: the opponent's discard", turn(SELWIN_R_OPP_SUTE)},
        {"-500: a discard for the skill", turn(SELWIN_R_SKILL_SUTE)},
        {"-610: a discard of the -610 group", turn(SELWIN_R_MODE5_SUTE)},
        {"-620: hand tiles to change", turn(SELWIN_R_CHANGE)},
        {"-630: tiles to store", turn(SELWIN_R_STACK)},
        {"-640: a hand tile", turn(SELWIN_R_HAND_PICK)},
        {"-1016: a member of the own team (target type 7)", target(7)},
        {"-1016: an opponent member (target type 8)", target(8)},
        {"effect 159: the rule window (-1023)",
         [](const cast_skill& s) { return s.w.kouka_type == 159 && turn_answer(s.w) == SELWIN_R_RULE; }},
        {"window 13: the ron guard", window(TIMING_RON_GUARD)},
        {"window 14: the call guard", window(TIMING_CALL_GUARD)},
        {"window 22: the tsumo guard", window(TIMING_TSUMO_GUARD)},
        {"window 23: the riichi guard", window(TIMING_RIICHI_GUARD)},
        {"window 16: after the deal", window(TIMING_AFTER_DEAL)},
        {"a special move (class 4) at the turn",
         [](const cast_skill& s) { return s.cls == 4 && waza_timing_chk(TIMING_TURN, s.w); }},
    };
    for (const want& x : wants) {
        std::string holders;
        for (const cast_skill& s : all)
            if (x.reaches(s))
                holders += " " + std::to_string(s.chr_id) + ":" + std::to_string(s.w.waza_id);
        EXPECT_FALSE(holders.empty()) << x.what << ": no character of the cast holds a skill that gives it";
    }
    // The counter question (window 18) is never asked in play: it lists no
    // skill, the counter the cast holds included.
    for (const cast_skill& s : all)
        EXPECT_EQ(waza_timing_chk(TIMING_GUARD, s.w), 0) << s.chr_id << ":" << s.w.waza_id;
    para2_unload();
}

// The hero's four team skills (called by the card window) are named rows of
// class 4: the turn window and the member panel, which list classes 0 and 1,
// leave them out.
TEST(DemoSkills, TheHerosTeamSkillsAreNamedAndStayOutOfTheTurnWindow)
{
    const bytes_t image = demo_para2_image();
    std::string error;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), error)) << error;
    for (int id = 459; id <= 462; ++id) {
        SCOPED_TRACE(id);
        const para2_waza& row = para2_waza_get(id);
        EXPECT_NE(row.name[0], 0);
        EXPECT_NE(row.lv[0].desc[0], 0);
        EXPECT_EQ(waza_class_get(id), 4);
    }
    para2_unload();
}


// Every skill the skill window can list for a character of the cast (its
// default, grade and extra rows, its own skill) is of a kind the window
// shows and says what it does on every level the cast uses; the
// descriptions stay out of the battle log (their marker) and none of them is
// a landing line; the status rows keep, in their marker, the line the log
// shows when they land.
TEST(DemoSkills, EverySkillTheCastHoldsExplainsItselfInTheWindow)
{
    const bytes_t image = demo_para2_image();
    std::string error;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), error)) << error;
    std::set<int> listed;
    for (int id = 1; id < CHR_ID_COUNT; ++id) {
        for (int r = 0; r < 4; ++r)
            put_row(listed, chr_waza_def_get(id, r));
        for (int k = 0; k < 5; ++k)
            put_row(listed, chr_waza_grade_get(id, k));
    }
    for (int id : demo_opponent_skill_ids())
        EXPECT_TRUE(listed.count(id)) << id << ": a cast row no character holds";
    int shown = 0;
    for (int id : listed) {
        SCOPED_TRACE(id);
        const int kind = para2_waza_get(id).kind;
        if (kind < 2 || kind > 5)
            continue;  // the hero's free skills of class 0: no window lists them
        ++shown;
        for (int lv : {0, 1, 4}) {
            const std::string text = waza_setu_text(id, kind >= 2 && kind <= 4 ? lv : 0);
            EXPECT_GE(text.size(), 12u) << "level " << lv << ": no description";
            EXPECT_EQ(text.find("＃"), std::string::npos);
            const std::string tail = "た！";
            EXPECT_FALSE(text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
                << "level " << lv << ": a landing line, not a description: " << text;
            EXPECT_NE(text, waza_landed_text(id, kind >= 2 && kind <= 4 ? lv : 0));
        }
    }
    EXPECT_GE(shown, 20);
    // What the battle log shows when a skill lands: a status row's landing
    // line, nothing for the others' descriptions, a text without a marker
    // whole (the hero's card skills).
    const struct {
        int id, lv;
        const char* log;
    } landed[] = {
        {63, 0, "相手を気絶させた！"}, {55, 4, "相手の鳴きを封じた！"}, {37, 1, "相手を猛毒の霧が包んだ！"},
        {62, 0, "相手を毒の霧が包んだ！"}, {66, 0, ""}, {46, 2, ""}, {459, 0, "場の流れを引き寄せた！"},
    };
    for (const auto& l : landed)
        EXPECT_STREQ(waza_landed_text(l.id, l.lv), l.log) << l.id;
    EXPECT_STREQ(waza_setu_text(55, 0), "３ターンの間、相手の鳴きを封じる。");
    para2_unload();
}

// Every demo skill's name and description fit a wars bonus plate: the name
// in one line of 20-dot steps, the description in one line of 12-dot steps
// (a text line is two bytes a character step), clear of the taken mark
// below them.
TEST(DemoSkills, EveryNameAndDescriptionFitsTheWarsBonusPlate)
{
    const bytes_t image = demo_para2_image();
    std::string error;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), error)) << error;
    auto width = [](const std::string& text, int step) { return WARS_CLR_TEXT_X + int(text.size()) / 2 * step; };
    int described = 0;
    for (int id = 1; id < 512; ++id) {
        if (!para2_waza_has(id))
            continue;
        SCOPED_TRACE(id);
        EXPECT_LE(width(para2_waza_get(id).name, WARS_CLR_NAME_STEP), WARS_CLR_ROW_W);
        for (int lv : {0, 1}) {
            const char* setu = waza_setu_text(id, lv);
            if (!setu || !setu[0])
                continue;
            described += lv == 0;
            const std::string text = setu;
            EXPECT_LE(int(text.size()), WARS_CLR_DESC_CHARS * 2) << "level " << lv << ": more than one line";
            EXPECT_LE(width(text, WARS_CLR_DESC_STEP), WARS_CLR_ROW_W) << "level " << lv;
        }
    }
    EXPECT_GE(described, 40);
    para2_unload();
}

// Every skill a start partner or an opponent holds (default rows, grade
// rows, own skill) can act in play: none of them waits for a moment that
// never comes, as the counter's class does.
TEST(DemoSkills, EverySkillOfTheStartPartnersAndOpponentsCanAct)
{
    const bytes_t image = demo_para2_image();
    std::string error;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), error)) << error;
    const std::vector<cast_skill> all = cast_skills();
    const std::set<int> partners(std::begin(DEMO_START_PARTNERS), std::end(DEMO_START_PARTNERS));
    int checked = 0;
    for (const cast_skill& s : all) {
        const bool opponent = chr_waza_grade_get(s.chr_id, 0) != nullptr;
        if (!opponent && !partners.count(s.chr_id))
            continue;
        ++checked;
        EXPECT_TRUE(skill_can_act(s.w)) << "character " << s.chr_id << " holds skill " << s.w.waza_id
                                        << " (timing class " << s.w.timing << "), which never acts";
    }
    EXPECT_GE(checked, 30);
    // The rule changer's rule is chosen by the computer's aim alone: at the
    // player's table it would leave the rule as it is, so no start partner's
    // default rows (what it brings to the player's side) hold it.
    for (int id : partners)
        for (int r = 0; r < 4; ++r) {
            std::set<int> row;
            put_row(row, chr_waza_def_get(id, r));
            EXPECT_EQ(row.count(388), 0u) << "start partner " << id << " brings the rule changer (row " << r << ")";
        }
    // The counter's class is the one that never acts.
    auto m = std::make_unique<btl_member>();
    auto chr = std::make_unique<chr_rec>();
    std::memset(m.get(), 0, sizeof(btl_member));
    std::memset(chr.get(), 0, sizeof(chr_rec));
    const waza_rec* counter = waza_conv(*m, *chr, 11, 0);
    ASSERT_NE(counter, nullptr);
    EXPECT_FALSE(skill_can_act(*counter));
    para2_unload();
}

// Every way a skill changes what a win pays is held by the cast that plays
// the matches: a start partner (the player's side and the demo matches'
// teams) and an opponent each hold a skill of the kind, so seeded matches
// meet it at a win. The kinds: a payment guard (the ron, tsumo or riichi
// guard windows), the doubled payment (effect type 115), the sealed dora
// (100), the sealed yakuman (103); the rule changer (388), which only the
// computer aims, by an opponent alone.
TEST(DemoSkills, TheCastHoldsEverySkillThatChangesAPayment)
{
    const bytes_t image = demo_para2_image();
    std::string error;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), error)) << error;
    const std::vector<cast_skill> all = cast_skills();
    const std::set<int> partners(std::begin(DEMO_START_PARTNERS), std::end(DEMO_START_PARTNERS));
    auto guard = [](const waza_rec& w) {
        return waza_timing_chk(TIMING_RON_GUARD, w) || waza_timing_chk(TIMING_TSUMO_GUARD, w) ||
               waza_timing_chk(TIMING_RIICHI_GUARD, w);
    };
    auto type = [](int t) { return [t](const waza_rec& w) { return w.kouka_type == t; }; };
    const struct {
        const char* what;
        std::function<bool(const waza_rec&)> is;
        bool partner;  // a start partner holds one too
    } kinds[] = {
        {"a payment guard", guard, true},
        {"the doubled payment (115)", type(115), true},
        {"the sealed dora (100)", type(100), true},
        {"the sealed yakuman (103)", type(103), true},
        {"the rule changer (388)", [](const waza_rec& w) { return w.waza_id == 388; }, false},
    };
    for (const auto& k : kinds) {
        std::string by_partner, by_opponent;
        for (const cast_skill& s : all) {
            if (!k.is(s.w))
                continue;
            const std::string who = " " + std::to_string(s.chr_id) + ":" + std::to_string(s.w.waza_id);
            std::set<int> first;  // a new game's partner starts with its first row
            put_row(first, chr_waza_def_get(s.chr_id, 0));
            if (partners.count(s.chr_id) && first.count(s.w.waza_id))
                by_partner += who;
            std::set<int> grades;
            for (int g = 0; g < 5; ++g)
                put_row(grades, chr_waza_grade_get(s.chr_id, g));
            if (grades.count(s.w.waza_id))
                by_opponent += who;
        }
        EXPECT_FALSE(by_opponent.empty()) << k.what << ": no opponent holds it";
        EXPECT_EQ(!by_partner.empty(), k.partner) << k.what << ": start partners' first rows:" << by_partner;
    }
    para2_unload();
}

}  // namespace
