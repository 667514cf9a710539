// Windows, window classes, messages, the message queue, the keyboard and
// mouse state, cursor, system metrics, menus, message boxes, the multimedia
// timer and the IME entry points. The stand-in keeps one queue per process
// and synthesises the messages from SDL's events.
#pragma once

#include "win32/win_types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using ATOM = WORD;
TAV_DECLARE_HANDLE(HIMC);

struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ACTIVATEAPP 0x001C
#define WM_SETICON 0x0080
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
// Numbers from here up belong to each window class or control, so one number can mean different
// things: TBM_GETPOS is WM_USER itself. Such a message makes sense only together with the window
// it is sent to.
#define WM_USER 0x0400

// Windows uses the low four bits of WM_SYSCOMMAND's wParam internally, so mask it with 0xFFF0
// before comparing it with these codes.
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_SCREENSAVE 0xF140
#define SC_MONITORPOWER 0xF170

#define ICON_SMALL 0
#define ICON_BIG 1
// One notch of the wheel. WM_MOUSEWHEEL carries the distance in the high word of wParam as a
// signed number, but HIWORD gives an unsigned WORD: a notch towards the user reads as 65416 until
// it is cast to SHORT, which makes it -120.
#define WHEEL_DELTA 120

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Class and window styles.
#define CS_DBLCLKS 0x0008
#define WS_POPUP 0x80000000u
#define WS_VISIBLE 0x10000000u
// Two bits, 0x00800000 and 0x00400000. Test for a caption by comparing the masked style with the
// whole value, since a nonzero result may mean just one of them.
#define WS_CAPTION 0x00C00000u
#define WS_SYSMENU 0x00080000u
#define WS_MINIMIZEBOX 0x00020000u
// Styles pass through SetWindowLongA and GetWindowLongA as a signed LONG, so one with WS_POPUP
// (bit 31) comes back negative. Cast it to DWORD before widening or comparing it.
#define GWL_STYLE (-16)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
// These two are markers for the "after" argument of SetWindowPos, not windows; they must not be
// dereferenced.
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXFIXEDFRAME 7
#define SM_CYFIXEDFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CYMENU 15
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50

// Virtual-key codes.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// The digits run without a gap, so a digit's key is VK_NUMPAD0 plus the digit: 0x60 + 7 is 0x67,
// VK_NUMPAD7.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_F13 0x7C
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OEM_8 0xDF
#define VK_OEM_102 0xE2

// Message boxes.
#define MB_OK 0x00000000u
// The low four bits hold one choice of buttons, not separate flags: MB_YESNOCANCEL (3) contains
// the bit of MB_OKCANCEL (1). The icons share the next four bits in the same way, 0x30 being 0x10
// and 0x20 together. Mask with 0x0F or 0xF0 and compare the whole field.
#define MB_OKCANCEL 0x00000001u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_ICONERROR 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONINFORMATION 0x00000040u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

// Packs a 16-bit resource number into a string pointer. The result points at no text, so code that
// takes a resource name must check for a value below 0x10000 before reading it as a string.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IMAGE_ICON 1
#define LR_DEFAULTCOLOR 0

// Window classes and windows.
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE instance);
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int show);
BOOL UpdateWindow(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR out, int size);
// The value is 32 bits wide, so a pointer does not fit through this call on a 64-bit host.
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
LONG GetWindowLongA(HWND hwnd, int index);
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Messages.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// By the Win32 contract this queues the message and returns at once, while SendMessageA returns
// only after the window procedure has answered. Pointers in a posted message must therefore
// outlive the caller's frame.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);
// Does not wait: FALSE means no matching message. On Windows, filters of 0 and 0 let everything
// through, and PM_NOREMOVE leaves the message queued, so the next call finds it again.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
// Goes before DispatchMessageA in the loop, since under Win32 this is the step that turns
// WM_KEYDOWN into WM_CHAR.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);

// Keyboard and mouse state as the message queue has seen it.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
// Takes no size: by the Win32 contract the buffer must hold 256 bytes, one for each virtual-key
// code.
BOOL GetKeyboardState(BYTE* state);
BOOL GetCursorPos(POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// Windows keeps a counter rather than a switch, and shows the cursor while it is 0 or more, so
// calls that hide and show must balance.
int ShowCursor(BOOL show);
BOOL ClipCursor(const RECT* rect);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);

int GetSystemMetrics(int index);

// Menus and icons from the program's resources.
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DestroyMenu(HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);

// Message boxes: with no display they answer their default button at once.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
BOOL MessageBeep(UINT type);

// The multimedia timer.
DWORD timeGetTime();
UINT timeBeginPeriod(UINT period);
// Pairs with timeBeginPeriod and takes the same period.
UINT timeEndPeriod(UINT period);
#define TIMERR_NOERROR 0
DWORD SleepEx(DWORD milliseconds, BOOL alertable);
// The number of joysticks the multimedia API allows (16 on Windows).
UINT joyGetNumDevs();

// Input-method contexts: the game closes the IME window and never composes.
HWND ImmGetDefaultIMEWnd(HWND hwnd);
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC himc);
HIMC ImmAssociateContext(HWND hwnd, HIMC himc);

// Thread placement: reported as done; the process keeps every processor.
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);
DWORD SetThreadIdealProcessor(HANDLE thread, DWORD processor);
HANDLE GetCurrentThread();
DWORD GetCurrentThreadId();

// COM start and end for the main thread.
#define COINIT_APARTMENTTHREADED 0x2
// Under COM a repeated call on a thread answers S_FALSE, so test the result with SUCCEEDED rather
// than against S_OK.
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);

// The program's own file, in the game's spelling: a Windows-style path with
// backslashes ("\home\user\game\tav"), CP932.
#define ERROR_INSUFFICIENT_BUFFER 122
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
