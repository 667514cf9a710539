// The table screen's blocks and tile drawers: set-up and release back to the
// pools' baseline, and sprite placement by layout, position and look.
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "flow/para2.h"
#include "mahjong/ru3_sys.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "table/chr_para.h"
#include "table/hand_draw.h"
#include "table/kouka_disp.h"
#include "table/table_blk.h"
#include "table/table_lay.h"
#include "tools/lib/para2_writer.h"

#include "fake_textures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {


int rend_live()
{
    int n = 0;
    for (const rend_obj& o : rend_pool)
        n += o.in_use ? 1 : 0;
    return n;
}

class TableDrawTest : public ::testing::Test {
protected:
    std::unique_ptr<mjbtlteam[]> teams = std::make_unique<mjbtlteam[]>(4);
    mjgamechr actors[4] = {};

    void SetUp() override
    {
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        table_statics_reset();
        ru3_sys_alloc();
    }
    void TearDown() override
    {
        fake_textures_off();
        table_screen_release();
        mjgamechr_list_clear();
        while (ru3_sys_stack.depth > 0)
            ru3_sys_pop();
        if (ru3_sys_cur)
            ru3_sys_free();
    }
    // Seats `seats` actors at the layout, team t with members[t] members.
    void seat(int layout, int seats, const int members[4])
    {
        ru3_sys_init(layout);
        mjgamechr_list_clear();
        for (int i = 0; i < seats; ++i) {
            mjbtlteam& t = teams[i];
            std::memset(&t, 0, sizeof t);
            t.in_use = 1;
            t.team_id = 3840 + i;
            t.member_count = members[i];
            for (int k = 0; k < members[i]; ++k)
                t.member[k].chr_id = 3 + k;
            mjgamechr& a = actors[i];
            std::memset(&a, 0, sizeof a);
            a.team = &t;
            a.seat = &ru3_sys_cur->seat[i];
            a.seat->seat_id = uint8_t(i);
            a.sute_sel = -1;
            ASSERT_TRUE(mjgamechr_list_add(&a));
        }
        table_screen_load(layout);
        fake_textures_on();
    }
    table_blk& blk(int i) { return *table_blk_of(&actors[i]); }
    seat_rec& st(int i) { return *actors[i].seat; }
    static hai_code tile(int kind, int copy = 0) { return hai_make(kind, copy); }
};

TEST_F(TableDrawTest, BuildingAndReleasingTwiceLeavesThePoolsAtBaseline)
{
    struct tcase {
        int layout, seats;
        int members[4];
    };
    const tcase cases[] = {{1, 2, {4, 4, 0, 0}}, {2, 4, {1, 1, 1, 1}}, {1, 2, {0, 2, 0, 0}}};
    const int spr0 = spr_use_count, tex0 = tex_use_count, rend0 = rend_live();
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.layout * 10 + c.members[0]);
        for (int round = 0; round < 2; ++round) {
            seat(c.layout, c.seats, c.members);
            for (int i = 0; i < c.seats; ++i) {
                ASSERT_NE(table_blk_of(&actors[i]), nullptr);
                EXPECT_EQ(blk(i).member_cnt, c.members[i]);
            }
            // Two four-member teams leave most of the pool free.
            EXPECT_LT(spr_use_count - spr0, SPR_MAX / 3);
            fake_textures_off();
            table_screen_release();
            for (int i = 0; i < c.seats; ++i)
                EXPECT_EQ(table_blk_of(&actors[i]), nullptr);
            rend_ctrl();
            rend_ctrl();
            rend_ctrl();
            EXPECT_EQ(spr_use_count, spr0);
            EXPECT_EQ(tex_use_count, tex0);
            EXPECT_EQ(rend_live(), rend0);
        }
    }
}

TEST_F(TableDrawTest, EveryLayoutHasItsRowsAtlasSetsAndLabels)
{
    EXPECT_EQ(table_lay_get(1, 2), nullptr);
    EXPECT_EQ(table_lay_get(3, 0), nullptr);
    EXPECT_EQ(table_atlas_get(2, 4, ATLAS_USE_HAND), nullptr);
    EXPECT_STREQ(table_tex_label(1, TT_PAI), "CID_MA_PAI_FULL");
    EXPECT_STREQ(table_tex_label(2, TT_BG_NAKA), "CID_MA_BG_V4_NAKA");
    EXPECT_EQ(table_tex_label(1, TT_BG_NAKA), nullptr);
    EXPECT_EQ(table_tex_label(1, 72), nullptr);
    // The sheet's cells stay inside 1024 x 1152.
    for (int s = 0; s < HAI_ATLAS_SETS; ++s)
        for (const hai_cell& c : hai_atlas_get(s)->cell) {
            EXPECT_LE(c.u + c.w, 1024);
            EXPECT_LE(c.v + c.h, 1152);
            EXPECT_GE(c.u, 0);
            EXPECT_GE(c.v, 0);
        }
    // Kinds keep their cell whatever the copy bits; 37..47 only without them.
    EXPECT_EQ(hai_cell_tbl[hai_make(34, 3)], 34);
    EXPECT_EQ(hai_cell_tbl[40], 40);
    EXPECT_EQ(hai_cell_tbl[40 + 64], 0);
    EXPECT_EQ(hai_cell_tbl[0], 0);
}

// One hand slot: where both pieces land and with which cell.
TEST_F(TableDrawTest, SlotPiecesByPositionAndLook)
{
    struct piece {
        int u, v, w, h, x, y, p;  // w 0: hidden
    };
    struct tcase {
        int layout, pos, slot, mode;
        piece a, b;
    };
    const tcase cases[] = {
        // two seats, near: strip over face; raised by 16; revealed from set B
        {1, 0, 0, 0, {384, 192, 48, 24, 328, 616, 17}, {0, 0, 48, 64, 328, 640, 17}},
        {1, 0, 2, 1, {384, 192, 48, 24, 424, 600, 17}, {96, 0, 48, 64, 424, 624, 17}},
        {1, 0, 0, 4, {0, 280, 48, 64, 328, 608, 17}, {384, 512, 48, 24, 328, 672, 17}},
        {1, 0, 0, 2, {336, 472, 48, 64, 328, 616, 17}, {384, 472, 48, 24, 328, 680, 17}},
        // two seats, far: right to left, back below the strip one priority up
        {1, 1, 0, 0, {528, 232, 48, 24, 904, 16, 17}, {576, 192, 48, 64, 904, 40, 18}},
        {1, 1, 1, 3, {528, 192, 48, 24, 856, 16, 17}, {864, 0, 48, 64, 856, 40, 18}},
        // four seats
        {2, 0, 13, 0, {240, 680, 30, 15, 855, 644, 17}, {120, 560, 30, 40, 855, 659, 17}},
        {2, 2, 1, 0, {960, 545, 30, 15, 775, 8, 17}, {960, 560, 30, 40, 775, 23, 17}},
        {2, 1, 0, 0, {900, 646, 22, 40, 972, 540, 17}, {900, 616, 22, 30, 972, 510, 18}},
        {2, 1, 1, 0, {0, 0, 0, 0, 0, 0, 0}, {900, 616, 22, 30, 972, 480, 18}},
        {2, 1, 2, 0, {0, 0, 0, 0, 0, 0, 0}, {900, 616, 22, 30, 972, 450, 18}},
        {2, 3, 1, 1, {960, 646, 22, 40, 300, 210, 17}, {960, 616, 22, 30, 300, 180, 17}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << "p pos " << c.pos << " slot " << c.slot << " mode " << c.mode);
        const int m[4] = {0, 0, 0, 0};
        seat(c.layout, c.layout == 1 ? 2 : 4, m);
        seat_rec& s = st(c.pos);
        for (int i = 0; i < 14; ++i)
            s.hai[i] = tile(1 + i % 9, 0);
        mjgamechr* a = &actors[c.pos];
        using drawer = void (*)(mjgamechr*, int, int);
        const drawer d4[4] = {hai_draw_4p_bottom, hai_draw_4p_right, hai_draw_4p_top, hai_draw_4p_left};
        if (c.layout == 1 && c.pos == 0)
            hai_draw_2p_bottom(a, c.slot, c.mode, 0);
        else if (c.layout == 1)
            hai_draw_2p_top(a, c.slot, c.mode);
        else
            d4[c.pos](a, c.slot, c.mode);
        const piece want[2] = {c.a, c.b};
        for (int k = 0; k < 2; ++k) {
            const spr_entry* sp = blk(c.pos).hand[c.slot][k];
            ASSERT_NE(sp, nullptr);
            const piece& w = want[k];
            if (w.w == 0) {
                EXPECT_FALSE(sp->visible) << k;
                continue;
            }
            EXPECT_TRUE(sp->visible) << k;
            EXPECT_EQ(sp->u, w.u) << k;
            EXPECT_EQ(sp->v, w.v) << k;
            EXPECT_EQ(sp->w, w.w) << k;
            EXPECT_EQ(sp->h, w.h) << k;
            EXPECT_EQ(sp->x, w.x) << k;
            EXPECT_EQ(sp->y, w.y) << k;
            EXPECT_EQ(sp->priority, w.p) << k;
        }
        fake_textures_off();
        table_screen_release();
    }
}

// Only the player's cursor lifts a tile. A computer's chosen slot (its last
// discard decision, kept after the tile left the hand) and the player's
// seat under おまかせ draw every slot level; the player's own cursor lifts
// its slot by 16 at the near seat.
TEST_F(TableDrawTest, OnlyThePlayersCursorRaisesAHandTile)
{
    struct tcase {
        const char* what;
        int layout, pos;
        uint8_t cpu_flag, auto_play;
        bool raised;
    };
    const tcase cases[] = {
        {"two seats, the player's cursor", 1, 0, 0, 0, true},
        {"two seats, the player under omakase", 1, 0, 0, 1, false},
        {"two seats, the computer across", 1, 1, 1, 0, false},
        {"four seats, the player's cursor", 2, 0, 0, 0, true},
        {"four seats, a computer on the right", 2, 1, 1, 0, false},
        {"four seats, a computer across", 2, 2, 1, 0, false},
        {"four seats, a computer on the left", 2, 3, 1, 0, false},
    };
    const int m[4] = {0, 0, 0, 0};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        seat(c.layout, c.layout == 1 ? 2 : 4, m);
        mjgamechr& a = actors[c.pos];
        a.team->cpu_flag = c.cpu_flag;
        a.sw.auto_play = c.auto_play;
        for (int k = 0; k < 13; ++k)
            st(c.pos).hai[k] = tile(1 + k % 9);
        a.sute_sel = 4;
        hand_draw(&a);
        // the chosen slot's second piece against its neighbours' (the right
        // seat stacks upward, so there the steps between them differ)
        const spr_entry* before = blk(c.pos).hand[3][1];
        const spr_entry* chosen = blk(c.pos).hand[4][1];
        const spr_entry* after = blk(c.pos).hand[5][1];
        ASSERT_TRUE(before && chosen && after);
        const int moved = c.layout == 2 && c.pos == 3   ? chosen->x - before->x
                          : c.layout == 2 && c.pos == 1 ? (before->y - chosen->y) - (chosen->y - after->y)
                                                        : before->y - chosen->y;
        EXPECT_EQ(moved != 0, c.raised) << "moved " << moved;
        fake_textures_off();
        table_screen_release();
    }
}

TEST_F(TableDrawTest, NearSeatMarksGreysTintsAndFourMeldsLeaveOneColumn)
{
    const int m[4] = {1, 1, 0, 0};
    seat(1, 2, m);
    seat_rec& s = st(0);
    s.naki_cnt = 4;
    s.hai[0] = tile(5);
    s.hai[1] = tile(7);
    s.mark_cnt = 1;
    s.mark_hai[0] = tile(5);
    s.ban_cnt = 1;
    s.ban_hai[0] = tile(7);
    blk(0).riichi_flag[1] = 1;
    hand_draw(&actors[0]);
    const table_blk& b = blk(0);
    // The lone concealed tile sits in column 12, face down (marked).
    EXPECT_EQ(b.hand[0][0]->x, 328 + 12 * 48);
    EXPECT_EQ(b.hand[0][1]->u, 336);  // the back of set A
    EXPECT_EQ(b.hand[0][1]->v, 192);
    // The drawn tile at its own place, greyed (barred), with its riichi arrow.
    EXPECT_EQ(b.hand[1][0]->x, 964);
    EXPECT_EQ(b.hand[1][1]->colour.r, HAI_GREY);
    EXPECT_EQ(b.hand[1][1]->colour.b, HAI_GREY);
    EXPECT_TRUE(b.riichi_arrow[1]->visible);
    EXPECT_EQ(b.riichi_arrow[1]->x, 964 + 8);
    EXPECT_EQ(b.riichi_arrow[1]->y, 616 + 24 + 64);
    for (int k = 2; k < 14; ++k)
        EXPECT_FALSE(b.hand[k][0]->visible) << k;

    // See-through keeps marked tiles face up.
    hai_draw_2p_bottom(&actors[0], 0, VIEW_NORMAL, 1);
    EXPECT_EQ(b.hand[0][1]->u, 4 * 48);
}

TEST_F(TableDrawTest, MeldsStackTheKanTileWhereTheViewShowsIt)
{
    const int m[4] = {0, 0, 0, 0};
    seat(1, 2, m);
    seat_rec& s = st(0);
    s.naki_cnt = 1;
    s.naki[0] = {NAKI_ANKAN, 0, 4, tile(9), {tile(9, 0), tile(9, 1), tile(9, 2), tile(9, 3)}};
    naki_draw_2p_bottom(&actors[0]);
    spr_entry* const* k = blk(0).meld[0];
    // Two backs with lower strips (set B), the fourth tile face up over the middle.
    EXPECT_EQ(k[0]->u, 336);
    EXPECT_EQ(k[0]->v, 472);
    EXPECT_EQ(k[0]->x, 300);
    EXPECT_EQ(k[0]->y, 624);
    EXPECT_EQ(k[1]->v, 472);  // cell 36
    EXPECT_EQ(k[1]->u, 384);
    EXPECT_EQ(k[1]->y, 688);
    EXPECT_EQ(k[2]->u, 8 * 48);  // kind 9 face
    EXPECT_EQ(k[2]->v, 280);
    EXPECT_EQ(k[2]->x, 348);
    EXPECT_EQ(k[2]->y, 600);
    EXPECT_EQ(k[2]->priority, 19);
    EXPECT_EQ(k[6]->y, 664);
    EXPECT_EQ(k[4]->u, 336);
    EXPECT_EQ(k[4]->x, 396);

    fake_textures_off();
    table_screen_release();
    const int m4[4] = {0, 0, 0, 0};
    seat(2, 4, m4);
    seat_rec& r = st(1);
    r.naki_cnt = 1;
    r.naki[0] = {NAKI_ANKAN, 1, 4, tile(9), {tile(9, 0), tile(9, 1), tile(9, 2), tile(9, 3)}};
    naki_draw_4p_right(&actors[1]);
    spr_entry* const* q = blk(1).meld[0];
    // Three faces upward over the strip, no stacked tile (set H).
    EXPECT_EQ(q[1]->y, 646 - 15);
    EXPECT_EQ(q[0]->y, 646 - 15 - 30);
    EXPECT_EQ(q[0]->v, 976 - 8 * 30);
    EXPECT_EQ(q[4]->y, 646 - 15 - 90);
    EXPECT_EQ(q[4]->priority, 18);
    EXPECT_FALSE(q[6]->visible);
}

TEST_F(TableDrawTest, RiverColoursTheRiichiTakenAndRemovedTilesAndWraps)
{
    const int m[4] = {0, 0, 0, 0};
    seat(1, 2, m);
    ru3_sys& t = *ru3_sys_cur;
    // 45 discards of seat 0 between others': 3rd riichi, 4th taken, 5th removed.
    int n = 0;
    for (int i = 0; i < 45; ++i) {
        t.sute_log[n++] = {uint8_t(tile(1 + i % 30)), 0, 0, 0};
        t.sute_log[n++] = {uint8_t(tile(2)), 0, 1, 0};
    }
    t.sute_cnt = n;
    t.sute_log[4].kind = 1;
    t.seat[0].riti = 1;
    t.seat[0].riti_sute = 4;
    t.sute_log[6].kind = 3;
    t.sute_log[8].kind = 128;
    river_draw_2p_bottom(&actors[0]);
    const table_blk& b = blk(0);
    // Face then strip; the riichi tile from the sideways set H.
    EXPECT_EQ(b.river[0][1]->x, 320);
    EXPECT_EQ(b.river[0][1]->y, 536);
    EXPECT_EQ(b.river[0][0]->y, 536 + 40);
    EXPECT_EQ(b.river[2][1]->w, 40);
    EXPECT_EQ(b.river[2][1]->h, 30);
    EXPECT_EQ(b.river[3][1]->x, 320 + 60 + 40);
    EXPECT_EQ(b.river[3][1]->colour.r, HAI_DARK);
    EXPECT_EQ(b.river[3][0]->colour.g, HAI_DARK);
    EXPECT_EQ(b.river[4][1]->colour.b, HAI_BLACK);
    EXPECT_EQ(b.river[5][1]->colour.r, 255);
    // 32 to a line; the 33rd starts the next; 40 shown of 45.
    EXPECT_EQ(b.river[31][1]->y, 536);
    EXPECT_EQ(b.river[32][1]->x, 320);
    EXPECT_EQ(b.river[32][1]->y, 536 + 40);
    EXPECT_TRUE(b.river[39][1]->visible);
    // Without the tile sheet nothing of the river shows.
    g_table_tex[TT_PAI] = nullptr;
    river_draw_2p_bottom(&actors[0]);
    EXPECT_FALSE(b.river[0][1]->visible);
    EXPECT_FALSE(b.river[0][0]->visible);
    g_table_tex[TT_PAI] = &fake_tex;
    river_draw_2p_bottom(&actors[0]);

    // A seat that has left the table draws nothing and keeps what was there.
    actors[0].seat = nullptr;
    hand_draw(&actors[0]);
    river_draw_all();
    EXPECT_TRUE(b.river[0][1]->visible);
    EXPECT_EQ(hand_last_slot(&actors[0]), 13);
}

}  // namespace

namespace {

TEST_F(TableDrawTest, TwoSeatPointsShowSignDigitsAndStopAtSevenDigits)
{
    struct tcase {
        int points;
        int digits;  // digit sprites shown, the minus included
        int first_cell;
        bool minus;
    };
    const tcase cases[] = {
        {0, 1, 0, false}, {25000, 5, 0, false}, {-12345, 6, 5, true}, {10000000, 7, 9, false}, {-10000000, 8, 9, true},
    };
    const int m[4] = {1, 1, 0, 0};
    seat(1, 2, m);
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.points);
        st(0).ten = c.points;
        chr_para_draw(&actors[0]);
        const table_blk& b = blk(0);
        int shown = 0;
        for (const spr_entry* s : b.point_digit)
            shown += s->visible ? 1 : 0;
        EXPECT_EQ(shown, c.digits);
        // Cell d of record 8 (23 rows apart in 24 steps), the minus column 24 to the right.
        EXPECT_EQ(b.point_digit[0]->v, 24 * c.first_cell);
        EXPECT_EQ(b.point_digit[0]->u, c.minus ? 24 : 0);
        EXPECT_EQ(b.point_digit[0]->x, 1217);
        if (c.minus) {
            EXPECT_EQ(b.point_digit[c.digits - 1]->v, 240);
        }
        EXPECT_EQ(b.point_sign->u, c.minus ? 24 : 0);
    }
    // The member panel of member 0: its window and picture placed.
    EXPECT_TRUE(blk(0).member[0].window->visible);
    EXPECT_EQ(blk(0).member[0].window->y, 0 + 174 + 4);
}

// The member panel's counters: one or two digits (99 from 100 up), the
// drain counter moving left when the stop counter shows.
TEST_F(TableDrawTest, MemberCountersByStopAndDrainTurns)
{
    struct tcase {
        int stop, drain;
        int stop_cells[2];   // -1: hidden
        int drain_cells[2];
        int drain_x;         // of its first digit, from X0; 0: hidden
    };
    const tcase cases[] = {
        {0, 0, {-1, -1}, {-1, -1}, 0},    {5, 0, {5, -1}, {-1, -1}, 0},   {12, 0, {1, 2}, {-1, -1}, 0},
        {150, 0, {9, 9}, {-1, -1}, 0},    {0, 3, {-1, -1}, {3, -1}, 105}, {4, 31, {4, -1}, {3, 1}, 65},
    };
    const int m[4] = {1, 1, 0, 0};
    seat(1, 2, m);
    const lay_rec& r4 = blk(0).lay->rec[LAY_PANEL];
    const int X0 = r4.x - 19, Y1 = r4.y + 174 + 4;
    for (const tcase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stop << "/" << c.drain);
        btl_member& who = teams[0].member[0];
        who.stop_turn = c.stop;
        who.drain_turn = c.drain;
        chr_para_draw(&actors[0]);
        const member_blk& mb = blk(0).member[0];
        for (int d = 0; d < 2; ++d) {
            EXPECT_EQ(mb.stop_cnt[d]->visible != 0, c.stop_cells[d] >= 0);
            if (c.stop_cells[d] >= 0) {
                EXPECT_EQ(mb.stop_cnt[d]->v, 24 * c.stop_cells[d]);
                EXPECT_EQ(mb.stop_cnt[d]->x, X0 + 105 + 8 * d);
                EXPECT_EQ(mb.stop_cnt[d]->u, 0);
            }
            EXPECT_EQ(mb.drain_cnt[d]->visible != 0, c.drain_cells[d] >= 0);
            if (c.drain_cells[d] >= 0) {
                EXPECT_EQ(mb.drain_cnt[d]->v, 24 * c.drain_cells[d]);
                EXPECT_EQ(mb.drain_cnt[d]->x, X0 + c.drain_x + 8 * d);
                EXPECT_EQ(mb.drain_cnt[d]->u, 16);
                EXPECT_EQ(mb.drain_cnt[d]->y, Y1 + 2);
            }
        }
        EXPECT_EQ(mb.stop_cnt[3]->visible != 0, c.stop != 0);
        EXPECT_EQ(mb.drain_cnt[3]->visible != 0, c.drain != 0);
        if (c.drain) {
            EXPECT_EQ(mb.drain_cnt[3]->x, X0 + c.drain_x - 20);
        }
    }
}

// Card pips first, then the skill icons with their wait badges; a stopped
// member's skills are greyed; the grid turns to five columns from seven.
TEST_F(TableDrawTest, MemberPipsAndSkillIcons)
{
    const int m[4] = {1, 1, 0, 0};
    seat(1, 2, m);
    const lay_rec& r4 = blk(0).lay->rec[LAY_PANEL];
    const int X0 = r4.x - 19, Y1 = r4.y + 174 + 4;
    btl_member& who = teams[0].member[0];
    who.card_num[0] = 2;
    who.card_num[2] = 1;
    who.waza_count = 2;
    who.waza[1].wait = 12;
    who.waza[1].dis_turn = 1;
    who.stop_turn = 1;
    chr_para_draw(&actors[0]);
    const member_blk& mb = blk(0).member[0];
    struct want {
        int x, y, u, v;
    };
    const want w[] = {
        {X0 + 204, Y1 + 9, 0, 256},           {X0 + 216, Y1 + 9, 0, 256},       {X0 + 204, Y1 + 47, 32, 256},
        {X0 + 94 + 3, Y1 + 3, 160, 0},        {X0 + 129 + 3, Y1 + 3, 160, 0},   {X0 + 129 + 3, Y1 + 3, 0, 0},
        {X0 + 129 + 9, Y1 + 3 + 5, 80, 160},  {X0 + 129 + 17, Y1 + 19, 80, 32}, {X0 + 129 + 9, Y1 + 19, 80, 16},
    };
    for (int i = 0; i < int(std::size(w)); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(mb.icon[i]->visible);
        EXPECT_EQ(mb.icon[i]->x, w[i].x);
        EXPECT_EQ(mb.icon[i]->y, w[i].y);
        EXPECT_EQ(mb.icon[i]->u, w[i].u);
        EXPECT_EQ(mb.icon[i]->v, w[i].v);
    }
    EXPECT_FALSE(mb.icon[std::size(w)]->visible);
    EXPECT_EQ(mb.icon[3]->colour.r, 128);
    EXPECT_EQ(mb.icon[0]->colour.r, 255);

    // Seven skills: five columns, the first two columns left of the three.
    who.waza_count = 7;
    who.card_num[0] = who.card_num[2] = 0;
    who.waza[1].wait = who.waza[1].dis_turn = 0;
    chr_para_draw(&actors[0]);
    EXPECT_EQ(mb.icon[0]->x, X0 + 94 - 70 + 3);
    EXPECT_EQ(mb.icon[5]->x, X0 + 94 - 70 + 3);
    EXPECT_EQ(mb.icon[5]->y, Y1 + 3 + 29);
    EXPECT_FALSE(mb.icon[7]->visible);
}

TEST_F(TableDrawTest, FarSeatGuardPipsAndNearSeatChargeLog)
{
    const int m[4] = {1, 1, 0, 0};
    seat(1, 2, m);
    teams[1].grd_cnt_on = 1;
    teams[1].grd_cnt = 3;
    teams[0].tnp_log_cnt = 2;
    teams[0].tnp_log[0] = {3, 1};
    teams[0].tnp_log[1] = {185, 2};
    chr_para_draw_all();
    const table_blk& far = blk(1);
    for (int i = 0; i < TABLE_PIPS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(far.pip[i]->visible);
        EXPECT_EQ(far.pip[i]->x, 16 + 16 * i);
        EXPECT_EQ(far.pip[i]->u, i < 9 ? 80 : 64);
    }
    const table_blk& near = blk(0);
    struct want {
        int x, u, v;
    };
    const want w[4] = {{1038, 384, 216}, {1040, 2 * 61 + 10, 0}, {1086, 448, 216}, {1088, 5 * 61 + 10, 5 * 61}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(near.charge[i]->visible);
        EXPECT_EQ(near.charge[i]->x, w[i].x);
        EXPECT_EQ(near.charge[i]->u, w[i].u);
        EXPECT_EQ(near.charge[i]->v, w[i].v);
    }
    EXPECT_FALSE(near.charge[4]->visible);
    EXPECT_TRUE(near.charge[TABLE_CHARGE_SPRITES - 1]->visible);
    EXPECT_EQ(near.charge[TABLE_CHARGE_SPRITES - 1]->x, 1164);
    // Neither seat shows the other's: the near seat has no guard pips.
    EXPECT_FALSE(near.pip[0]->visible);
    EXPECT_FALSE(far.charge[0]->visible);

    // The status lists are drawn by their callbacks from the team copies.
    EXPECT_EQ(near.status_target->draw_cb, &team_status_cb);
    EXPECT_EQ(near.status_target->owner, &teams[0]);
    EXPECT_EQ(near.status->x, 1024);
    EXPECT_EQ(far.status->x, 0);
    EXPECT_EQ(near.member[0].target->draw_cb, &member_status_cb);
    EXPECT_EQ(near.member[0].target->owner, &teams[0].member[0]);
    EXPECT_EQ(far.member[0].target->user[0], 1);
}

// An NP skill: its icon, level pips (filled ones first), sign and charge
// digits; a skill of another class takes no place in the grid.
TEST_F(TableDrawTest, NpSkillIconPipsAndCharge)
{
    para2_writer pw(41, 10, 1);
    pw.waza(5).kind(3).table_icon(10);
    pw.waza(6).kind(12);
    const bytes_t file = pw.build();
    std::string err;
    ASSERT_TRUE(para2_load_buffer(file.data(), file.size(), err)) << err;
    const int m[4] = {1, 1, 0, 0};
    seat(1, 2, m);
    const lay_rec& r4 = blk(0).lay->rec[LAY_PANEL];
    const int X0 = r4.x - 19, Y1 = r4.y + 174 + 4;
    btl_member& who = teams[0].member[0];
    who.waza_count = 2;
    who.waza[0].waza_id = 6;
    who.waza[1].waza_id = 5;
    who.waza[1].np_lv = 2;
    who.waza[1].np_lv_max = 3;
    who.waza[1].np = 230;
    chr_para_draw(&actors[0]);
    para2_unload();
    const int Xs = X0 + 94, Ys = Y1 + 3;
    struct want {
        int x, y, u, v;
    };
    // Table icon 10 is cell 2; without a referee the skill is not usable.
    const want w[] = {
        {Xs, Ys, 224, 80},           {Xs + 11, Ys + 13, 16, 288}, {Xs + 20, Ys + 13, 16, 288},
        {Xs + 15, Ys + 4, 0, 288},   {Xs + 24, Ys + 22, 16, 160}, {Xs + 16, Ys + 22, 16, 0},
        {Xs + 8, Ys + 22, 16, 48},   {Xs, Ys + 22, 16, 32},
    };
    const member_blk& mb = blk(0).member[0];
    for (int i = 0; i < int(std::size(w)); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(mb.icon[i]->visible);
        EXPECT_EQ(mb.icon[i]->x, w[i].x);
        EXPECT_EQ(mb.icon[i]->y, w[i].y);
        EXPECT_EQ(mb.icon[i]->u, w[i].u);
        EXPECT_EQ(mb.icon[i]->v, w[i].v);
    }
    EXPECT_FALSE(mb.icon[std::size(w)]->visible);
}

}  // namespace

namespace {

// The named whole-hand drawers draw what the dispatcher draws for an actor
// in that layout and position.
TEST_F(TableDrawTest, NamedHandDrawersMatchTheDispatcher)
{
    struct tcase {
        int layout, pos;
        void (*draw)(mjgamechr*);
    };
    const tcase cases[] = {
        {1, 0, hand_draw_2p_bottom}, {1, 1, hand_draw_2p_top},  {2, 0, hand_draw_4p_bottom},
        {2, 1, hand_draw_4p_right},  {2, 2, hand_draw_4p_top}, {2, 3, hand_draw_4p_left},
    };
    struct look {
        int x, y, u, v, w, h, visible;
        bool operator==(const look&) const = default;
    };
    const int m[4] = {0, 0, 0, 0};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.layout * 10 + c.pos);
        seat(c.layout, c.layout == 1 ? 2 : 4, m);
        seat_rec& s = st(c.pos);
        for (int k = 0; k < 13; ++k)
            s.hai[k] = tile(1 + k);
        s.naki_cnt = 0;
        actors[c.pos].sute_sel = 2;
        auto shot = [&] {
            std::vector<look> out;
            for (spr_entry* const* slot : blk(c.pos).hand)
                for (int piece = 0; piece < 2; ++piece)
                    if (const spr_entry* e = slot[piece])
                        out.push_back({e->x, e->y, e->u, e->v, e->w, e->h, e->visible});
            return out;
        };
        hand_draw(&actors[c.pos]);
        const std::vector<look> want = shot();
        hand_back_draw(&actors[c.pos]);
        c.draw(&actors[c.pos]);
        EXPECT_EQ(shot(), want);
        EXPECT_FALSE(want.empty());
        fake_textures_off();
        table_screen_release();
    }
}

}  // namespace
