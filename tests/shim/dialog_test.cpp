// Dialogs drawn by the stand-in: the template descriptions, the control model
// the procedures see, and the order in which a dialog is answered (driver,
// script, default button).
#include <windows.h>

#include "shim_hooks.h"
#include "temp_dir.h"
#include "gdi/gdi_pixels.h"
#include "win32/dialog_model.h"
#include "win32/dlg_template.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using shim::dlg::parse_resources;
using shim::dlg::Resources;

// Each text breaks one rule of the description language. The parser has to return false and give a
// reason, so a mistake in a template is reported rather than half loaded.
TEST(DialogTemplates, BadDescriptionsNameTheirLine)
{
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"dialog A 100 50 \"t\"\n  button 1 0 0 50 20 \"OK\"\n", "line 3: the last description has no `end`"},
        {"dialog A 100 50 \"t\"\n  knob 1 0 0 10 10\nend\n", "line 2: unknown control kind `knob`"},
        {"dialog A 100 50 \"t\"\n  button 1 90 0 50 20\nend\n", "line 3: control 1 lies outside dialog A"},
        {"dialog A 100 50 \"t\"\n  check 5 0 0 10 10\n  radio 5 0 20 10 10\nend\n", "two controls with id 5"},
        {"dialog A 100 50 \"t\"\n  spin 7 0 0 10 10 buddy=8\nend\n", "spin 7 of dialog A has no edit as its buddy"},
        {"dialog A 100 50 \"t\"\n  static 1 0 0 10 10 \"x\" default\nend\n", "only a button can be the default"},
        {"dialog A 100 50 \"t\"\n  button 1 0 0 10 10 \"x\n", "line 2: a caption has no closing quote"},
        {"dialog A 100 \"t\"\nend\n", "line 1: `dialog NAME WIDTH HEIGHT \"Title\"` expected"},
        {"menu M\nend\n", "menu M has no item"},
        {"menu M\n  item x \"a\"\nend\n", "`item ID \"Caption\"` expected"},
        {"end\n", "`end` outside a dialog or menu"},
        {"menu M\n  item 1 \"a\"\nend\nmenu M\n  item 2 \"b\"\nend\n", "the name M is used twice"},
    };
    for (const Case& c : cases) {
        Resources r;
        std::string why;
        EXPECT_FALSE(parse_resources(c.text, r, &why)) << c.text;
        // A substring match: several cases give only part of the message, without its line number,
        // so wording around that part may change freely.
        EXPECT_NE(why.find(c.why), std::string::npos) << c.text << " gave: " << why;
    }
}

TEST(DialogTemplates, TheProgramsOwnDescriptionHoldsEveryTemplateTheGameOpens)
{
    for (const char* name : {"VLT_KIDOU_EX", "VLT_CONFIG_EX", "VLT_CONFIG_EX_V2", "VLT_CONFIG_EX_V3", "BMPGETBOX",
                             "MJAUTO", "TITLE", "VLT_GAMEEND", "VLT_GIVEUP", "VLT_GAMEVERSION", "KANKYO"}) {
        const shim::dlg::DialogDesc* d = shim::dlg::find_dialog(name);
        ASSERT_NE(d, nullptr) << name;
        // Without a button carrying IDOK, a template could not send the OK command that procedures
        // such as those below wait for.
        bool has_ok = false;
        for (const auto& c : d->controls)
            has_ok = has_ok || (c.kind == shim::dlg::Kind::Button && c.id == IDOK);
        EXPECT_TRUE(has_ok) << name << " has no OK button";
    }
    const shim::dlg::MenuDesc* menu = shim::dlg::find_menu("MENU_SYS");
    ASSERT_NE(menu, nullptr);
    // Item ids from left to right. The order matters as well as the set, because menu positions
    // are used as indices elsewhere, such as the hovered item 0 in the menu bar tests.
    const int order[] = {0x800d, 0x8009, 0x800b, 0x8015, 0x800f, 0x8013, 0x8018, 0x8011};
    // Has to stop the test on a mismatch, since the loop below indexes the items by this array's
    // length.
    ASSERT_EQ(menu->items.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_EQ(menu->items[i].id, order[i]);
    EXPECT_EQ(menu->items[0].caption, "終了");
}

// A procedure that records what it is sent and ends on OK or Cancel.
struct Seen {
    // Low words of WM_COMMAND's wparam in order of arrival. The script test reuses the list for
    // values it reads from controls.
    std::vector<int> commands;
    // Becomes true only if WM_INITDIALOG arrived with the 77 that open() passes.
    bool init = false;
    // When false, OK is recorded but leaves the dialog open; Cancel still ends it.
    bool end_on_ok = true;
};
// Global because a dialog procedure is a plain function pointer and cannot capture a test's
// locals. SetUp resets it, so nothing carries over between tests.
Seen g_seen;

INT_PTR record_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == WM_INITDIALOG) {
        g_seen.init = lparam == 77;
        // Range 0 to 10 and position 4 are the start values the driver checks: setting 40 later
        // has to stop at 10.
        SendDlgItemMessageA(dlg, 1006, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
        SendDlgItemMessageA(dlg, 1006, TBM_SETPOS, TRUE, 4);
        SetDlgItemInt(dlg, 1064, 30, FALSE);
        // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word, so this
        // gives maximum 0 and minimum 9999. That reversed range is what makes the up arrow count
        // down.
        SendDlgItemMessageA(dlg, 1066, UDM_SETRANGE, 0, MAKELPARAM(0, 9999));
        CheckRadioButton(dlg, 1110, 1114, 1110);
        return TRUE;
    }
    if (msg == WM_COMMAND) {
        g_seen.commands.push_back(LOWORD(wparam));
        // The command id becomes the dialog's result, which is why open() returns IDOK or
        // IDCANCEL.
        if ((LOWORD(wparam) == IDOK && g_seen.end_on_ok) || LOWORD(wparam) == IDCANCEL)
            EndDialog(dlg, LOWORD(wparam));
        return TRUE;
    }
    return FALSE;
}

// Driver, script, list of shown dialogs and unattended flag live in the shim, outside any test
// object. They are therefore reset around each test, so that an earlier test's answers cannot
// reach a later dialog.
class DialogRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen = Seen{};
        shim_dialogs_shown_clear();
        shim_dialog_script_clear();
        shim_dialogs_unattended(false);
    }
    void TearDown() override
    {
        // Drivers capture test locals by reference, so one left installed would point at variables
        // that no longer exist.
        shim_dialog_driver_set(nullptr);
        shim_dialog_script_clear();
    }
    INT_PTR open(const char* name = "VLT_CONFIG_EX")
    {
        return DialogBoxParamA(nullptr, name, nullptr, record_proc, 77);
    }
};

TEST_F(DialogRun, ControlsBehaveAsTheProceduresExpect)
{
    std::string edit_text;
    int slider = -1;
    // The driver runs inside open(), after WM_INITDIALOG has filled the controls and before
    // DialogBoxParamA returns. Capturing locals by reference is fine for that reason, and the
    // values can be checked once open() is back.
    shim_dialog_driver_set([&](const char* name) {
        EXPECT_STREQ(name, "VLT_CONFIG_EX");
        // Auto radio buttons: a click checks one and unchecks its group.
        EXPECT_TRUE(shim_dialog_checked(1110));
        EXPECT_TRUE(shim_dialog_click(1114));
        EXPECT_FALSE(shim_dialog_checked(1110));
        EXPECT_TRUE(shim_dialog_checked(1114));
        EXPECT_FALSE(shim_dialog_checked(1112)) << "another group is left alone";
        // A check box toggles.
        EXPECT_TRUE(shim_dialog_click(1016));
        EXPECT_TRUE(shim_dialog_checked(1016));
        // Sliders keep to their range.
        EXPECT_EQ(shim_dialog_slider(1006), 4);
        EXPECT_TRUE(shim_dialog_set_slider(1006, 40));
        slider = shim_dialog_slider(1006);
        // A spin whose maximum (0) is below its minimum (9999): up lowers.
        EXPECT_TRUE(shim_dialog_spin(1066, true));
        EXPECT_EQ(shim_dialog_text(1064), "29");
        EXPECT_TRUE(shim_dialog_spin(1066, false));
        // The edit goes from 30 to 29 with one up, then to 30 and 31 with two downs.
        EXPECT_TRUE(shim_dialog_spin(1066, false));
        edit_text = shim_dialog_text(1064);
        EXPECT_FALSE(shim_dialog_click(4242)) << "no such control";
        // Sends the OK command that makes record_proc end the dialog; open() returns after that.
        EXPECT_TRUE(shim_dialog_click(IDOK));
    });
    EXPECT_EQ(open(), IDOK);
    EXPECT_TRUE(g_seen.init) << "WM_INITDIALOG carries the parameter";
    EXPECT_EQ(slider, 10);
    EXPECT_EQ(edit_text, "31");
    // Only the radio, the check box and OK send a command here. Slider moves, spin steps and the
    // click on the missing control 4242 must add nothing.
    EXPECT_EQ(g_seen.commands, (std::vector<int>{1114, 1016, IDOK}));
    EXPECT_EQ(shim_dialogs_shown(), (std::vector<std::string>{"VLT_CONFIG_EX"}));
}

// Ends with 1 on OK and leaves every other message unhandled, Cancel included.
INT_PTR int_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM)
{
    if (msg == WM_COMMAND && LOWORD(wparam) == IDOK) {
        EndDialog(dlg, 1);
        return TRUE;
    }
    return FALSE;
}

TEST_F(DialogRun, NumbersAreReadOnlyWhenTheEditHoldsOne)
{
    struct Case {
        const char* text;
        BOOL is_signed;
        BOOL valid;
        UINT value;
    };
    // Leading blanks are skipped, but trailing letters spoil the number. A minus sign counts only
    // for a signed read, where -3 comes back as its unsigned bit pattern. 4294967296 is one more
    // than a UINT can hold, so it is refused rather than wrapped. A refused read gives 0.
    const Case cases[] = {{"", FALSE, FALSE, 0},       {"12", FALSE, TRUE, 12},    {"  7", FALSE, TRUE, 7},
                          {"-3", FALSE, FALSE, 0},     {"-3", TRUE, TRUE, UINT(-3)}, {"12a", FALSE, FALSE, 0},
                          {"4294967296", FALSE, FALSE, 0}};
    for (const Case& c : cases) {
        shim_dialog_driver_set([&](const char*) {
            ASSERT_TRUE(shim_dialog_set_text(1028, c.text));
            shim_dialog_click(IDOK);
        });
        // Start values that no case expects, so a read that leaves either variable untouched fails
        // the checks.
        BOOL valid = 7;
        UINT value = 99;
        // Read inside the procedure, as the game does.
        static const Case* current;
        // A lambda without captures is needed to convert to a DLGPROC, and statics are reachable
        // from it without capture. They are set again in each round because valid and value are
        // new variables each time.
        static BOOL* valid_out;
        static UINT* value_out;
        current = &c;
        valid_out = &valid;
        value_out = &value;
        DialogBoxParamA(nullptr, "BMPGETBOX", nullptr,
                        [](HWND dlg, UINT msg, WPARAM wparam, LPARAM) -> INT_PTR {
                            if (msg == WM_COMMAND && LOWORD(wparam) == IDOK) {
                                *value_out = GetDlgItemInt(dlg, 1028, valid_out, current->is_signed);
                                EndDialog(dlg, 1);
                            }
                            return TRUE;
                        },
                        0);
        EXPECT_EQ(valid, c.valid) << "'" << c.text << "'";
        EXPECT_EQ(value, c.value) << "'" << c.text << "'";
    }
}

TEST_F(DialogRun, NobodyToAnswerTakesTheDefaultButtonAndNeverHangs)
{
    // With no display (SDL's offscreen driver here) the default button answers.
    EXPECT_EQ(open("VLT_GIVEUP"), IDCANCEL) << "the give-up question defaults to going on";
    EXPECT_EQ(open("VLT_GAMEEND"), IDOK);
    // A procedure that ignores its buttons is closed with 0, logged.
    g_seen.end_on_ok = false;
    // int_proc returns 1 only for IDOK, so this also shows that the default button's press reached
    // the procedure as a command.
    EXPECT_EQ(DialogBoxParamA(nullptr, "VLT_GAMEVERSION", nullptr, int_proc, 0), 1);
    EXPECT_EQ(DialogBoxParamA(nullptr, "VLT_GAMEVERSION", nullptr,
                              [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0),
              0);
    // A template that cannot be found gives -1, which keeps it apart from the 0 of a dialog closed
    // without an answer.
    EXPECT_EQ(DialogBoxParamA(nullptr, "NO_SUCH_TEMPLATE", nullptr, int_proc, 0), -1);
}

TEST_F(DialogRun, ScriptLinesAnswerDialogsAndBoxesInOrder)
{
    TempDir dir;
    const std::string shot = dir.path() + "/config.png";
    std::string error;
    ASSERT_TRUE(shim_input_script_load_text("dialog VLT_CONFIG_EX radio 1114\n"
                                            "dialog VLT_CONFIG_EX check 1016 1\n"
                                            "dialog VLT_CONFIG_EX check 1016 1\n"
                                            "dialog VLT_CONFIG_EX slider 1006 7\n"
                                            "dialog VLT_CONFIG_EX text 1064 123\n"
                                            "dialog VLT_CONFIG_EX shot " + shot + "\n"
                                            "dialog VLT_CONFIG_EX press 2\n"
                                            "box IDNO\n",
                                            &error))
        << error;
    // An installed driver would come before the script, so none may be set here.
    shim_dialog_driver_set(nullptr);
    EXPECT_EQ(DialogBoxParamA(nullptr, "VLT_CONFIG_EX", nullptr,
                              [](HWND dlg, UINT msg, WPARAM wparam, LPARAM) -> INT_PTR {
                                  if (msg == WM_COMMAND && LOWORD(wparam) == IDCANCEL) {
                                      // The controls are read before EndDialog, while the dialog
                                      // still exists, in the order slider, edit, check box. That
                                      // gives 7, 123 and 1.
                                      g_seen.commands.push_back(static_cast<int>(
                                          SendDlgItemMessageA(dlg, 1006, TBM_GETPOS, 0, 0)));
                                      g_seen.commands.push_back(static_cast<int>(GetDlgItemInt(dlg, 1064, nullptr, 0)));
                                      g_seen.commands.push_back(static_cast<int>(IsDlgButtonChecked(dlg, 1016)));
                                      EndDialog(dlg, IDCANCEL);
                                  }
                                  return TRUE;
                              },
                              0),
              IDCANCEL);
    EXPECT_EQ(g_seen.commands, (std::vector<int>{7, 123, 1})) << "a check line with 1 leaves a checked box checked";
    FILE* f = std::fopen(shot.c_str(), "rb");
    ASSERT_NE(f, nullptr) << "the shot line saves the dialog's picture";
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type,
    // so the width sits at bytes 16 to 19, high byte first. Bytes 0, 0, 2, 128 would mean 640.
    unsigned char head[24] = {};
    ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
    std::fclose(f);
    EXPECT_EQ(std::memcmp(head + 1, "PNG", 3), 0);
    const unsigned w = head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19];
    EXPECT_EQ(w, static_cast<unsigned>(shim::dlg::find_dialog("VLT_CONFIG_EX")->width));
    EXPECT_EQ(MessageBoxA(nullptr, "q", "c", MB_YESNO), IDNO) << "the box line answers the next box";
    // Every line has been used up: seven by the dialog and the last by the message box.
    EXPECT_EQ(shim_dialog_script_left(), 0u);
}

TEST_F(DialogRun, BadScriptLinesAreRefusedWithTheirLine)
{
    // The numeric cases sit at the edges. 4294967306 is 2^32 + 10 and would pass for frame 10 if
    // cut to 32 bits; 4294967295 is one past the last accepted frame, and 8192 one past the last
    // accepted coordinate.
    const char* bad[] = {"dialog VLT_KIDOU_EX\n", "dialog VLT_KIDOU_EX press\n", "dialog VLT_KIDOU_EX wiggle 3\n",
                         "box MAYBE\n", "dialog A slider 1006\n", "10 menu\n", "dialog A shot\n",
                         "5 move -5 -5\n", "5 move 10 -1\n", "5 move 99999 5\n", "5 move 5 8192\n",
                         "4294967306 press F1\n", "4294967295 up F1\n"};
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(shim_input_script_load_text(text, &error)) << text;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
    }
    // The last frame a run counts and the far corner of the largest window
    // are taken.
    std::string error;
    EXPECT_TRUE(shim_input_script_load_text("4294967294 up F1\n5 move 8191 8191\n", &error)) << error;
    shim_input_script_clear();
}

TEST_F(DialogRun, ALineForAnotherTemplateStopsTheRun)
{
    // The statement runs in a child process, which is expected to exit with code 2 and print the
    // message. The script loaded there does not reach this process.
    EXPECT_EXIT(
        {
            std::string error;
            shim_input_script_load_text("dialog VLT_KIDOU_EX press 1\n", &error);
            open("VLT_GAMEEND");
        },
        ::testing::ExitedWithCode(2), "VLT_GAMEEND opened, but the next dialog line is for VLT_KIDOU_EX");
    EXPECT_EXIT(
        {
            std::string error;
            shim_input_script_load_text("box IDOK\n", &error);
            open("TITLE");
        },
        ::testing::ExitedWithCode(2), "a message box");
}

TEST_F(DialogRun, MenuItemsGreyAndComeBack)
{
    HMENU menu = LoadMenuA(nullptr, "MENU_SYS");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(LoadMenuA(nullptr, "NO_MENU"), nullptr);
    // EnableMenuItem returns the state before the call, so the first call reports enabled and the
    // second reports greyed.
    EXPECT_EQ(EnableMenuItem(menu, 0x800b, MF_BYCOMMAND | MF_GRAYED), static_cast<DWORD>(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(menu, 0x800b, MF_BYCOMMAND | MF_ENABLED), static_cast<DWORD>(MF_GRAYED));

    // The bar's picture (kept between frames) follows a greyed item, the
    // hovered item and the width as they change, and comes back with them.
    std::vector<uint32_t> plain, again, greyed, hovered, wider;
    // The third argument is the index of the hovered item, with -1 for none. This plain picture is
    // the reference for the later ones.
    shim::dlg::render_menu_bar(menu, 640, -1, plain);
    shim::dlg::render_menu_bar(menu, 640, -1, again);
    EXPECT_EQ(again, plain);
    EnableMenuItem(menu, 0x800d, MF_BYCOMMAND | MF_GRAYED);
    shim::dlg::render_menu_bar(menu, 640, -1, greyed);
    EXPECT_NE(greyed, plain);
    EnableMenuItem(menu, 0x800d, MF_BYCOMMAND | MF_ENABLED);
    shim::dlg::render_menu_bar(menu, 640, -1, again);
    EXPECT_EQ(again, plain);
    shim::dlg::render_menu_bar(menu, 640, 0, hovered);
    EXPECT_NE(hovered, plain);
    shim::dlg::render_menu_bar(menu, 800, -1, wider);
    // The buffer holds width times height pixels. Dividing by 640 gives the height, which must
    // stay the same at width 800.
    EXPECT_EQ(wider.size(), plain.size() / 640 * 800);
    shim::dlg::render_menu_bar(menu, 640, -1, again);
    EXPECT_EQ(again, plain);
}

// The bar is laid out once: a pointer moving over it finds the item under it
// without opening a font each time.
TEST_F(DialogRun, PointerMovesOverTheMenuBarOpenNoFont)
{
    HMENU menu = LoadMenuA(nullptr, "MENU_SYS");
    ASSERT_NE(menu, nullptr);
    const int first = shim::dlg::menu_item_at(menu, 10);
    EXPECT_EQ(first, 0);
    // Taken after the first lookup, which may open fonts to lay out the bar. Only the lookups that
    // follow have to open none.
    const unsigned long faces = shim::gdi::FacesOpened();
    int items = 0, last = -1;
    for (int x = 0; x < 640; x += 2) {
        const int i = shim::dlg::menu_item_at(menu, x);
        // Counts a change of item, and a miss does not reset last. Results of 0, 0, -1, 0, 1 count
        // as two items, not three.
        if (i >= 0 && i != last)
            ++items;
        last = i >= 0 ? i : last;
    }
    // Shows that the sweep really crossed several items, without which an unchanged font count
    // would prove little.
    EXPECT_GT(items, 3);
    EXPECT_EQ(shim::gdi::FacesOpened(), faces);
}

}  // namespace

TEST(MessageBoxLayout, ButtonsFollowTheTypeAndTheTextFitsInside)
{
    struct Case {
        UINT type;
        int default_id;
        std::vector<int> buttons;
    };
    // The default button is given by id, apart from the type flags, so it need not be the first
    // button: the OK/Cancel case defaults to Cancel.
    const Case cases[] = {{MB_OK, IDOK, {IDOK}},
                          {MB_OKCANCEL | MB_ICONEXCLAMATION, IDCANCEL, {IDOK, IDCANCEL}},
                          {MB_YESNO, IDYES, {IDYES, IDNO}},
                          {MB_YESNOCANCEL, IDNO, {IDYES, IDNO, IDCANCEL}}};
    // One short line, and three lines of which one is far wider than a box
    // may be: it wraps and the box stays inside 560 pixels of text.
    const std::string long_line(300, 'W');
    for (const std::string& text : {std::string("OK?"), "first\n" + long_line + "\nlast"})
        for (const Case& c : cases) {
            const shim::dlg::DialogDesc d = shim::dlg::message_box_desc("caption", text, c.type, c.default_id);
            ASSERT_GE(d.controls.size(), 1u + c.buttons.size());
            EXPECT_EQ(d.controls[0].kind, shim::dlg::Kind::Static);
            EXPECT_EQ(d.controls[0].caption, text);
            EXPECT_LE(d.width, 560 + 2 * 16) << text;
            // A line takes at least 16 pixels. The three-line text needs 48 or more, while "OK?",
            // with its 3 characters, needs only 16.
            EXPECT_GE(d.controls[0].h, text.size() > 10 ? 3 * 16 : 16) << "room for every line";
            std::vector<int> ids;
            int defaults = 0;
            // The bounds hold for every control, text included; only buttons go on to the id and
            // default checks.
            for (const shim::dlg::ControlDesc& k : d.controls) {
                EXPECT_GE(k.x, 0);
                EXPECT_GE(k.y, 0);
                EXPECT_LE(k.x + k.w, d.width);
                EXPECT_LE(k.y + k.h, d.height);
                if (k.kind != shim::dlg::Kind::Button)
                    continue;
                ids.push_back(k.id);
                if (k.is_default) {
                    ++defaults;
                    EXPECT_EQ(k.id, c.default_id);
                }
            }
            // Compares order as well as content, so the buttons must be listed as the type names
            // them.
            EXPECT_EQ(ids, c.buttons) << c.type;
            EXPECT_EQ(defaults, 1) << c.type;
        }
}
