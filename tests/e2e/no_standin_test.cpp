// Nothing temporary stands behind the game's names: no routine of the game
// is defined weak (a weak definition is how a screen or service not built
// yet was stood in for), every scene the game names has its step in the
// scene machine, and every menu mode the game names or the root menu leads
// to has its own screen routine in the mode table (no plain screen).
#include "test_paths.h"
#include "flow/gameflag_rec.h"
#include "flow/menu_shell.h"
#include "flow/save.h"
#include "menus/root_menu.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

void sources_under(const std::string& dir, std::vector<std::string>& out)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + "/" + name;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            sources_under(path, out);
        else if (name.size() > 4 && (name.ends_with(".cpp") || name.ends_with(".h")))
            out.push_back(path);
    }
    ::closedir(d);
}

std::string file_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool name_char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The name of capitals, digits and underscores that starts at a place in a text.
std::string name_at(const std::string& text, size_t at)
{
    size_t end = at;
    while (end < text.size() && name_char(text[end]))
        ++end;
    return text.substr(at, end - at);
}

// The enumerators "PREFIX_NAME = n" of an enum of a header, by name.
std::map<std::string, int> enumerators(const std::string& header, const std::string& enum_name,
                                       const std::string& prefix)
{
    std::map<std::string, int> out;
    const std::string whole = file_text(std::string(TAV_SOURCE_DIR) + "/" + header);
    const size_t from = whole.find("enum " + enum_name);
    if (from == std::string::npos)
        return out;
    const std::string text = whole.substr(from, whole.find("};", from) - from);
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        if (at > 0 && name_char(text[at - 1]))
            continue;
        const std::string name = name_at(text, at);
        const size_t end = at + name.size();
        if (text.compare(end, 3, " = ") != 0 || end + 3 >= text.size() || !std::isdigit(static_cast<unsigned char>(text[end + 3])))
            continue;
        out[name] = std::stoi(text.substr(end + 3));
    }
    return out;
}

// The names that follow each of the given lead-ins in a text.
std::vector<std::string> names_after(const std::string& text, std::initializer_list<const char*> leads)
{
    std::vector<std::string> out;
    for (const char* lead : leads)
        for (size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
            const std::string name = name_at(text, at + std::strlen(lead));
            if (name.size() > 6 && name.compare(0, 6, "SCENE_") == 0)
                out.push_back(name);
        }
    return out;
}

std::vector<std::string> game_sources()
{
    std::vector<std::string> files;
    for (const char* dir : {"platform", "engine", "app", "mahjong", "match", "skills", "table", "flow", "menus", "camp"})
        sources_under(std::string(TAV_SOURCE_DIR) + "/" + dir, files);
    return files;
}

}  // namespace

TEST(NoStandIn, NoRoutineOfTheGameIsDefinedWeak)
{
    const std::vector<std::string> files = game_sources();
    ASSERT_GT(files.size(), 100u);
    for (const std::string& path : files) {
        std::ifstream in(path);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            for (const char* mark : {"__attribute__((weak))", "[[gnu::weak]]", "#pragma weak"})
                if (line.find(mark) != std::string::npos)
                    ADD_FAILURE() << path << ":" << n << ": " << line;
    }
}

// Every scene the game sets (by name anywhere in its sources, or in the
// scene list) is a case of the scene machine: a scene without one would
// stand still on a black screen.
TEST(NoStandIn, EverySceneTheGameNamesHasItsStep)
{
    const std::map<std::string, int> scenes = enumerators("flow/scene.h", "scene_number", "SCENE_");
    ASSERT_GT(scenes.size(), 20u);
    std::set<std::string> named;
    for (const auto& [name, value] : scenes)
        named.insert(name);
    for (const std::string& path : game_sources()) {
        const std::string text = file_text(path);
        for (const std::string& name : names_after(text, {"scene_no = ", "scene_next = ", "fade_wait_start("})) {
            EXPECT_TRUE(scenes.count(name)) << path << " sets " << name << ", which the scene list does not hold";
            named.insert(name);
        }
    }
    const std::string machine = file_text(std::string(TAV_SOURCE_DIR) + "/flow/scene.cpp");
    for (const std::string& name : named)
        EXPECT_NE(machine.find("case " + name + ":"), std::string::npos) << name << " has no step in scene_main";
}

// Every menu mode named in the mode list and every mode a root menu item
// leads to (with and without the second content set) runs a screen routine
// of its own; modes 10 and 20 are steps of the shell itself.
TEST(NoStandIn, EveryMenuModeTheGameCanReachHasItsScreen)
{
    const std::map<std::string, int> modes = enumerators("flow/menu_shell.h", "menu_mode_no", "MENU_");
    ASSERT_GT(modes.size(), 20u);
    std::set<int> reach;
    for (const auto& [name, value] : modes)
        if (value < MENU_MODES)
            reach.insert(value);
    auto rec = std::make_unique<gameflag_rec>();
    gameflag_rec* const was = save_rec;
    save_rec = rec.get();
    for (uint32_t content_b : {0u, 1u}) {
        rec->content_b = content_b;
        for (int item = 0; item < ROOT_ITEMS; ++item)
            if (const int mode = root_item_mode(item); mode >= 0)
                reach.insert(mode);
    }
    save_rec = was;
    const std::string shell = file_text(std::string(TAV_SOURCE_DIR) + "/flow/menu_shell.cpp");
    for (int mode : reach) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        if (mode == MENU_ENTER || mode == MENU_EVT_LIST) {
            EXPECT_NE(shell.find(mode == MENU_ENTER ? "case MENU_ENTER:" : "case MENU_EVT_LIST:"), std::string::npos);
            continue;
        }
        const menu_mode_ent* e = menu_mode_get(mode);
        ASSERT_NE(e, nullptr) << "no entry in menu_mode_tbl";
        EXPECT_NE(e->main, nullptr) << "no screen routine";
    }
    // No plain screen helper is left for a mode or scene to fall back on.
    for (const std::string& path : game_sources()) {
        const std::string text = file_text(path);
        for (const char* name : {"plain_show", "plain_text", "menu_plain", "scene_plain"})
            EXPECT_EQ(text.find(name), std::string::npos) << path << " names " << name;
    }
}
