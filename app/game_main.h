// The game main: the application's start-up callback that the platform
// calls, the start steps, the frame loop and the shutdown; the window-message
// hook; the screen-timer step of the frame (logic_tick), the way back to the
// title and the debug overlay that the referee prints to (switched off: it
// draws nothing). Owns the application globals the platform reads and the
// measured frame rate that the game's timers see.
#pragma once

#include <windows.h>

#include <cstdint>

extern int32_t g_WindowWidth, g_WindowHeight;
extern int32_t g_VirtualWidth, g_VirtualHeight;
extern uint8_t g_MenuBarShown;
// The menu bar is attached in full screen (frame step: mouse in the top rows).
extern uint8_t g_MenuAttached;
extern int32_t g_SpriteScaledWindow;
extern int32_t g_LetterboxX, g_LetterboxY;
extern uint32_t g_AppFullScreen;
extern int32_t g_TexSlotsUsed, g_SpritesUsed, g_FreeTextBoxes, g_FadeTimer;

bool user_init();
void game_main();
// The parts of game_main, for tests: the services before the engine start
// (pools, game folder, list files, voice defaults); the screen services
// after it (fade, scene 0, debug overlay); one pass of the frame loop
// (false when the loop ends); the releases of the shutdown.
void game_start_services();
void game_start_screen();
bool game_frame();
void game_end_steps();
// Every window message passes here first; the answer is not used.
int main_menu_proc(HWND hwnd, UINT msg, WPARAM wparam);

// The frame rate the platform measured for the last frame (0 before the
// first measurement). The frame loop copies it in every frame.
extern int game_frame_fps;

// 960 / frame rate, the rate counted as 60 when it is 0 or 55 and more and
// as 12 below 15: the screen-timer units (1/960 s) of one frame.
int logic_tick_of(int fps);
int logic_tick();

// Back to the title from anywhere (menu command, script command).
void title_go();

// The debug overlay: a cursor and a margin; printing formats the text and
// draws nothing.
struct dbg_state_t {
    int x, y;
    int margin_x, margin_y;
    int line_step;
    int on;  // the overlay switch; always off
};
extern dbg_state_t dbg_state;
void dbg_init();
void dbg_locate(int x, int y);
void dbg_newline();
void dbg_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void dbg_print_at(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
