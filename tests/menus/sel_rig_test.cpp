// The selection scenes in the shell rig, with every picture of the
// manifest: each mode entered, run and left gives back every sprite,
// picture and hotspot group it took; the opponent icons answer only over
// their mask's opaque pixels; the wars opponents stand as plates with their
// faces, names and titles, and the hovered one's stand picture shows; the
// wars grid lies on its plate with a frame per member and its own cursors; the
// camp opened from a scene's button list comes back to that scene.
#include "menus/shell_rig.h"

#include "camp/camp_shell.h"
#include "flow/chr_make.h"
#include "flow/chr_rec.h"
#include "flow/content.h"
#include "flow/gameflag_rec.h"
#include "menus/btn_list.h"
#include "menus/vs_scene.h"
#include "menus/wars_scene.h"

namespace {

class SelRig : public ShellRig {
protected:
    static int pictures()
    {
        int n = 0;
        for (const tex_slot& t : tex_slots)
            n += t.in_use && !t.rtex;
        return n;
    }
    // From the root menu into the wars scene, noting what was in use before.
    void wars_enter()
    {
        enter(MENU_ROOT);
        menu_money_on();
        menu_rank_sel_on();
        spr0 = spr_use_count;
        pics0 = pictures();
        hits0 = counts().hit;
        wars_mode = menu_mode_get(MENU_WARS);
        ASSERT_NE(wars_mode, nullptr);
        wars_mode->init();
        menu_mode = MENU_WARS;
        menu_shell->cur_mode = MENU_WARS;
        run(3);
    }
    // Out of the wars scene: it gives back every sprite, picture and group.
    void wars_leave()
    {
        wars_mode->exit();
        wars_mode_flag = 0;
        EXPECT_EQ(spr_use_count, spr0);
        EXPECT_EQ(pictures(), pics0);
        EXPECT_EQ(counts().hit, hits0);
    }
    // To the camp by the scene's camp button, and back by the camp's leave
    // tab (at (60, 28)).
    void camp_round_trip()
    {
        ASSERT_NE(btn_list, nullptr);
        int camp_button = -1;
        for (int i = 0; i < btn_list->count; ++i)
            if (btn_list->ids[i] == BTN_ID_CAMP)
                camp_button = i;
        ASSERT_GE(camp_button, 0);
        const spr_entry* b = btn_list->bg[camp_button];
        click(b->x + BTN_LIST_W / 2, b->y + BTN_LIST_H / 2);
        ASSERT_TRUE(run_until([] { return menu_mode == MENU_WAZ && camp_state == CAMP_ST_INPUT; }, 60));
        click(60, 28);
        ASSERT_TRUE(run_until([] { return menu_mode != MENU_WAZ; }, 60));
    }
    const menu_mode_ent* wars_mode = nullptr;
    int spr0 = 0, pics0 = 0, hits0 = 0;
};

}  // namespace

TEST_F(SelRig, EachSelectionModeGivesBackWhatItTook)
{
    save_rec->content_a = 1;
    save_rec->first_choice = 3;
    for (int id = 1; id <= 6; ++id)
        save_rec->nakama_join[id] = 1;
    enter(MENU_ROOT);
    // The shell's plates take their sprites once.
    menu_money_on();
    menu_rank_sel_on();
    const int modes[] = {MENU_VS, MENU_P4, MENU_SP, MENU_SP2, MENU_UP, MENU_PP, MENU_PATO, MENU_WARS};
    for (int mode : modes) {
        SCOPED_TRACE(mode);
        const menu_mode_ent* e = menu_mode_get(mode);
        ASSERT_NE(e, nullptr);
        const int spr = spr_use_count, pics = pictures(), hits = counts().hit;
        e->init();
        menu_mode = mode;
        menu_shell->cur_mode = mode;
        run(30);
        EXPECT_EQ(menu_mode, mode) << "the mode left on its own";
        e->exit();
        EXPECT_EQ(spr_use_count, spr);
        EXPECT_EQ(pictures(), pics);
        EXPECT_EQ(counts().hit, hits);
    }
}

TEST_F(SelRig, OpponentIconsAnswerOnlyOverTheirMask)
{
    save_rec->content_a = 1;
    save_rec->first_choice = 3;
    enter(MENU_VS);
    ASSERT_NE(vs_work, nullptr);
    ASSERT_NE(vs_work->mask, nullptr);
    const vs_pos p = vs_icon_pos(0);  // opponent 38
    hover(p.x + 32, p.y + 32);
    run(1);  // the scene reads the hotspots the frame before updated
    EXPECT_EQ(vs_work->hovered, 38);
    hover(p.x, p.y);  // the plate's cut corner
    run(1);
    EXPECT_EQ(vs_work->hovered, -1);
}

TEST_F(SelRig, WarsOpponentsStandAsPlatesWithFacesAndTheHoveredStandPicture)
{
    save_rec->content_a = 1;
    save_rec->first_choice = 3;
    save_rec->wars_chr = 3;
    save_rec->wars_head = 1;
    const int ids[6] = {1, 38, 16, 28, 34, 37};  // the demo cast: each has a stand picture
    for (int k = 0; k < 6; ++k)
        save_rec->wars_teki[k] = ids[k];
    save_rec->wars_beaten[1] = 1;
    chr_rec* rec = chr_rec_get(3);
    ASSERT_NE(rec, nullptr);
    for (party_rec& p : rec->wars_party) {
        p.mark = p.count = 4;
        p.member[0] = 3;
        p.hero = 40;
    }
    rec->wars_party_idx = 2;
    wars_enter();
    ASSERT_NE(wars_work, nullptr);
    ASSERT_EQ(wars_work->count, 6);
    auto code = [](const char* prefix, int id) { return std::string(prefix) + chr_code_get(id); };
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const int y = 40 + 79 * k;
        const uint8_t shade = k == 1 ? 64 : 255;  // opponent 38 is beaten
        const struct {
            spr_entry* s;
            std::string label;
            int x, y, priority;
        } parts[] = {{wars_work->plate[k], "CID_CHRSEL_WARS_ITA", 32, y, 9},
                     {wars_work->face[k], code("CID_CHR_FACE_ST_", ids[k]), 32, y, 10},
                     {wars_work->cell[k], "CID_CHRSEL_ST_CHRNAME", 312, y + 6, 10},
                     {wars_work->title[k], "CID_CHRSEL_ST_CHRNAME", 142, y + 38, 10}};
        for (const auto& p : parts) {
            ASSERT_NE(p.s, nullptr) << p.label;
            ASSERT_NE(p.s->tex, nullptr) << p.label;
            EXPECT_STREQ(p.s->tex->name, p.label.c_str());
            EXPECT_TRUE(p.s->visible) << p.label;
            EXPECT_EQ(p.s->x, p.x) << p.label;
            EXPECT_EQ(p.s->y, p.y) << p.label;
            EXPECT_EQ(p.s->priority - spr_prio_base, p.priority) << p.label;
            EXPECT_EQ(p.s->colour.r, shade) << p.label;
        }
    }
    ASSERT_NE(wars_work->band, nullptr);
    EXPECT_TRUE(wars_work->band->visible);
    // The wars character's rows along the band, its current row lit.
    ASSERT_NE(wars_work->party.frame[2], nullptr);
    EXPECT_EQ(wars_work->party.frame[2]->tex, wars_work->party.on);
    EXPECT_EQ(wars_work->party.frame[0]->tex, wars_work->party.off);
    ASSERT_NE(wars_work->party.member[2][0], nullptr);
    EXPECT_TRUE(wars_work->party.member[2][0]->visible);

    hover(100, 40 + 79 * 2 + 30);
    ASSERT_EQ(wars_work->hovered, 16);
    ASSERT_NE(wars_work->stand_spr, nullptr);
    ASSERT_NE(wars_work->stand_spr->tex, nullptr);
    EXPECT_STREQ(wars_work->stand_spr->tex->name, code("CID_CHR_STAND_", 16).c_str());
    EXPECT_TRUE(wars_work->stand_spr->visible);
    EXPECT_EQ(wars_work->stand_spr->x, 92);
    hover(700, 300);
    EXPECT_EQ(wars_work->hovered, -1);
    EXPECT_FALSE(wars_work->stand_spr->visible);

    wars_leave();
}

// The preparation face: the grid's plate under the cells, a frame on each
// held member's cell, the grid's mask as the cursor on a member and the lit
// rank plate as the cursor on a rank; the rank choice hides the grid's
// plate and frames with it.
TEST_F(SelRig, WarsPreparationLaysThePlateFramesAndCursorsOfItsGrid)
{
    save_rec->content_a = 1;
    save_rec->first_choice = 3;
    for (int id = 1; id <= 6; ++id)
        save_rec->nakama_join[id] = 1;
    wars_enter();
    ASSERT_NE(wars_work, nullptr);
    ASSERT_EQ(wars_state, WARS_CHR_INPUT);
    ASSERT_EQ(wars_work->variant, 0);
    ASSERT_GT(wars_work->count, 1);
    auto shows = [](const spr_entry* s, const char* label, int x, int y, int priority) {
        ASSERT_NE(s, nullptr) << label;
        ASSERT_NE(s->tex, nullptr) << label;
        EXPECT_STREQ(s->tex->name, label);
        EXPECT_TRUE(s->visible) << label;
        EXPECT_EQ(s->x, x) << label;
        EXPECT_EQ(s->y, y) << label;
        EXPECT_EQ(s->priority - spr_prio_base, priority) << label;
    };
    shows(wars_work->grid_plate, "CID_WARS_CHR_BG", 11, 48, 8);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const int x = 11 + 75 * (i % 5), y = 48 + 75 * (i / 5);
        if (i < wars_work->count) {
            shows(wars_work->frame[i], "CID_WARS_CHR_ITA", x, y, 10);
            EXPECT_LT(wars_work->frame[i]->priority, wars_work->cell[i]->priority) << "the member stands on its frame";
        } else {
            EXPECT_EQ(wars_work->frame[i], nullptr) << "an empty place has no frame";
        }
    }
    hover(11 + 75 + 30, 48 + 30);
    ASSERT_EQ(wars_work->hovered, wars_work->id[1]);
    shows(wars_work->cursor, "CID_WARS_CHR_ACT", 11 + 75, 48, 14);
    EXPECT_EQ(wars_work->cursor->colour.a, 255) << "the picture's own colours";
    hover(11 + 75 * 4 + 30, 48 + 75 * 7 + 30);  // an empty place
    EXPECT_EQ(wars_work->hovered, -1);
    EXPECT_FALSE(wars_work->cursor->visible);

    click(11 + 30, 48 + 30);
    ASSERT_TRUE(run_until([] { return wars_state == WARS_RANK_INPUT; }, 20));
    EXPECT_FALSE(wars_work->grid_plate->visible);
    for (int i = 0; i < wars_work->count; ++i)
        EXPECT_FALSE(wars_work->frame[i]->visible) << i;
    hover(14 + 100, 54 + 152 + 50);
    ASSERT_EQ(wars_work->hovered, 1);
    shows(wars_work->cursor, "CID_WARS_RANK_ITA_ACT", 14, 54 + 152, 14);

    wars_leave();
}

TEST_F(SelRig, TheCampReturnsToTheSceneThatOpenedIt)
{
    save_rec->content_a = 1;
    save_rec->first_choice = 3;
    // A wars in progress, so the wars scene shows its camp button.
    save_rec->wars_chr = 3;
    save_rec->wars_head = 1;
    const int ids[6] = {1, 38, 16, 28, 34, 37};
    for (int k = 0; k < 6; ++k)
        save_rec->wars_teki[k] = ids[k];
    chr_rec_make(3);
    enter(MENU_ROOT);
    for (const int opener : {int(MENU_VS), int(MENU_SP), int(MENU_WARS)}) {
        SCOPED_TRACE(opener);
        // The root menu asks for the scene, as its plates do at the end of
        // their fade.
        menu_leave_start(opener);
        menu_leave_finish(MENU_ROOT);
        ASSERT_TRUE(run_until([&] { return menu_mode == opener && btn_list; }, 60));
        run(3);
        ASSERT_NO_FATAL_FAILURE(camp_round_trip());
        EXPECT_EQ(menu_mode, opener);
        run(3);
        menu_leave_start(MENU_ROOT);
        menu_leave_finish(opener);
        ASSERT_EQ(menu_mode, MENU_ROOT);
        run(3);
    }
}

// The board's talk plate (会話：...) lies over the right end of the fourth
// party frame: nothing of the board draws over it, on the first visit and
// after a round trip through the camp (the sprites are then taken in
// another order).
TEST_F(SelRig, TheBoardsTalkPlateStandsOverThePartyFrames)
{
    save_rec->content_a = 1;
    save_rec->first_choice = 3;
    enter(MENU_VS);
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        ASSERT_TRUE(run_until([] { return menu_mode == MENU_VS && btn_list; }, 60));
        run(3);
        ASSERT_NE(menu_shell, nullptr);
        const spr_entry* plate = menu_shell->rank_bg;
        const spr_entry* label = menu_shell->rank_label;
        ASSERT_TRUE(plate && label && plate->visible && label->visible);
        EXPECT_GT(label->priority, plate->priority);
        int over = 0, frames = 0;
        for (const spr_entry& s : spr_pool) {
            if (!s.in_use || !s.visible || &s == plate || &s == label)
                continue;
            const bool meets = s.x < plate->x + plate->w && plate->x < s.x + s.w && s.y < plate->y + plate->h &&
                               plate->y < s.y + s.h;
            if (!meets || s.layer != plate->layer)
                continue;
            frames += s.tex && std::strncmp(s.tex->name, "CID_PARTY_WAKU", 14) == 0;
            if (s.priority >= plate->priority) {
                ++over;
                ADD_FAILURE() << (s.tex ? s.tex->name : "(no picture)") << " at (" << s.x << ", " << s.y
                              << ") draws over the talk plate";
            }
        }
        EXPECT_GT(frames, 0) << "the fourth party frame lies under the plate";
        EXPECT_EQ(over, 0);
        if (visit == 1)
            break;
        ASSERT_NO_FATAL_FAILURE(camp_round_trip());
    }
}
