// The main window's procedure, the non-blocking message pump of the frame
// loop, the frame pacing (frame rate, frame length, logic ticks) and the
// switch between a window and full screen. Owns the activation flag, the
// timing-reset request and the frame statistics.
#pragma once

#include <windows.h>

#include <cstdint>

extern bool g_AppActive;
extern int32_t g_TimingReset;  // 0 none, 1 and 2 restart once, 10 restart now and next frame
extern bool g_CursorClipped;
extern int64_t g_CounterFrequency;
extern int64_t g_LastFrameStamp;
extern int64_t g_SecondStart;
extern uint32_t g_FramesThisSecond;
extern int32_t g_MeasuredFps;
extern float g_FrameSeconds;
extern float g_ElapsedSeconds;
extern int32_t g_LogicTicks;
extern int32_t g_TickRemainder;
extern uint32_t g_DrawnPrimitives2D, g_DrawnPrimitives3D;
// Mouse values the window procedure keeps for the input code.
extern int32_t g_WheelTotal;
extern uint8_t g_DoubleClickLeft, g_DoubleClickRight, g_DoubleClickMiddle;

LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
bool ProcessMessages(bool run_when_inactive);
void FramePacing();
void SetScreenMode(bool windowed);
void ToggleFullScreen();
void ApplyWindowStyle();
// The outer rectangle of a captioned window whose client area is
// client_w x client_h, with a menu bar above it when `menu`, centred whole
// (bar included) on a screen of screen_w x screen_h. Every placement of the
// window takes it, so a window put back after full screen lands where it
// was made.
RECT CentredWindowRect(int client_w, int client_h, bool menu, int screen_w, int screen_h);
// The small-window presets (window mode 3) show the picture scaled into a
// small window; in full screen the picture is shown whole at the screen's
// size, as any other preset shows it.
bool SmallWindowShown();
// The small-window presets, in a window: the visible size becomes the
// preset's small size again and the window a captioned window centred on
// the desktop whose client area is that size, so the picture and the mouse
// both use it. Other modes and full screen: nothing.
void SmallWindowFit();
void ChangeToFullScreenMode();
// The same, answering whether the display accepted the mode.
bool ChangeToFullScreenModeAccepted();
int64_t QueryCounter();

// The clock and the sleeps that the pacing uses (tests replace them):
// `sleep_until` waits until the counter reads at least its deadline.
struct PacingClock {
    int64_t (*counter)();
    void (*sleep)(DWORD milliseconds);
    void (*sleep_until)(int64_t counter);
};
extern PacingClock g_PacingClock;

// One frame's logic ticks from the measured rate: rates of 0 or 55 and more
// count as 60, 1 to 14 as 12; the 960-units accumulator carries its rest.
int32_t LogicTicksStep(int32_t measured_fps, int32_t& remainder);

// Frames the pump has let run since start-up (the frame loop's passes).
extern uint32_t g_FramesRun;
