// The frame's screen-timer step, the way back to the title and the debug
// overlay (switched off: it keeps its cursor and draws nothing).
#include "app/game_main.h"

#include "app/hit.h"
#include "flow/scene.h"

#include <cstdarg>
#include <cstdio>

// Turns the frame rate that game_frame stores on each pass into timer units, requests the title
// scene, and keeps a text cursor whose moves and prints return early while dbg_state.on is 0, as
// dbg_init leaves it.
int game_frame_fps;
dbg_state_t dbg_state;

namespace {
constexpr int DBG_LINE_STEP = 10;
}

int logic_tick_of(int fps)
{
    // Catching 0 here also keeps the division below from dividing by zero. A rate of 60 gives 16
    // units, 50 gives 19 (fraction dropped), and 10 counts as 12 and gives 80, the largest step.
    if (fps == 0 || fps >= 55)
        fps = 60;
    else if (fps < 15)
        fps = 12;
    return 960 / fps;
}

int logic_tick() { return logic_tick_of(game_frame_fps); }

void title_go()
{
    scene_no = SCENE_TITLE_BACK;
    hit_all_off();
}

void dbg_init()
{
    // Clears the on switch too, so this must run before anything sets it.
    dbg_state = {};
    dbg_state.x = dbg_state.margin_x = 8;
    dbg_state.y = dbg_state.margin_y = 8;
    dbg_state.line_step = DBG_LINE_STEP;
}

void dbg_locate(int x, int y)
{
    if (!dbg_state.on)
        return;
    // The margin moves with the cursor, so a later dbg_newline returns to this x.
    dbg_state.x = dbg_state.margin_x = x;
    dbg_state.y = dbg_state.margin_y = y;
}

void dbg_newline()
{
    if (!dbg_state.on)
        return;
    dbg_state.x = dbg_state.margin_x;
    dbg_state.y += dbg_state.line_step;
}

void dbg_print(const char* format, ...)
{
    // Leaves before va_start, so a call formats nothing while the switch is 0.
    if (!dbg_state.on)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
}

void dbg_print_at(int x, int y, const char* format, ...)
{
    if (!dbg_state.on)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
}
