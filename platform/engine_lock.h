// The global heap lock: taken around every heap allocation and release of the
// game and around the engine's list edits.
#pragma once

#include <windows.h>

extern CRITICAL_SECTION g_EngineLock;

// Holds g_EngineLock for the lifetime of the guard.
class EngineLockGuard {
public:
    EngineLockGuard() { EnterCriticalSection(&g_EngineLock); }
    ~EngineLockGuard() { LeaveCriticalSection(&g_EngineLock); }
    EngineLockGuard(const EngineLockGuard&) = delete;
    EngineLockGuard& operator=(const EngineLockGuard&) = delete;
};
