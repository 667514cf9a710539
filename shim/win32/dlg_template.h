// Shim-internal: the program's dialog templates and menus, kept as a small
// text description (resources/dialogs.txt) that the build checks and compiles
// into the program. One description per template:
//
//   dialog NAME WIDTH HEIGHT "Title"
//     KIND ID X Y W H ["Caption"] [flags]
//     ...
//   end
//   menu NAME
//     item ID "Caption"
//   end
//
// KIND is static, group (a framed box), button, radio, check, slider, edit,
// spin or icon; ID is a number (decimal or 0x hex; -1 for controls nobody
// addresses). Flags: `default` (the button Return presses), `newgroup` (this
// radio starts a group of its own), `number` (an edit that takes digits only),
// `buddy=ID` (the edit a spin steps), `center`. Coordinates are pixels of the
// dialog's client area. '#' starts a comment. Captions are kept as the bytes
// given (the build compiles them to the program's code page).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shim::dlg {

enum class Kind { Static, Group, Button, Radio, Check, Slider, Edit, Spin, Icon };

struct ControlDesc {
    Kind kind = Kind::Static;
    int id = -1;
    int x = 0, y = 0, w = 0, h = 0;
    std::string caption;
    bool is_default = false;
    bool new_group = false;
    bool number = false;
    bool center = false;
    int buddy = 0;
};

struct DialogDesc {
    std::string name;
    int width = 0, height = 0;
    std::string title;
    std::vector<ControlDesc> controls;
};

struct MenuItemDesc {
    int id = 0;
    std::string caption;
};

struct MenuDesc {
    std::string name;
    std::vector<MenuItemDesc> items;
};

struct Resources {
    std::vector<DialogDesc> dialogs;
    std::vector<MenuDesc> menus;
};

// Parses a description; false with "line N: reason" in *error when any line
// is not valid (unknown kind, bad number, a control outside its dialog, two
// controls with one id, a spin whose buddy is not an edit, no `end`, ...).
bool parse_resources(std::string_view text, Resources& out, std::string* error);

// The program's own resources, parsed once from the compiled-in description.
const Resources& program_resources();
const DialogDesc* find_dialog(std::string_view name);
const MenuDesc* find_menu(std::string_view name);

const char* kind_name(Kind kind);

}  // namespace shim::dlg

// The compiled-in description (generated from resources/dialogs.txt).
extern const char g_dialog_resources_text[];
