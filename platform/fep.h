// IME text input: collects the characters of WM_CHAR (Shift-JIS, two-byte
// characters as two messages) into a text buffer with Backspace editing.
#pragma once

#include <windows.h>

#include <cstdint>

extern HWND g_FepWindow;
extern HIMC g_FepContext;
extern char g_FepText[2048];
extern uint32_t g_FepLength;
extern bool g_FepEnabled;
extern uint8_t g_FepLast;

bool FepInit();
void FepRelease();
void FepChar(uint32_t code);
void FepBackspace();
