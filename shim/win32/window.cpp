// Windows, their classes and the message queue, on SDL. Each window of the
// program is an SDL window; SDL's events become window messages in one
// process-wide queue, as an ANSI Win32 program would receive them. Owns the
// class and window tables, the queue, the key and mouse state and the
// recorded message boxes.
#include <windows.h>

#include "cp932.h"
#include "d3d9_shim.h"
#include "dinput/key_codes.h"
#include "dsound/mixer.h"
#include "shim_hooks.h"
#include "win32/dialog_model.h"
#include "win32/display_link.h"
#include "win32/input_state.h"
#include "win32/sdl_window_link.h"

#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

struct WindowClass {
    std::string name;
    WNDPROC proc;
    UINT style;
};

struct Window {
    HWND handle = nullptr;
    WNDPROC proc = nullptr;
    UINT class_style = 0;
    SDL_Window* sdl = nullptr;
    std::string title;
    DWORD style = 0;
    HMENU menu = nullptr;
    RECT outer{};
    bool full_screen = false;
    bool ime_detached = false;  // ImmAssociateContext(window, null): no text input
    // Full screen: the size the program gave the window. The picture of that
    // size is fitted into the screen (bars where the shapes differ), and
    // mouse positions are turned back into it.
    int logical_w = 0, logical_h = 0;
    bool own_mode = false;  // full screen at a mode of its own, not the desktop's
    int menu_hover = -1;    // the menu bar's item under the mouse
};

// Where a picture of the logical size lands in a real area, its shape kept.
struct Fit {
    double scale = 1.0;
    double x = 0.0, y = 0.0;
};
Fit fit_of(int logical_w, int logical_h, int real_w, int real_h)
{
    Fit f;
    if (logical_w <= 0 || logical_h <= 0 || real_w <= 0 || real_h <= 0)
        return f;
    f.scale = std::min(static_cast<double>(real_w) / logical_w, static_cast<double>(real_h) / logical_h);
    f.x = (real_w - logical_w * f.scale) / 2.0;
    f.y = (real_h - logical_h * f.scale) / 2.0;
    return f;
}

// Frame sizes reported by GetSystemMetrics (the classic Windows values); the
// client area is the outer size less exactly these, so a program that adds
// them gets the client size it asked for.
constexpr int kEdge = 2, kFixedFrame = 3, kBorder = 1, kCaption = 23, kMenu = 20;

// Key events kept for the keyboard's buffered data when nobody reads them.
constexpr size_t kKeyEventsKept = 256;

struct State {
    bool video = false;
    std::vector<WindowClass> classes;
    std::map<uintptr_t, Window> windows;
    uintptr_t next_id = 0x10010;
    std::deque<MSG> queue;
    bool quit_posted = false;
    int quit_code = 0;
    bool active = false;
    BYTE vk[256] = {};
    // Presses of each virtual key not yet answered by GetAsyncKeyState (a
    // double click at most: an old backlog of clicks is not replayed).
    BYTE presses[256] = {};
    bool scancode[SDL_NUM_SCANCODES] = {};
    // The keyboard's presses and releases in the order they came, for the
    // keyboard's buffered data: a press and its release that both fall
    // between two reads of the key state are still told.
    std::deque<ShimKeyEvent> key_events;
    POINT mouse{0, 0};
    std::deque<int> box_answers;
    std::vector<ShimMessageBox> boxes;
};

State& st()
{
    static State s;
    return s;
}

Window* find_window(HWND hwnd)
{
    auto it = st().windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == st().windows.end() ? nullptr : &it->second;
}

Window* window_of_sdl_id(Uint32 id)
{
    for (auto& [key, w] : st().windows)
        if (w.sdl && SDL_GetWindowID(w.sdl) == id)
            return &w;
    return nullptr;
}

Window* main_window()
{
    return st().windows.empty() ? nullptr : &st().windows.begin()->second;
}


std::string to_utf8(const char* cp932)
{
    if (!cp932)
        return {};
    std::string out;
    if (!cp932_to_utf8(cp932, out))
        return cp932;
    return out;
}

int frame_width(DWORD style) { return (style & WS_CAPTION) ? kEdge + kFixedFrame + kBorder : 0; }

int frame_height(DWORD style, bool menu)
{
    int h = (style & WS_CAPTION) ? kEdge + kFixedFrame + kBorder + kCaption : 0;
    return h + (menu ? kMenu : 0);
}

// Rows of the menu bar the SDL window holds above the client area: a
// captioned window with a menu draws its bar there, as Windows puts it
// outside the client area. In full screen the bar is drawn over the picture
// instead, while the program keeps the menu attached.
int bar_rows(bool menu, DWORD style, bool full_screen)
{
    return menu && (style & WS_CAPTION) && !full_screen ? kMenu : 0;
}
int bar_rows(const Window& w) { return bar_rows(w.menu != nullptr, w.style, w.full_screen); }

// Where the bar's rows start in the SDL window's own coordinates, when the
// mouse at y is on the bar.
bool on_menu_bar(const Window& w, int y)
{
    if (!w.menu)
        return false;
    if (bar_rows(w))
        return y < kMenu;
    return w.full_screen && y < kMenu;
}

// Full screen: where the client area lies in the SDL window of rw x rh. The
// picture of the program's size is fitted into the screen; while the menu
// bar is down, the client area lies below it and is that much lower, as
// Windows lays a menu out, and the program's picture is fitted below the bar.
struct ClientPlace {
    Fit fit;
    int top = 0;  // rows of the bar above the fitted area
};
ClientPlace full_screen_place(const Window& w, int rw, int rh)
{
    ClientPlace p;
    p.top = w.menu ? kMenu : 0;
    p.fit = fit_of(w.logical_w, w.logical_h - p.top, rw, rh - p.top);
    p.fit.y += p.top;
    return p;
}

void post(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

void menu_bar_click(Window& w, int x)
{
    const int item = shim::dlg::menu_item_at(w.menu, x);
    const shim::dlg::MenuDesc* m = shim::dlg::menu_desc(w.menu);
    if (item < 0 || !m)
        return;
    const UINT id = static_cast<UINT>(m->items[item].id);
    if (!shim::dlg::menu_item_grayed(w.menu, id))
        post(w.handle, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void post(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wparam;
    m.lParam = lparam;
    m.time = SDL_GetTicks();
    m.pt = st().mouse;
    st().queue.push_back(m);
}

void set_vk(int vk, bool down)
{
    if (vk <= 0 || vk > 255)
        return;
    BYTE& b = st().vk[vk];
    if (down && !(b & 0x80)) {
        b ^= 0x01;  // the toggle bit flips on every press
        BYTE& presses = st().presses[vk];
        presses = static_cast<BYTE>(std::min(presses + 1, 2));
    }
    b = static_cast<BYTE>(down ? (b | 0x80) : (b & ~0x80));
}

// VK_SHIFT, VK_CONTROL and VK_MENU follow either of their two keys.
void update_generic_vks()
{
    const BYTE* v = st().vk;
    set_vk(VK_SHIFT, (v[VK_LSHIFT] | v[VK_RSHIFT]) & 0x80);
    set_vk(VK_CONTROL, (v[VK_LCONTROL] | v[VK_RCONTROL]) & 0x80);
    set_vk(VK_MENU, (v[VK_LMENU] | v[VK_RMENU]) & 0x80);
}

void release_all_keys()
{
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        st().scancode[sc] = false;
    st().key_events.clear();
    for (BYTE& b : st().vk)
        b &= 0x01;
    std::fill(std::begin(st().presses), std::end(st().presses), BYTE{0});
}

// SDL's text input (and with it the input method) runs only while the
// focused window has an input context: a detached one gets its keys raw.
void text_input_follow(const Window& w)
{
    if (w.ime_detached)
        SDL_StopTextInput();
    else
        SDL_StartTextInput();
}

void set_active(HWND hwnd, bool active)
{
    if (active)
        if (auto it = st().windows.find(reinterpret_cast<uintptr_t>(hwnd)); it != st().windows.end())
            text_input_follow(it->second);
    if (st().active == active)
        return;
    st().active = active;
    if (!active)
        release_all_keys();
    post(hwnd, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

void translate_key(const SDL_KeyboardEvent& e, HWND hwnd)
{
    const bool down = e.type == SDL_KEYDOWN;
    const int sc = e.keysym.scancode;
    if (sc > 0 && sc < SDL_NUM_SCANCODES) {
        // The keyboard's own repeats are no presses.
        const uint8_t dik = shim_dik_of_scancode(sc);
        if (st().scancode[sc] != down && dik) {
            auto& events = st().key_events;
            if (events.size() >= kKeyEventsKept)
                events.pop_front();
            events.push_back(ShimKeyEvent{dik, down, SDL_GetTicks()});
        }
        st().scancode[sc] = down;
    }
    const int vk = shim_vk_of_scancode(sc);
    if (vk == 0)
        return;
    set_vk(vk, down);
    update_generic_vks();
    const bool alt = (st().vk[VK_MENU] & 0x80) != 0;
    const bool sys = alt || vk == VK_F10;
    const LPARAM lparam = static_cast<LPARAM>((shim_dik_of_scancode(sc) & 0x7F) << 16) |
                          (down ? 1 : static_cast<LPARAM>(0xC0000001u));
    const WPARAM generic = vk == VK_LSHIFT || vk == VK_RSHIFT       ? VK_SHIFT
                           : vk == VK_LCONTROL || vk == VK_RCONTROL ? VK_CONTROL
                           : vk == VK_LMENU || vk == VK_RMENU       ? VK_MENU
                                                                    : static_cast<WPARAM>(vk);
    post(hwnd, down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP), generic,
         lparam);
    // What TranslateMessage makes of the control keys.
    if (down && (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE))
        post(hwnd, WM_CHAR, static_cast<WPARAM>(vk), lparam);
}

// A position in the SDL window as the program sees it in its client area.
POINT client_point(HWND hwnd, int x, int y)
{
    auto it = st().windows.find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == st().windows.end())
        return POINT{x, y};
    if (!it->second.full_screen || it->second.logical_w <= 0)
        return POINT{x, y - bar_rows(it->second)};
    const Window& w = it->second;
    int rw = 0, rh = 0;
    SDL_GetWindowSize(w.sdl, &rw, &rh);
    const Fit f = full_screen_place(w, rw, rh).fit;
    return POINT{static_cast<LONG>(std::floor((x - f.x) / f.scale)), static_cast<LONG>(std::floor((y - f.y) / f.scale))};
}

void translate_mouse_button(const SDL_MouseButtonEvent& e, HWND hwnd, UINT class_style)
{
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    int vk = 0;
    UINT base = 0;
    switch (e.button) {
    case SDL_BUTTON_LEFT: vk = VK_LBUTTON; base = WM_LBUTTONDOWN; break;
    case SDL_BUTTON_RIGHT: vk = VK_RBUTTON; base = WM_RBUTTONDOWN; break;
    case SDL_BUTTON_MIDDLE: vk = VK_MBUTTON; base = WM_MBUTTONDOWN; break;
    default: return;
    }
    set_vk(vk, down);
    st().mouse = client_point(hwnd, e.x, e.y);
    UINT message = base + (down ? 0 : 1);
    if (down && (class_style & CS_DBLCLKS) && e.clicks >= 2 && e.clicks % 2 == 0)
        message = base + 2;
    post(hwnd, message, 0, MAKELONG(st().mouse.x, st().mouse.y));
}

void translate(const SDL_Event& e)
{
    Window* w = nullptr;
    switch (e.type) {
    case SDL_WINDOWEVENT: w = window_of_sdl_id(e.window.windowID); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: w = window_of_sdl_id(e.key.windowID); break;
    case SDL_MOUSEMOTION: w = window_of_sdl_id(e.motion.windowID); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: w = window_of_sdl_id(e.button.windowID); break;
    case SDL_MOUSEWHEEL: w = window_of_sdl_id(e.wheel.windowID); break;
    default: break;
    }
    if (!w)
        w = main_window();
    if (!w)
        return;
    const HWND hwnd = w->handle;
    switch (e.type) {
    case SDL_QUIT: post(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: set_active(hwnd, true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: set_active(hwnd, false); break;
        case SDL_WINDOWEVENT_MOVED: post(hwnd, WM_MOVE, 0, MAKELONG(e.window.data1, e.window.data2)); break;
        case SDL_WINDOWEVENT_LEAVE: w->menu_hover = -1; break;
        case SDL_WINDOWEVENT_CLOSE: post(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: translate_key(e.key, hwnd); break;
    case SDL_TEXTINPUT: {
        std::string bytes;
        if (utf8_to_cp932(e.text.text, bytes))
            for (unsigned char c : bytes)
                post(hwnd, WM_CHAR, c, 1);
        break;
    }
    case SDL_MOUSEMOTION: {
        w->menu_hover = on_menu_bar(*w, e.motion.y) ? shim::dlg::menu_item_at(w->menu, e.motion.x) : -1;
        st().mouse = client_point(hwnd, e.motion.x, e.motion.y);
        // Windows makes one move message from any number of moves: replace a
        // queued one rather than let the queue grow.
        const LPARAM lparam = MAKELONG(st().mouse.x, st().mouse.y);
        for (MSG& m : st().queue)
            if (m.message == WM_MOUSEMOVE && m.hwnd == hwnd) {
                m.lParam = lparam;
                return;
            }
        post(hwnd, WM_MOUSEMOVE, 0, lparam);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (on_menu_bar(*w, e.button.y)) {
            // The bar takes its own clicks; the program sees WM_COMMAND.
            if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
                menu_bar_click(*w, e.button.x);
                // The command runs (a dialog, the display switch) before the
                // pointer moves again: the item is not left lit meanwhile.
                w->menu_hover = -1;
            }
            break;
        }
        translate_mouse_button(e.button, hwnd, w->class_style);
        break;
    case SDL_MOUSEWHEEL: {
        int notches = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        const auto delta = static_cast<SHORT>(notches * WHEEL_DELTA);
        post(hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(delta)) << 16, MAKELONG(st().mouse.x, st().mouse.y));
        break;
    }
    default: break;
    }
}

// A hang-up of the terminal asks the program to close, as SIGTERM and
// SIGINT do: the flag becomes SDL_QUIT, as SDL turns those.
volatile sig_atomic_t g_hangup = 0;

void on_hangup(int) { g_hangup = 1; }

void hangup_closes()
{
    struct sigaction now {};
    // A hang-up ignored on purpose (nohup) stays ignored.
    if (sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler != SIG_DFL)
        return;
    struct sigaction act {};
    act.sa_handler = on_hangup;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &act, nullptr);
}

// Xlib's answer to a lost connection (its I/O error handler) is exit(), whose
// handlers include SDL_Quit, which waits on the dead connection for ever.
// Ours ends the process at once, once the saves in flight have ended.
struct XDisplayOpaque;
using XIOErrorHandlerFn = int (*)(XDisplayOpaque*);

int on_display_lost(XDisplayOpaque*)
{
    shim_end_now(SHIM_EXIT_DISPLAY_LOST, "the connection to the display was lost");
}

void display_loss_ends()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return;
    // The Xlib SDL has loaded (no header of it here: its names meet ours).
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11)
        return;
    using SetFn = XIOErrorHandlerFn (*)(XIOErrorHandlerFn);
    if (auto set = reinterpret_cast<SetFn>(dlsym(x11, "XSetIOErrorHandler")))
        set(on_display_lost);
    dlclose(x11);  // still loaded: SDL holds it
}

int default_button(UINT type)
{
    const UINT kind = type & 0x0F;
    const int defbutton = static_cast<int>((type >> 8) & 0x0F);
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},         // MB_OK
        {IDOK, IDCANCEL, IDOK},     // MB_OKCANCEL
        {3, 4, 5},                  // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},    // MB_YESNOCANCEL
        {IDYES, IDNO, IDYES},       // MB_YESNO
        {4, IDCANCEL, 4},           // MB_RETRYCANCEL
    };
    if (kind > 5)
        return IDOK;
    return buttons[kind][defbutton < 3 ? defbutton : 0];
}

}  // namespace

// --- shim-internal ---------------------------------------------------------

bool shim_video_ready() { return st().video; }

void shim_hangup_to_quit()
{
    if (!g_hangup)
        return;
    g_hangup = 0;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

bool shim_video_start()
{
    if (st().video)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
        return false;
    }
    st().video = true;
    // The display and its libraries close with the process, the sound's
    // waits for a frame let go of first.
    std::atexit([] {
        shim_mixer::release_waits();
        SDL_Quit();
    });
    display_loss_ends();
    hangup_closes();
    // What the dialogs, the boxes and the cursor ask of the display.
    shim_display_link.headless = [] {
        const char* driver = SDL_GetCurrentVideoDriver();
        return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    };
    shim_display_link.run_dialog = shim::dlg::run_interactive;
    shim_display_link.cursor_show = [](bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); };
    return true;
}


bool shim_scancode_down(int scancode)
{
    return scancode > 0 && scancode < SDL_NUM_SCANCODES && st().scancode[scancode];
}

bool shim_app_active() { return st().active; }

bool shim_key_event_take(ShimKeyEvent* event)
{
    auto& events = st().key_events;
    if (events.empty())
        return false;
    if (event)
        *event = events.front();
    events.pop_front();
    return true;
}

void shim_key_events_clear() { st().key_events.clear(); }

POINT shim_mouse_position() { return st().mouse; }

void shim_post_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) { post(hwnd, msg, wparam, lparam); }

bool shim_message_waiting(HWND hwnd, UINT msg, WPARAM wparam)
{
    for (const MSG& m : st().queue)
        if (m.hwnd == hwnd && m.message == msg && m.wParam == wparam)
            return true;
    return false;
}

void shim_pump_events()
{
    shim_socket_poll();
    if (!st().video)
        return;
    shim_hangup_to_quit();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        translate(e);
}

// --- classes and windows -----------------------------------------------------

ATOM RegisterClassExA(const WNDCLASSEXA* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    for (const WindowClass& c : st().classes)
        if (c.name == wc->lpszClassName)
            return 0;  // already registered
    st().classes.push_back({wc->lpszClassName, wc->lpfnWndProc, wc->style});
    return static_cast<ATOM>(0xC000 + st().classes.size());
}

BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE)
{
    if (!class_name)
        return FALSE;
    auto& classes = st().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it)
        if (it->name == class_name) {
            classes.erase(it);
            return TRUE;
        }
    return FALSE;
}

HWND CreateWindowExA(DWORD, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU menu, HINSTANCE, LPVOID)
{
    const WindowClass* cls = nullptr;
    for (const WindowClass& c : st().classes)
        if (class_name && c.name == class_name)
            cls = &c;
    if (!cls || !shim_video_start())
        return nullptr;

    const int client_w = width - frame_width(style);
    const int client_h = height - frame_height(style, menu != nullptr);
    if (client_w <= 0 || client_h <= 0)
        return nullptr;
    const std::string utf8_title = to_utf8(title);
    const int bar = bar_rows(menu != nullptr, style, false);
    // The in-memory Direct3D device shows nothing through the window: its
    // window is made without OpenGL, which spares loading the GL driver.
    const Uint32 gl = shim::d3d9::CurrentBackend() == shim::d3d9::Backend::Null ? 0 : SDL_WINDOW_OPENGL;
    if (gl)
        shim::d3d9::SetGLWindowAttributes();
    SDL_Window* sdl = SDL_CreateWindow(utf8_title.c_str(), x + frame_width(style),
                                       y + frame_height(style, menu != nullptr) - bar, client_w, client_h + bar,
                                       SDL_WINDOW_HIDDEN | gl);
    if (!sdl)  // a video driver without OpenGL (SDL's dummy driver)
        sdl = SDL_CreateWindow(utf8_title.c_str(), x, y, client_w, client_h + bar, SDL_WINDOW_HIDDEN);
    if (!sdl) {
        std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        return nullptr;
    }

    Window w;
    w.handle = reinterpret_cast<HWND>(st().next_id);
    st().next_id += 0x10;
    w.proc = cls->proc;
    w.class_style = cls->style;
    w.sdl = sdl;
    w.title = title ? title : "";
    w.style = style;
    w.menu = menu;
    w.outer = RECT{x, y, x + width, y + height};
    const HWND hwnd = w.handle;
    st().windows[reinterpret_cast<uintptr_t>(hwnd)] = w;
    shim_link_sdl_window(hwnd, sdl);
    shim_sdl_window_hold(sdl);
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    SendMessageA(hwnd, WM_CREATE, 0, 0);
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    Window* w = find_window(hwnd);
    if (!w)
        return FALSE;
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    w = find_window(hwnd);  // the procedure may have destroyed it already
    if (!w)
        return TRUE;
    shim_unlink_sdl_window(hwnd);
    shim_sdl_window_release(w->sdl);  // a GL context made on it keeps it, hidden
    st().windows.erase(reinterpret_cast<uintptr_t>(hwnd));
    std::erase_if(st().queue, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    if (st().windows.empty())
        st().active = false;
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return find_window(hwnd) ? TRUE : FALSE; }

BOOL ShowWindow(HWND hwnd, int show)
{
    Window* w = find_window(hwnd);
    if (!w)
        return FALSE;
    const bool was_visible = (w->style & WS_VISIBLE) != 0;
    if (show == SW_HIDE) {
        w->style &= ~WS_VISIBLE;
        SDL_HideWindow(w->sdl);
        return was_visible;
    }
    w->style |= WS_VISIBLE;
    SDL_ShowWindow(w->sdl);
    // SDL's offscreen and dummy drivers never report focus: a window shown
    // there is the active one, as a desktop would make it.
    if (shim_headless() && !st().active)
        set_active(hwnd, true);
    return was_visible;
}

BOOL UpdateWindow(HWND hwnd) { return find_window(hwnd) ? TRUE : FALSE; }

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    Window* w = find_window(hwnd);
    if (!w)
        return FALSE;
    w->title = text ? text : "";
    SDL_SetWindowTitle(w->sdl, to_utf8(w->title.c_str()).c_str());
    return TRUE;
}

int GetWindowTextA(HWND hwnd, LPSTR out, int size)
{
    Window* w = find_window(hwnd);
    if (!w || !out || size <= 0)
        return 0;
    const int n = static_cast<int>(std::min<size_t>(w->title.size(), static_cast<size_t>(size - 1)));
    std::memcpy(out, w->title.data(), static_cast<size_t>(n));
    out[n] = '\0';
    return n;
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value)
{
    Window* w = find_window(hwnd);
    if (!w || index != GWL_STYLE)
        return 0;
    const LONG old = static_cast<LONG>(w->style);
    w->style = static_cast<DWORD>(value);
    SDL_SetWindowBordered(w->sdl, (w->style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
    return old;
}

LONG GetWindowLongA(HWND hwnd, int index)
{
    Window* w = find_window(hwnd);
    return (w && index == GWL_STYLE) ? static_cast<LONG>(w->style) : 0;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags)
{
    Window* w = find_window(hwnd);
    if (!w)
        return FALSE;
    if (!(flags & SWP_NOMOVE))
        w->outer = RECT{x, y, x + (w->outer.right - w->outer.left), y + (w->outer.bottom - w->outer.top)};
    if (!(flags & SWP_NOSIZE))
        w->outer.right = w->outer.left + cx, w->outer.bottom = w->outer.top + cy;
    // A window without a caption placed at the corner is the full-screen
    // window while a full-screen display mode is in effect, or when it covers
    // the screen. It shows at the mode that was set (the desktop's own mode
    // keeps the desktop as it is); its picture is fitted into the screen.
    int mode_w = 0, mode_h = 0, desk_w = 0, desk_h = 0;
    const bool changed = shim_display_mode_changed(&mode_w, &mode_h);
    shim_desktop_size(&desk_w, &desk_h);
    const bool full = !(w->style & WS_CAPTION) && w->outer.left == 0 && w->outer.top == 0 &&
                      (changed || (w->outer.right >= GetSystemMetrics(SM_CXSCREEN) &&
                                   w->outer.bottom >= GetSystemMetrics(SM_CYSCREEN)));
    if (full) {
        w->logical_w = w->outer.right - w->outer.left;
        w->logical_h = w->outer.bottom - w->outer.top;
        if (!changed)
            mode_w = desk_w, mode_h = desk_h;
        // A scaled mode keeps the desktop's mode: the window covers the
        // desktop and its picture is scaled into it.
        const bool own_mode =
            (mode_w != desk_w || mode_h != desk_h) && !shim_headless() && !shim_display_mode_scaled(mode_w, mode_h);
        if (own_mode) {
            SDL_DisplayMode m{};
            m.w = mode_w;
            m.h = mode_h;
            SDL_SetWindowDisplayMode(w->sdl, &m);
        }
        // The window is also placed over the screen itself: SDL's headless
        // drivers have no display of that size, and an X server without a
        // window manager leaves a full-screen window where it was.
        SDL_SetWindowPosition(w->sdl, 0, 0);
        SDL_SetWindowSize(w->sdl, own_mode ? mode_w : desk_w, own_mode ? mode_h : desk_h);
        if (!shim_headless() && (!w->full_screen || own_mode != w->own_mode)) {
            SDL_SetWindowFullscreen(w->sdl, own_mode ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP);
            w->own_mode = own_mode;
        }
        w->full_screen = true;
    } else if (w->full_screen) {
        if (!shim_headless())
            SDL_SetWindowFullscreen(w->sdl, 0);
        w->full_screen = false;
        w->own_mode = false;
        w->logical_w = w->logical_h = 0;
    }
    if (!full) {
        const int cw = (w->outer.right - w->outer.left) - frame_width(w->style);
        const int ch = (w->outer.bottom - w->outer.top) - frame_height(w->style, w->menu != nullptr);
        if (cw > 0 && ch > 0)
            SDL_SetWindowSize(w->sdl, cw, ch + bar_rows(*w));
        SDL_SetWindowPosition(w->sdl, w->outer.left + frame_width(w->style),
                              w->outer.top + frame_height(w->style, w->menu != nullptr) - bar_rows(*w));
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, SW_SHOW);
    return TRUE;
}

bool shim_window_full_screen(HWND hwnd)
{
    Window* w = find_window(hwnd);
    return w && w->full_screen;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    Window* w = find_window(hwnd);
    if (!w || !rect)
        return FALSE;
    if (w->full_screen && w->logical_w > 0) {
        *rect = RECT{0, 0, w->logical_w, w->logical_h - (w->menu ? kMenu : 0)};
        return TRUE;
    }
    int cw = 0, ch = 0;
    SDL_GetWindowSize(w->sdl, &cw, &ch);
    *rect = RECT{0, 0, cw, ch};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    Window* w = find_window(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = w->outer;
    return TRUE;
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM)
{
    switch (msg) {
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
        if ((wparam & 0xFFF0) == SC_CLOSE)
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    default: return 0;
    }
}

// --- messages ------------------------------------------------------------------

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    Window* w = find_window(hwnd);
    if (!w || !w->proc)
        return 0;
    return w->proc(hwnd, msg, wparam, lparam);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (hwnd && !find_window(hwnd))
        return FALSE;
    post(hwnd, msg, wparam, lparam);
    return TRUE;
}

void PostQuitMessage(int exit_code)
{
    st().quit_posted = true;
    st().quit_code = exit_code;
}

BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT remove)
{
    if (!msg)
        return FALSE;
    shim_pump_events();
    if (!st().queue.empty()) {
        *msg = st().queue.front();
        if (remove & PM_REMOVE)
            st().queue.pop_front();
        return TRUE;
    }
    if (st().quit_posted) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(st().quit_code);
        if (remove & PM_REMOVE)
            st().quit_posted = false;
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* msg)
{
    return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg || !msg->hwnd)
        return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// --- keyboard and mouse state ----------------------------------------------------

SHORT GetKeyState(int vk)
{
    if (vk <= 0 || vk > 255)
        return 0;
    // Windows answers the state byte sign-extended: 0xFF80 while down.
    return static_cast<SHORT>(static_cast<int8_t>(st().vk[vk]));
}

// The low bit tells that the key was pressed since the last call; each
// call answers one press, so the two presses of a double click that fell
// between two calls are both told.
SHORT GetAsyncKeyState(int vk)
{
    if (vk <= 0 || vk > 255)
        return 0;
    BYTE& presses = st().presses[vk];
    const int pressed = presses > 0 ? 1 : 0;
    if (presses > 0)
        --presses;
    return static_cast<SHORT>(((st().vk[vk] & 0x80) ? 0x8000 : 0) | pressed);
}

BOOL GetKeyboardState(BYTE* state)
{
    if (!state)
        return FALSE;
    std::memcpy(state, st().vk, 256);
    return TRUE;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    *point = st().mouse;
    Window* w = main_window();
    if (w && !w->full_screen) {
        point->x += w->outer.left + frame_width(w->style);
        point->y += w->outer.top + frame_height(w->style, w->menu != nullptr);
    }
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    Window* w = find_window(hwnd);
    if (!w || !point)
        return FALSE;
    if (!w->full_screen) {
        point->x -= w->outer.left + frame_width(w->style);
        point->y -= w->outer.top + frame_height(w->style, w->menu != nullptr);
    }
    return TRUE;
}

BOOL ClipCursor(const RECT* rect)
{
    Window* w = main_window();
    if (w)
        SDL_SetWindowGrab(w->sdl, rect ? SDL_TRUE : SDL_FALSE);
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR) { return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x10001)); }

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode))
            return index == SM_CXSCREEN ? 1920 : 1080;
        return static_cast<int>(index == SM_CXSCREEN ? mode.dmPelsWidth : mode.dmPelsHeight);
    }
    case SM_CXEDGE:
    case SM_CYEDGE: return kEdge;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME: return kFixedFrame;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CYCAPTION: return kCaption;
    case SM_CYMENU: return kMenu;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
    }
}

// --- menus and icons ---------------------------------------------------------------
// The menu bar is drawn by the program's own menu code; here a menu is a name
// that a window holds or not (it counts in the window's frame height).

HMENU LoadMenuA(HINSTANCE, LPCSTR name)
{
    if (!name || reinterpret_cast<uintptr_t>(name) < 0x10000 || !shim::dlg::find_menu(name))
        return nullptr;
    static int serial = 0;
    const HMENU menu = reinterpret_cast<HMENU>(static_cast<uintptr_t>(0x20000 + ++serial));
    shim::dlg::menu_register(menu, shim::dlg::find_menu(name));
    return menu;
}

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    Window* w = find_window(hwnd);
    if (!w)
        return FALSE;
    const int before = bar_rows(*w);
    w->menu = menu;
    w->menu_hover = -1;
    const int after = bar_rows(*w);
    if (before != after && w->sdl) {
        // The client area keeps its size; the window grows or shrinks by the bar.
        int cw = 0, ch = 0, x = 0, y = 0;
        SDL_GetWindowSize(w->sdl, &cw, &ch);
        SDL_GetWindowPosition(w->sdl, &x, &y);
        SDL_SetWindowSize(w->sdl, cw, ch - before + after);
        SDL_SetWindowPosition(w->sdl, x, y + before - after);
    }
    return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
    Window* w = find_window(hwnd);
    return w ? w->menu : nullptr;
}

BOOL DestroyMenu(HMENU menu) { return menu ? TRUE : FALSE; }

BOOL DrawMenuBar(HWND hwnd) { return find_window(hwnd) ? TRUE : FALSE; }

HANDLE LoadImageA(HINSTANCE, LPCSTR, UINT, int, int, UINT) { return nullptr; }

// --- message boxes -------------------------------------------------------------------

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    ShimMessageBox box{caption ? caption : "", text ? text : "", type, default_button(type)};
    int scripted = 0;
    if (shim::dlg::take_box_answer(&scripted)) {
        box.answer = scripted;
    } else if (!st().box_answers.empty()) {
        box.answer = st().box_answers.front();
        st().box_answers.pop_front();
    } else if (shim::dlg::unattended()) {
        std::fprintf(stderr, "message box: nothing scripted; takes button %d\n", box.answer);
    } else if (!shim_headless()) {
        box.answer = shim::dlg::message_box_run(owner, box.caption, box.text, type, box.answer);
    }
    std::fprintf(stderr, "[%s] %s\n", to_utf8(box.caption.c_str()).c_str(), to_utf8(box.text.c_str()).c_str());
    st().boxes.push_back(box);
    return box.answer;
}

BOOL MessageBeep(UINT) { return TRUE; }

bool shim_menu_strip(SDL_Window* sdl, std::vector<uint32_t>& argb, int& width, int& height, bool& over)
{
    for (auto& [key, w] : st().windows)
        if (w.sdl == sdl) {
            if (!w.menu || (!bar_rows(w) && !w.full_screen))
                return false;
            int ww = 0, wh = 0;
            SDL_GetWindowSize(sdl, &ww, &wh);
            width = ww;
            height = kMenu;
            over = w.full_screen;
            shim::dlg::render_menu_bar(w.menu, ww, w.menu_hover, argb);
            return true;
        }
    return false;
}

ShimMenuStripState shim_menu_strip_state(SDL_Window* sdl)
{
    ShimMenuStripState state;
    for (auto& [key, w] : st().windows)
        if (w.sdl == sdl) {
            if (!w.menu || (!bar_rows(w) && !w.full_screen))
                return state;
            SDL_GetWindowSize(sdl, &state.width, nullptr);
            state.shown = true;
            state.menu = w.menu;
            state.height = kMenu;
            state.hover = w.menu_hover;
            state.over = w.full_screen;
            state.greys = shim::dlg::menu_grey_changes();
            return state;
        }
    return state;
}

bool shim_full_screen_client(SDL_Window* sdl, int& width, int& height)
{
    for (auto& [key, w] : st().windows)
        if (w.sdl == sdl) {
            if (!w.full_screen || w.logical_w <= 0)
                return false;
            RECT client{};
            GetClientRect(w.handle, &client);
            width = client.right;
            height = client.bottom;
            return true;
        }
    return false;
}

POINT shim_window_point(POINT client)
{
    const Window* w = main_window();
    if (!w)
        return client;
    if (!w->full_screen || w->logical_w <= 0)
        return POINT{client.x, client.y + bar_rows(*w)};
    int rw = 0, rh = 0;
    SDL_GetWindowSize(w->sdl, &rw, &rh);
    const Fit f = full_screen_place(*w, rw, rh).fit;
    // Rounded up, so that client_point takes it back to the same position.
    return POINT{static_cast<LONG>(std::ceil(client.x * f.scale + f.x)),
                 static_cast<LONG>(std::ceil(client.y * f.scale + f.y))};
}

bool shim_menu_command(UINT id)
{
    for (auto& [key, w] : st().windows)
        if (w.menu) {
            if (shim::dlg::menu_item_grayed(w.menu, id))
                return false;
            post(w.handle, WM_COMMAND, MAKEWPARAM(id, 0), 0);
            return true;
        }
    return false;
}

const std::vector<ShimMessageBox>& shim_message_boxes() { return st().boxes; }
void shim_message_boxes_clear() { st().boxes.clear(); }
void shim_message_box_script(int answer) { st().box_answers.push_back(answer); }

// --- the multimedia timer -----------------------------------------------------------

DWORD timeGetTime() { return GetTickCount(); }
UINT timeBeginPeriod(UINT) { return TIMERR_NOERROR; }
UINT timeEndPeriod(UINT) { return TIMERR_NOERROR; }

DWORD SleepEx(DWORD milliseconds, BOOL)
{
    Sleep(milliseconds);
    return 0;
}

// --- IME, threads, COM -----------------------------------------------------------------

HWND ImmGetDefaultIMEWnd(HWND hwnd)
{
    // A window that takes every message and does nothing.
    return hwnd ? reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFFF0)) : nullptr;
}

HIMC ImmGetContext(HWND hwnd) { return hwnd ? reinterpret_cast<HIMC>(static_cast<uintptr_t>(0x30001)) : nullptr; }
BOOL ImmReleaseContext(HWND, HIMC himc) { return himc ? TRUE : FALSE; }
HIMC ImmAssociateContext(HWND hwnd, HIMC himc)
{
    Window* w = find_window(hwnd);
    if (!w)
        return nullptr;
    HIMC previous = w->ime_detached ? nullptr : ImmGetContext(hwnd);
    w->ime_detached = himc == nullptr;
    text_input_follow(*w);
    return previous;
}

bool shim_text_input_active() { return SDL_IsTextInputActive() == SDL_TRUE; }

DWORD_PTR SetThreadAffinityMask(HANDLE, DWORD_PTR) { return 1; }
DWORD SetThreadIdealProcessor(HANDLE, DWORD) { return 0; }
HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }

HRESULT CoInitializeEx(LPVOID, DWORD) { return S_OK; }

#include <unistd.h>

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }
