// The application side of start-up that the platform calls: the start-up
// callback, the game main with its frame loop, the window-message hook and
// the application globals the platform reads.
//
// The game main loop proper (sprite pool, texture slots, scenes, drawing) is
// built with the main-loop services; what stands here runs the platform's
// frame as far as the game exists.
#pragma once

#include <windows.h>

#include <cstdint>

extern int32_t g_WindowWidth, g_WindowHeight;
extern int32_t g_VirtualWidth, g_VirtualHeight;
extern uint8_t g_MenuBarShown;
extern int32_t g_SpriteScaledWindow;
extern int32_t g_LetterboxX, g_LetterboxY;
extern uint32_t g_AppFullScreen;
extern int32_t g_TexSlotsUsed, g_SpritesUsed, g_FreeTextBoxes, g_FadeTimer;

bool user_init();
void game_main();
// Every window message passes here first; the answer is not used.
int main_menu_proc(HWND hwnd, UINT msg, WPARAM wparam);
