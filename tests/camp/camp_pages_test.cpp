// The camp's pages: the parameter rows and their prices, placing members,
// the EX-ability picker, raising and allocating on the abilities page, the
// hero's jobs, the featured character, and the paths no input reaches.
#include "camp/camp_common.h"
#include "camp/camp_cost.h"
#include "camp/camp_exabi.h"
#include "camp/camp_okn.h"
#include "camp/camp_part.h"
#include "camp/camp_rows.h"
#include "camp/camp_waza.h"
#include "camp/camp_waza_draw.h"
#include "camp_fixture.h"
#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/job.h"
#include "camp/camp_pages.h"
#include "flow/party_rec.h"
#include "menus/waza_info.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Points the open cost dialog at an answer: 1 yes, 0 no (the next frame
// decides).
void answer(int yes)
{
    ASSERT_NE(yesno_box, nullptr);
    yesno_box->hovered = yes;
}

}  // namespace

TEST_F(CampTest, RowStepsAndPrices)
{
    open_camp();
    para_rows_clear();
    // A companion's row 13 (parameter 1, class 1) at 2 with 3 pending.
    const int s = para_row_add(13, 1, 2, 5);
    ASSERT_EQ(s, 0);
    EXPECT_EQ(para_row_step(13, -1), 0);  // nothing pending: paid levels stay
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(para_row_step(13, 1), 1);
    EXPECT_EQ(para_row_step(13, 1), 0);  // at the maximum
    EXPECT_EQ(camp_work->rows.pend[s], 3);
    EXPECT_EQ(para_cost_sum(), 9 + 12 + 15);
    EXPECT_EQ(para_row_step(14, 1), 0);  // not listed
    EXPECT_EQ(para_row_step(13, 0), 0);

    // A class-6 job row from 0 to 9; allocation rows cost nothing.
    para_rows_clear();
    const int j = para_row_add(29, 17, 0, 9);
    for (int i = 0; i < 9; ++i)
        para_row_step(29, 1);
    EXPECT_EQ(camp_work->rows.pend[j], 9);
    para_row_add(19, 7, 1, 5);
    para_row_step(19, 1);
    EXPECT_EQ(para_cost_sum(), 3320);
    para_rows_clear();
    para_row_add(30, PARA_COST_FLAT, 0, 10);
    para_row_step(30, 1);
    para_row_step(30, 1);
    EXPECT_EQ(para_cost_sum(), 5 + 10);  // 2000: class 3

    const struct {
        int id, slot, x, y;
    } tbl[] = {{0, -1, 0, 0}, {11, 14, 194, 278}, {12, 15, 738, 448}, {13, 0, 537, 123}, {16, 3, 537, 298},
               {19, 6, 916, 152}, {28, 15, 916, 377}, {29, 0, 505, 146}, {48, 19, 505, 621}, {52, 3, 194, 620},
               {60, 11, 836, 621}, {88, 39, 0, 0}, {89, -1, 0, 0}};
    for (const auto& t : tbl) {
        const para_row_pos p = para_row_tbl(t.id);
        EXPECT_EQ(p.slot, t.slot) << t.id;
        EXPECT_EQ(p.x, t.x) << t.id;
        EXPECT_EQ(p.y, t.y) << t.id;
    }
}

TEST_F(CampTest, PlacingMembers)
{
    own({1, 3, 38});
    open_camp();
    party_rec& p = *camp_party_cur();
    camp_work->edit_slot = 0;
    part_member_set(38);
    camp_work->edit_slot = 1;
    part_member_set(3);
    EXPECT_EQ(p.member[0], 38u);
    EXPECT_EQ(p.member[1], 3u);
    // 213 counts as 38: placing it empties 38's place.
    camp_work->edit_slot = 2;
    part_member_set(213);
    EXPECT_EQ(p.member[0], 0u);
    EXPECT_EQ(p.member[2], 213u);
    // A second decide on the same character empties the place.
    part_member_set(213);
    EXPECT_EQ(p.member[2], 0u);
    // A bound ability leaves with its member: 3's own ability (24) in 3's
    // place, then 1 takes the place.
    p.ex[1] = 24;
    camp_work->edit_slot = 1;
    part_member_set(1);
    EXPECT_EQ(p.member[1], 1u);
    EXPECT_EQ(p.ex[1], 0u);
    // Emptied, a place drops a bound ability and keeps a shared one.
    p.ex[1] = 21;  // 1's own
    part_member_set(1);
    EXPECT_EQ(p.member[1], 0u);
    EXPECT_EQ(p.ex[1], 0u);
    part_member_set(1);
    p.ex[1] = 71;
    part_member_set(1);
    EXPECT_EQ(p.ex[1], 71u);
    // Another tab's row becomes the save's current row.
    camp_page_set(CAMP_PART);
    part_sel_set(2);
    EXPECT_EQ(save_rec->party_cur, 2u);
    EXPECT_EQ(camp_party_cur(), &save_rec->party[2]);
    part_sel_set(7);  // outside the rows: row 0
    EXPECT_EQ(save_rec->party_cur, 0u);
}

TEST_F(CampTest, PlacingThroughTheGrid)
{
    own({1, 3});
    open_camp();
    // Slot 0 is edited first; the grid lists the owned cast.
    ASSERT_NE(camp_work->list_group, nullptr);
    click(camp_work->list_group, 3);
    EXPECT_EQ(camp_party_cur()->member[0], 3u);
    EXPECT_EQ(camp_work->chosen, 3);
}

TEST_F(CampTest, VariantWritesStayInTheirBytes)
{
    party_rec p{};
    std::memset(&p, 0, sizeof p);
    std::vector<int> ids;
    for (int id = 1; id <= 40; ++id)
        ids.push_back(id);
    for (int id = 180; id <= 220; ++id)
        ids.push_back(id);
    for (int id : ids)
        EXPECT_TRUE(camp_variant_set(p, id, 3)) << id;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(b[132 + k], 0) << "job view";
        EXPECT_EQ(b[152 + k], 0) << "ship index";
    }
    for (int k = 156; k < 220; ++k)
        EXPECT_EQ(b[k], 0) << "ship 0's weapons, byte " << k;
    // Other ids, and variants outside 0..3, write nothing.
    party_rec q{};
    for (const int id : {0, 64, 84, 100, 179, 221, 255, -1, 300})
        EXPECT_FALSE(camp_variant_set(q, id, 1)) << id;
    EXPECT_FALSE(camp_variant_set(q, 5, 4));
    const party_rec zero{};
    EXPECT_EQ(std::memcmp(&q, &zero, sizeof q), 0);
}

TEST_F(CampTest, HeroJobChoiceNeedsAnOwnedJob)
{
    open_camp();
    camp_page_set(CAMP_PART);
    part_slot_set(3);
    ASSERT_NE(camp_work->job_group_h, nullptr);
    EXPECT_EQ(camp_work->job_group_h->count, 10);
    EXPECT_EQ(part_job_choose(5), 0);
    EXPECT_EQ(camp_se_last, 2);
    save_rec->item_count[5] = 1;
    save_rec->party_sel[5] = 3;
    EXPECT_EQ(part_job_choose(5), 1);
    EXPECT_EQ(camp_party_cur()->sel, 5);
    EXPECT_EQ(camp_party_cur()->sel_val, 3);
}

// Pointing at a hero's job on the party page shows, in the skill window,
// the skills the hero would play with it, and changes no party row.
TEST_F(CampTest, PointingAtAHeroJobShowsItsSkillsInTheSkillWindow)
{
    open_camp();
    party_rec_fix(*camp_party_cur());  // the hero in the fourth place, job 2
    chr_rec_make(40);
    camp_page_set(CAMP_PART);
    part_slot_set(3);
    part_sel_set(0);  // as a click on the hero's place: the hero is chosen
    ASSERT_NE(waza_info_win, nullptr);
    auto shows = [](int id) {
        for (const waza_panel& p : waza_info_win->panel)
            for (int i = 0; i < p.count && i < WAZA_PANEL_ROWS; ++i)
                if (p.waza[i] == id)
                    return true;
        return false;
    };
    auto point_job = [&](int job) {
        int x = 0, y = 0;
        ASSERT_TRUE(centre(camp_work->job_group_h, job, x, y)) << job;
        point(x, y);
        frame();
    };
    point_job(3);  // 見習い盗賊: 牌交換 and 透視眼
    EXPECT_TRUE(shows(46));
    EXPECT_TRUE(shows(18));
    EXPECT_EQ(camp_party_cur()->sel, 2) << "pointing chooses nothing";
    EXPECT_EQ(save_rec->fixed_party_on, 0u);
    point_job(11);  // 見習い魔導士: スキル封じ and 宝具
    EXPECT_TRUE(shows(72));
    EXPECT_FALSE(shows(46));
    point_job(2);  // the first job teaches none
    EXPECT_FALSE(shows(72));
    EXPECT_FALSE(shows(46));
}

TEST_F(CampTest, PickerListsWhatTheSlotKeeps)
{
    own({1, 3});
    open_camp();
    party_rec& p = *camp_party_cur();
    for (const int id : {21, 22, 24, 71, 72, 105})
        save_rec->item_count[id] = 1;
    p.member[0] = 1;  // own ability 21
    p.member[1] = 3;  // own ability 24
    p.hero = 40;
    // A member with its own ability: only that one of the bound ones.
    EXPECT_EQ(std::vector<int>(exabi_list, exabi_list + exabi_list_build(3, 0)),
              (std::vector<int>{1, 21, 71, 72, 105}));
    EXPECT_EQ(std::vector<int>(exabi_list, exabi_list + exabi_list_build(1, 0)), (std::vector<int>{1, 71, 72}));
    // An empty slot keeps any bound ability.
    EXPECT_EQ(std::vector<int>(exabi_list, exabi_list + exabi_list_build(0, 2)),
              (std::vector<int>{1, 21, 22, 24}));
    // The hero has no own bound ability: none of them is offered.
    EXPECT_EQ(std::vector<int>(exabi_list, exabi_list + exabi_list_build(0, 3)), (std::vector<int>{1}));
    EXPECT_EQ(exabi_class(21), 0);
    EXPECT_EQ(exabi_class(159), 0);
    EXPECT_EQ(exabi_class(71), 1);
    EXPECT_EQ(exabi_class(121), 2);
    EXPECT_EQ(exabi_class(122), 3);
}

TEST_F(CampTest, PickerPositionsChoicesAndCancel)
{
    own({1, 3});
    open_camp();
    for (int id = 71; id <= 104; ++id)
        save_rec->item_count[id] = 1;
    // First rows shown: a remembered position past the end is pulled back.
    const struct {
        int pos, len, want;
    } fix[] = {{0, 5, 0}, {3, 5, 0}, {1, 5, 0}, {10, 35, 10}, {27, 35, 26}, {30, 35, 0}, {-2, 35, 0}};
    for (const auto& f : fix)
        EXPECT_EQ(exabi_pos_fix(f.pos, f.len), f.want) << f.pos << " " << f.len;

    party_rec& p = *camp_party_cur();
    p.member[0] = 1;
    p.member[1] = 3;
    p.ex[1] = 80;
    camp_work->exabi_slot = 0;
    exabi_pos[1] = 4;
    exabi_pos[3] = 0;
    exabi_filter = 3;
    exabi_open();
    exabi_filter_set(1);
    EXPECT_EQ(exabi_pos[1], 4);  // each filter keeps its own position
    EXPECT_EQ(exabi_pos[3], 0);
    // Cancel writes nothing.
    const party_rec before = p;
    g_BtnTrigger = BTN_CANCEL;
    EXPECT_EQ(exabi_main(), -1);
    g_BtnTrigger = 0;
    EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
    exabi_close();
    // Another slot's ability moves to the edited one.
    exabi_choose(80);
    EXPECT_EQ(p.ex[0], 80u);
    EXPECT_EQ(p.ex[1], 0u);
    exabi_choose(1);
    EXPECT_EQ(p.ex[0], 0u);
}

TEST_F(CampTest, PickerKeyModeStepsThroughTheFilterTabs)
{
    own({1});
    open_camp();
    save_rec->item_count[71] = 1;
    save_rec->item_count[105] = 1;
    camp_work->exabi_slot = 0;
    exabi_filter = 3;
    exabi_open();
    // Tabs left to right: all, 1, 2, 0; game button 5 steps left, 6 right,
    // the end tabs stay.
    constexpr uint32_t left = 0x100000, right = 0x200000;
    const struct {
        int key_mode;
        uint32_t button;
        int want;
    } steps[] = {{1, left, 3}, {1, right, 1}, {1, right, 2}, {1, right, 0}, {1, right, 0},
                 {1, left, 2}, {0, left, 2}, {1, left, 1}, {1, left, 3}};
    for (const auto& st : steps) {
        const int before = exabi_filter;
        g_KeyInputMode = st.key_mode;
        g_BtnRepeat = st.button;
        camp_se_reset();
        EXPECT_EQ(exabi_main(), 0);
        EXPECT_EQ(exabi_filter, st.want) << before;
        // A tab reached sounds 0; an end tab or the mouse mode stays quiet.
        EXPECT_EQ(camp_se_last, st.want != before ? 0 : -1) << before;
    }
    g_KeyInputMode = 0;
    g_BtnRepeat = 0;
    // The list follows the filter: class 2 shows "none" and 105.
    exabi_filter_set(2);
    EXPECT_EQ(exabi_len, 2);
    EXPECT_EQ(exabi_list[1], 105);
    exabi_close();
}

TEST_F(CampTest, PickerThroughThePartyPage)
{
    own({1});
    open_camp();
    save_rec->item_count[71] = 1;
    party_rec& p = *camp_party_cur();
    p.member[0] = 1;
    // Decide on slot 0's EX icon opens the picker for that slot.
    g_MouseX = 240;
    g_MouseY = 190;
    frame(BTN_DECIDE);
    EXPECT_EQ(part_sub, 1);
    frame();
    EXPECT_EQ(part_sub, 2);
    exabi_filter_set(3);
    int x = 0, y = 0;
    // The picker's rows: entry 0 (none) and 71.
    hit_mas* rows = nullptr;
    for (int g = 0; g < HIT_MAX; ++g)
        if (hit_pool[g].in_use && hit_pool[g].active && hit_pool[g].count == 2 &&
            std::strncmp(hit_pool[g].items[0].name, "SKGL", 4) == 0)
            rows = &hit_pool[g];
    ASSERT_NE(rows, nullptr);
    ASSERT_TRUE(centre(rows, 71, x, y));
    EXPECT_EQ(exabi_focus_restore(), -1);  // nothing under the cursor yet
    point(x, y);
    frame();
    // Rebuilt rows (a filter change or a scroll) get the key focus back on
    // the row last under the cursor.
    exabi_filter_set(3);
    g_KeyInputMode = 1;
    EXPECT_EQ(exabi_focus_restore(), 1);
    g_KeyInputMode = 0;
    point(x, y);
    frame(BTN_DECIDE);
    EXPECT_EQ(part_sub, 3);
    EXPECT_EQ(p.ex[0], 71u);
    frame();
    EXPECT_EQ(part_sub, 0);
}

TEST_F(CampTest, RaisingAParameterWithEmbers)
{
    own({1});
    open_camp();
    chr_rec& r = *chr_rec_get(1);
    camp_page_set(CAMP_WAZA);
    camp_work->selected = 1;
    r.para[0] = 2;
    waza_row_build(1, 0);
    camp_work->rows.max[0] = 9;
    const struct {
        int embers, yes;
        int sound;      // after pressing pay
        int embers_after, value_after;
    } cases[] = {
        {20, 1, 2, 20, 2},   // short: refused, no dialog
        {21, 0, 0, 21, 2},   // answered no: nothing paid
        {21, 1, 0, 0, 4},    // paid
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.embers);
        r.para[0] = 2;
        waza_row_build(1, 0);
        camp_work->rows.max[0] = 9;
        save_rec->ember = uint32_t(c.embers);
        ASSERT_EQ(para_row_step(13, 1), 1);
        ASSERT_EQ(para_row_step(13, 1), 1);
        EXPECT_EQ(para_cost_sum(), 21);
        camp_se_reset();
        waza_button(16);
        EXPECT_EQ(camp_se_last, c.sound);
        if (c.sound == 0) {
            EXPECT_EQ(camp_work->cost[2], c.embers - 21);
            frame();  // 1: the dialog opens
            ASSERT_NE(yesno_box, nullptr);
            answer(c.yes);
            frame(BTN_DECIDE);  // 2: answered
            frame();  // 3: refreshed
            EXPECT_EQ(camp_waza_sub, 0);
        }
        EXPECT_EQ(int(save_rec->ember), c.embers_after);
        EXPECT_EQ(chr_para_get(1, 1), c.value_after);
        if (!c.yes) {  // a companion's pending values survive "no"
            EXPECT_EQ(camp_work->rows.pend[0], 2);
        }
    }
}

TEST_F(CampTest, AllocationIsStoredAtOnceWithinThePoints)
{
    own({1});
    open_camp();
    camp_page_set(CAMP_WAZA);
    camp_work->selected = 1;
    chr_rec& r = *chr_rec_get(1);
    waza_row_build(1, 0);
    const int s = para_row_slot(19);
    ASSERT_GE(s, 0);
    const int start = camp_work->rows.cur[s] + camp_work->rows.pend[s];
    // No points available: every raise is refused and nothing is stored.
    r.job_pt_total = 0;
    r.job_pt_used = 0;
    const int used_before = job_point_use(&r, r.job_idx);
    r.job_pt_total = used_before;
    EXPECT_EQ(para_alloc_step(19, 1), 0);
    EXPECT_EQ(chr_para_get(1, 7), start);
    // Points enough: stored at once, without paying.
    r.job_pt_total = used_before + 100;
    const uint32_t embers = save_rec->ember;
    ASSERT_EQ(para_alloc_step(19, 1), 1);
    EXPECT_EQ(chr_para_get(1, 7), start + 1);
    EXPECT_EQ(save_rec->ember, embers);
    // Clearing the pending values keeps the allocation rows as stored.
    waza_button(17);
    EXPECT_EQ(camp_work->rows.cur[s] + camp_work->rows.pend[s], start + 1);
    EXPECT_EQ(chr_para_get(1, 7), start + 1);
    // Lowering goes back, also stored at once.
    ASSERT_EQ(para_alloc_step(19, -1), 1);
    EXPECT_EQ(chr_para_get(1, 7), start);
}

TEST_F(CampTest, HeroJobsAreBoughtAndLevelledWithQp)
{
    open_camp();
    camp_page_set(CAMP_WAZA);
    camp_work->selected = 40;
    waza_row_build(40, 0);
    EXPECT_EQ(camp_work->rows.count, 10);
    EXPECT_EQ(camp_work->rows.id[0], 29);
    // Job 2 with exactly 500 QP.
    save_rec->qp = 499;
    EXPECT_EQ(waza_buy(29), 0);
    EXPECT_EQ(camp_se_last, 2);
    save_rec->qp = 500;
    ASSERT_EQ(waza_buy(29), 1);
    EXPECT_EQ(waza_buy_job, 2);
    frame();  // 21: the dialog
    ASSERT_NE(yesno_box, nullptr);
    EXPECT_EQ(camp_work->cost[2], 0);
    answer(1);
    frame(BTN_DECIDE);  // 22
    frame();            // 23
    EXPECT_EQ(save_rec->qp, 0u);
    EXPECT_EQ(save_rec->item_count[2], 1u);
    EXPECT_EQ(save_rec->job_state[2], 0u);  // buying sets no active flag
    // Levels 0 to 3 cost 20 + 50 + 100.
    save_rec->qp = 1000;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(para_row_step(29, 1), 1);
    EXPECT_EQ(para_cost_sum(), 170);
    waza_button(16);
    frame();
    answer(1);
    frame(BTN_DECIDE);
    frame();
    EXPECT_EQ(save_rec->qp, 830u);
    EXPECT_EQ(camp_job_level_get(2), 3);
    EXPECT_EQ(chr_para_get(40, 17), 3);
    // Pending levels go when the dialog is answered no.
    para_row_step(29, 1);
    waza_button(16);
    frame();
    answer(0);
    frame(BTN_DECIDE);
    frame();
    EXPECT_EQ(camp_work->rows.pend[0], 0);
    EXPECT_EQ(save_rec->qp, 830u);
}

// Every hero job row says which job it is, by the name the purchase dialog
// gives it, left of the price (a bought job's row keeps its name); each row
// a job of its own, and the second area's jobs are named too.
TEST_F(CampTest, EachHeroJobRowNamesTheJobItSells)
{
    open_camp();
    camp_page_set(CAMP_WAZA);
    camp_work->selected = 40;
    save_rec->item_count[2] = 1;  // job 2 bought
    waza_row_build(40, 0);
    ASSERT_EQ(camp_work->rows.count, 10);
    std::set<std::string> names;
    for (int i = 0; i < camp_work->rows.count; ++i) {
        const int id = camp_work->rows.id[i], job = camp_row_job(id);
        SCOPED_TRACE(job);
        const std::vector<waza_row_text> texts = waza_row_texts(id);
        ASSERT_FALSE(texts.empty());
        const waza_row_text& name = texts[0];
        ASSERT_FALSE(name.text.empty()) << "row " << id << " has no name";
        names.insert(name.text);
        camp_work->item_row = job;
        camp_cost_text_t dialog{};
        ASSERT_TRUE(camp_cost_text(7, dialog));
        EXPECT_EQ(name.text, dialog.title);
        const waza_row_text* price = nullptr;
        for (const waza_row_text& t : texts)
            if (t.text.find("ＱＰで購入する") != std::string::npos)
                price = &t;
        if (job == 2) {
            EXPECT_EQ(price, nullptr);
            continue;
        }
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->y, name.y);
        // 16 dots a character; the price text opens with a space
        EXPECT_LE(name.x + 16 * int(name.text.size() / 2), price->x + 16) << "the name runs into the price";
    }
    EXPECT_EQ(names.size(), 10u);
    for (int job = 61; job <= 70; ++job)
        EXPECT_TRUE(names.insert(camp_item_name(job)).second) << job << " unnamed or named twice";
}

TEST_F(CampTest, LimitBreakNeedsItsItem)
{
    own({1});
    open_camp();
    camp_page_set(CAMP_WAZA);
    camp_work->selected = 1;
    waza_row_build(1, 0);
    chr_rec& r = *chr_rec_get(1);
    r.grade[0] = 0;
    save_rec->ember = 100;
    save_rec->item_count[12] = 0;
    camp_waza_sub = 11;
    frame();
    EXPECT_EQ(camp_se_last, 2);
    EXPECT_EQ(camp_waza_sub, 0);
    EXPECT_EQ(yesno_box, nullptr);
    waza_limit_break();  // called directly: refused as well
    EXPECT_EQ(r.grade[0], 0);
    EXPECT_EQ(save_rec->ember, 100u);

    save_rec->item_count[12] = 1;
    camp_waza_sub = 11;
    frame();
    ASSERT_NE(yesno_box, nullptr);
    answer(1);
    frame(BTN_DECIDE);
    frame();
    EXPECT_EQ(camp_waza_sub, 0);
    EXPECT_EQ(r.grade[0], 1);
    EXPECT_EQ(save_rec->item_count[12], 0u);
    EXPECT_EQ(save_rec->ember, 90u);
}

TEST_F(CampTest, ShipViewOfTheHiddenSlot)
{
    open_camp();
    camp_work->edit_slot = PART_SHIP_VIEW;
    part_sel_set(0);
    EXPECT_EQ(camp_work->chosen, 40);
    party_rec& p = *camp_party_cur();
    EXPECT_EQ(part_ship_choose(1), 0);  // not owned
    EXPECT_EQ(camp_se_last, 2);
    save_rec->ship_owned[1] = 1;
    EXPECT_EQ(part_ship_choose(1), 1);
    EXPECT_EQ(p.form_idx, 1u);
    EXPECT_EQ(part_weapon_set(0, 7), 0);  // slot not usable
    save_rec->ship_slot[0] = 1;
    EXPECT_EQ(part_weapon_set(0, 7), 0);  // weapon not owned
    save_rec->ship_weapon[7] = 1;
    EXPECT_EQ(part_weapon_set(0, 7), 1);
    EXPECT_EQ(p.form_abi[1][0], 7u);
    EXPECT_EQ(part_weapon_set(6, 7), 0);
    EXPECT_EQ(part_ship_choose(4), 0);
}

TEST_F(CampTest, FeaturedCharacterIsChosenOnThePage)
{
    own({1, 3});
    open_camp();
    save_rec->partner = 0;
    camp_page_set(CAMP_OKN);
    EXPECT_EQ(camp_work->selected, 40);  // none chosen yet: the hero
    ASSERT_NE(camp_work->list_group, nullptr);
    click(camp_work->list_group, 3, camp_okn_main);
    EXPECT_EQ(save_rec->partner, 3);
    EXPECT_EQ(camp_work->selected, 3);
    // Leaving the list shows the selected character again.
    point(1270, 700);
    camp_okn_main();
    EXPECT_EQ(camp_work->chosen, 3);
    EXPECT_EQ(int(camp_rec_after.chr_id), 3);
    EXPECT_EQ(okn_bond_next(0), 5);
    EXPECT_EQ(okn_bond_next(14), 600);
    EXPECT_EQ(okn_bond_next(15), 0);
}

TEST_F(CampTest, ListMarksTintAndBadges)
{
    own({1, 3});
    open_camp();
    save_rec->lead = 40;
    save_rec->party[0].member[0] = 3;
    save_rec->party[2].member[1] = 3;
    const int ids[3] = {40, 3, 16};  // 16 is not owned
    camp_grid_build(ids, 3, 8, 92);
    camp_list_mark(3);
    EXPECT_EQ(camp_grid.face[0]->colour.g, 255);
    EXPECT_EQ(camp_grid.face[1]->colour.g, 255);
    EXPECT_EQ(camp_grid.face[2]->colour.g, 128);
    EXPECT_EQ(camp_grid.frame[2]->colour.b, 128);
    ASSERT_NE(camp_grid.marker, nullptr);
    EXPECT_EQ(camp_grid.marker->x, camp_grid.x[1]);
    // 3 is in parties 1 and 3: two badges 28 pixels apart.
    std::vector<int> xs;
    for (spr_entry* b : camp_grid.badge)
        if (b && b->visible && b->y == camp_grid.y[1] + 56)
            xs.push_back(b->x);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_EQ(xs[1] - xs[0], 28);
}

// Pointing at a face of the list lights its cell with the list's lit cell,
// on every page that lists faces.
TEST_F(CampTest, PointingAtAFaceLightsItsCell)
{
    own({1, 3});
    open_camp();
    for (const int page : {CAMP_WAZA, CAMP_OKN, CAMP_HERO}) {
        SCOPED_TRACE("page " + std::to_string(page));
        camp_page_set(page);
        frame();
        if (camp_grid.hilite)
            camp_grid.hilite->x = camp_grid.hilite->u = -1;
        ASSERT_GE(camp_grid.count, 2);
        const int i = camp_grid.count - 1;
        int x = 0, y = 0;
        ASSERT_TRUE(centre(camp_work->list_group, camp_grid.ids[i], x, y));
        point(x, y);
        frame();
        const spr_entry* lit = camp_grid.hilite;  // (shown once the sheet is loaded)
        ASSERT_NE(lit, nullptr);
        EXPECT_EQ(lit->x, camp_grid.x[i]);
        EXPECT_EQ(lit->y, camp_grid.y[i]);
        EXPECT_EQ(lit->u, 224);
        EXPECT_EQ(lit->v, 0);
        point(1270, 710);
        frame();
    }
}

TEST(CampShared, BondStonesAndScrollSounds)
{
    camp_stone s[16];
    // Level 10: ten filled small ones below the large-stone level 11, one
    // large and five small at the card's level 10.
    ASSERT_EQ(camp_stones(10, 11, 0, 0, s), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s[i].u, 32 * i);
    ASSERT_EQ(camp_stones(10, 10, 46, 323, s), 6);
    EXPECT_EQ(s[0].u, 384);
    EXPECT_EQ(s[0].size, 32);
    EXPECT_EQ(s[1].x, 82);
    EXPECT_EQ(s[4].x, 91);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(s[i].u, 320);  // none filled at 10
    ASSERT_EQ(camp_stones(13, 10, 46, 323, s), 6);
    EXPECT_EQ(s[1].u, 0);
    EXPECT_EQ(s[3].u, 64);
    EXPECT_EQ(s[4].u, 320);

    camp_scroll_sound_reset();
    std::vector<int> sounded;
    for (int i = 0; i < 4; ++i)
        sounded.push_back(camp_scroll_sound_step(0x100));
    EXPECT_EQ(sounded, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(camp_scroll_sound_step(0), 1);
    EXPECT_EQ(camp_scroll_sound_step(0), 1);
}
