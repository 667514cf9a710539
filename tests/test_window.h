// A window class for a test's own windows: the plain class every window test
// registers, with the test's procedure and style.
#pragma once

#include <windows.h>

// Registers the class; false when it could not be (or was already) registered.
inline bool register_test_window_class(const char* name, WNDPROC proc = DefWindowProcA, UINT style = 0)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    return RegisterClassExA(&wc) != 0;
}
