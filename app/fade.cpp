// Fades and screen capture: the timing state machine (240 units of 1/960 s,
// done at the first update past the end), the rectangle of the fade colour
// and the captured frame shown on top of later frames.
#include "app/fade.h"

#include "app/draw_link.h"
#include "app/game_main.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"

#include <cstring>

fade_state_t fade_state;

namespace {
constexpr int PRIM_VERTICES = 16;

// The frame as drawn before the fade, while a fade of a 1280 x 720 back
// buffer is drawn by dimming it, and whether the presentation step already
// dimmed this frame. While a screen keeps its render targets (the table,
// which fades out and in at every hand's end) the copy's texture stays for
// the next fade: making it anew took fresh memory (8 MB) in a fade's first
// frame, and letting it go gave the heap back. Otherwise it stays through a
// short black (a screen let go of and the next set up under it: a match's
// end is black for twelve frames) for the fade in after it, and goes once no
// fade dims or the screen has been black for longer. At a fade's end it
// stays for one frame more: the frame that shows the screen undimmed is the
// copy's own picture, which the device shows by drawing the copy alone.
tex_slot* dim_copy;
bool dim_done;
constexpr int kDimKeptBlackFrames = 20;
int black_frames;     // frames drawn black in a row
int undimmed_frames;  // frames no fade dimmed in a row

void dim_release()
{
    tex_free(dim_copy);
    dim_copy = nullptr;
}

void capture_release()
{
    tex_free(fade_state.capture);
    fade_state.capture = nullptr;
}

void fade_start(uint8_t mode)
{
    fade_state.mode = mode;
    fade_state.elapsed = 0;
    fade_state.duration = FADE_DURATION;
    fade_state.r = fade_state.g = fade_state.b = 0;
    fade_state.done = 0;
    fade_state.step = logic_tick();
}

void capture_start(bool keep)
{
    fade_state.mode = FADE_CAPTURE_SHOW;
    fade_state.elapsed = 0;
    fade_state.duration = FADE_CAPTURE_DURATION;
    fade_state.r = fade_state.g = fade_state.b = 255;
    fade_state.done = 0;
    fade_state.capture_alpha = 255;
    if (!keep)
        capture_release();
    fade_state.step = logic_tick();
}

// Virtual screen and render target after the fade's own drawing.
void restore_screen(int bw, int bh)
{
    if (sys_file.letterbox)
        draw_link.set_virtual_screen(1280, 720);
    else
        draw_link.set_virtual_screen(bw, bh);
    draw_link.set_render_target_back_buffer();
}
}  // namespace

void fade_init()
{
    if (!fade_state.prim)
        fade_state.prim = draw_link.prim_create(PRIM_VERTICES);
    int w = 1280, h = 720;
    draw_link.back_buffer_size(&w, &h);
    fade_state.rect_w = w;
    fade_state.rect_h = h;
    fade_state.mode = FADE_OFF;
    fade_state.drawing = 0;
    fade_state.done = 0;
    fade_state.capture = nullptr;
    fade_state.duration = FADE_DURATION;
}

void fade_free()
{
    capture_release();
    dim_release();
    dim_done = false;
    black_frames = 0;
    undimmed_frames = 0;
    if (fade_state.prim)
        draw_link.prim_release(fade_state.prim);
    std::memset(&fade_state, 0, sizeof fade_state);
}

int fade_in()
{
    fade_start(FADE_IN);
    fade_state.drawing = 0;
    return fade_state.step;
}

int fade_out()
{
    fade_start(FADE_OUT);
    return fade_state.step;
}

void fade_cap_out() { capture_start(false); }

void fade_cap_get()
{
    fade_state.mode = FADE_CAPTURE_ONLY;
    capture_release();
    fade_state.step = logic_tick();
}

void fade_cap_set() { capture_start(true); }

void fade_cap_clr() { capture_release(); }

void fade_clr()
{
    fade_state.mode = FADE_OFF;
    fade_state.drawing = 0;
    fade_state.step = logic_tick();
    capture_release();
}

void fade_cap_end()
{
    fade_state.mode = FADE_OFF;
    fade_state.drawing = 0;
    capture_release();
    fade_state.done = 1;
    fade_state.step = logic_tick();
}

void fade_rect_add(float x, float y, float w, float h, uint32_t argb)
{
    const prim_vertex tl = {x, y, 0, 1, argb, 0, 0};
    const prim_vertex tr = {x + w, y, 0, 1, argb, 0, 0};
    const prim_vertex br = {x + w, y + h, 0, 1, argb, 0, 0};
    const prim_vertex bl = {x, y + h, 0, 1, argb, 0, 0};
    const prim_vertex two[6] = {tl, tr, bl, tr, br, bl};
    draw_link.prim_push(fade_state.prim, two, 2);
}

void fade_ctrl()
{
    // The timing runs even without a primitive: screens wait for the done
    // flag, and a fade that never ended would hold them for ever.
    if (fade_state.mode == FADE_OFF)
        return;
    if (fade_state.prim)
        draw_link.prim_begin(fade_state.prim);
    fade_state.elapsed += fade_state.step;
    if (fade_state.elapsed > fade_state.duration) {
        fade_state.elapsed = fade_state.duration;
        fade_state.done = 1;
    }
    const int a = int(int64_t(fade_state.elapsed) * 255 / fade_state.duration);
    fade_state.drawing = 1;
    int alpha;
    switch (fade_state.mode) {
    case FADE_IN:
        if (a >= 255) {
            fade_state.drawing = 0;
            return;
        }
        alpha = 255 - a;
        break;
    case FADE_OUT:
        alpha = a;
        break;
    case FADE_HOLD_BLACK:
        alpha = 255;
        break;
    default:  // the capture modes draw no rectangle
        return;
    }
    fade_state.alpha = uint8_t(alpha);
    if (!fade_state.prim)
        return;
    const uint32_t argb = uint32_t(alpha) << 24 | uint32_t(fade_state.r) << 16 | uint32_t(fade_state.g) << 8 |
                          fade_state.b;
    fade_rect_add(0, 0, float(fade_state.rect_w), float(fade_state.rect_h), argb);
    draw_link.prim_end(fade_state.prim);
}

int fade_dim_alpha()
{
    if (!fade_state.drawing || !fade_state.prim || fade_state.r || fade_state.g || fade_state.b)
        return -1;
    if (fade_state.mode != FADE_IN && fade_state.mode != FADE_OUT && fade_state.mode != FADE_HOLD_BLACK)
        return -1;
    return fade_state.alpha;
}

void fade_dim_done() { dim_done = true; }

namespace {

// A copy of the back buffer shown over it as the capture is shown: drawn
// size, source and place by the back buffer's size and the letterbox option.
spr_entry screen_sprite(tex_slot* tex, int bw, int bh, uint8_t alpha)
{
    spr_entry shot{};
    shot.in_use = 1;
    shot.visible = 1;
    shot.blend = 1;
    shot.scale_x = shot.scale_y = 100;
    shot.colour = {255, 255, 255, alpha};
    shot.tex = tex;
    const int vw = int(sys_file.visible_width);
    const int vh = int(sys_file.visible_height);
    if (bw == 1280 && bh == 720) {
        shot.w = 2048;
        shot.h = vh * 1024 / 720;
        shot.uw = 1280;
        shot.vh = 720;
        shot.y = (720 - vh) / 2;
    } else if (sys_file.letterbox) {
        shot.w = pow2_span(bw);
        shot.h = pow2_span(bh);
        shot.uw = bw;
        shot.vh = bh;
    } else {
        shot.w = bw;
        shot.h = bh;
        shot.uw = vw;
        shot.vh = vh;
        shot.y = (vh - bh) / 2;
    }
    return shot;
}

// A fade over a 1280 x 720 frame drawn as the frame's copy dimmed, in one
// opaque pass, instead of the frame and a rectangle blended over it: the
// copy is taken only where the frame changed, and nothing under the dimmed
// copy has to be drawn again while the picture stands. False when the frame
// is already copied for the presentation or the copy keeps an alpha of its
// own; the rectangle is drawn then.
bool dim_frame(int bw, int bh)
{
    const int alpha = fade_dim_alpha();
    if (alpha < 0 || alpha == 255 || bw != 1280 || bh != 720 || sys_file.visible_height != 720 ||
        spr_frame_copied() || !draw_link.texture_opaque)
        return false;
    dim_copy = tex_screen_get(dim_copy);
    if (!dim_copy || !dim_copy->texture || !draw_link.texture_opaque(dim_copy->texture))
        return false;
    spr_entry shot = screen_sprite(dim_copy, bw, bh, uint8_t(alpha));
    shot.blend = SPR_BLEND_DIM;
    spr_draw(&shot);
    return true;
}

}  // namespace

void fade_draw()
{
    const bool dimmed = dim_done;
    dim_done = false;
    const int dim = fade_dim_alpha();
    black_frames = dim == 255 ? black_frames + 1 : 0;
    undimmed_frames = dim < 0 ? undimmed_frames + 1 : 0;
    if ((undimmed_frames > 1 || black_frames > kDimKeptBlackFrames) && !tex_targets_kept())
        dim_release();
    if (!fade_state.drawing)
        return;
    int bw = 1280, bh = 720;
    draw_link.back_buffer_size(&bw, &bh);
    draw_link.set_virtual_screen(bw, bh);
    draw_link.set_render_target_back_buffer();
    switch (fade_state.mode) {
    case FADE_IN:
    case FADE_OUT:
    case FADE_HOLD_BLACK:
        if (!fade_state.prim || dimmed || dim_frame(bw, bh))
            break;
        draw_link.fade_stages();
        draw_link.set_texture_filter(false);
        draw_link.prim_render(fade_state.prim);
        break;
    case FADE_CAPTURE_SHOW:
    case FADE_CAPTURE_ONLY: {
        fade_state.done = 0;
        if (!fade_state.capture) {
            fade_state.capture = tex_screen_get();
            fade_state.done = 1;
        }
        if (fade_state.mode == FADE_CAPTURE_ONLY)
            break;
        spr_entry shot = screen_sprite(fade_state.capture, bw, bh, fade_state.capture_alpha);
        spr_draw(&shot);
        break;
    }
    default:
        break;
    }
    restore_screen(bw, bh);
}
