// The auto button of the two-seat table (the card button while the player
// chooses a discard): drawn once a frame while the seats are asked to act
// and no table window is open. It lights only while the discard handler has
// armed it this frame, the hand cursor is up and the first seat's team holds
// a charge card; otherwise it shows black.
#include "app/spr.h"
#include "app/tex.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "table/bafu.h"
#include "table/table_services.h"

namespace {

constexpr int AUTO_X = 1164, AUTO_Y = 612, AUTO_SIZE = 100;
constexpr int AUTO_PRIORITY = 102;

}  // namespace

void auto_btn_draw()
{
    spr_entry* s = g_bafu.auto_btn;
    if (g_bafu.win_open)
        return;
    if (!s || g_mjgamechr_cnt > 2) {
        if (s)
            s->visible = 0;
        g_bafu.auto_hover = 0;
        g_bafu.auto_armed = 0;
        return;
    }
    g_bafu.auto_hover = g_MouseX >= AUTO_X && g_MouseX < AUTO_X + AUTO_SIZE && g_MouseY >= AUTO_Y &&
                        g_MouseY < AUTO_Y + AUTO_SIZE;
    tex_slot* t = g_bafu.auto_tex;
    const int w = t && t->pic_w > 0 ? t->pic_w : AUTO_SIZE;
    const int h = t && t->pic_h > 0 ? t->pic_h : AUTO_SIZE;
    spr_set(s, t, AUTO_X, AUTO_Y, 0, 0, w, h, AUTO_PRIORITY);
    s->visible = t != nullptr;
    const mjgamechr* first = g_mjgamechr_cnt > 0 ? g_mjgamechr[0] : nullptr;
    const bool charged = first && first->team && first->team->tnp_log_cnt != 0;
    if (!(g_bafu.auto_armed && charged))
        s->colour.r = s->colour.g = s->colour.b = 0;
    else if (!g_bafu.auto_hover)
        s->visible = 0;
    if (!g_bafu.hai_sel_on)
        s->colour.r = s->colour.g = s->colour.b = 0;
    g_bafu.auto_armed = 0;
}
