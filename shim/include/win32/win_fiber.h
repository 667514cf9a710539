// Fibers: cooperative execution contexts on one thread, on ucontext.
#pragma once

#include "win32/win_types.h"

using SIZE_T = size_t;
using LPFIBER_START_ROUTINE = void (*)(LPVOID parameter);

LPVOID ConvertThreadToFiber(LPVOID parameter);
BOOL ConvertFiberToThread();
LPVOID CreateFiber(SIZE_T stack_size, LPFIBER_START_ROUTINE start, LPVOID parameter);
void SwitchToFiber(LPVOID fiber);
void DeleteFiber(LPVOID fiber);
LPVOID GetCurrentFiber();
LPVOID GetFiberData();
