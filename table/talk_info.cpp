// The table's info window and prompts (see talk_info.h).
#include "table/talk_info.h"

#include <cstring>

#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "table/table_blk.h"
#include "table/table_services.h"

// Runs the table's one info window out of a single global record: opening it takes a text target,
// two sprites and, for some styles, a frame texture of its own, and closing it gives them up and
// zeroes the record. The prompts build their string and go through talk_info_draw_on, which places
// the sprites at once. The text is drawn separately, by talk_info_text_cb, which finds the record
// through the target's owner. A caller with a new text must close the window first, or the text is
// ignored.
talk_info_rec g_talk_info;

namespace {

// The prompt with the count written in full-width digits for "%s".
void prompt(const char* fmt, int n, int style)
{
    char text[TALK_INFO_TEXT] = "";
    const char* at = std::strstr(fmt, "%s");
    if (!at) {
        talk_info_draw_on(fmt, style);
        return;
    }
    const size_t head = size_t(at - fmt);
    std::memcpy(text, fmt, head);
    text[head] = 0;
    fullwidth_num_cat(text, n, 0);
    // Skips the two bytes of "%s" and appends the rest within the room left: with n = 3, "＜あと%s回＞"
    // becomes "＜あと３回＞".
    sjis_copy(text + std::strlen(text), at + 2, int(sizeof text - std::strlen(text)));
    talk_info_draw_on(text, style);
}

}  // namespace

void talk_info_draw_on(const char* text, int style)
{
    talk_info_rec& t = g_talk_info;
    if (t.open)
        return;
    std::memset(&t, 0, sizeof t);
    t.open = 1;
    t.target = rend_new(1024, 1024, "r_setu");
    t.frame = spr_new();
    t.text_sprite = spr_new();
    if (style == 10)
        style = 11;
    t.style = style;
    if (style == 1) {
        t.w = 640;
        t.h = 110;
        t.frame_tex = tex_load("CID_MA_TALK_INFO3");
    } else if (style == 11) {
        t.w = 610;
        t.h = 256;
        t.frame_tex = tex_load("CID_MA_TALK_INFO2W");
    } else {
        // frame_tex stays null from the memset here, so talk_info_place falls back to the table's
        // shared texture and talk_info_draw_off does not free it.
        t.w = 540;
        t.h = 228;
    }
    sjis_copy(t.text, text ? text : "", TALK_INFO_TEXT);
    if (t.target) {
        t.target->draw_cb = talk_info_text_cb;
        t.target->owner = &t;
        t.target->dirty = 1;
    }
    talk_info_place();
}

void talk_info_draw_off()
{
    talk_info_rec& t = g_talk_info;
    if (!t.open)
        return;
    if (t.frame_tex)
        tex_free(t.frame_tex);
    spr_clear(t.frame);
    spr_clear(t.text_sprite);
    if (t.target)
        t.target->release = 2;
    std::memset(&t, 0, sizeof t);
}

void talk_info_title_set()
{
    // Has to follow the opening, which zeroes the title. Only style 11 draws it.
    if (g_talk_info.open)
        sjis_copy(g_talk_info.title, "アビリティ効果", TALK_INFO_TEXT);
}

void talk_info_place()
{
    talk_info_rec& t = g_talk_info;
    if (!t.open)
        return;
    int x = (1280 - t.w) / 2, y = 200;
    if (t.style == 1)
        y = 6;
    if (t.style == 2) {
        x = 1276 - t.w;
        y = 138;
    }
    // Layout 2 overrides the place of every style, so this test must come last. In other layouts a
    // style 0 box is centred at x = (1280 - 540) / 2 = 370, and style 2 sits at 1276 - 540 = 736.
    if (g_table_layout == 2) {
        x = 526;
        y = 304;
    }
    if (t.frame) {
        tex_slot* tex = t.frame_tex ? t.frame_tex : g_table_tex[TT_TALK_INFO];
        spr_set(t.frame, tex, x, y, 0, 0, 0, 0, 89);
        spr_tex_fit(t.frame);
        t.frame->visible = tex != nullptr;
    }
    if (t.text_sprite && t.target) {
        spr_set(t.text_sprite, t.target->slot, x + 12, y + 12, 0, 0, t.w, 228, 90);
        t.text_sprite->visible = 1;
        t.target->dirty = 1;
    }
}

void talk_info_text_cb(rend_obj* o)
{
    const talk_info_rec* t = o ? static_cast<const talk_info_rec*>(o->owner) : nullptr;
    if (!t)
        return;
    rend_text run{};
    run.scale_w = run.scale_h = 100;
    run.font = vg_font20;
    run.word0 = -1;
    run.colour = {255, 255, 255, 255};
    run.x_step = 20;
    int clear = 1;
    if (t->style == 11) {
        run.x = 20;
        run.y = 8;
        run.line_step = 20;
        run.chars = 27;
        sjis_copy(run.text, t->title, REND_TEXT_BYTES);
        rend_text_draw(o, &run, 1);
        // The title's draw was the clearing one; clearing again for the body would wipe the title.
        clear = 0;
        run.y = 40;
        run.line_step = 22;
    } else {
        run.x = 0;
        run.y = t->style == 1 ? 2 : -2;
        run.line_step = 22;
        run.chars = 24;
    }
    sjis_copy(run.text, t->text, REND_TEXT_BYTES);
    rend_text_draw(o, &run, clear);
}

void talk_info_sute_max(int n)
{
    prompt("まず、自分の牌から、いらない牌を最大%s牌まで選んでください！！（牌選択：左クリックかＥＮＴＥＲキー　最終決定：右クリックかＥＳＣキー）",
           n, 0);
}

void talk_info_tumo_sel(int n, int cancel)
{
    prompt(cancel ? "ツモる牌を選んでください。＜あと%s回＞CR右クリックかＥＳＣキーでキャンセルできます"
                  : "ツモる牌を選んでください。＜あと%s回＞",
           n, 1);
}

void talk_info_sute_max2(int n)
{
    prompt("自分の手牌から、いらない牌を最大%s牌まで選べます！！（牌選択：左クリックかＥＮＴＥＲキー　最終決定：右クリックかＥＳＣキー）",
           n, 0);
}

void talk_info_henkou_sel(int) { talk_info_draw_on("変更を加える牌を選んでください", 0); }

void talk_info_tumi_sel(int n) { prompt("次の配牌の時に積み込む牌を選んでください。＜あと%s枚可能＞", n, 1); }

void talk_info_hai_sel(int) { talk_info_draw_on("牌を選んでください", 1); }

void talk_info_reset() { std::memset(&g_talk_info, 0, sizeof g_talk_info); }
