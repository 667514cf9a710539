// CCriticalSection: the lock object of the engine's managers. Callers enter
// and leave `section` directly; the guard below leaves it on every path.
#pragma once

#include <windows.h>

class CCriticalSection {
public:
    CCriticalSection() { InitializeCriticalSection(&section); }
    virtual ~CCriticalSection() { DeleteCriticalSection(&section); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    CRITICAL_SECTION section;
};

// Holds a lock for its own lifetime.
class CriticalSectionGuard {
public:
    explicit CriticalSectionGuard(CCriticalSection& lock) : section_(&lock.section) { EnterCriticalSection(section_); }
    explicit CriticalSectionGuard(CRITICAL_SECTION& section) : section_(&section) { EnterCriticalSection(section_); }
    ~CriticalSectionGuard() { LeaveCriticalSection(section_); }
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

private:
    CRITICAL_SECTION* section_;
};
