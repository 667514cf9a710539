// Text objects: the pool, the text pass (dirty objects only, the
// redraw-all counter, the release countdown), line cutting and "CR" in a
// text run, direct drawing at the showing sprite's place, and the
// character-boundary cut of texts.
#include "app/rend.h"

#include "app/spr.h"
#include "font_fixture.h"
#include "platform/startup.h"

#include <cstring>

namespace {
class RendTest : public FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        spr_clear_all();
        rend_clear_all();
        rend_direct_switch = rend_direct_mode2 = 0;
    }
    void TearDown() override
    {
        for (rend_obj& o : rend_pool)
            rend_free(&o);
        rend_direct_switch = rend_direct_mode2 = 0;
        FontFixture::TearDown();
    }
    int count_calls(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& c : rec->calls)
            n += c.rfind(prefix, 0) == 0;
        return n;
    }
};
}  // namespace

TEST_F(RendTest, PoolSkipsEntryZeroAndRunsOut)
{
    rend_obj* first = rend_new(100, 30, "r_a");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->index, 1u);
    EXPECT_EQ(first->slot->width, 128u);  // rounded as render targets are
    EXPECT_EQ(rec->calls.back(), "clear 128x32 0");
    int made = 1;
    while (rend_new(8, 8, "r_x"))
        ++made;
    EXPECT_EQ(made, REND_MAX - 1);
    rend_free(first);
    rend_free(first);  // twice: ignored
    rend_free(nullptr);
    EXPECT_NE(rend_new(8, 8, "r_y"), nullptr);
}

TEST_F(RendTest, TextRunCutsLinesAndBreaksOnCR)
{
    rend_obj* o = rend_new(256, 128, "r_t");
    // Ten characters at three per line: 3, 3, 3 and 1, each a line lower.
    rend_text_set(o, vg_font26, 5, 7, 30, 40, 3, "ＡＢＣ麻雀１２３ＡＢ");
    rend_text_draw(o, &o->text, 1);
    ASSERT_EQ(rec->quads.size(), 10u);
    const int want[10][2] = {{5, 7},  {35, 7},  {65, 7},  {5, 47},  {35, 47},
                             {65, 47}, {5, 87}, {35, 87}, {65, 87}, {5, 127}};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(rec->quads[i].x, want[i][0]) << i;
        EXPECT_EQ(rec->quads[i].y, want[i][1]) << i;
        EXPECT_EQ(rec->quads[i].w, 26);
    }
    // The source of "麻": row 1, column 0 of the sheet.
    EXPECT_EQ(rec->quads[3].u, 0);
    EXPECT_EQ(rec->quads[3].v, 28);

    // "CR" on a two-byte boundary breaks; a glyph that is missing still
    // takes its step; "CR" split across two units does not break.
    rec->quads.clear();
    rend_text_set(o, vg_font26, 0, 0, 30, 40, 20, "ＡCRＺＢ");
    rend_text_draw(o, &o->text, 0);
    ASSERT_EQ(rec->quads.size(), 2u);
    EXPECT_EQ(rec->quads[1].x, 30);
    EXPECT_EQ(rec->quads[1].y, 40);
    rec->quads.clear();
    rend_text_set(o, vg_font26, 0, 0, 30, 40, 20, "xCRＡ");  // units "xC", "RＡ"..: no break
    rend_text_draw(o, &o->text, 0);
    for (const sprite_draw& q : rec->quads)
        EXPECT_EQ(q.y, 0);
}

TEST_F(RendTest, TextsAreCutOnACharacterBoundary)
{
    rend_obj* o = rend_new(64, 64, "r_cut");
    std::string long_text(511, 'a');
    long_text[509] = char(0x82);  // a lead byte whose trail would be byte 511
    long_text[510] = char(0x60);
    long_text = long_text.substr(0, 509) + "ＡＢ";
    rend_text_set(o, vg_font26, 0, 0, 1, 1, 1, long_text.c_str());
    EXPECT_EQ(std::strlen(o->text.text), 511u);
    EXPECT_EQ(uint8_t(o->text.text[509]), 0x82);
    // 509 + 2 fits, the "Ｂ" would not.
    char small[4];
    sjis_copy(small, "ＡＢ", sizeof small);
    EXPECT_STREQ(small, "Ａ");
    sjis_copy(small, "abcdef", sizeof small);
    EXPECT_STREQ(small, "abc");
}

TEST_F(RendTest, TextPassRedrawsOnlyWhatChanged)
{
    rend_obj* o = rend_new(128, 64, "r_p");
    rend_text_set(o, vg_font26, 0, 0, 28, 28, 8, "ＡＢ");
    EXPECT_EQ(o->dirty, 0);  // setting the text does not mark it
    o->dirty = 1;
    rec->calls.clear();
    rec->quads.clear();
    for (int frame = 0; frame < 3; ++frame)
        rend_ctrl();
    EXPECT_EQ(count_calls("target 128x64"), 1);
    EXPECT_EQ(count_calls("target back"), 1);
    EXPECT_EQ(rec->quads.size(), 2u);

    // The redraw-all counter: two passes redraw everything.
    rend_redraw_all = 2;
    rec->calls.clear();
    for (int frame = 0; frame < 3; ++frame)
        rend_ctrl();
    EXPECT_EQ(count_calls("target 128x64"), 2);
    EXPECT_EQ(rend_redraw_all, 0);

    // A countdown of 2: still there after the first pass, gone in the second.
    o->release = 2;
    o->dirty = 1;
    rend_ctrl();
    EXPECT_EQ(o->in_use, 1);
    EXPECT_EQ(o->release, 1);
    rend_ctrl();
    EXPECT_EQ(o->in_use, 0);
    EXPECT_EQ(rec->live_textures, 0 + int(vg_font26->page[0].tex != nullptr) + int(vg_font26->page[1].tex != nullptr) +
                                      int(vg_font20->page[0].tex != nullptr));
}

TEST_F(RendTest, TheOffsetsAreZeroDuringThePassAndRestoredAfter)
{
    rend_obj* o = rend_new(128, 64, "r_o");
    rend_text_set(o, vg_font26, 3, 4, 28, 28, 8, "Ａ");
    o->dirty = 1;
    g_ScreenOffsetX = 11;
    g_ScreenOffsetY = 22;
    float seen_x = -1;
    o->draw_cb = nullptr;
    static float* seen;
    seen = &seen_x;
    o->draw_cb = [](rend_obj*) { *seen = g_ScreenOffsetY; };
    rend_ctrl();
    EXPECT_EQ(seen_x, 0);
    EXPECT_EQ(g_ScreenOffsetX, 11);
    EXPECT_EQ(g_ScreenOffsetY, 22);
    g_ScreenOffsetX = g_ScreenOffsetY = 0;
}

TEST_F(RendTest, DirectModeDrawsAtTheSpritesPlaceInTheRunsColour)
{
    rend_obj* o = rend_new(128, 64, "r_d");
    rend_text_set(o, vg_font26, 2, 3, 28, 28, 8, "ＡＢ");
    o->text.colour = {255, 0, 0, 255};
    spr_entry* s = spr_new();
    spr_set(s, o->slot, 100, 200, 0, 0, 128, 64, 5);
    s->colour = {10, 20, 30, 40};
    s->visible = 1;
    rend_direct_mode2 = 1;
    static float offset_x, offset_y;
    offset_x = offset_y = -1;
    draw_link.draw_sprite = [](const sprite_draw& q) {
        offset_x = g_ScreenOffsetX;
        offset_y = g_ScreenOffsetY;
        (void)q;
    };
    rend_ctrl_free();
    spr_draw_all();
    EXPECT_EQ(offset_x, 100);
    EXPECT_EQ(offset_y, 200);
    EXPECT_EQ(g_ScreenOffsetX, 0);
    EXPECT_EQ(s->colour.r, 10);  // restored after the run
    EXPECT_EQ(o->dirty, 0);
}

TEST(RendNoEngine, AnObjectWithoutTextureRedrawsNothing)
{
    // The no-op engine link makes no textures: the pass draws nothing and
    // never changes the render target.
    draw_link_reset();
    tex_clear_all();
    rend_clear_all();
    static int targets;
    targets = 0;
    draw_link.set_render_target = [](CTexture*) { ++targets; };
    rend_obj* o = rend_new(64, 64, "r_none");
    ASSERT_NE(o, nullptr);
    rend_text_set(o, nullptr, 0, 0, 1, 1, 4, "ＡＢ");
    o->dirty = 1;
    rend_ctrl();
    EXPECT_EQ(o->dirty, 0);
    EXPECT_EQ(targets, 0);
    rend_free(o);
    draw_link_reset();
}
