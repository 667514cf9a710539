// The party screen (mode 16) on the shell rig: the places of the current
// row chosen from the face grid, the hover preview, the totals, the
// formation view, leaving, and the row as the menus find it again.
#include "menus/party_scene.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/hit.h"
#include "flow/chr_prog.h"
#include "flow/menu_modes.h"
#include "flow/roster.h"
#include "menus/detail_win.h"

#include "shell_rig.h"

namespace {

class PartySceneTest : public ShellRig {
protected:
    void SetUp() override
    {
        ShellRig::SetUp();
        menu_sel_memory = -1;
        for (int id : {3, 16, 28, 34})
            nakama_add(id);
        // Values to sum: each member adds to every total.
        for (int id : {save_rec->lead, 3, 16, 28, 34})
            for (int i = 0; i < 15; ++i)
                chr_rec_get(id)->base[i] = 300 + 10 * i + id;
        party_rec_fix(row());  // as the menus' entry leaves it
        row().form[1] = 1;
        row().form[2] = 4;
    }
    void open()
    {
        enter(MENU_PARTY);
        ASSERT_NE(party_scene, nullptr);
    }
    // The hotspot item of the candidate chr_id.
    static const hit_data* cand_item(int id)
    {
        hit_mas* g = party_scene->cand_group;
        for (int i = 0; g && i < g->count; ++i)
            if (g->items[i].in_use && int(g->items[i].hit_id) == id)
                return &g->items[i];
        return nullptr;
    }
    void click_cand(int id)
    {
        const hit_data* it = cand_item(id);
        ASSERT_NE(it, nullptr) << id;
        click(it->x + 10, it->y + 10);
    }
    void click_slot(int i) { click(220 + 256 * i + 20, 116 + 20); }
    void click_tab(int k) { click(52 + 20, 32 + 72 * k + 20); }
    party_rec& row() { return *party_cur_get(); }
    // The totals the party of the current row gets from hensei_calc.
    std::vector<int32_t> totals_now()
    {
        hensei_calc(save_rec->lead);
        const chr_rec* r = chr_rec_get(save_rec->lead);
        return std::vector<int32_t>(r->party_total, r->party_total + PARTY_TOTALS);
    }
    std::vector<int32_t> shown() const
    {
        return std::vector<int32_t>(party_scene->total, party_scene->total + PARTY_TOTALS);
    }
};

TEST_F(PartySceneTest, PlacesFollowTheChoicesAndTheLeadStaysInItsOwn)
{
    open();
    const int lead = save_rec->lead;
    EXPECT_EQ(party_scene->slot_cur, PARTY_SLOT_LEAD);
    // Tabs and slots show their frames and icons, the current ones lit.
    for (int k = 0; k < 3; ++k) {
        ASSERT_NE(party_scene->tab_icon[k], nullptr);
        EXPECT_TRUE(party_scene->tab_icon[k]->visible);
        EXPECT_TRUE(party_scene->tab_frame[k]->visible);
        EXPECT_EQ(party_scene->tab_frame[k]->u, k == 0 ? 64 : 0);
        ASSERT_NE(party_scene->tab_icon[k]->tex, nullptr);
        EXPECT_NE(party_scene->tab_icon[k]->tex->texture, nullptr);
        ASSERT_NE(party_scene->tab_frame[k]->tex, nullptr);
        EXPECT_NE(party_scene->tab_frame[k]->tex->texture, nullptr);
    }
    for (int k = 0; k < PARTY_SLOTS; ++k) {
        ASSERT_NE(party_scene->slot_icon[k], nullptr);
        EXPECT_TRUE(party_scene->slot_icon[k]->visible);
        EXPECT_EQ(party_scene->slot_icon[k]->v, 48 * (6 + (k == 0)));
        EXPECT_EQ(party_scene->slot_frame[k]->y, 116);
    }
    // Slot 32 lists the joined companions, 33..35 the owned ones.
    int joined[CHR_REC_COUNT + 1], owned[CHR_REC_COUNT + 1];
    EXPECT_EQ(party_scene->cand_n, nakama_join_list_get(joined));
    click_slot(1);
    EXPECT_EQ(party_scene->slot_cur, 33);
    EXPECT_EQ(party_scene->cand_n, nakama_list_get(owned));
    EXPECT_EQ(last_sound(), 0);

    struct step {
        int slot, id;
        uint32_t m0, m1, m2;
        int sound;
    };
    const step steps[] = {
        {1, 3, 3, 0, 0, 0},    // put into 33
        {1, 3, 0, 0, 0, 0},    // the occupant again empties it
        {2, 16, 0, 16, 0, 0},  // 34
        {1, 16, 16, 0, 0, 0},  // moved from 34 to 33
        {3, 28, 16, 0, 28, 0},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.id);
        click_slot(s.slot);
        sounds().clear();
        click_cand(s.id);
        EXPECT_EQ(last_sound(), s.sound);
        EXPECT_EQ(row().member[0], s.m0);
        EXPECT_EQ(row().member[1], s.m1);
        EXPECT_EQ(row().member[2], s.m2);
        EXPECT_EQ(save_rec->lead, lead);
        // The stats box shows the totals of the party as it stands.
        EXPECT_EQ(shown(), totals_now());
    }
    // The preview row holds the members in their places and 1 + their
    // count.
    EXPECT_EQ(save_rec->fixed_party.member[0], 16u);
    EXPECT_EQ(save_rec->fixed_party.member[1], 0u);
    EXPECT_EQ(save_rec->fixed_party.member[2], 28u);
    EXPECT_EQ(save_rec->fixed_party.count, 3u);
    EXPECT_EQ(save_rec->fixed_party_on, 0u);
    // Slot 32 makes a member the lead and takes it out of its place.
    save_rec->nakama_join[16] = 1;
    click_slot(0);
    ASSERT_NE(cand_item(16), nullptr);
    click_cand(16);
    EXPECT_EQ(save_rec->lead, 16);
    EXPECT_EQ(row().member[0], 0u);
    EXPECT_EQ(row().member[2], 28u);
    EXPECT_EQ(shown(), totals_now());
    // The lead is refused in a member place: its own place cannot empty.
    click_slot(1);
    sounds().clear();
    click_cand(16);
    EXPECT_EQ(last_sound(), 2);
    EXPECT_EQ(row().member[0], 0u);
    EXPECT_EQ(save_rec->lead, 16);
}

TEST_F(PartySceneTest, HoverPreviewsWithoutWritingTheRow)
{
    row().member[1] = 16;  // slot 34 taken, 33 empty
    open();
    click_slot(1);
    const party_rec before = row();
    const std::vector<int32_t> plain = totals_now();
    const hit_data* it = cand_item(34);
    ASSERT_NE(it, nullptr);
    hover(it->x + 5, it->y + 5);
    EXPECT_EQ(party_scene->cand_hover, 34);
    EXPECT_EQ(save_rec->fixed_party.member[0], 34u);
    EXPECT_EQ(save_rec->fixed_party.member[1], 16u);
    EXPECT_EQ(std::memcmp(&row(), &before, sizeof before), 0);
    EXPECT_EQ(save_rec->fixed_party_on, 0u);
    ASSERT_NE(chr_view[1], nullptr);
    EXPECT_EQ(chr_view[1]->chr_id, 34);
    EXPECT_NE(shown(), plain);  // a companion adds to the totals
    // Off every candidate: the slot's member again, the plain totals.
    hover(640, 700);
    EXPECT_EQ(party_scene->cand_hover, -1);
    EXPECT_EQ(save_rec->fixed_party.member[0], 0u);
    EXPECT_EQ(save_rec->fixed_party.member[1], 16u);
    EXPECT_EQ(shown(), plain);
    // Hovering the member of another place previews it moved, not twice.
    const hit_data* other = cand_item(16);
    ASSERT_NE(other, nullptr);
    hover(other->x + 5, other->y + 5);
    EXPECT_EQ(save_rec->fixed_party.member[0], 16u);
    EXPECT_EQ(save_rec->fixed_party.member[1], 0u);
    EXPECT_EQ(shown(), plain);
}

TEST_F(PartySceneTest, GridRowsByCandidateCount)
{
    struct row_case {
        int owned, rows, cols, y;
    };
    for (const row_case& c : {row_case{16, 1, 16, 40}, row_case{17, 2, 9, 16}}) {
        SCOPED_TRACE(c.owned);
        int ids[CHR_REC_COUNT + 1];
        for (int id = 2; nakama_list_get(ids) < c.owned && id < 40; ++id)
            nakama_add(id);
        ASSERT_EQ(nakama_list_get(ids), c.owned);
        open();
        click_slot(1);
        const party_scene_t& p = *party_scene;
        ASSERT_EQ(p.cand_n, c.owned);
        EXPECT_EQ(p.cand_y[0], c.y);
        EXPECT_EQ(p.cand_x[0], (1280 - 48 * c.cols) / 2);
        EXPECT_EQ(p.cand_x[c.cols - 1], (1280 - 48 * c.cols) / 2 + 48 * (c.cols - 1));
        if (c.rows == 2) {
            EXPECT_EQ(p.cand_y[c.cols], c.y + 48);
        }
        leave_menus();
    }
}

TEST_F(PartySceneTest, FormationViewStoresTheChoiceForTheSize)
{
    row().form[3] = 0;
    row().form[4] = 18;
    open();
    click_tab(1);
    ASSERT_EQ(party_scene->state, PARTY_STATE_JIN);
    const party_jin_t& j = party_scene->jin;
    EXPECT_EQ(j.size, 4);
    EXPECT_EQ(j.cur, 18);
    ASSERT_EQ(j.n, 10);
    EXPECT_EQ(std::count(j.ids, j.ids + j.n, 24), 0);
    // The member view's grid is off while this view is up, and one stats
    // box shows: the view's own at (949, 32), not the member view's at
    // (1077, 32) beside it.
    EXPECT_EQ(party_scene->cand_group->active, 0u);
    const auto boxes_at = [](int x) {
        int n = 0;
        for (const spr_entry& s : spr_pool)
            n += s.in_use && s.visible && s.x == x && s.y == 32 && s.w == 188 && s.h == 108;
        return n;
    };
    EXPECT_EQ(boxes_at(949), 1);
    EXPECT_EQ(boxes_at(1077), 0);
    // Formation 17 is the second cell of the first row.
    click(136 + 204 + 50, 155 + 50);
    EXPECT_EQ(row().form[4], 17u);
    EXPECT_EQ(j.cur, 17);
    EXPECT_EQ(last_sound(), 0);
    // Its description fits one line; the hovered formation is previewed.
    hover(136 + 204 * 4 + 50, 155 + 50);  // formation 20
    EXPECT_EQ(j.hover, 20);
    EXPECT_EQ(j.lines, 1);
    EXPECT_EQ(save_rec->fixed_party.form[4], 20u);
    EXPECT_EQ(row().form[4], 17u);
    hover(640, 700);
    EXPECT_EQ(j.lines, 0);
    EXPECT_EQ(save_rec->fixed_party.form[4], 17u);
    // Size 3 without a formation: the unset sizes take their first, and
    // the four-member formation just chosen stays.
    click(136 + 204 + 50, 31 + 50);
    EXPECT_EQ(j.size, 3);
    EXPECT_EQ(j.n, 4);
    EXPECT_EQ(row().form[1], 1u);
    EXPECT_EQ(row().form[2], 4u);
    EXPECT_EQ(row().form[3], 9u);
    EXPECT_EQ(row().form[4], 17u);
    EXPECT_EQ(j.cur, 9);
    // Back to the members: the grid answers again, under the member view's
    // stats box in its own light red.
    click_tab(0);
    EXPECT_EQ(party_scene->state, PARTY_STATE_MEMBERS);
    EXPECT_EQ(party_scene->jin.size_group, nullptr);
    EXPECT_EQ(party_scene->cand_group->active, 1u);
    EXPECT_EQ(boxes_at(949), 0);
    EXPECT_EQ(boxes_at(1077), 1);
    ASSERT_NE(party_scene->stat_win, nullptr);
    EXPECT_EQ(party_scene->stat_win->colour.g, PARTY_LIGHT_RED.g);
}

// Each formation of size 4, chosen and then hovered: its cell shows all
// four dolls, with the current formation's highlight and the hover cursor
// under them; likewise the size buttons' dolls over their highlight and
// cursor.
TEST_F(PartySceneTest, FormationCellsShowEveryDollUnderTheHighlightAndTheCursor)
{
    open();
    click_tab(1);
    ASSERT_EQ(party_scene->state, PARTY_STATE_JIN);
    const party_jin_t& j = party_scene->jin;
    ASSERT_EQ(j.size, 4);
    // Anything drawn over a doll must be another doll.
    const auto on_top_of = [](const spr_entry* doll) {
        std::vector<const spr_entry*> over;
        for (const spr_entry& s : spr_pool)
            if (&s != doll && s.in_use && s.visible && s.priority >= doll->priority && s.x < doll->x + doll->w &&
                doll->x < s.x + s.w && s.y < doll->y + doll->h && doll->y < s.y + s.h &&
                !(s.tex && std::strcmp(s.tex->name, "CID_CHRSEL_JIN_DOLL") == 0))
                over.push_back(&s);
        return over;
    };
    for (int k = 0; k < j.n; ++k) {
        SCOPED_TRACE(j.ids[k]);
        const int x = 136 + 204 * (k % 5) + 6, y = 155 + 124 * (k / 5) + 6;
        click(x, y);
        ASSERT_EQ(j.cur, j.ids[k]);
        hover(x + 1, y + 1);
        ASSERT_EQ(j.hover, j.ids[k]);
        ASSERT_TRUE(j.cell_hl && j.cell_hl->visible);
        ASSERT_TRUE(j.cell_cursor && j.cell_cursor->visible);
        for (int d = 0; d < 4; ++d) {
            const spr_entry* doll = j.cell_doll[k][d];
            ASSERT_TRUE(doll && doll->visible) << "doll " << d;
            EXPECT_TRUE(on_top_of(doll).empty()) << "doll " << d << " is covered";
        }
    }
    hover(136 + 204 * 2 + 20, 31 + 20);  // the size-4 button
    ASSERT_TRUE(j.size_cursor && j.size_cursor->visible);
    for (int d = 0; d < 4; ++d) {
        const spr_entry* doll = j.size_doll[2][d];
        ASSERT_TRUE(doll && doll->visible);
        EXPECT_TRUE(on_top_of(doll).empty()) << "size doll " << d << " is covered";
    }
}

TEST_F(PartySceneTest, LeavingGivesEverythingBackAndTheRowSurvivesTheMenusEntry)
{
    const rig_counts before = counts();
    open();
    click_slot(1);
    click_cand(3);
    click_slot(3);
    click_cand(28);
    click_tab(1);
    click(136 + 204 + 50, 155 + 50);  // formation 17 for four
    click_tab(0);
    click_tab(1);
    const std::vector<int32_t> seen = shown();
    cancel();
    EXPECT_EQ(menu_mode, MENU_ROOT);  // no selection scene entered yet
    EXPECT_EQ(party_scene, nullptr);
    leave_menus();
    for (int i = 0; i < 3; ++i)
        rend_ctrl();
    EXPECT_EQ(counts(), before);
    for (const chr_view_t* v : chr_view)
        EXPECT_EQ(v, nullptr);
    const int lead = save_rec->lead;
    menu_enter();
    const party_rec& p = row();
    EXPECT_EQ(p.member[0], 3u);
    EXPECT_EQ(p.member[1], 0u);
    EXPECT_EQ(p.member[2], 28u);
    EXPECT_EQ(p.form[4], 17u);
    EXPECT_EQ(save_rec->lead, lead);
    EXPECT_EQ(seen, totals_now());
    leave_menus();
}

TEST_F(PartySceneTest, CancelReturnsToTheLastSelectionScene)
{
    menu_sel_memory = MENU_SP;
    open();
    cancel();
    EXPECT_EQ(menu_mode, MENU_SP);
    EXPECT_EQ(party_scene, nullptr);
}

}  // namespace
