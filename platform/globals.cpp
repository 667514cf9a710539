// The platform's shared globals: the window, the screen, the folders and the
// frame counters. They stand in a file of their own so that a program which
// reads one of them (a tool reading g_ModuleFolder through the log) does not
// link the start-up code, and through it the whole game.
#include "platform/startup.h"
#include "platform/window_proc.h"

HINSTANCE g_hInstance = nullptr;
HWND g_hWnd = nullptr;
HMENU g_hMenu = nullptr;
char g_MenuName[64];
char g_AppName[264];
char g_ModuleFolder[260];
char g_GameFolder[4096];
int32_t g_DesktopWidth = 0, g_DesktopHeight = 0;
int32_t g_ScreenWidth = 1280, g_ScreenHeight = 720;
bool g_Windowed = false;
float g_ScreenScaleX = 1.0f, g_ScreenScaleY = 1.0f;
float g_ScreenOffsetX = 0.0f, g_ScreenOffsetY = 0.0f;
uint32_t g_TargetFps = 0;
uint32_t g_SubsystemFlags = 0;
bool g_KeepSystemCursor = true;
bool g_ShowFrameStats = false;
HANDLE g_hInstanceMutex = nullptr;
bool g_EngineStarted = false;
MeshPoolEntry* g_MeshPool = nullptr;
uint32_t g_MeshPoolCount = 0;

bool g_AppActive = false;
int32_t g_TimingReset = 0;
bool g_CursorClipped = false;
int64_t g_CounterFrequency = 0;
int64_t g_LastFrameStamp = 0;
int64_t g_SecondStart = 0;
uint32_t g_FramesThisSecond = 0;
int32_t g_MeasuredFps = 0;
float g_FrameSeconds = 0;
float g_ElapsedSeconds = 0;
int32_t g_LogicTicks = 0;
int32_t g_TickRemainder = 0;
uint32_t g_DrawnPrimitives2D = 0, g_DrawnPrimitives3D = 0;
int32_t g_WheelTotal = 0;
uint8_t g_DoubleClickLeft = 0, g_DoubleClickRight = 0, g_DoubleClickMiddle = 0;
uint32_t g_FramesRun = 0;
