// The input script of automated runs, and the calls that make events as the
// user would: they go into SDL's event queue, so the message pump, the
// DirectInput keyboard and the key state see them exactly as real input.
//
// Script: one action per line, "<frame> <action> [arguments]"; frames count
// from 1 (the first pass of the frame loop); '#' starts a comment.
//   down KEY / up KEY      key down or up (SDL scancode name: Return, Z, F1,
//                          Up, Escape, "Keypad 8", ...)
//   press KEY              down on that frame, up on the next
//   move X Y               mouse to client position (X, Y)
//   click BUTTON           left, right or middle: down on that frame, up on
//                          the next
//   mousedown BUTTON / mouseup BUTTON
//   wheel N                N notches (positive: away from the user)
//   text TEXT              typed text (UTF-8)
//   focus on|off           the window gains or loses the input focus
//   close                  the user closes the window
//   menu ID                the user clicks the menu bar's item ID (0x.. or
//                          decimal)
// Lines without a frame number answer dialogs and message boxes, taken in
// order as they open (a line for another template than the one opening
// stops the run with exit code 2):
//   dialog TEMPLATE radio|check ID [0|1]   click a radio or check box (with
//                                          0 or 1: set the box so)
//   dialog TEMPLATE slider ID VALUE        move a slider
//   dialog TEMPLATE text ID TEXT           type into an edit (UTF-8)
//   dialog TEMPLATE shot FILE.png          save the dialog's picture
//   dialog TEMPLATE press ID               press a button
//   box IDOK|IDCANCEL|IDYES|IDNO           answer a message box
#include <windows.h>

#include "shim_hooks.h"
#include "win32/input_state.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

enum class Act { KeyDown, KeyUp, Move, ButtonDown, ButtonUp, Wheel, Text, FocusOn, FocusOff, Close, Menu };

struct Action {
    Act act;
    std::string text;  // key name or typed text
    int a = 0, b = 0;  // button or x/y or notches
};

std::multimap<unsigned, Action> g_script;
// Where the made-up mouse is: a button event made before the pump has seen
// the moves made before it still happens at the last of them.
POINT g_pushed_mouse{0, 0};
bool g_pushed_mouse_known = false;

bool push(SDL_Event& e)
{
    if (!shim_video_start())
        return false;
    return SDL_PushEvent(&e) == 1;
}

int button_of(const std::string& name)
{
    if (name == "left")
        return SDL_BUTTON_LEFT;
    if (name == "middle")
        return SDL_BUTTON_MIDDLE;
    if (name == "right")
        return SDL_BUTTON_RIGHT;
    return 0;
}

std::string rest_of(std::istringstream& in)
{
    std::string rest;
    std::getline(in, rest);
    const size_t first = rest.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    rest = rest.substr(first);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
        rest.pop_back();
    return rest;
}

bool parse_id(const std::string& word, int& out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 0);
    if (*end != '\0' || v < -1 || v > 0xFFFF)
        return false;
    out = static_cast<int>(v);
    return true;
}

// "dialog ..." and "box ..." lines (no frame number).
bool parse_dialog_line(std::istringstream& in, const std::string& first, std::vector<ShimDialogLine>& out,
                       std::string* why)
{
    ShimDialogLine line;
    if (first == "box") {
        std::string answer;
        in >> answer;
        static const std::pair<const char*, int> kAnswers[] = {
            {"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}, {"IDYES", IDYES}, {"IDNO", IDNO}};
        for (const auto& [name, value] : kAnswers)
            if (answer == name)
                line.id = value;
        if (!line.id) {
            *why = "box takes IDOK, IDCANCEL, IDYES or IDNO";
            return false;
        }
        out.push_back(line);
        return true;
    }
    std::string id;
    if (!(in >> line.tmpl >> line.verb)) {
        *why = "dialog takes a template and an action";
        return false;
    }
    if (line.verb == "shot") {
        line.value = rest_of(in);
        if (line.value.empty()) {
            *why = "shot takes a file name";
            return false;
        }
        out.push_back(line);
        return true;
    }
    if (line.verb != "press" && line.verb != "radio" && line.verb != "check" && line.verb != "slider" &&
        line.verb != "text") {
        *why = "unknown dialog action '" + line.verb + "' (radio, check, slider, text, shot or press)";
        return false;
    }
    in >> id;
    if (!parse_id(id, line.id)) {
        *why = "dialog " + line.verb + " takes a control id";
        return false;
    }
    line.value = rest_of(in);
    if (line.verb == "slider" && line.value.empty()) {
        *why = "slider takes a value";
        return false;
    }
    out.push_back(line);
    return true;
}

// The largest side a window's client area may have.
constexpr int kClientSideMax = 8192;

bool parse_line(const std::string& raw, std::multimap<unsigned, Action>& out, std::vector<ShimDialogLine>& dialogs,
                std::string* why)
{
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream in(line);
    long frame = 0;
    std::string verb;
    {
        std::istringstream peek(line);
        std::string first;
        peek >> first;
        if (first == "dialog" || first == "box")
            return parse_dialog_line(peek, first, dialogs, why);
    }
    if (!(in >> frame)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            return true;  // blank or comment
        *why = "a line starts with its frame number";
        return false;
    }
    if (frame < 1) {
        *why = "frames count from 1";
        return false;
    }
    // A press lets the key up a frame later: that frame must be counted too.
    if (frame >= static_cast<long>(UINT32_MAX)) {
        *why = "frame " + std::to_string(frame) + " is past the last frame a run counts (" +
               std::to_string(UINT32_MAX - 1) + ")";
        return false;
    }
    if (!(in >> verb)) {
        *why = "no action after the frame number";
        return false;
    }
    const auto f = static_cast<unsigned>(frame);
    auto key_action = [&](Act act, unsigned at) -> bool {
        const std::string name = rest_of(in);
        if (SDL_GetScancodeFromName(name.c_str()) == SDL_SCANCODE_UNKNOWN) {
            *why = "unknown key '" + name + "'";
            return false;
        }
        out.insert({at, Action{act, name}});
        return true;
    };
    auto button_action = [&](Act act, unsigned at) -> bool {
        std::string name;
        in >> name;
        const int button = button_of(name);
        if (!button) {
            *why = "unknown mouse button '" + name + "' (left, right or middle)";
            return false;
        }
        out.insert({at, Action{act, {}, button}});
        return true;
    };
    if (verb == "down")
        return key_action(Act::KeyDown, f);
    if (verb == "up")
        return key_action(Act::KeyUp, f);
    if (verb == "press") {
        const std::streampos pos = in.tellg();
        if (!key_action(Act::KeyDown, f))
            return false;
        in.clear();
        in.seekg(pos);
        return key_action(Act::KeyUp, f + 1);
    }
    if (verb == "move") {
        int x = 0, y = 0;
        if (!(in >> x >> y)) {
            *why = "move takes X and Y";
            return false;
        }
        // A point of the window's client area, which is never wider or
        // taller than a texture's side.
        if (x < 0 || y < 0 || x >= kClientSideMax || y >= kClientSideMax) {
            *why = "move takes X and Y of the window (0 to " + std::to_string(kClientSideMax - 1) + ")";
            return false;
        }
        out.insert({f, Action{Act::Move, {}, x, y}});
        return true;
    }
    if (verb == "click") {
        const std::streampos pos = in.tellg();
        if (!button_action(Act::ButtonDown, f))
            return false;
        in.clear();
        in.seekg(pos);
        return button_action(Act::ButtonUp, f + 1);
    }
    if (verb == "mousedown")
        return button_action(Act::ButtonDown, f);
    if (verb == "mouseup")
        return button_action(Act::ButtonUp, f);
    if (verb == "wheel") {
        int n = 0;
        if (!(in >> n)) {
            *why = "wheel takes a number of notches";
            return false;
        }
        out.insert({f, Action{Act::Wheel, {}, n}});
        return true;
    }
    if (verb == "text") {
        out.insert({f, Action{Act::Text, rest_of(in)}});
        return true;
    }
    if (verb == "focus") {
        std::string state;
        in >> state;
        if (state != "on" && state != "off") {
            *why = "focus takes on or off";
            return false;
        }
        out.insert({f, Action{state == "on" ? Act::FocusOn : Act::FocusOff}});
        return true;
    }
    if (verb == "close") {
        out.insert({f, Action{Act::Close}});
        return true;
    }
    if (verb == "menu") {
        std::string word;
        in >> word;
        int id = 0;
        if (!parse_id(word, id) || id <= 0) {
            *why = "menu takes an item id";
            return false;
        }
        out.insert({f, Action{Act::Menu, {}, id}});
        return true;
    }
    *why = "unknown action '" + verb + "'";
    return false;
}

void run(const Action& a)
{
    switch (a.act) {
    case Act::KeyDown: shim_key_event(a.text.c_str(), true); break;
    case Act::KeyUp: shim_key_event(a.text.c_str(), false); break;
    case Act::Move: shim_mouse_move_event(a.a, a.b); break;
    case Act::ButtonDown: shim_mouse_button_event(a.a, true, 1); break;
    case Act::ButtonUp: shim_mouse_button_event(a.a, false, 1); break;
    case Act::Wheel: shim_mouse_wheel_event(a.a); break;
    case Act::Text: shim_text_event(a.text.c_str()); break;
    case Act::FocusOn: shim_focus_event(true); break;
    case Act::FocusOff: shim_focus_event(false); break;
    case Act::Close: shim_close_event(); break;
    case Act::Menu:
        if (!shim_menu_command(static_cast<UINT>(a.a)))
            std::fprintf(stderr, "input script: menu item 0x%04x is greyed or no window has a menu\n", a.a);
        break;
    }
}

}  // namespace

bool shim_input_script_load_text(const std::string& text, std::string* error)
{
    std::multimap<unsigned, Action> script;
    std::vector<ShimDialogLine> dialogs;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string why;
        if (!parse_line(line, script, dialogs, &why)) {
            if (error)
                *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    g_script = std::move(script);
    shim_dialog_script_clear();
    for (const ShimDialogLine& d : dialogs)
        shim_dialog_script_add(d);
    return true;
}

bool shim_input_script_load_file(const char* path, std::string* error)
{
    // A folder reads as nothing and a device may never end: only a file.
    struct stat st {};
    if (path && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        if (error)
            *error = std::string(path) + " is not a file";
        return false;
    }
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in) {
        if (error)
            *error = std::string("cannot open ") + (path ? path : "(none)");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    if (!shim_input_script_load_text(text.str(), &why)) {
        if (error)
            *error = std::string(path) + ": " + why;
        return false;
    }
    return true;
}

void shim_input_script_clear()
{
    g_script.clear();
    shim_dialog_script_clear();
}

void shim_input_script_frame(unsigned frame)
{
    auto [first, last] = g_script.equal_range(frame);
    for (auto it = first; it != last; ++it)
        run(it->second);
}

// --- events as the user makes them ------------------------------------------------

bool shim_key_event(const char* key_name, bool down)
{
    const SDL_Scancode sc = SDL_GetScancodeFromName(key_name ? key_name : "");
    if (sc == SDL_SCANCODE_UNKNOWN)
        return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    return push(e);
}

void shim_mouse_move_event(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    const POINT old = g_pushed_mouse_known ? g_pushed_mouse : shim_mouse_position();
    g_pushed_mouse = POINT{x, y};
    g_pushed_mouse_known = true;
    const POINT at = shim_window_point(POINT{x, y});
    e.motion.x = at.x;
    e.motion.y = at.y;
    e.motion.xrel = x - old.x;
    e.motion.yrel = y - old.y;
    push(e);
}

void shim_mouse_button_event(int button, bool down, int clicks)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = static_cast<Uint8>(clicks);
    const POINT at = shim_window_point(g_pushed_mouse_known ? g_pushed_mouse : shim_mouse_position());
    e.button.x = at.x;
    e.button.y = at.y;
    push(e);
}

void shim_mouse_wheel_event(int notches)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(e);
}

void shim_text_event(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8 ? utf8 : "", sizeof e.text.text - 1);
    push(e);
}

void shim_focus_event(bool gained)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
}

void shim_close_event()
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    push(e);
}
