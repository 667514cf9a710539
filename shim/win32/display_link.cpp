// The link between the display layer and the stand-in's parts that run
// without one: whether there is a screen to show a dialog on, and the
// cursor's show count.
#include "win32/display_link.h"

#include <windows.h>

#include "shim_hooks.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

ShimDisplayLink shim_display_link;

namespace {
int g_cursor_count = 0;
}

bool shim_headless()
{
    if (shim_display_link.headless)
        return shim_display_link.headless();
    // Before the display starts, the driver SDL would take.
    const char* env = std::getenv("SDL_VIDEODRIVER");
    return env && (std::strcmp(env, "offscreen") == 0 || std::strcmp(env, "dummy") == 0);
}

int ShowCursor(BOOL show)
{
    g_cursor_count += show ? 1 : -1;
    if (shim_display_link.cursor_show)
        shim_display_link.cursor_show(g_cursor_count >= 0);
    return g_cursor_count;
}

namespace {
void (*g_end_hook)() = nullptr;
std::atomic<bool> g_ending{false};
}  // namespace

void shim_end_hook_set(void (*hook)()) { g_end_hook = hook; }

void shim_end_now(int status, const char* why)
{
    if (g_ending.exchange(true)) {
        for (;;)
            ::pause();  // the first caller ends the process
    }
    std::fprintf(stderr, "tav: %s; the game ends (exit %d)\n", why, status);
    if (g_end_hook)
        g_end_hook();
    ::_exit(status);
}
