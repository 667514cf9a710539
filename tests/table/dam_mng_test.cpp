// Effect popups and animations: the popup kinds of the status types, the
// stacked and grouped places over the characters, the drawing of numbers
// and auras, the animations' lifetimes and the effect textures' labels.
#include "table/dam_mng.h"

#include "app/game_main.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "mahjong/ru3_sys.h"
#include "match/mj_main.h"
#include "flow/para2.h"
#include "match/mjgamechr.h"
#include "match/mjgamepkt.h"
#include "match/rec_watch.h"
#include "match/team_rec.h"
#include "skills/kouka.h"
#include "table/kouka_draw.h"
#include "table/table_blk.h"
#include "table/table_services.h"
#include "tools/lib/demo_skills.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

tex_slot dam_fake_tex;

class DamTest : public ::testing::Test {
protected:
    std::unique_ptr<mjbtlteam[]> teams = std::make_unique<mjbtlteam[]>(2);
    mjgamechr actors[2] = {};

    void SetUp() override
    {
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        game_frame_fps = 60;
        g_mj.set = mj_setting{};
        g_mj.table_live = 0;
        dam_mng_init();
        mjgamechr_list_clear();
        for (int i = 0; i < 2; ++i) {
            std::memset(&teams[i], 0, sizeof teams[i]);
            teams[i].team_id = uint32_t(3840 + i);
            teams[i].member_count = 2;
            for (int m = 0; m < 2; ++m) {
                teams[i].member[m].member_id = 100 * (i + 1) + m;
                teams[i].member[m].team_id = 3840 + i;
            }
            teams[i].member[TEAM_HOLDER_SLOT].member_id = 100 * (i + 1) + 7;
            teams[i].member[TEAM_HOLDER_SLOT].team_id = 3840 + i;
            teams[i].member[TEAM_HOLDER_SLOT].holder_mark = 1;
            actors[i] = {};
            actors[i].team = &teams[i];
            mjgamechr_list_add(&actors[i]);
        }
    }
    void TearDown() override
    {
        for (tex_slot*& t : g_eff_tex)
            if (t == &dam_fake_tex)
                t = nullptr;
        for (tex_slot*& t : g_table_tex)
            if (t == &dam_fake_tex)
                t = nullptr;
        dam_mng_end();
        mjgamechr_list_clear();
    }
    static member_key key(int team, int m) { return {100 * (team + 1) + m, 3840 + team}; }
    static std::vector<const dam_popup*> active()
    {
        std::vector<const dam_popup*> out;
        for (const dam_popup& p : g_dam_popup)
            if (p.active)
                out.push_back(&p);
        return out;
    }
    void fake_textures()
    {
        for (tex_slot*& t : g_eff_tex)
            t = &dam_fake_tex;
        for (tex_slot*& t : g_table_tex)
            t = &dam_fake_tex;
    }
};

// The charge popups follow a member's charge in a team record watched for
// writes: passes over members nothing touched are skipped, and a charge
// changed after such passes, in the first member or in a later one, is
// still followed at the next pass.
TEST_F(DamTest, TheChargePassFollowsChargesChangedInAWatchedTeam)
{
    const bytes_t image = demo_para2_image();
    std::string err;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
    int np_skill = -1;
    for (int id = 1; id < 1024 && np_skill < 0; ++id)
        if (para2_waza_has(id) && (para2_waza_get(id).kind == 3 || para2_waza_get(id).kind == 4))
            np_skill = id;
    ASSERT_GT(np_skill, 0);
    for (int m : {0, 3, 7}) {
        waza_rec& w = teams[0].member[m].waza[0];
        w.in_use = 1;
        w.waza_id = static_cast<int16_t>(np_skill);
        w.np = w.np_shown = 100;
    }
    // The team where the fixture has it, and the same team placed as a
    // seat's record is, where the whole team is asked at once.
    std::vector<uint8_t> block(mjgamechr_team_block_size());
    mjbtlteam* placed = mjgamechr_team_in_block(block.data());
    std::memcpy(placed, &teams[0], sizeof(mjbtlteam));
    const size_t all_lo = offsetof(mjbtlteam, member[0].waza);
    const size_t all_hi = offsetof(mjbtlteam, member[7].kouka_end) + sizeof(btl_member::kouka_end);
    for (mjbtlteam* team : {&teams[0], placed}) {
        SCOPED_TRACE(team == placed ? "placed as a seat's record" : "where the fixture has it");
        actors[0].team = team;
        ASSERT_TRUE(rec_watch_add(team, sizeof(mjbtlteam), offsetof(mjbtlteam, member), offsetof(mjbtlteam, act)));
        if (team == placed) {
            EXPECT_NE(rec_watch_unchanged(team, all_lo, all_hi), 0u) << "every member's words in watched pages";
        }
        for (int pass = 0; pass < 3; ++pass)
            kouka_draw_mng();
        EXPECT_NE(rec_watch_unchanged(team, offsetof(mjbtlteam, member[1]), offsetof(mjbtlteam, member[7])), 0u)
            << "nothing lagged: the passes wrote nothing";
        for (int m : {0, 7, 3}) {
            SCOPED_TRACE(m);
            waza_rec& w = team->member[m].waza[0];
            w.np = 250 + m;
            kouka_draw_mng();
            EXPECT_EQ(w.np_shown, 250 + m);
            kouka_draw_mng();
        }
        // Watched anew (as at a new match) after a change made unwatched.
        rec_watch_remove(team);
        team->member[3].waza[0].np = 400;
        ASSERT_TRUE(rec_watch_add(team, sizeof(mjbtlteam), offsetof(mjbtlteam, member), offsetof(mjbtlteam, act)));
        kouka_draw_mng();
        EXPECT_EQ(team->member[3].waza[0].np_shown, 400);
        rec_watch_remove(team);
    }
    actors[0].team = &teams[0];
    para2_unload();
}

// The skills and the random changes of the charge-pass tests below.
struct charge_script {
    bytes_t image = demo_para2_image();
    int np_skill = -1, other_skill = -1;

    void find_skills()
    {
        std::string err;
        ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
        for (int id = 1; id < 1024; ++id) {
            if (!para2_waza_has(id))
                continue;
            const int kind = para2_waza_get(id).kind;
            if (np_skill < 0 && (kind == 3 || kind == 4))
                np_skill = id;
            if (other_skill < 0 && kind != 3 && kind != 4)
                other_skill = id;
        }
        ASSERT_GT(np_skill, 0);
        ASSERT_GT(other_skill, 0);
    }
    // The team as every run starts it, with the master tables unloaded
    // (`settled`: the unshown charges only where no change goes, see below).
    void start(mjbtlteam* t, bool settled = false) const
    {
        std::memset(t, 0, sizeof(mjbtlteam));
        for (btl_member& m : t->member)
            for (int k : {0, 1, 2, 3, 4, 5, 20, 34, 35}) {
                m.waza[k].in_use = 1;
                m.waza[k].waza_id = static_cast<int16_t>(k == 20 ? other_skill : np_skill);
            }
        // a charge no pass has shown yet, in pages few changes open: it is
        // followed only once the master tables make its skill a charged one
        for (int i = 0; i < TEAM_MEMBER_SLOTS; ++i) {
            waza_rec& w = t->member[i].waza[7];
            w.in_use = 1;
            w.waza_id = static_cast<int16_t>(np_skill);
            w.np = settled && (i == 0 || i == TEAM_HOLDER_SLOT) ? 0 : 300;
        }
        para2_unload();
    }
    // Step `step`'s change (drawn from rng), made alike to each team given:
    // charges, shown charges, entries in and out of use, skills of other
    // kinds, the effects that hold the shown charge; and the master tables
    // unloaded and loaded again.
    // `settled`: as at a match, where few pages of a team ever open, the
    // changes go to the first and the last member alone, and every 16th
    // step takes the effects off every member, so that whole teams are
    // often left with nothing lagging.
    void change(std::initializer_list<mjbtlteam*> teams, int step, uint32_t& rng, bool settled = false) const
    {
        auto next = [&](uint32_t n) {
            rng = rng * 1103515245u + 12345u;
            return (rng >> 16) % n;
        };
        // most changes go to the first and the last member and to the
        // entries near either end; the middle members stay closed longer
        const int member =
            next(4) != 0 || settled ? (next(2) ? 0 : TEAM_HOLDER_SLOT) : 1 + static_cast<int>(next(6));
        const int entry = next(3) != 0 ? static_cast<int>(next(6)) : MEMBER_WAZA_MAX - 1 - static_cast<int>(next(6));
        const int32_t value = static_cast<int32_t>(next(5)) * 100;
        for (mjbtlteam* t : teams) {
            btl_member& m = t->member[member];
            waza_rec& w = m.waza[entry];
            switch (step % 16) {
            case 0: case 1: case 2: case 3: case 4: case 5: w.np = value; break;
            case 6: w.np_shown = value; break;
            case 7: w.in_use = value != 0; break;
            case 8: w.waza_id = static_cast<int16_t>(value != 0 ? np_skill : other_skill); break;
            case 9:
                m.kouka[0] = kouka_rec{};
                m.kouka[0].type = static_cast<uint8_t>(value >= 300 ? 143 : 138);
                m.kouka[0].turn = 5;
                m.kouka[0].on = 1;
                m.kouka_count = 1;
                break;
            case 10: m.kouka[0].del = 1; break;
            case 11: m.kouka_count = 0; break;
            case 13:
                if (settled)
                    for (btl_member& each : t->member)
                        if (each.kouka_count != 0)  // a store would open the page
                            each.kouka_count = 0;
                break;
            default: break;  // nothing: the pass again
            }
        }
        std::string err;
        if (step == 1000)
            para2_unload();
        else if (step == 40 || step == 1040) {
            ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
        }
    }
};

// Where a team record lies in its first page: the first and the last member
// share pages with other words.
std::vector<size_t> charge_placements()
{
    const size_t pg = rec_watch_page_size();
    return {0, 1116, 3368, pg - 4};
}

// The pass over a watched team looks only at the skill entries the watch
// cannot vouch for; it must leave every record exactly as a pass over
// every entry does. The same random changes go to a watched team, placed
// at several offsets within its first page, and to an unwatched twin, whose
// pass looks at every entry (the master tables reloaded and unloaded change
// what kind a skill is).
TEST_F(DamTest, TheChargePassOverAWatchedTeamEndsAsTheFullPass)
{
    charge_script script;
    script.find_skills();
    const size_t pg = rec_watch_page_size();
    std::vector<uint8_t> block(sizeof(mjbtlteam) + 2 * pg);
    uint8_t* page0 = block.data() + (pg - reinterpret_cast<uintptr_t>(block.data()) % pg) % pg;
    for (size_t in_page : charge_placements()) {
        SCOPED_TRACE(in_page);
        mjbtlteam* watched = reinterpret_cast<mjbtlteam*>(page0 + in_page);
        mjbtlteam& twin = teams[1];
        script.start(watched);
        std::memcpy(&twin, watched, sizeof(mjbtlteam));
        actors[0].team = watched;
        actors[1].team = &twin;
        ASSERT_TRUE(rec_watch_add(watched, sizeof(mjbtlteam), offsetof(mjbtlteam, member), offsetof(mjbtlteam, act)));
        // the pages are opened again however the placement ends (the block is freed after)
        const std::unique_ptr<mjbtlteam, void (*)(mjbtlteam*)> unwatch(watched, [](mjbtlteam* t) { rec_watch_remove(t); });
        uint32_t rng = 12345u + static_cast<uint32_t>(in_page);
        for (int step = 0; step < 1200; ++step) {
            script.change({watched, &twin}, step, rng);
            kouka_draw_mng();
            // the pass writes the shown charges alone
            for (int m = 0; m < TEAM_MEMBER_SLOTS; ++m)
                for (int k = 0; k < MEMBER_WAZA_MAX; ++k)
                    ASSERT_EQ(watched->member[m].waza[k].np_shown, twin.member[m].waza[k].np_shown)
                        << "step " << step << " member " << m << " entry " << k;
        }
        // entries 8 to 29 are never changed: the passes left their pages closed
        EXPECT_EQ(watched->member[3].waza[7].np_shown, 300);
        for (int m = 0; m < TEAM_MEMBER_SLOTS; ++m) {
            const size_t at = offsetof(mjbtlteam, member) + sizeof(btl_member) * static_cast<size_t>(m) +
                              offsetof(btl_member, waza);
            EXPECT_NE(rec_watch_unchanged(watched, at + 15 * sizeof(waza_rec), at + 23 * sizeof(waza_rec)), 0u) << m;
        }
    }
    actors[0].team = &teams[0];
    actors[1].team = &teams[1];
    std::string err;
    if (!para2_load_buffer(script.image.data(), script.image.size(), err))
        ADD_FAILURE() << err;
    para2_unload();
}

// The same with the watched teams the only actors (as at a match, where
// every seat's team is watched), so that whole passes find nothing to do:
// each placement's run must show, after every step, the shown charges of a
// run over an unwatched team alone under the same changes.
TEST_F(DamTest, TheChargePassOverWatchedTeamsAloneEndsAsTheFullPass)
{
    charge_script script;
    script.find_skills();
    const size_t pg = rec_watch_page_size();
    std::vector<uint8_t> block(2 * sizeof(mjbtlteam) + 4 * pg);
    uint8_t* page0 = block.data() + (pg - reinterpret_cast<uintptr_t>(block.data()) % pg) % pg;
    const size_t second = (sizeof(mjbtlteam) + pg) / pg * pg;  // the second team's page
    // the shown charges after every step of a run over `a` and `b` (started)
    // as the actors
    auto run = [&](mjbtlteam* a, mjbtlteam* b, uint32_t seed) {
        std::vector<int32_t> shown;
        mjgamechr_list_clear();
        actors[0].team = a;
        actors[1].team = b;
        mjgamechr_list_add(&actors[0]);
        mjgamechr_list_add(&actors[1]);
        uint32_t rng = seed;
        for (int step = 0; step < 1200; ++step) {
            if (step % 5 == 0)
                kouka_draw_mng();  // a pass with nothing changed (the master tables change at such steps)
            script.change({a, b}, step, rng, true);
            kouka_draw_mng();
            for (const mjbtlteam* t : {a, b})
                for (const btl_member& m : t->member)
                    for (const waza_rec& w : m.waza)
                        shown.push_back(w.np_shown);
        }
        return shown;
    };
    for (size_t in_page : charge_placements()) {
        SCOPED_TRACE(in_page);
        mjbtlteam* w0 = reinterpret_cast<mjbtlteam*>(page0 + in_page);
        mjbtlteam* w1 = reinterpret_cast<mjbtlteam*>(page0 + second + (in_page + 2252) % (pg - 4));
        const uint32_t seed = 777u + static_cast<uint32_t>(in_page);
        script.start(&teams[0], true);
        script.start(&teams[1], true);
        const std::vector<int32_t> plain = run(&teams[0], &teams[1], seed);
        script.start(w0, true);
        script.start(w1, true);
        ASSERT_TRUE(rec_watch_add(w0, sizeof(mjbtlteam), offsetof(mjbtlteam, member), offsetof(mjbtlteam, act)));
        const std::unique_ptr<mjbtlteam, void (*)(mjbtlteam*)> unwatch0(w0, [](mjbtlteam* t) { rec_watch_remove(t); });
        ASSERT_TRUE(rec_watch_add(w1, sizeof(mjbtlteam), offsetof(mjbtlteam, member), offsetof(mjbtlteam, act)));
        const std::unique_ptr<mjbtlteam, void (*)(mjbtlteam*)> unwatch1(w1, [](mjbtlteam* t) { rec_watch_remove(t); });
        const std::vector<int32_t> watched = run(w0, w1, seed);
        ASSERT_EQ(watched.size(), plain.size());
        const size_t per_step = 2 * TEAM_MEMBER_SLOTS * MEMBER_WAZA_MAX;
        for (size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ(watched[i], plain[i]) << "step " << i / per_step << " entry " << i % per_step;
        if (in_page != 0)
            continue;
        // Settled teams, passes with nothing to do; then what no write shows:
        // the master tables loaded make the unshown charges (in closed pages)
        // charged ones, and an actor taken to another record.
        for (mjbtlteam* w : {w0, w1}) {
            rec_watch_remove(w);
            script.start(w, true);
            ASSERT_TRUE(rec_watch_add(w, sizeof(mjbtlteam), offsetof(mjbtlteam, member), offsetof(mjbtlteam, act)));
        }
        for (int i = 0; i < 3; ++i)
            kouka_draw_mng();
        std::string err;
        ASSERT_TRUE(para2_load_buffer(script.image.data(), script.image.size(), err)) << err;
        kouka_draw_mng();
        EXPECT_EQ(w0->member[3].waza[7].np_shown, 300) << "the master tables loaded";
        for (int i = 0; i < 3; ++i)
            kouka_draw_mng();
        teams[1].member[2].waza[7].np = 500;  // an unwatched record, lagging
        actors[1].team = &teams[1];
        kouka_draw_mng();
        EXPECT_EQ(teams[1].member[2].waza[7].np_shown, 500) << "an actor taken to another record";
    }
    mjgamechr_list_clear();
    actors[0].team = &teams[0];
    actors[1].team = &teams[1];
    mjgamechr_list_add(&actors[0]);
    mjgamechr_list_add(&actors[1]);
    para2_unload();
}

TEST_F(DamTest, StatusTypesBecomeLabelsAurasOrNothing)
{
    struct tcase {
        int type;
        std::vector<int> kinds;  // popups made, in order
    };
    const tcase cases[] = {
        {1, {13, 11}},  // a good status on the icon list: label and aura
        {3, {14, 12}},  // a bad one
        {35, {15, 11}}, {38, {16, 12}},
        {117, {11}},    // aura only
        {122, {12}},
        {5, {}},        // shows nothing
        {246, {}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.type);
        dam_clear_all();
        kouka_draw_set(teams[0].member[0], c.type, 7, 0);
        kouka_draw_mng();
        EXPECT_EQ(kouka_draw_count(), 0);
        std::vector<int> kinds;
        for (const dam_popup* p : active())
            kinds.push_back(p->kind);
        if (kouka_icon_no(c.type) < 0 && !c.kinds.empty() && c.kinds[0] >= 13) {
            // off the icon list: the aura alone
            ASSERT_EQ(kinds.size(), 1u);
            EXPECT_EQ(kinds[0], c.kinds[0] == 13 || c.kinds[0] == 15 ? 11 : 12);
        } else {
            EXPECT_EQ(kinds, c.kinds);
        }
    }
    // a type missing from the icon list shows its aura, never a label
    int off_list = 0;
    for (int t = 1; t <= 245 && !off_list; ++t)
        if ((kouka_popup_kind(t) == 13 || kouka_popup_kind(t) == 14) && kouka_icon_no(t) < 0)
            off_list = t;
    if (off_list) {
        dam_clear_all();
        kouka_draw_set(teams[0].member[0], off_list, 1, 0);
        kouka_draw_mng();
        ASSERT_EQ(active().size(), 1u);
        EXPECT_LE(active()[0]->kind, 12);
    }
}

TEST_F(DamTest, AThirdPopupRestacksTheFirstTwo)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(dam_set(100 + i, key(0, 0), 2, 0, 0), nullptr);
    std::vector<const dam_popup*> ps = active();
    ASSERT_EQ(ps.size(), 3u);
    // near seat, member 0: anchor (852, 204), slots 42 pixels apart
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ps[i]->slot, i);
        EXPECT_EQ(ps[i]->x, 852);
        EXPECT_EQ(ps[i]->y, 204 + (i - 3) * 42 + 8);
    }
    // the far seat stands beside its own member panels, never at 0,0
    dam_popup* far = dam_set(5, key(1, 1), 2, 0, 0);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->far, 1);
    EXPECT_GT(far->x, 0);
    EXPECT_GT(far->y, 0);
}

TEST_F(DamTest, HolderDamageNumbersStackDownThenRight)
{
    // the near seat's holder: poison numbers at (1148, 58) as group 3
    const int want[][2] = {{1148, 58}, {1148, 102}, {1148, 146}, {1148, 190}, {1268, 58}};
    for (const auto& w : want) {
        dam_popup* p = dam_set(300, key(0, 7), 16, 0, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->group, 3);
        EXPECT_EQ(p->x, w[0]);
        EXPECT_EQ(p->y, w[1]);
    }
    // the far seat's holder goes left from (26, 58)
    dam_popup* a = dam_set(300, key(1, 7), 16, 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 26);
    EXPECT_EQ(a->y, 58);
}

TEST_F(DamTest, NumbersAndAurasDraw)
{
    fake_textures();
    // a negative number shows the digits of its value
    dam_popup* p = dam_set(-123, key(0, 0), 2, 0, 0);
    ASSERT_NE(p, nullptr);
    dam_draw(*p, 0);
    ASSERT_NE(p->sprites[1], nullptr);
    ASSERT_NE(p->sprites[3], nullptr);
    EXPECT_EQ(p->sprites[1]->v, 3 * 32);
    EXPECT_EQ(p->sprites[2]->v, 2 * 32);
    EXPECT_EQ(p->sprites[3]->v, 1 * 32);
    EXPECT_EQ(p->sprites[4], nullptr);
    // an aura draws additively, its source top following the age, hidden
    // once it has run past the picture
    dam_popup* a = dam_set(1, key(0, 0), 11, 0, 1);
    ASSERT_NE(a, nullptr);
    a->age = 40;
    dam_draw(*a, 0);
    ASSERT_NE(a->sprites[0], nullptr);
    EXPECT_EQ(a->sprites[0]->v, 30);
    EXPECT_EQ(a->sprites[0]->vh, 82 - 30);
    EXPECT_EQ(a->sprites[0]->w, 256);
    EXPECT_EQ(a->sprites[0]->blend, 2u);
    EXPECT_EQ(a->sprites[0]->draw_mode, 0);
    EXPECT_TRUE(a->sprites[0]->visible);
    a->age = 960;
    dam_draw(*a, 0);
    EXPECT_FALSE(a->sprites[0]->visible);
    // a popup lives 640 units: 40 frames, then its sprites go back
    const int before = spr_use_count;
    int frames = 0;
    while (p->active && frames < 100) {
        dam_mng();
        ++frames;
    }
    EXPECT_EQ(frames, 40);
    EXPECT_LT(spr_use_count, before);
}

TEST_F(DamTest, AnimationsEndAfterTheirLastPicture)
{
    struct tcase {
        int type;
        int frames;  // calls of the manager until the request is free
    };
    const tcase cases[] = {
        {18, 1},          // an empty list: freed on its first run
        {48, 24},         // healing: 6 pictures of 64 units
        {53, 14},         // ailment: 7 pictures of 32 units
        {19, 24},         // one picture for 24 frames
        {11, 14},         // seven pictures of two frames
        {32, 49},         // the call cut-in: 12 pictures, 4 frames each
        {40, -1},         // a type without a player is left alone
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.type);
        eff_req* r = eff_req_add(nullptr, c.type, 10, 10, 0);
        ASSERT_NE(r, nullptr);
        int n = 0;
        while (r->active && n < 200) {
            eff_req_mng();
            ++n;
        }
        EXPECT_EQ(r->active ? -1 : n, c.frames);
        if (r->active)
            eff_req_free(*r);
    }
}

TEST_F(DamTest, TheCallCutInLastsAsLongAtThirtyFramesASecond)
{
    const int fps = game_frame_fps;
    game_frame_fps = 30;
    eff_req* r = eff_req_add(nullptr, 32, 10, 10, 0);
    ASSERT_NE(r, nullptr);
    int n = 0;
    while (r->active && n < 200) {
        eff_req_mng();
        ++n;
    }
    game_frame_fps = fps;
    EXPECT_EQ(n, 25);  // 48 frames at 60 a second, two at a time, then the end
}

// The manager's pass looks only at the popups up to the last that may be
// active; every popup must still age and end, wherever it lies: taken by
// dam_set after others ended, after the whole set was cleared, and put back
// from a saved copy (as the skill tests' fixture does).
TEST_F(DamTest, EveryPopupAgesAndEndsWhereverItLies)
{
    auto live = [] {
        std::vector<int> at;
        for (int i = 0; i < DAM_POPUP_MAX; ++i)
            if (g_dam_popup[i].active)
                at.push_back(i);
        return at;
    };
    auto run_out = [&] {
        int frames = 0;
        while (!live().empty() && frames < 1000) {
            dam_mng();
            ++frames;
        }
        return frames;
    };
    const int normal = [&] {
        dam_clear_all();
        dam_set(1, key(0, 0), 2, 0, 0);
        return run_out();
    }();
    ASSERT_GT(normal, 1);
    ASSERT_LT(normal, 1000);
    // three popups; the first two end, then a fourth is taken past the third
    dam_clear_all();
    for (int i = 0; i < 3; ++i)
        dam_set(i, key(0, 0), 2, 0, 0);
    g_dam_popup[0].life = g_dam_popup[1].life = 1;
    dam_mng();
    EXPECT_EQ(live(), std::vector<int>{2});
    const int age = g_dam_popup[2].age;
    dam_set(9, key(0, 1), 2, 0, 0);
    dam_set(10, key(0, 1), 2, 0, 0);
    dam_set(11, key(0, 1), 2, 0, 0);
    EXPECT_EQ(live(), (std::vector<int>{0, 1, 2, 3}));
    dam_mng();
    EXPECT_GT(g_dam_popup[2].age, age);
    EXPECT_GT(g_dam_popup[3].age, 0);
    EXPECT_EQ(run_out(), normal - 1);
    // a saved set with popups at the far end, copied back
    dam_clear_all();
    dam_set(5, key(1, 0), 2, 0, 0);
    std::vector<dam_popup> saved(g_dam_popup, g_dam_popup + DAM_POPUP_MAX);
    std::swap(saved[0], saved[DAM_POPUP_MAX - 1]);
    saved[40] = saved[DAM_POPUP_MAX - 1];
    dam_clear_all();
    dam_mng();
    std::memcpy(g_dam_popup, saved.data(), sizeof g_dam_popup);
    dam_popup_span_reset();
    EXPECT_EQ(live(), (std::vector<int>{40, DAM_POPUP_MAX - 1}));
    dam_mng();
    EXPECT_GT(g_dam_popup[40].age, 0);
    EXPECT_GT(g_dam_popup[DAM_POPUP_MAX - 1].age, 0);
    EXPECT_EQ(run_out(), normal - 1);
}

TEST_F(DamTest, RequestsAndPopupsRefuseWhenFull)
{
    for (int i = 0; i < EFF_REQ_MAX; ++i)
        ASSERT_NE(eff_req_add(nullptr, 40, 0, 0, 0), nullptr);
    EXPECT_EQ(eff_req_add(nullptr, 40, 0, 0, 0), nullptr);
    for (int i = 0; i < KOUKA_DRAW_MAX + 1; ++i)
        kouka_draw_set(teams[0].member[0], 1, 1, 0);
    EXPECT_EQ(kouka_draw_count(), KOUKA_DRAW_MAX);  // the 129th is refused
}

TEST(EffTex, LabelsOfTheSeries)
{
    const std::pair<int, const char*> cases[] = {
        {0, "CID_BTL_DAMEGE_KAZ"}, {9, "CID_BTL_STAT_EFF"},   {15, "CID_BTL_STAT_EFF_MIDORI"},
        {16, "CID_EFF_TOKUGI_0"},  {34, "CID_EFF_TAMERU_1"},  {41, "CID_EFF_TAMERU_8"},
        {42, "CID_EFF_PURO_1"},    {54, "CID_EFF_IJYO_SIRO_0"}, {142, "CID_EFF_SOSEI_5"},
        {143, "CID_EFF_MISS"},     {144, "CID_EFF_RANING"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(eff_tex_label(c.first)), c.second) << c.first;
    EXPECT_EQ(eff_tex_label(145), nullptr);
    EXPECT_EQ(eff_tex_label(-1), nullptr);
    for (int i = 0; i < EFF_TEX_MAX; ++i)
        EXPECT_NE(std::string(eff_tex_label(i)), "") << i;
}

}  // namespace

#include "table/bafu.h"

namespace {

TEST(Bafu, TakesItsSpritesHiddenAndGivesThemBack)
{
    spr_clear_all();
    tex_clear_all();
    g_mj.table_live = 0;
    const int before = spr_use_count;
    bafu_init();
    EXPECT_EQ(spr_use_count, before + 4);
    ASSERT_NE(g_bafu.auto_btn, nullptr);
    EXPECT_FALSE(g_bafu.auto_btn->visible);
    for (spr_entry* s : g_bafu.wind_hl) {
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->visible);
    }
    g_bafu.win_open = 1;
    bafu_end();
    EXPECT_EQ(spr_use_count, before);
    EXPECT_EQ(g_bafu.win_open, 0);
    EXPECT_EQ(g_bafu.auto_btn, nullptr);
}

}  // namespace

namespace {

TEST_F(DamTest, ResultRecordsBecomePopupsAndAnimations)
{
    struct tcase {
        int kind, second, plain, extra;
        std::vector<int> kinds;
        int anims;
    };
    const tcase cases[] = {
        {1, 0, 0, 0, {2}, 0},   {5, 0, 0, 0, {3}, 0},    {2, 10, 0, 0, {7}, 0}, {2, 1, 0, 0, {4}, 0},
        {9, 10, 0, 0, {8}, 0},  {9, 0, 0, 0, {5}, 0},    {11, 0, 0, 0, {}, 0},  {14, 0, 0, 0, {}, 1},
        {5, 0, 1, 0, {1}, 0},   // the plain-number flag: one kind-1 popup whatever the kind
        {1, 0, 0, 1, {2, 10}, 0},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.kind * 100 + c.second);
        dam_mng_end();
        dam_mng_init();
        waza_res_rec r = {};
        r.member_id = 101;
        r.kind = c.kind;
        r.value_a = 700;
        r.value_b = 300;
        r.second = int8_t(c.second);
        r.plain = uint8_t(c.plain);
        r.extra = uint8_t(c.extra);
        r.extra_sel = 1;
        r.anim = 48;
        dam_set_res(r);
        std::vector<int> kinds;
        for (const dam_popup* p : active())
            kinds.push_back(p->kind);
        EXPECT_EQ(kinds, c.kinds);
        int anims = 0;
        for (const eff_req& e : g_eff_req)
            anims += e.active;
        EXPECT_EQ(anims, c.anims);
    }
}

}  // namespace

namespace {

// A team's result area read record by record at the record stride, in
// order; a count past the area reads only what it holds, a negative one
// nothing.
TEST_F(DamTest, TeamResultAreaShowsEveryRecordInOrder)
{
    auto put = [&](int i, int member_id, int kind, int a, int b) {
        waza_res_rec r = {};
        r.member_id = member_id;
        r.kind = kind;
        r.value_a = a;
        r.value_b = b;
        std::memcpy(teams[0].kekka.rec + size_t(i) * WAZA_RES_STRIDE, &r, sizeof r);
    };
    auto numbers = [&] {
        std::vector<std::pair<int, int>> out;  // (kind, number) in slot order
        for (const dam_popup* p : active())
            out.push_back({p->kind, p->number});
        return out;
    };
    put(0, 100, 1, 11, 0);
    put(1, 101, 4, 22, 0);
    put(2, 100, 5, 0, 33);
    put(3, 101, 4, 44, 0);  // beyond the count: not shown

    struct tcase {
        int count;
        std::vector<std::pair<int, int>> shown;
    };
    const tcase cases[] = {
        {3, {{2, 11}, {1, 22}, {3, 33}}},
        {0, {}},
        {-5, {}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.count);
        dam_mng_end();
        dam_mng_init();
        teams[0].kekka.count = c.count;
        dam_set_team(teams[0]);
        EXPECT_EQ(numbers(), c.shown);
    }

    // The last record the area holds is read; a count past the area stops there.
    put(WAZA_RES_MAX - 1, 101, 4, 77, 0);
    for (int i = 4; i < WAZA_RES_MAX - 1; ++i)
        put(i, 999, 4, 1, 0);  // no such member: no popup
    dam_mng_end();
    dam_mng_init();
    teams[0].kekka.count = 1000;
    dam_set_team(teams[0]);
    const auto shown = numbers();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown.back(), std::make_pair(1, 77));
}

}  // namespace
