// Text boxes: list sizes and item cells, the texture size asked for,
// generated grid names, the command buffer and its overflow, grid text with
// "CR", titles cut on a character boundary, command font sizes, the list
// cursor, release of everything a box owns, half-width forms and the pick
// of the engine fonts.
#include "app/waku.h"

#include "app/hit.h"
#include "app/rend.h"
#include "app/waku_font.h"
#include "app/tate_bar.h"
#include "platform/input_words.h"
#include "font_fixture.h"

#include <cstring>

namespace {
class WakuTest : public FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        spr_clear_all();
        rend_clear_all();
        hit_init();
        waku_init();
    }
    void TearDown() override
    {
        for (waku& b : waku_pool)
            waku_free(&b);
        for (rend_obj& o : rend_pool)
            rend_free(&o);
        FontFixture::TearDown();
    }
    // The 3 x 2 list of font 20, gaps 4 and 6, items of 5 characters.
    waku* list_box()
    {
        waku* b = waku_new();
        waku_list_grid_set(b, 20, 3, 2, 4, 6, 5);
        return b;
    }
    static std::vector<const waku_cmd*> commands(const waku* b)
    {
        std::vector<const waku_cmd*> out;
        for (uint32_t at = 0, i = 0; i < b->cmd_count; ++i) {
            const auto* c = reinterpret_cast<const waku_cmd*>(b->buf + at);
            out.push_back(c);
            at += c->size;
        }
        return out;
    }
    static const char* text_of(const waku_cmd* c) { return reinterpret_cast<const char*>(c + 1); }
};
}  // namespace

TEST_F(WakuTest, ListSizeTextureAndItemCells)
{
    waku* b = list_box();
    EXPECT_EQ(b->w, 328);
    EXPECT_EQ(b->h, 68);
    // 512 x 128 asked for and made so: this device takes textures of any shape.
    EXPECT_EQ(b->mes_tex->width, 512u);
    EXPECT_EQ(b->mes_tex->height, 128u);
    waku_pos_set(b, 100, 200);
    EXPECT_EQ(b->frame[3]->x, 100 + 164);
    EXPECT_EQ(b->frame[3]->u, 1024 - 164);
    EXPECT_EQ(b->frame[3]->v, 512 - 34);
    EXPECT_EQ(b->grad->x, 104);

    b->hit = hit_new(6, waku_item_cb);
    waku_hit_init(b, "LST");
    waku_mes_new(b, 4096);
    for (int n = 0; n < 6; ++n)
        waku_item_add(b, n, uint32_t(n * 10), 0, "ＡＢ");
    hit_grid_link(b->hit);
    // Item 4: column 1, row 1; its text one font size right of the cell.
    const hit_data& it = b->hit->items[4];
    EXPECT_STREQ(it.name, "LST_1_1");
    EXPECT_EQ(it.x, 100 + 112);
    EXPECT_EQ(it.y, 200 + 34);
    EXPECT_EQ(it.w, 100);
    EXPECT_EQ(it.h, 26);
    EXPECT_STREQ(it.up, "LST_1_0");
    EXPECT_STREQ(it.down, "LST_1_0");  // wrap down
    EXPECT_STREQ(it.right, "LST_2_1");
    EXPECT_STREQ(b->hit->items[5].right, "");  // no wrap across
    const auto cmds = commands(b);
    ASSERT_EQ(cmds.size(), 6u);
    EXPECT_EQ(cmds[4]->x, 112 + 20);
    EXPECT_EQ(cmds[4]->y, 34);
    EXPECT_EQ(cmds[4]->size, (4u + 38u) & ~3u);

    // Entering an item moves the cursor there and shows it; leaving hides it.
    waku_item_cb(&b->hit->items[4], 1);
    EXPECT_EQ(b->cursor->x, 212);
    EXPECT_EQ(b->cursor->visible, 1);
    waku_item_cb(&b->hit->items[4], 0);
    EXPECT_EQ(b->cursor->visible, 0);
    b->keep_cur = 1;
    b->cur_mode = 10;
    waku_item_cb(&b->hit->items[1], 1);
    waku_item_cb(&b->hit->items[1], 0);
    EXPECT_EQ(b->cursor->visible, 1);
    EXPECT_EQ(b->cursor->w, 100);
}

TEST_F(WakuTest, GridNamesCountTo999AndRoundAgain)
{
    waku* b = list_box();
    b->hit = hit_new(6, waku_item_cb);
    waku_hit_init(b, nullptr);
    EXPECT_STREQ(b->grid_name, "WAK_0000");
    for (int i = 1; i < 1000; ++i)
        waku_hit_init(b, nullptr);
    EXPECT_STREQ(b->grid_name, "WAK_0999");
    waku_hit_init(b, nullptr);
    EXPECT_STREQ(b->grid_name, "WAK_0000");
}

TEST_F(WakuTest, FullBufferDropsEveryLaterCommandUntilCleared)
{
    waku* b = waku_new();
    waku_text_grid_set(b, 10, 3);
    waku_mes_new(b, 100);
    waku_mes_add(b, 0, 0, 255, 255, 255, 255, "ＡＢＣＤＥＦ");  // 12 + 38 -> 48
    waku_mes_add(b, 0, 0, 255, 255, 255, 255, "ＡＢＣＤＥＦＧＨ");  // 16 + 38 -> 52: 100 exactly
    EXPECT_EQ(b->cmd_count, 2u);
    waku_mes_add(b, 0, 0, 255, 255, 255, 255, "Ａ");
    waku_mes_add(b, 0, 0, 255, 255, 255, 255, "");
    EXPECT_EQ(b->cmd_count, 2u);
    waku_mes_clr(b);
    EXPECT_EQ(b->cmd_count, 0u);
    waku_mes_add(b, 0, 0, 255, 255, 255, 255, "Ａ");
    EXPECT_EQ(b->cmd_count, 1u);
    // Grid text: "CR" ends the row; the columns wrap.
    waku_mes_new(b, 4096);
    waku_mes_put(b, "ＡCRＢＣＤＥＦＧＨＩＪＫＬ");
    const auto cmds = commands(b);
    ASSERT_EQ(cmds.size(), 12u);
    EXPECT_EQ(cmds[1]->x, 8);
    EXPECT_EQ(cmds[1]->y, 28);
    EXPECT_STREQ(text_of(cmds[1]), "Ｂ");
    EXPECT_EQ(cmds[11]->x, 8);
    EXPECT_EQ(cmds[11]->y, 48);
}

TEST_F(WakuTest, TitleIsCutOnACharacterBoundaryAndWidensTheMargin)
{
    waku* b = list_box();
    waku_mes_new(b, 8192);
    std::string title;
    for (int i = 0; i < 200; ++i)
        title += "麻";
    waku_title_set(b, title.c_str());
    EXPECT_EQ(std::strlen(b->title), 254u);
    EXPECT_EQ(b->margin_y, 20 + 10 + 8);
    EXPECT_EQ(b->h, 68 + 30);
    EXPECT_TRUE(b->parts[0].on);
    EXPECT_EQ(b->parts[0].oy, 20 + 3 + 8);
    waku_title_set(b, nullptr);
    EXPECT_STREQ(b->title, "だみー");
    waku_mes_clr(b);
    const auto cmds = commands(b);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0]->x, b->w / 2 - 3 * 20 / 2);
    EXPECT_EQ(cmds[0]->y, 8);
}

TEST_F(WakuTest, CommandsDrawByFontSize)
{
    waku* b = waku_new();
    waku_text_grid_set(b, 10, 3);
    waku_mes_new(b, 4096);
    struct row {
        int size, limit;
        int glyphs;  // quads drawn for "ＡＢ"
        int second_x, w;
    };
    const row rows[] = {
        {24, 0, 2, 24, 26},  // the 26-dot font, nominal 24
        {20, 0, 2, 20, 24},  {12, 0, 2, 12, 14},  // 60 %
        {12, 100, 2, 14, 16},                  // a loose limit: 70 %
        {20, 20, 2, 10, 12},                   // 20 / (2 x 20): 50 %
        {14, 0, 0, 0, 0},                      // the small font is not set
    };
    for (const row& r : rows) {
        waku_mes_clr(b);
        b->font_size = r.size;
        waku_width_limit = r.limit;
        waku_mes_add(b, 0, 0, 255, 255, 255, 255, "ＡＢ");
        waku_width_limit = 0;
        rec->quads.clear();
        rend_ctrl();
        ASSERT_EQ(int(rec->quads.size()), r.glyphs) << r.size;
        if (!r.glyphs)
            continue;
        EXPECT_EQ(rec->quads[1].x, r.second_x) << r.size;
        EXPECT_EQ(rec->quads[1].w, r.w) << r.size;
    }
}

TEST_F(WakuTest, FreeReleasesEverythingTheBoxOwns)
{
    const int sprites = spr_use_count, slots = tex_use_count;
    waku* b = list_box();
    b->hit = hit_new(6, waku_item_cb);
    waku_hit_init(b, "X");
    waku_mes_new(b, 256);
    waku_title_set(b, "題");
    waku_spr_new(b);
    b->own_tex[0] = tga_create(4, 4);
    waku_bg_rtex_set(b);
    waku_free(b);
    rend_ctrl();
    rend_ctrl();
    EXPECT_EQ(spr_use_count, sprites);
    EXPECT_EQ(tex_use_count, slots);
    EXPECT_FALSE(hit_pool[0].in_use);
    // Every box in use: the pool answers null.
    for (int i = 0; i < WAKU_MAX; ++i)
        ASSERT_NE(waku_new(), nullptr);
    EXPECT_EQ(waku_new(), nullptr);
    waku_free(nullptr);
}

TEST(WakuHan, HalfWidthForms)
{
    auto u = [](const char* two) { return uint16_t(uint8_t(two[0]) | uint8_t(two[1]) << 8); };
    EXPECT_EQ(waku_han_get(u("７")), u("7 "));
    EXPECT_EQ(waku_han_get(u("Ｚ")), u("Z "));
    EXPECT_EQ(waku_han_get(u("ン")), u("ﾝ "));
    EXPECT_EQ(waku_han_get(u("ガ")), u("ｶﾞ"));
    EXPECT_EQ(waku_han_get(u("ヴ")), u("ｳﾞ"));
    EXPECT_EQ(waku_han_get(u("ー")), u("- "));
    EXPECT_EQ(waku_han_get(u("麻")), 0);
}

TEST(WakuFont, PickBySize)
{
    draw_record& rec = draw_recorder_install();
    waku_font_init();
    struct row {
        int size;
        CFont* want;
    };
    const row rows[] = {{14, waku_font_small}, {15, waku_font_middle}, {20, waku_font_middle},
                        {21, waku_font_large}, {26, waku_font_large}};
    for (const row& r : rows) {
        waku_font_cur = waku_font_middle;
        waku_font_pick(r.size);
        EXPECT_EQ(waku_font_cur, r.want) << r.size;
    }
    waku_font_cur = waku_font_small;
    waku_font_pick(30);
    EXPECT_EQ(waku_font_cur, waku_font_small);
    EXPECT_EQ(waku_font_prev, waku_font_small);
    EXPECT_EQ(rec.live_textures, 3);
    waku_font_free();
    EXPECT_EQ(rec.live_textures, 0);
    draw_recorder_uninstall();
}

TEST_F(WakuTest, ListKeysPassToTheBarAtTheGridsEdges)
{
    waku* b = list_box();
    b->hit = hit_new(6, waku_item_cb);
    waku_hit_init(b, "BAR");
    for (int n = 0; n < 6; ++n)
        waku_item_add(b, n, uint32_t(n), 0, nullptr);
    hit_grid_link(b->hit);
    // The grid wraps downwards, so the bar only gets keys when an up or
    // down neighbour is missing: unlink the top row's up names.
    for (int n = 0; n < 3; ++n)
        b->hit->items[n].up[0] = 0;
    tate_bar bar{};
    tate_bar_init(&bar, 25, 40, 400, 0, 200, 5);
    bar.in_use = 1;
    g_KeyInputMode = 1;
    int out = -1;
    struct step {
        int current;
        uint32_t key;
        int pos_before;
        int answer, pos_after, out;
    };
    const step steps[] = {
        // Up on the top row at position 0: wraps to the end; the list asks
        // for the last page (position + 24).
        {1, HIT_UP, 0, TATE_BAR_MOVED, 39, 63},
        // Up on the top row further down: one step back.
        {1, HIT_UP, 10, TATE_BAR_MOVED, 9, -1},
        // Up on the bottom row: the list's own move, the bar stays.
        {4, HIT_UP, 10, TATE_BAR_SAME, 10, -1},
    };
    for (const step& s : steps) {
        b->hit->current = s.current;
        bar.pos = s.pos_before;
        g_BtnRepeat = s.key;
        g_HotkeyRepeat = 0;
        out = -1;
        waku_bar_key(b);
        EXPECT_EQ(waku_bar_ctrl(b, &bar, 0, 0, 0, 0, &out), s.answer) << s.pos_before;
        EXPECT_EQ(bar.pos, s.pos_after) << s.pos_before;
        EXPECT_EQ(out, s.out) << s.pos_before;
    }
    g_BtnRepeat = 0;
    g_HotkeyRepeat = 0;
    g_KeyInputMode = 0;
    tate_bar_free(&bar);
}

TEST_F(WakuTest, StringsWithoutATextObjectUseTheEngineFont)
{
    waku_font_init();
    waku* b = waku_new();
    waku_text_grid_set(b, 10, 3);  // font size 20: the middle font
    rec->calls.clear();
    waku_str_draw(b, 10, 4, "ＡＢ", 0);
    waku_str_draw(b, 0, 30, "ゲージ１x", 2);
    waku_str_draw(b, 0, 60, "ゲー", 1);
    std::vector<std::string> prints;
    for (const std::string& c : rec->calls)
        if (c.rfind("print", 0) == 0)
            prints.push_back(c);
    const std::vector<std::string> want = {
        // Twice a character, one pixel apart, for a bolder stroke.
        "print 20 11,4 Ａ", "print 20 10,4 Ａ", "print 20 31,4 Ｂ", "print 20 30,4 Ｂ",
        // Half-width forms, each byte half the font size, "ゲージ" tighter.
        "print 20 1,30 ｹﾞ", "print 20 0,30 ｹﾞ", "print 20 17,30 -", "print 20 16,30 -",
        "print 20 25,30 ｼﾞ", "print 20 24,30 ｼﾞ", "print 20 44,30 1", "print 20 43,30 1",
        "print 20 54,30 x", "print 20 53,30 x",
        // Pitch mode 1 keeps full-width characters and their full advance.
        "print 20 1,60 ゲ", "print 20 0,60 ゲ", "print 20 21,60 ー", "print 20 20,60 ー",
    };
    EXPECT_EQ(prints, want);
    EXPECT_EQ(waku_font_cur, waku_font_middle);  // restored after each string
    waku_font_free();
}
