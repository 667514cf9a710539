// Critical sections: recursive locks, as on Windows.
#pragma once

#include "win32/win_types.h"

struct CRITICAL_SECTION {
    void* impl = nullptr;  // a std::recursive_mutex, created by Initialize
};

void InitializeCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
