// Dialog boxes: the control model behind the Win32 dialog calls, the order in
// which a dialog is answered (the test's driver, the input script, the
// default button when nobody can answer, else a person), and menu items'
// grey state.
#include <windows.h>

#include "cp932.h"
#include "shim_hooks.h"
#include "win32/dialog_model.h"
#include "win32/display_link.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace shim::dlg {

namespace {

// Handles here are plain numbers. With serial 1 a dialog gets 0x7D000400, and its controls follow
// from 0x7D000401, so a dialog has room for 0x3FF controls before its numbers would run into the
// next dialog's.
constexpr uintptr_t kDialogBase = 0x7D000000u;
constexpr uintptr_t kDialogStride = 0x400u;

// State shared by the dialog calls, the menu calls and the hooks below. Each Dialog is held by
// pointer, so a reference to an outer dialog stays good when a nested one makes the vector grow.
struct Registry {
    std::vector<std::unique_ptr<Dialog>> open;  // innermost last
    // Raised before use and shared by template dialogs and message boxes. Taken modulo 0x10000, so
    // a handle number comes round again after 65536 dialogs.
    uintptr_t serial = 0;
    // Names of template dialogs in the order they opened; message_box_run adds nothing here.
    std::vector<std::string> shown;
    std::function<void(const char*)> driver;
    bool unattended = false;
    std::deque<ShimDialogLine> script;
    std::map<uintptr_t, std::set<UINT>> grayed;  // menu -> greyed item ids
    // Counts real changes of state, not calls: greying an item that is already grey leaves it as
    // it was.
    uint64_t grey_changes = 0;
    std::map<uintptr_t, const MenuDesc*> menus;
};

// Built on the first call, so code that runs during static initialisation may use it as well.
Registry& reg()
{
    static Registry r;
    return r;
}

// Exact match on the dialog's own number: a control's handle finds nothing here, and neither does
// the handle of a dialog that has been taken off the open list.
Dialog* dialog_of(HWND hwnd)
{
    const auto v = reinterpret_cast<uintptr_t>(hwnd);
    for (auto& d : reg().open)
        if (reinterpret_cast<uintptr_t>(d->handle) == v)
            return d.get();
    return nullptr;
}

// A control's handle is its dialog's plus one plus its index.
Control* control_of_handle(HWND hwnd, Dialog** owner)
{
    const auto v = reinterpret_cast<uintptr_t>(hwnd);
    for (auto& d : reg().open) {
        const auto base = reinterpret_cast<uintptr_t>(d->handle);
        // The dialog's own handle is excluded by the strict lower bound. With base 0x7D000400 and
        // three controls, 0x7D000401 to 0x7D000403 match, and 0x7D000402 gives index 1.
        if (v > base && v <= base + d->controls.size()) {
            if (owner)
                *owner = d.get();
            return &d->controls[v - base - 1];
        }
    }
    return nullptr;
}

// The inverse of control_of_handle. The index comes from pointer subtraction, so c must be an
// element of d.controls and not a copy.
HWND handle_of(const Dialog& d, const Control& c)
{
    const auto index = static_cast<uintptr_t>(&c - d.controls.data());
    return reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(d.handle) + 1 + index);
}

// Runs the dialog procedure before returning. The procedure may call EndDialog or open a nested
// dialog meanwhile, so callers look at d.ended afterwards.
void command(Dialog& d, int id, HWND from)
{
    d.proc(d.handle, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(from));
}

// Digits, as GetDlgItemInt reads them: leading blanks, an optional sign when
// signed, then digits to the end.
bool read_int(const std::string& text, bool is_signed, long long& out)
{
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos)
        return false;
    bool neg = false;
    // An unsigned read leaves the sign in place, and the digit loop then rejects it.
    if (is_signed && (text[i] == '-' || text[i] == '+')) {
        neg = text[i] == '-';
        ++i;
    }
    // A sign with nothing after it is not a number.
    if (i >= text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
        // Checked after each digit, so v is at most 0xFFFFFFFF before the next multiplication and
        // cannot overflow, however long the text is.
        if (v > 0xFFFFFFFFLL)
            return false;
    }
    // An unsigned read that fails has returned before this point with out untouched; spin_step
    // relies on that to keep its starting value.
    out = neg ? -v : v;
    // Signed reads take "-2147483648" but refuse "2147483648".
    if (is_signed && (out > 0x7FFFFFFFLL || out < -0x80000000LL))
        return false;
    return true;
}

const char* line_target(const ShimDialogLine& line) { return line.tmpl.empty() ? "a message box" : line.tmpl.c_str(); }

// Ends the process with status 2, since a script that is out of step would go on to answer the
// wrong dialogs.
[[noreturn]] void script_mismatch(const std::string& opening, const ShimDialogLine& line)
{
    std::fprintf(stderr, "input script: %s opened, but the next dialog line is for %s\n", opening.c_str(),
                 line_target(line));
    std::fflush(stderr);
    std::exit(2);
}

// Applies the script's lines for this dialog, in order, until one ends it.
void apply_script(Dialog& d)
{
    auto& q = reg().script;
    while (!d.ended && !q.empty()) {
        // A copy, because the line is popped before it is carried out. A click can also run a
        // procedure that opens another dialog, which takes its own lines from this same queue.
        const ShimDialogLine line = q.front();
        // Compared before popping, so a line meant for another dialog stops the run instead of
        // being used up here.
        if (line.tmpl != d.desc->name)
            script_mismatch("dialog " + d.desc->name, line);
        q.pop_front();
        bool ok = true;
        if (line.verb == "press" || line.verb == "radio" || line.verb == "check") {
            Control* c = control_of(d, line.id);
            // A check line with a value sets a state, while one without a value toggles. "0" and
            // "off" mean clear and other text means set; the click is skipped when the box already
            // stands as wanted, because it would flip it.
            if (c && line.verb == "check" && !line.value.empty()) {
                const bool want = line.value != "0" && line.value != "off";
                ok = c->checked == want || click(d, line.id);
            } else {
                ok = click(d, line.id);
            }
        } else if (line.verb == "slider") {
            // atoi reads text that is not a number as 0, and set_slider then clamps the position
            // to the control's range.
            ok = set_slider(d, line.id, std::atoi(line.value.c_str()));
        } else if (line.verb == "text") {
            // Script text is UTF-8, while controls hold CP932 as the program's own calls do.
            ok = set_text(d, line.id, utf8_to_cp932(line.value));
        } else if (line.verb == "shot") {
            ok = save_png(d, line.value);
        } else {
            ok = false;
        }
        // A line that could not be carried out is reported and the script goes on with the next
        // one.
        std::fprintf(stderr, "dialog %s: %s %d %s%s\n", d.desc->name.c_str(), line.verb.c_str(), line.id,
                     line.value.c_str(), ok ? "" : " (not done: no such enabled control)");
    }
}

}  // namespace

const Resources& program_resources()
{
    // Parsed once and kept until the program exits, so pointers to its dialog and menu
    // descriptions can be stored freely, as Dialog::desc and the menu layout cache do.
    static const Resources res = [] {
        Resources r;
        std::string error;
        if (!parse_resources(g_dialog_resources_text, r, &error)) {
            // The build checks the description; this cannot happen in a built program.
            std::fprintf(stderr, "dialog resources: %s\n", error.c_str());
            std::abort();
        }
        return r;
    }();
    return res;
}

const DialogDesc* find_dialog(std::string_view name)
{
    for (const DialogDesc& d : program_resources().dialogs)
        if (d.name == name)
            return &d;
    return nullptr;
}

const MenuDesc* find_menu(std::string_view name)
{
    for (const MenuDesc& m : program_resources().menus)
        if (m.name == name)
            return &m;
    return nullptr;
}

// The innermost open dialog, message boxes included. The shim_dialog_ hooks that read or work a
// control act on this one.
Dialog* current() { return reg().open.empty() ? nullptr : reg().open.back().get(); }

// The first control with the id wins when several share it.
Control* control_of(Dialog& d, int id)
{
    for (Control& c : d.controls)
        if (c.desc->id == id)
            return &c;
    return nullptr;
}

// IDOK may name no control at all; DialogBoxParamA then sends the command without a button behind
// it.
int default_button(const Dialog& d)
{
    for (const Control& c : d.controls)
        if (c.desc->is_default)
            return c.desc->id;
    return IDOK;
}

// What a user's click does: a disabled or missing control refuses it, and the new check state is
// set before WM_COMMAND goes out so that the procedure reads the new state. True means the click
// was delivered, not that the dialog ended.
bool click(Dialog& d, int id)
{
    Control* c = control_of(d, id);
    if (!c || !c->enabled)
        return false;
    switch (c->desc->kind) {
    case Kind::Check: c->checked = !c->checked; break;
    case Kind::Radio:
        // Sets the clicked button and clears the rest of its group in one pass; radios of other
        // groups keep their state.
        for (Control& o : d.controls)
            if (o.desc->kind == Kind::Radio && o.group == c->group)
                o.checked = &o == c;
        break;
    case Kind::Button: break;
    default: return false;
    }
    command(d, id, handle_of(d, *c));
    return true;
}

// Stores the bytes as given and sends the procedure no message; the program sees the text when it
// next reads the control.
bool set_text(Dialog& d, int id, const std::string& cp932)
{
    Control* c = control_of(d, id);
    if (!c || !c->enabled || c->desc->kind != Kind::Edit)
        return false;
    c->text = cp932;
    return true;
}

bool set_slider(Dialog& d, int id, int pos)
{
    Control* c = control_of(d, id);
    if (!c || !c->enabled || c->desc->kind != Kind::Slider)
        return false;
    // With a range of 0 to 100, a request for 130 stores 100. The procedure is not told of the
    // move.
    c->pos = std::max(c->lo, std::min(c->hi, pos));
    return true;
}

bool spin_step(Dialog& d, int id, bool up)
{
    Control* c = control_of(d, id);
    if (!c || !c->enabled || c->desc->kind != Kind::Spin)
        return false;
    Control* buddy = control_of(d, c->desc->buddy);
    // Starts from the control's own position, which stands if the buddy is missing or its text is
    // not an unsigned number.
    long long v = c->pos;
    if (buddy)
        read_int(buddy->text, false, v);
    // lo holds the range's minimum and hi its maximum as set; the up arrow
    // moves towards the maximum even when that is the smaller number.
    const int toward = up ? c->hi : c->lo;
    // One step towards the chosen end, and none when already there. With lo 1 and hi 9, up turns 5
    // into 6 and leaves 9 alone; with lo 100 and hi 0, up turns 5 into 4.
    if (v < toward)
        ++v;
    else if (v > toward)
        --v;
    // The ends may be in either order, so they are sorted before clamping. A typed 250 in a range
    // of 0 to 100 steps to 249 and is then brought to 100.
    const int low = std::min(c->lo, c->hi), high = std::max(c->lo, c->hi);
    v = std::max<long long>(low, std::min<long long>(high, v));
    c->pos = static_cast<int>(v);
    if (buddy)
        buddy->text = std::to_string(v);
    return true;
}

// False, with the answer untouched, when the script is empty, and the caller must then find an
// answer elsewhere. A front line that names a template stops the program, as in apply_script.
bool take_box_answer(int* answer)
{
    auto& q = reg().script;
    if (q.empty())
        return false;
    if (!q.front().tmpl.empty())
        script_mismatch("a message box", q.front());
    *answer = q.front().id;
    q.pop_front();
    return true;
}

bool unattended() { return reg().unattended; }

// Stores the pointer only, so the description must outlive the registration. Registering the same
// menu again replaces the earlier entry.
void menu_register(HMENU menu, const MenuDesc* desc) { reg().menus[reinterpret_cast<uintptr_t>(menu)] = desc; }

// Null for a menu that was not registered; the menu bar code treats that as a bar without items.
const MenuDesc* menu_desc(HMENU menu)
{
    const auto it = reg().menus.find(reinterpret_cast<uintptr_t>(menu));
    return it == reg().menus.end() ? nullptr : it->second;
}

// Two equal readings mean that no item changed its grey state in between.
uint64_t menu_grey_changes() { return reg().grey_changes; }

bool menu_item_grayed(HMENU menu, UINT id)
{
    // Looks up with find rather than indexing, so asking about a menu adds no entry. A menu that
    // EnableMenuItem has not touched has all its items enabled.
    const auto it = reg().grayed.find(reinterpret_cast<uintptr_t>(menu));
    return it != reg().grayed.end() && it->second.count(id);
}

namespace {

// A message box's procedure: a button ends it with its id. Escape (Cancel)
// answers OK on a box with OK alone and is ignored on Yes/No.
INT_PTR box_proc(HWND handle, UINT msg, WPARAM wparam, LPARAM)
{
    if (msg != WM_COMMAND)
        return FALSE;
    Dialog* d = dialog_of(handle);
    if (!d)
        return FALSE;
    int id = LOWORD(wparam);
    if (!control_of(*d, id)) {
        if (id != IDCANCEL)
            return TRUE;
        // Two controls mean the label and a single button, as message_box_desc builds them, so
        // Escape becomes OK there. Yes/No has three controls and no Cancel, and the box stays
        // open.
        if (d->controls.size() == 2 && control_of(*d, IDOK))
            id = IDOK;
        else
            return TRUE;
    }
    EndDialog(handle, id);
    return TRUE;
}

}  // namespace

int message_box_run(HWND owner, const std::string& caption, const std::string& text, UINT type, int default_id)
{
    Registry& r = reg();
    // The dialog and its controls point into this local description, so the dialog has to leave
    // the open list before the function returns.
    const DialogDesc desc = message_box_desc(caption, text, type, default_id);
    auto owned = std::make_unique<Dialog>();
    Dialog& d = *owned;
    d.desc = &desc;
    d.owner = owner;
    d.proc = box_proc;
    d.handle = reinterpret_cast<HWND>(kDialogBase + kDialogStride * (++r.serial % 0x10000));
    for (const ControlDesc& cd : desc.controls) {
        Control c;
        c.desc = &cd;
        c.text = cd.caption;
        d.controls.push_back(std::move(c));
    }
    // The default button takes the focus. If no button carries default_id, focus keeps its initial
    // value.
    for (size_t i = 0; i < d.controls.size(); ++i)
        if (d.controls[i].desc->is_default)
            d.focus = static_cast<int>(i);
    // Moving the owner moves only the pointer, so d still refers to the same dialog below.
    r.open.push_back(std::move(owned));
    if (shim_display_link.run_dialog)
        shim_display_link.run_dialog(d);
    // Read before the erase, which destroys d. A box that was not ended with a positive button id
    // answers default_id.
    const int answer = d.result > 0 ? static_cast<int>(d.result) : default_id;
    for (auto it = r.open.begin(); it != r.open.end(); ++it)
        if (it->get() == &d) {
            r.open.erase(it);
            break;
        }
    return answer;
}

}  // namespace shim::dlg

using namespace shim::dlg;

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR template_name, HWND owner, DLGPROC proc, LPARAM param)
{
    // Values below 0x10000 are integer resource ids, not strings, and must not be read as text.
    // Templates are found by name here, so such a call fails with -1.
    if (!template_name || reinterpret_cast<uintptr_t>(template_name) < 0x10000 || !proc)
        return -1;
    const DialogDesc* desc = find_dialog(template_name);
    if (!desc) {
        std::fprintf(stderr, "dialog %s: no such template\n", template_name);
        return -1;
    }
    Registry& r = reg();
    auto owned = std::make_unique<Dialog>();
    Dialog& d = *owned;
    d.desc = desc;
    d.owner = owner;
    d.proc = proc;
    d.handle = reinterpret_cast<HWND>(kDialogBase + kDialogStride * (++r.serial % 0x10000));
    int group = 0;
    Kind previous = Kind::Static;
    for (const ControlDesc& cd : desc->controls) {
        Control c;
        c.desc = &cd;
        c.text = cd.caption;
        // A radio starts a group when it is marked or when the control before it is not a radio.
        // Radio, Radio, Static, Radio, marked Radio gives groups 1, 1, 0, 2, 3.
        if (cd.kind == Kind::Radio && (cd.new_group || previous != Kind::Radio))
            ++group;
        c.group = cd.kind == Kind::Radio ? group : 0;
        if (cd.kind == Kind::Slider)
            c.lo = 0, c.hi = 100;
        // Until the program sets a range, the minimum is 100 and the maximum 0, so the up arrow
        // counts down, as a Windows up-down control does by default.
        if (cd.kind == Kind::Spin)
            c.lo = 100, c.hi = 0;
        previous = cd.kind;
        d.controls.push_back(std::move(c));
    }
    // The first control that is not mere decoration takes the focus.
    for (size_t i = 0; i < d.controls.size() && d.focus < 0; ++i) {
        const Kind k = d.controls[i].desc->kind;
        if (k != Kind::Static && k != Kind::Group && k != Kind::Icon)
            d.focus = static_cast<int>(i);
    }
    // Listed before WM_INITDIALOG goes out, because the procedure's calls to GetDlgItem,
    // SetDlgItemTextA and the like find the dialog by its handle in this list.
    r.open.push_back(std::move(owned));
    r.shown.push_back(desc->name);
    std::fprintf(stderr, "dialog %s opens\n", desc->name.c_str());

    // The procedure may end the dialog already here. Each later stage checks d.ended, so the first
    // one that ends it settles the answer.
    proc(d.handle, WM_INITDIALOG, 0, param);
    if (!d.ended && r.driver)
        r.driver(desc->name.c_str());
    if (!d.ended)
        apply_script(d);
    // Without a display to show it on (a program that never starts one
    // has none), a dialog nothing answered takes its default button.
    if (!d.ended && (!shim_display_link.run_dialog || shim_headless() || r.unattended)) {
        const int button = default_button(d);
        std::fprintf(stderr, "dialog %s: nothing scripted; takes button %d\n", desc->name.c_str(), button);
        // click refuses a missing or disabled button; the bare command then still gives the
        // procedure its chance to answer.
        if (!click(d, button))
            command(d, button, nullptr);
        if (!d.ended)
            command(d, IDCANCEL, nullptr);
        // Last resort after the default button and Cancel, so that a run with nobody watching
        // cannot hang on this dialog.
        if (!d.ended) {
            std::fprintf(stderr, "dialog %s: its procedure did not end it; closed with 0\n", desc->name.c_str());
            d.ended = true;
            d.result = 0;
        }
    }
    // Reached unended only with a display hook set, since the branch above forces an end when
    // there is none.
    if (!d.ended)
        shim_display_link.run_dialog(d);
    // Copied out before the erase below destroys d.
    const INT_PTR result = d.result;
    std::fprintf(stderr, "dialog %s ends with %ld\n", desc->name.c_str(), static_cast<long>(result));
    for (auto it = r.open.begin(); it != r.open.end(); ++it)
        if (it->get() == &d) {
            r.open.erase(it);
            break;
        }
    return result;
}

// Only marks the dialog. The object stays listed until the call that opened it returns, so the
// procedure can go on using its handles, and a second call replaces the result.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    Dialog* d = dialog_of(dialog);
    if (!d)
        return FALSE;
    d->ended = true;
    d->result = result;
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    Dialog* d = dialog_of(dialog);
    Control* c = d ? control_of(*d, id) : nullptr;
    return c ? handle_of(*d, *c) : nullptr;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Control* c = control_of_handle(hwnd, nullptr);
    if (!c)
        return FALSE;
    // The return value tells the state before the call: nonzero if the control was disabled.
    const BOOL was_disabled = c->enabled ? FALSE : TRUE;
    c->enabled = enable != FALSE;
    return was_disabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Control* c = control_of_handle(hwnd, nullptr);
    // A handle that is no control of an open dialog counts as enabled whenever it is a window.
    return c ? (c->enabled ? TRUE : FALSE) : (IsWindow(hwnd) ? TRUE : FALSE);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    Dialog* d = dialog_of(dialog);
    Control* c = d ? control_of(*d, id) : nullptr;
    if (!c || (c->desc->kind != Kind::Check && c->desc->kind != Kind::Radio))
        return FALSE;
    // Any state other than BST_CHECKED clears the mark. Other radios of the group are left alone,
    // and no WM_COMMAND is sent.
    c->checked = check == BST_CHECKED;
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    Dialog* d = dialog_of(dialog);
    Control* c = d ? control_of(*d, id) : nullptr;
    return c && c->checked ? BST_CHECKED : BST_UNCHECKED;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    Dialog* d = dialog_of(dialog);
    if (!d)
        return FALSE;
    // As Windows does it: by id, every button from first to last.
    for (Control& c : d->controls)
        if (c.desc->id >= first && c.desc->id <= last &&
            (c.desc->kind == Kind::Radio || c.desc->kind == Kind::Check))
            c.checked = c.desc->id == check;
    return TRUE;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    Dialog* d = dialog_of(dialog);
    Control* c = d ? control_of(*d, id) : nullptr;
    if (!c)
        return FALSE;
    // Works on any kind of control, enabled or not, unlike set_text, which stands for a user's
    // typing.
    c->text = text ? text : "";
    return TRUE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR out, int size)
{
    if (!out || size <= 0)
        return 0;
    // Emptied first, so a missing dialog or control leaves the caller an empty string.
    out[0] = '\0';
    Dialog* d = dialog_of(dialog);
    Control* c = d ? control_of(*d, id) : nullptr;
    if (!c)
        return 0;
    // The size includes the terminator: with size 5, the text "123456" gives "1234" and the answer
    // 4.
    const size_t n = std::min(c->text.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, c->text.data(), n);
    out[n] = '\0';
    return static_cast<UINT>(n);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed)
{
    // 0xFFFFFFFF is written as "-1" when signed and as "4294967295" when not.
    const std::string text = is_signed ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemTextA(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed)
{
    // Zero is both a valid number and the failure answer, so this flag is what tells them apart.
    // It turns TRUE only after the whole text has been read.
    if (translated)
        *translated = FALSE;
    Dialog* d = dialog_of(dialog);
    Control* c = d ? control_of(*d, id) : nullptr;
    long long v = 0;
    if (!c || !read_int(c->text, is_signed != FALSE, v))
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(v);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM, LPARAM lparam)
{
    Dialog* d = dialog_of(dialog);
    Control* c = d ? control_of(*d, id) : nullptr;
    if (!c)
        return 0;
    // Taken as signed 16-bit halves, so a slider's range may go below zero.
    const int low = static_cast<short>(LOWORD(lparam)), high = static_cast<short>(HIWORD(lparam));
    if (c->desc->kind == Kind::Slider) {
        switch (msg) {
        case TBM_SETRANGE:
            c->lo = low;
            c->hi = std::max(low, high);
            // A narrower range pulls the position in with it: position 40 becomes 10 when the
            // range is set to 0 to 10.
            c->pos = std::max(c->lo, std::min(c->hi, c->pos));
            return 0;
        case TBM_SETPOS: c->pos = std::max(c->lo, std::min(c->hi, static_cast<int>(lparam))); return 0;
        case TBM_GETPOS: return c->pos;
        default: return 0;
        }
    }
    if (c->desc->kind == Kind::Spin) {
        switch (msg) {
        case UDM_SETRANGE:  // LOWORD the maximum, HIWORD the minimum
            c->hi = static_cast<WORD>(LOWORD(lparam));
            c->lo = static_cast<WORD>(HIWORD(lparam));
            return 0;
        case UDM_GETRANGE: return MAKELONG(c->hi, c->lo);
        case UDM_SETPOS: c->pos = low; return 0;
        case UDM_GETPOS: return c->pos;
        default: return 0;
        }
    }
    return 0;
}

DWORD EnableMenuItem(HMENU menu, UINT id, UINT flags)
{
    if (!menu)
        return static_cast<DWORD>(-1);
    auto& grey = reg().grayed[reinterpret_cast<uintptr_t>(menu)];
    const DWORD before = grey.count(id) ? MF_GRAYED : MF_ENABLED;
    // insert and erase report whether the set really changed, and that is what the count goes by.
    // MF_DISABLED is stored as grey too.
    const bool changed = (flags & (MF_GRAYED | MF_DISABLED)) ? grey.insert(id).second : grey.erase(id) != 0;
    reg().grey_changes += changed ? 1 : 0;
    return before;
}

// --- hooks -----------------------------------------------------------------------

const std::vector<std::string>& shim_dialogs_shown() { return reg().shown; }
void shim_dialogs_shown_clear() { reg().shown.clear(); }
// An empty function removes the driver.
void shim_dialog_driver_set(std::function<void(const char*)> driver) { reg().driver = std::move(driver); }
void shim_dialogs_unattended(bool on) { reg().unattended = on; }
void shim_dialog_script_add(const ShimDialogLine& line) { reg().script.push_back(line); }
void shim_dialog_script_clear() { reg().script.clear(); }
// Lines not yet used; a value above zero after a run means that some dialog or box the script
// expected did not take its lines.
size_t shim_dialog_script_left() { return reg().script.size(); }

// A message box's name lives in the description local to message_box_run, so copy the string if it
// is needed after the box closes.
const char* shim_dialog_name()
{
    Dialog* d = current();
    return d ? d->desc->name.c_str() : nullptr;
}

namespace {
Control* current_control(int id)
{
    Dialog* d = current();
    return d ? control_of(*d, id) : nullptr;
}
}  // namespace

bool shim_dialog_has(int id) { return current_control(id) != nullptr; }
bool shim_dialog_enabled(int id)
{
    Control* c = current_control(id);
    return c && c->enabled;
}
bool shim_dialog_checked(int id)
{
    Control* c = current_control(id);
    return c && c->checked;
}
// Gives the position of any control that keeps one, a spin included; -1 stands for no open dialog
// or no such control.
int shim_dialog_slider(int id)
{
    Control* c = current_control(id);
    return c ? c->pos : -1;
}
std::string shim_dialog_text(int id)
{
    Control* c = current_control(id);
    return c ? c->text : std::string();
}
bool shim_dialog_click(int id) { return current() && click(*current(), id); }
// Takes CP932 bytes as they are, with no conversion from UTF-8 as script lines get. Null clears
// the text.
bool shim_dialog_set_text(int id, const char* cp932) { return current() && set_text(*current(), id, cp932 ? cp932 : ""); }
bool shim_dialog_set_slider(int id, int pos) { return current() && set_slider(*current(), id, pos); }
bool shim_dialog_spin(int id, bool up) { return current() && spin_step(*current(), id, up); }
bool shim_dialog_shot(const char* path) { return current() && path && save_png(*current(), path); }
