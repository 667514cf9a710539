// The opponent selection: boards by installed content, hovering over the
// icons' hit map, the decide rules with their writes, the talk played by the
// real event runner up to the match set-up, party switching and the release
// of everything the scene took.
#include "menus/vs_scene.h"

#include "flow/gameflag_rec.h"
#include "flow/menu_modes.h"
#include "flow/roster.h"
#include "match/mj_main.h"
#include "match/team_rec.h"
#include "menus/rank_panel.h"
#include "sel_fixture.h"

#include <cstring>

namespace {

// Plays the opponent selection frame by frame: a test writes the save record, opens the scene,
// points at or clicks an icon by opponent id, then checks the work record, sounds, save fields and
// scene changes. The helpers look ids up in the open scene's work record, so open() has to come
// first and the id must be on the board. Tests that loop over cases close the scene at the end of
// each round, so that the next build starts from the new save values.
class VsSceneTest : public SelFixture {
protected:
    void TearDown() override
    {
        vs_exit();
        SelFixture::TearDown();
    }
    void open()
    {
        vs_init();
        frame(vs_main);  // build and fade-in
        frame(vs_main);  // no news: input
        ASSERT_EQ(vs_state, SEL_INPUT);
    }
    // The centre of the icon of candidate index i.
    void icon_centre(int i, int& x, int& y)
    {
        // Positions go by index in the candidate list, not by opponent id; hover() turns the id
        // into an index first.
        const vs_pos p = vs_icon_pos(i);
        x = p.x + 32;
        y = p.y + 32;
    }
    int index_of(int id)
    {
        for (int i = 0; i < vs_work->count; ++i)
            if (vs_work->id[i] == id)
                return i;
        return -1;
    }
    void hover(int id)
    {
        int x, y;
        icon_centre(index_of(id), x, y);
        frame(vs_main, 0, x, y);
    }
    // Hovering takes a frame of its own before the press, so the decide acts on an icon the scene
    // has already found under the pointer.
    void click(int id)
    {
        hover(id);
        frame(vs_main, BTN_DECIDE);
    }
};

}  // namespace

TEST_F(VsSceneTest, BoardsFollowTheInstalledContent)
{
    // Set B keeps its place 746 to the right of set A even when it is installed alone. With both,
    // A's 37 candidates come first, so 213 moves from index 0 to index 37 while its x stays 981.
    const struct {
        int a, b;
        int count;
        int first_id, first_x, first_y;
        bool board_a, board_b;
    } cases[] = {
        {1, 0, 37, 38, 235, 32, true, false},
        {0, 1, 37, 213, 235 + 746, 32, false, true},
        {1, 1, 74, 38, 235, 32, true, true},
        {0, 0, 0, 0, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        // The trace shows the two flags as digits: 10 is set A alone, 1 is set B alone, 11 is
        // both.
        SCOPED_TRACE(c.a * 10 + c.b);
        save_rec->content_a = uint32_t(c.a);
        save_rec->content_b = uint32_t(c.b);
        open();
        ASSERT_EQ(vs_work->count, c.count);
        ASSERT_NE(vs_work->hit, nullptr);
        EXPECT_STREQ(vs_work->hit->grid_name, "CVC");
        EXPECT_EQ(vs_work->hit->count, c.count);
        EXPECT_EQ(vs_work->board[0]->visible != 0, c.board_a);
        EXPECT_EQ(vs_work->board[1]->visible != 0, c.board_b);
        if (c.count) {
            EXPECT_EQ(vs_work->id[0], c.first_id);
            EXPECT_EQ(vs_icon_pos(0).x, c.first_x);
            EXPECT_EQ(vs_icon_pos(0).y, c.first_y);
            // Every icon answers in the hit map with its id, and the arrows
            // reach it: its cells lie off the declared row, so its key
            // neighbours come from the places on the board, and each names
            // another icon of the board.
            const hit_mas* g = vs_work->hit;
            auto names_icon = [g](const char* name) {
                for (int j = 0; j < g->count; ++j)
                    if (std::strcmp(g->items[j].name, name) == 0)
                        return true;
                return false;
            };
            for (int i = 0; i < c.count; ++i) {
                int x, y;
                icon_centre(i, x, y);
                // The map is stored row by row, 1280 entries to a row, and holds opponent ids
                // rather than indices. The first icon of set A has its centre at (267, 64), which
                // is entry 64 * 1280 + 267 = 82187.
                EXPECT_EQ(g->map[size_t(y) * 1280 + size_t(x)], vs_work->id[i]);
                const hit_data& it = g->items[i];
                int linked = 0;
                // An empty name means no neighbour in that direction; an icon at the edge may have
                // some, but not four.
                for (const char* n : {it.up, it.down, it.left, it.right})
                    if (n[0]) {
                        ++linked;
                        EXPECT_TRUE(names_icon(n)) << it.name << " -> " << n;
                        EXPECT_STRNE(n, it.name);
                    }
                EXPECT_GE(linked, 1) << it.name;
            }
        }
        if (c.count == 74) {
            EXPECT_EQ(vs_work->id[37], 213);
            EXPECT_EQ(vs_icon_pos(37).x, 235 + 746);
        }
        vs_exit();
        // Compared with the fixture's starting counts after each close, so a sprite or texture
        // left behind shows up in the content case that caused it.
        EXPECT_EQ(spr_use_count, sprites0);
        EXPECT_EQ(pictures(), textures0);
    }
}

TEST_F(VsSceneTest, HoverFiltersTheBoardsAndShowsTheStandSide)
{
    save_rec->content_b = 1;
    open();
    hover(3);
    EXPECT_EQ(vs_work->hovered, 3);
    EXPECT_EQ(last_se(), 1);
    EXPECT_TRUE(vs_work->board[0]->visible);
    EXPECT_FALSE(vs_work->board[1]->visible);
    EXPECT_TRUE(vs_work->icon[index_of(3)].face->visible);
    EXPECT_FALSE(vs_work->icon[index_of(213)].face->visible);
    // The face of 213 is hidden at this moment, yet its place must still answer the pointer:
    // hiding a side changes the drawing, not the hit map.
    hover(213);
    EXPECT_FALSE(vs_work->board[0]->visible);
    EXPECT_TRUE(vs_work->board[1]->visible);
    frame(vs_main, 0, 5, 5);  // off every icon: both boards again
    EXPECT_EQ(vs_work->hovered, -1);
    EXPECT_TRUE(vs_work->board[0]->visible && vs_work->board[1]->visible);
    EXPECT_TRUE(vs_work->icon[index_of(213)].face->visible);
}

TEST_F(VsSceneTest, IconsGreyForPartyConflictsAndUnknownOpponents)
{
    save_rec->teki_known[3] = 1;
    save_rec->teki_known[16] = 1;
    save_rec->party[0].member[0] = 16;
    save_rec->teki_state[3] = 2;
    open();
    // These pointers are used again after the party switch, so the test relies on the icons being
    // recoloured in place and not built anew.
    const spr_entry* face3 = vs_work->icon[index_of(3)].face;
    const spr_entry* face16 = vs_work->icon[index_of(16)].face;
    const spr_entry* face28 = vs_work->icon[index_of(28)].face;
    EXPECT_EQ(face3->colour.r, 255);
    EXPECT_EQ(face16->colour.r, 64);                              // in the party
    // A party conflict greys both face and frame, while an opponent never entered has only its
    // face greyed.
    EXPECT_EQ(vs_work->icon[index_of(16)].frame->colour.r, 64);
    EXPECT_EQ(face28->colour.r, 64);                              // never entered
    EXPECT_EQ(vs_work->icon[index_of(28)].frame->colour.r, 255);
    // A party cell switches the party: the icons follow the new row.
    frame(vs_main, 0, 156 + 240 * 1 + 10, 650);
    // x 406 is 10 past 156 + 240, inside the cell with index 1.
    frame(vs_main, BTN_DECIDE, 156 + 240 * 1 + 10, 650);
    EXPECT_EQ(party_cur_index(), 1);
    EXPECT_EQ(last_se(), 0);
    EXPECT_EQ(face16->colour.r, 255);
    // The current party's cell does nothing, silently.
    const int n = se_count();
    frame(vs_main, BTN_DECIDE, 156 + 240 * 1 + 10, 650);
    EXPECT_EQ(se_count(), n);
}

TEST_F(VsSceneTest, DecideRefusesOrWritesTheOpponentAtOnce)
{
    const struct {
        const char* what;
        int id;
        bool known, in_party;
        int se;
        bool info;
        int state;
        int kind_a, kind_b, kind_no;
    } cases[] = {
        {"party conflict", 16, true, true, 2, true, SEL_INPUT, 0, 0, 0},
        {"never entered", 28, false, false, 2, false, SEL_INPUT, 0, 0, 0},
        {"set A", 3, true, false, 0, false, SEL_TALK_START, 1, 0, 1},
        {"set B", 213, true, false, 0, false, SEL_TALK_START, 0, 1, 3},
    };
    save_rec->content_b = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        save_rec->last_teki = 0;
        save_rec->kind_a = save_rec->kind_b = save_rec->kind_no = 0;
        // Ids below 128 are marked known in the first area's table and the others in the v2 table,
        // with v2_on switched to match. For 213 this line only clears entry 0.
        save_rec->teki_known[c.id < 128 ? c.id : 0] = c.known && c.id < 128;
        if (c.id >= 128)
            save_rec->v2.teki_known[c.id] = c.known;
        save_rec->v2_on = c.id >= 128;
        save_rec->party[0].member[0] = c.in_party ? uint32_t(c.id) : 0;
        open();
        click(c.id);
        EXPECT_EQ(last_se(), c.se);
        EXPECT_EQ(mes_info_box != nullptr, c.info);
        EXPECT_EQ(vs_state, c.state);
        // A refused click must leave the zero written at the start of the round, so the opponent
        // is recorded only when the choice is accepted.
        EXPECT_EQ(save_rec->last_teki, c.state == SEL_TALK_START ? c.id : 0);
        EXPECT_EQ(int(save_rec->kind_a), c.kind_a);
        EXPECT_EQ(int(save_rec->kind_b), c.kind_b);
        EXPECT_EQ(int(save_rec->kind_no), c.kind_no);
        // The info box closes at the next button press.
        frame(vs_main, BTN_CANCEL);
        EXPECT_EQ(mes_info_box, nullptr);
        vs_exit();
        // An accepted case has got as far as the talk, and the cancel press may have moved the
        // scene on, so the event and the scene number are both put back before the next case.
        evt_stop();
        scene_no = SCENE_MENU;
    }
}

TEST_F(VsSceneTest, TheTalkPlaysThroughToTheMatch)
{
    // Talk events of opponent 3: table 1 is event 103. The first ends on a
    // command after its lines; the match starts once the event has ended.
    const std::vector<std::vector<std::string>> scripts = {
        {"#TYPE_W", "三号「よく来たね。", "三号「さあ、一局打とう。", "#EXIT"},
        {"#TYPE_W", "三号「よく来たね。", "#END"},
        {"#EXIT"},
    };
    // The three scripts end in different ways: #EXIT after two spoken lines, #END after one, and
    // #EXIT with no line to click through. Each has to lead to the match.
    for (const auto& lines : scripts) {
        SCOPED_TRACE(lines.size());
        talks({{103, {"TALK_C03", lines}}});
        save_rec->talk_set = 1;
        save_rec->teki_known[3] = 1;
        save_rec->teki_state[3] = 2;
        // Set to 1 so that the check after the first talk frame can see it cleared.
        save_rec->prog_flag[PROG_SETU_SHOWN] = 1;
        // The round before leaves 1 here and in chr_met, so both return to 0 or the later checks
        // would pass without the scene doing anything.
        save_rec->chr[40].matches[3][0] = 0;
        sys_file.chr_met[3] = 0;
        menu_last_mode = MENU_ROOT;
        g_mj_setting = {};
        open();
        click(3);
        ASSERT_EQ(vs_state, SEL_TALK_START);
        EXPECT_EQ(save_rec->last_teki, 3);
        frame(vs_main);
        EXPECT_EQ(save_rec->prog_flag[PROG_SETU_SHOWN], 0);
        EXPECT_EQ(sys_file.chr_met[3], 1);
        EXPECT_FALSE(teki_new_chk(40, 3));
        EXPECT_EQ(g_mj_setting.team_cnt, 0) << "the match is set up only after the talk";
        int frames = 0;
        while (vs_state != SEL_MATCH && frames < 600) {
            // Decide goes down on frames 2, 5, 8 and so on; the two free frames between make each
            // one a new press. The limit of 600 turns a talk that hangs into a failure.
            frame(vs_main, frames % 3 == 2 ? BTN_DECIDE : 0);
            ++frames;
        }
        ASSERT_EQ(vs_state, SEL_MATCH) << "the talk never reached its end";
        frame(vs_main);
        // Reaching SEL_MATCH starts nothing yet: it takes one more frame to fill in the teams,
        // count the match and ask for the scene change, which waits on the fade with its target
        // held in scene_next.
        EXPECT_EQ(scene_no, SCENE_FADE_WAIT);
        EXPECT_EQ(scene_next, SCENE_MATCH_ENTER);
        EXPECT_EQ(menu_last_mode, MENU_VS);
        EXPECT_EQ(g_mj_setting.team_cnt, 2);
        EXPECT_EQ(g_mj_team[0].name_chr_id, 40);
        EXPECT_EQ(g_mj_team[1].name_chr_id, 3);
        EXPECT_EQ(save_rec->chr[40].matches[3][0], 1);
        vs_exit();
        evt_stop();
        scene_no = SCENE_MENU;
    }
}

TEST_F(VsSceneTest, CancelLeavesForTheRootWithTheDecideSound)
{
    open();
    frame(vs_main, BTN_CANCEL);
    // Sound 0 is the one an accepted choice plays; a refusal plays 2 and a hover 1.
    EXPECT_EQ(last_se(), 0);
    EXPECT_EQ(vs_state, SEL_LEAVE_ROOT);
    EXPECT_EQ(scene_no, SCENE_MENU);  // the fixture skips the fade
}
