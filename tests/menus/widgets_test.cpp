// The shared menu widgets on the shell rig: window frames cut from the
// shared window picture, the button list's sets and its hover rule, digit
// sprites, cp932 cutting, the preview round trips and the per-screen ledger.
#include "menus/btn_list.h"
#include "menus/menu_common.h"
#include "menus/win_frame.h"

#include "shell_rig.h"

namespace {

class Widgets : public ShellRig {
protected:
    void SetUp() override
    {
        ShellRig::SetUp();
        menu_shell_init();
    }
    void TearDown() override
    {
        btn_list_free();
        ShellRig::TearDown();
    }
    // The pixel (x, y) of a slot's CPU image as 0xAARRGGBB.
    static uint32_t pixel(const tex_slot* s, int x, int y)
    {
        const uint8_t* p = tga_pixels(s->tga) + (size_t(y) * tga_width(s->tga) + x) * 4;
        return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    static uint32_t frame_pixel(int x, int y) { return pixel(menu_shell->gamewin, 80 + x, 80 + y); }
};

}  // namespace

TEST_F(Widgets, FramesAreCutFromTheNinePartsOfTheWindowPicture)
{
    ASSERT_NE(menu_shell->gamewin, nullptr);
    ASSERT_NE(menu_shell->gamewin->tga, nullptr) << "the window picture keeps its CPU image";
    const struct {
        int w, h, top, bottom, left, right;
        int img_w, img_h;
        int ox, oy;  // where the frame starts in the image
    } cases[] = {
        {256, 168, 0, 0, 0, 0, 256, 256, 0, 0},
        {1256, 640, 0, 1, 0, 0, 2048, 1024, 0, 0},
        {156, 540, 0, 0, 0, 1, 256, 1024, 0, 0},
        {100, 100, 1, 0, 1, 0, 256, 256, 72, 72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        tex_slot* s = win_frame_make(c.w, c.h, c.top, c.bottom, c.left, c.right);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->tga, nullptr);
        EXPECT_EQ(tga_width(s->tga), c.img_w);
        EXPECT_EQ(tga_height(s->tga), c.img_h);
        const int L = std::min(c.w / 2, 200), R = std::min(c.w - L, 200);
        const int T = std::min(c.h / 2, 200), B = std::min(c.h - T, 200);
        // The four corners come from the frame's corners.
        EXPECT_EQ(pixel(s, c.ox, c.oy), frame_pixel(0, 0));
        EXPECT_EQ(pixel(s, c.ox + c.w - 1, c.oy), frame_pixel(239, 0));
        EXPECT_EQ(pixel(s, c.ox, c.oy + c.h - 1), frame_pixel(0, 239));
        EXPECT_EQ(pixel(s, c.ox + c.w - 1, c.oy + c.h - 1), frame_pixel(239, 239));
        // Just inside the corner border.
        EXPECT_EQ(pixel(s, c.ox + 20, c.oy + 20), frame_pixel(20, 20));
        // Outside the window the image stays transparent.
        if (c.img_w > c.ox + c.w) {
            EXPECT_EQ(pixel(s, c.ox + c.w, c.oy) >> 24, 0u);
        }
        if (c.ox > 0) {
            EXPECT_EQ(pixel(s, c.ox - 1, c.oy) >> 24, 0u);
        }
        (void)R, (void)B, (void)T;
        tex_free(s);
    }
}

TEST_F(Widgets, ALongMiddleRepeatsTheSameStripOfTheFrame)
{
    tex_slot* s = win_frame_make(1256, 640, 0, 1, 0, 0);
    ASSERT_NE(s, nullptr);
    // The top middle runs from x 200 for 856 pixels in tiles of 200, each
    // from frame x 16: x 200, 400, ... and 1000 (the 56-pixel tile) all
    // show frame column 16.
    for (int x : {200, 400, 600, 800, 1000, 1055})
        EXPECT_EQ(pixel(s, x, 1), frame_pixel(16 + (x - 200) % 200, 1)) << x;
    // The middle band (MH = 240) repeats frame rows from 16.
    EXPECT_EQ(pixel(s, 5, 200), frame_pixel(5, 16));
    EXPECT_EQ(pixel(s, 5, 439), frame_pixel(5, 16 + 39));
    // Nothing is painted in the bottom margin.
    EXPECT_EQ(pixel(s, 5, 640) >> 24, 0u);
    win_frame_upload(s);
    EXPECT_EQ(s->tga, nullptr);
    EXPECT_EQ(s->cpu_image, 0);
    tex_free(s);
    win_frame_upload(nullptr);
    EXPECT_EQ(win_frame_make(0, 10, 0, 0, 0, 0), nullptr);
}

TEST_F(Widgets, ButtonSetsByMode)
{
    const struct {
        int mode;
        std::vector<int> ids;
    } cases[] = {
        {0, {2, 4, 1}}, {6, {2, 4, 1}}, {31, {2, 4, 1}}, {32, {2, 4, 1}}, {24, {2, 4, 1}},
        {28, {2, 5, 1}}, {1, {1}},       {26, {1}},       {3, {}},         {29, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        btn_list_build(c.mode);
        ASSERT_NE(btn_list, nullptr);
        ASSERT_EQ(btn_list->count, int(c.ids.size()));
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(btn_list->ids[i], c.ids[i]);
            const int y = 604 + 38 * int(i);
            ASSERT_NE(btn_list->name[i], nullptr);
            EXPECT_EQ(btn_list->name[i]->y, y);
            EXPECT_EQ(btn_list->name[i]->v, 36 * c.ids[i]) << "the caption row is the id";
            EXPECT_EQ(btn_list->bg[i]->y, y);
        }
        EXPECT_EQ(btn_list->hilite->visible, 0);
        btn_list_free();
        EXPECT_EQ(btn_list, nullptr);
    }
    for (int mode : {23, 30}) {
        btn_list_build(mode);
        EXPECT_EQ(btn_list, nullptr);
        EXPECT_EQ(btn_list_poll(), -1);
        btn_list_free();
    }
}

TEST_F(Widgets, ButtonListAnswersAKeyOnlyOnWhatWasHoveredBeforeAClickAtOnceAndOnlyOverOpaquePixels)
{
    const rig_counts before = counts();
    btn_list_build(28);
    ASSERT_NE(btn_list, nullptr);
    auto poll_at = [&](int x, int y, uint32_t trigger) {
        g_MouseX = x;
        g_MouseY = y;
        g_KeyInputMode = 0;
        hit_ctrl();
        g_BtnTrigger = trigger;
        const int r = btn_list_poll();
        g_BtnTrigger = 0;
        return r;
    };
    // The plate's cut corner at its top-left is no hit.
    EXPECT_EQ(poll_at(16, 642, 0), -1);
    EXPECT_EQ(btn_list->hover.id, -1);
    // A decide key in the frame the cursor reaches button 5 answers -1 ...
    constexpr uint32_t key_decide = BTN_DECIDE & ~0x200u;
    sounds().clear();
    EXPECT_EQ(poll_at(76, 659, key_decide), -1);
    EXPECT_EQ(btn_list->hover.id, 5);
    EXPECT_EQ(sounds(), std::vector<int>{1});
    EXPECT_EQ(btn_list->hilite->visible, 1);
    EXPECT_EQ(btn_list->hilite->y, 642);
    // ... and the button on the next.
    EXPECT_EQ(poll_at(76, 659, key_decide), 5);
    // Moving off hides the highlight.
    EXPECT_EQ(poll_at(600, 300, 0), -1);
    EXPECT_EQ(btn_list->hilite->visible, 0);
    EXPECT_EQ(poll_at(600, 300, BTN_DECIDE), -1);
    // A click answers the button under the pointer at once, lit as it is.
    EXPECT_EQ(poll_at(76, 659, BTN_DECIDE), 5);
    EXPECT_EQ(btn_list->hilite->visible, 1);
    btn_list_free();
    EXPECT_EQ(counts(), before);
}

TEST_F(Widgets, DigitsAreRightAlignedAndKeepTheLowest)
{
    spr_entry* s[4] = {spr_new(), spr_new(), spr_new(), spr_new()};
    const menu_glyphs sheet{nullptr, 0, 64, 16, 0, 12, 16};
    const struct {
        uint32_t value;
        int cap;
        std::vector<int> digits;
    } cases[] = {{0, 4, {0}}, {5, 4, {5}}, {1000, 4, {1, 0, 0, 0}}, {12345, 4, {2, 3, 4, 5}}, {907, 2, {0, 7}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const int n = menu_digits_put(s, c.cap, sheet, c.value, 143, 14, 10, 4);
        ASSERT_EQ(n, int(c.digits.size()));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(s[i]->u, 16 * c.digits[size_t(i)]);
            EXPECT_EQ(s[i]->x, 143 - 10 * (n - 1 - i));
            EXPECT_EQ(s[i]->y, 14);
        }
    }
    for (spr_entry* e : s)
        spr_clear(e);
}

TEST_F(Widgets, Cp932CuttingNeverSplitsACharacter)
{
    char out[16];
    const struct {
        const char* text;
        int max_bytes;
        const char* want;
    } cases[] = {
        {"abc", 2, "ab"},
        {"aあい", 2, "a"},      // the kanji would straddle byte 2
        {"aあい", 3, "aあ"},
        {"あいうえおかきく", 15, "あいうえおかき"},  // cap 16 leaves 15 bytes
        {"", 5, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sjis_cut(out, sizeof out, c.text, c.max_bytes), int(std::strlen(c.want)));
        EXPECT_STREQ(out, c.want);
    }
    EXPECT_EQ(sjis_fit(nullptr, 4), 0);
}

TEST_F(Widgets, PreviewSwitchesAreClearedWhenTheScopeEnds)
{
    party_rec row = save_rec->party[1];
    row.member[0] = 3;
    {
        menu_party_preview preview(row);
        EXPECT_EQ(save_rec->fixed_party_on, 1u);
        EXPECT_EQ(save_rec->fixed_party.member[0], 3u);
        menu_bonus_preview bonus;
        EXPECT_EQ(save_rec->extra_all, 1u);
    }
    EXPECT_EQ(save_rec->fixed_party_on, 0u);
    EXPECT_EQ(save_rec->extra_all, 0u);
}

TEST_F(Widgets, TheLedgerFreesEverythingOnceAndRefusesWhenFull)
{
    const rig_counts before = counts();
    static menu_ledger ledger;
    std::memset(&ledger, 0, sizeof ledger);
    for (int i = 0; i < LEDGER_SPR; ++i)
        ASSERT_NE(ledger_spr(ledger), nullptr);
    const int used = spr_use_count;
    EXPECT_EQ(ledger_spr(ledger), nullptr);
    EXPECT_EQ(spr_use_count, used) << "a refused sprite is given back";
    ledger_tga(ledger, "CID_BTN_BG");
    ledger_tex(ledger, "CID_BTN_ACT");
    ledger_tex(ledger, "CID_NO_SUCH_PICTURE");
    ledger_rend(ledger, 64, 64, "t");
    hit_mas* g = ledger_hit(ledger, menu_hit_group(2, 1, 2, 0, 0, "T", true));
    menu_act_set(g);
    ledger_free(ledger);
    EXPECT_EQ(menu_act_hit, nullptr);
    ledger_free(ledger);  // a second free does nothing
    for (int i = 0; i < 3; ++i)
        rend_ctrl();
    EXPECT_EQ(counts(), before);
}

TEST(UnitFaces, EachUnitRangeCutsItsOwnSheetThreeFacesARow)
{
    struct Case {
        int id, size, sheet, u, v;
    };
    const Case cases[] = {
        {80, 40, 16, 512, 0},   {85, 40, 16, 592, 40},  {107, 28, 16, 0, 344 + 28 * 9},
        {129, 28, 17, 0, 344},  {133, 28, 17, 28, 372}, {160, 40, 18, 512, 0},
        {173, 40, 18, 552, 160}, {79, 40, -1, 0, 0},    {108, 28, -1, 0, 0},
        {159, 40, -1, 0, 0},    {174, 28, -1, 0, 0},
    };
    for (const Case& c : cases) {
        const menu_unit_face f = menu_unit_face_at(c.id, c.size);
        EXPECT_EQ(f.sheet, c.sheet) << c.id;
        EXPECT_EQ(f.u, c.u) << c.id;
        EXPECT_EQ(f.v, c.v) << c.id;
    }
}

// A picture the data lacks (a null picture) shows as nothing: a sprite set
// to it stays hidden instead of drawing a plain white box at its size; the
// same call with a picture shows it.
TEST_F(Widgets, APictureTheDataLacksShowsAsNothing)
{
    spr_entry* s = spr_new();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(menu_shell->gamewin, nullptr);
    const struct {
        const char* what;
        bool whole;  // menu_spr_pic, else menu_show
        tex_slot* pic;
        int visible;
    } cases[] = {
        {"a cell of no picture", false, nullptr, 0},
        {"a whole missing picture (the root menu's stand)", true, nullptr, 0},
        {"a cell of a picture", false, menu_shell->gamewin, 1},
        {"a whole picture", true, menu_shell->gamewin, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s->visible = 1 - c.visible;
        if (c.whole)
            menu_spr_pic(s, c.pic, 272, 0, 4, 1000, 576);
        else
            menu_show(s, c.pic, 10, 10, 0, 0, 48, 48, 9);
        EXPECT_EQ(s->visible, c.visible);
    }
    spr_clear(s);
}
