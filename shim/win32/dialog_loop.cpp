// The modal loop of a dialog a person answers: shown inside its owner's
// window over the dimmed last frame when the owner's graphics can show it
// (so it is seen in full screen too) and the dialog fits there, else in a
// window of its own centred over its owner (or the screen, as the boot
// dialog before any window). It
// takes the mouse, Tab,
// Space, the arrows, Return (the default button), Escape (Cancel) and typed
// text; every other window's events wait and are delivered after it ends.
#include <windows.h>

#include "cp932.h"
#include "win32/dialog_model.h"
#include "win32/sdl_window_link.h"

#include <SDL.h>

namespace shim::dlg {

namespace {

bool focusable(const Control& c)
{
    const Kind k = c.desc->kind;
    return c.enabled && k != Kind::Static && k != Kind::Group && k != Kind::Icon && k != Kind::Spin;
}

void move_focus(Dialog& d, int step)
{
    const int n = static_cast<int>(d.controls.size());
    for (int tries = 1; tries <= n; ++tries) {
        const int i = ((d.focus < 0 ? 0 : d.focus) + step * tries + n * 4) % n;
        if (focusable(d.controls[i])) {
            d.focus = i;
            return;
        }
    }
}

// Arrows inside a radio group move the choice; on a slider they move it; on
// an edit with a spin they step the spin.
void arrow(Dialog& d, int delta)
{
    if (d.focus < 0)
        return;
    Control& c = d.controls[d.focus];
    if (c.desc->kind == Kind::Slider) {
        set_slider(d, c.desc->id, c.pos + delta);
    } else if (c.desc->kind == Kind::Radio) {
        const int n = static_cast<int>(d.controls.size());
        for (int i = d.focus + delta; i >= 0 && i < n; i += delta) {
            Control& o = d.controls[i];
            if (o.desc->kind != Kind::Radio || o.group != c.group)
                break;
            if (o.enabled) {
                d.focus = i;
                click(d, o.desc->id);
                return;
            }
        }
    } else if (c.desc->kind == Kind::Edit) {
        for (Control& s : d.controls)
            if (s.desc->kind == Kind::Spin && s.desc->buddy == c.desc->id)
                spin_step(d, s.desc->id, delta < 0);
    }
}

void type_text(Dialog& d, const char* utf8)
{
    if (d.focus < 0 || d.controls[d.focus].desc->kind != Kind::Edit)
        return;
    Control& c = d.controls[d.focus];
    std::string add = utf8_to_cp932(utf8);
    if (c.desc->number) {
        std::string digits;
        for (char ch : add)
            if (ch >= '0' && ch <= '9')
                digits += ch;
        add = digits;
    }
    if (c.text.size() + add.size() < 256)
        set_text(d, c.desc->id, c.text + add);
}

void backspace(Dialog& d)
{
    if (d.focus < 0 || d.controls[d.focus].desc->kind != Kind::Edit)
        return;
    std::string t = d.controls[d.focus].text;
    if (t.empty())
        return;
    // Drop one character, two bytes when its last byte trails a lead byte.
    size_t i = 0, last = 0;
    while (i < t.size()) {
        last = i;
        const auto b = static_cast<unsigned char>(t[i]);
        i += ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < t.size() ? 2 : 1;
    }
    t.erase(last);
    set_text(d, d.controls[d.focus].desc->id, t);
}

void close_request(Dialog& d)
{
    if (!d.proc(d.handle, WM_CLOSE, 0, 0) && !d.ended)
        d.proc(d.handle, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void slider_from_x(Dialog& d, Control& c, int x)
{
    const int span = std::max(1, c.hi - c.lo);
    const int inner = std::max(1, c.desc->w - 12);
    const int rel = x - c.desc->x - 6;
    set_slider(d, c.desc->id, c.lo + (rel * span + inner / 2) / inner);
}

// Where the dialog shows: a window of its own (its picture at 0, 0), or
// inside its owner's window over the dimmed last frame at (x, y).
struct Host {
    SDL_Window* win = nullptr;
    bool inside = false;
    int x = 0, y = 0;
};

bool show(const Host& host, const Dialog& d)
{
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    render(d, px, w, h);
    if (host.inside)
        return shim_window_overlay_show(host.win, px.data(), w, h, host.x, host.y);
    SDL_Surface* target = SDL_GetWindowSurface(host.win);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (target && source) {
        SDL_BlitSurface(source, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(host.win);
    }
    if (source)
        SDL_FreeSurface(source);
    return true;
}

// Centres the dialog inside its owner's window (its title bar kept on the
// window when the window is smaller).
void centre_inside(Host& host, const Dialog& d)
{
    int ww = 0, wh = 0;
    SDL_GetWindowSize(host.win, &ww, &wh);
    host.x = std::max(0, (ww - d.desc->width) / 2);
    host.y = std::max(0, (wh - d.desc->height - kTitleHeight) / 2);
}

}  // namespace

void run_interactive(Dialog& d)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        d.ended = true;
        d.result = -1;
        return;
    }
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    render(d, px, w, h);
    Host host;
    SDL_Window* owner = shim_sdl_window_of(d.owner);
    int owner_w = 0, owner_h = 0;
    if (owner)
        SDL_GetWindowSize(owner, &owner_w, &owner_h);
    // Inside the owner when it fits there (a small window keeps a large
    // dialog in a window of its own, so none of it is cut off).
    if (owner && shim_window_has_overlay(owner) && w <= owner_w && h <= owner_h) {
        host.win = owner;
        host.inside = true;
        centre_inside(host, d);
        if (!show(host, d))
            host = Host{};
    }
    if (!host.win) {
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        if (owner) {
            int ox = 0, oy = 0, ow = 0, oh = 0;
            SDL_GetWindowPosition(owner, &ox, &oy);
            SDL_GetWindowSize(owner, &ow, &oh);
            x = ox + (ow - w) / 2;
            y = oy + (oh - h) / 2;
        }
        const std::string title = cp932_to_utf8(d.desc->title);
        host.win = SDL_CreateWindow(title.c_str(), x, y, w, h,
                                    SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SHOWN);
        if (!host.win) {
            d.ended = true;
            d.result = -1;
            return;
        }
        SDL_RaiseWindow(host.win);
        show(host, d);
    }
    const Uint32 id = SDL_GetWindowID(host.win);
    const bool text_was_on = SDL_IsTextInputActive() == SDL_TRUE;
    SDL_StartTextInput();
    std::vector<SDL_Event> waiting;
    bool drag_title = false;
    int drag_x = 0, drag_y = 0;
    bool drag_slider = false;
    while (!d.ended) {
        shim_hangup_to_quit();
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 100))
            continue;
        Uint32 event_window = 0;
        switch (e.type) {
        case SDL_WINDOWEVENT: event_window = e.window.windowID; break;
        case SDL_KEYDOWN: case SDL_KEYUP: event_window = e.key.windowID; break;
        case SDL_TEXTINPUT: event_window = e.text.windowID; break;
        case SDL_MOUSEMOTION: event_window = e.motion.windowID; break;
        case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: event_window = e.button.windowID; break;
        case SDL_MOUSEWHEEL: event_window = e.wheel.windowID; break;
        case SDL_QUIT: close_request(d); continue;
        default: waiting.push_back(e); continue;
        }
        if (event_window != id) {
            // Another window's input waits; its window events (exposure,
            // focus) are delivered after the dialog.
            if (e.type == SDL_WINDOWEVENT)
                waiting.push_back(e);
            continue;
        }
        // Mouse positions relative to the dialog's picture.
        int mx = 0, my = 0;
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
            mx = e.button.x - host.x;
            my = e.button.y - host.y;
        } else if (e.type == SDL_MOUSEMOTION) {
            mx = e.motion.x - host.x;
            my = e.motion.y - host.y;
        }
        switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                close_request(d);
            else if (host.inside && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                centre_inside(host, d);
            else if (host.inside)
                waiting.push_back(e);  // the game sees its window's changes after the dialog
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode k = e.key.keysym.sym;
            const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            if (k == SDLK_TAB) {
                move_focus(d, shift ? -1 : 1);
            } else if (k == SDLK_ESCAPE) {
                d.proc(d.handle, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
                const bool on_button = d.focus >= 0 && d.controls[d.focus].desc->kind == Kind::Button;
                const int button = on_button ? d.controls[d.focus].desc->id : default_button(d);
                if (!click(d, button))
                    d.proc(d.handle, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            } else if (k == SDLK_SPACE) {
                if (d.focus >= 0 && d.controls[d.focus].desc->kind != Kind::Edit)
                    click(d, d.controls[d.focus].desc->id);
            } else if (k == SDLK_LEFT || k == SDLK_UP) {
                arrow(d, -1);
            } else if (k == SDLK_RIGHT || k == SDLK_DOWN) {
                arrow(d, 1);
            } else if (k == SDLK_BACKSPACE) {
                backspace(d);
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (e.text.text[0] != ' ' || (d.focus >= 0 && d.controls[d.focus].desc->kind == Kind::Edit))
                type_text(d, e.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.button != SDL_BUTTON_LEFT)
                break;
            if (my >= 0 && my < kTitleHeight && mx >= 0 && mx < w) {
                drag_title = true;
                drag_x = mx;
                drag_y = my;
                break;
            }
            const int i = control_at(d, mx, my);
            if (i < 0 || !d.controls[i].enabled)
                break;
            Control& c = d.controls[i];
            if (focusable(c))
                d.focus = i;
            if (c.desc->kind == Kind::Slider) {
                drag_slider = true;
                slider_from_x(d, c, mx);
            } else if (c.desc->kind == Kind::Spin) {
                spin_step(d, c.desc->id, my - kTitleHeight < c.desc->y + c.desc->h / 2);
            } else if (c.desc->kind != Kind::Edit) {
                d.pressed = i;
            }
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT)
                break;
            drag_title = drag_slider = false;
            const int i = control_at(d, mx, my);
            const int was = d.pressed;
            d.pressed = -1;
            if (was >= 0 && i == was)
                click(d, d.controls[i].desc->id);
            break;
        }
        case SDL_MOUSEMOTION:
            if (drag_title && host.inside) {
                host.x += mx - drag_x;
                host.y += my - drag_y;
            } else if (drag_title) {
                int wx = 0, wy = 0;
                SDL_GetWindowPosition(host.win, &wx, &wy);
                SDL_SetWindowPosition(host.win, wx + mx - drag_x, wy + my - drag_y);
            } else if (drag_slider && d.focus >= 0) {
                slider_from_x(d, d.controls[d.focus], mx);
            }
            break;
        default: break;
        }
        if (!d.ended)
            show(host, d);
    }
    if (!host.inside)
        SDL_DestroyWindow(host.win);
    if (!text_was_on)
        SDL_StopTextInput();
    for (SDL_Event& e : waiting)
        SDL_PushEvent(&e);
}

}  // namespace shim::dlg
