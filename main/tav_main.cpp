// The game executable: reads the automation options from the environment and
// hands the process to the platform's entry point with the command line.
#include "flow/menu_shell.h"
#include "platform/startup.h"
#include "platform/test_options.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    RestartWithHugePages(argv);
    std::string error;
    if (!test_options_from_env(&error)) {
        std::fprintf(stderr, "tav: %s\n", error.c_str());
        return 2;
    }
    if (g_TestOptions.menu >= 0 && !menu_mode_get(g_TestOptions.menu)) {
        std::fprintf(stderr, "tav: TAV_MENU: menu mode %d has no screen\n", int(g_TestOptions.menu));
        return 2;
    }
    std::string command_line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            command_line += ' ';
        command_line += argv[i];
    }
    return WinMain(nullptr, nullptr, command_line.data(), SW_SHOW);
}
