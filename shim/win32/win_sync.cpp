// Critical sections on std::recursive_mutex.
#include <windows.h>

#include <mutex>

// Keeps each critical section's lock as a heap-allocated recursive mutex in cs->impl, so a thread
// may enter repeatedly but must leave as often. Initializing creates one only while impl is null.
static std::recursive_mutex* mutex_of(CRITICAL_SECTION* cs)
{
    return static_cast<std::recursive_mutex*>(cs->impl);
}

void InitializeCriticalSection(CRITICAL_SECTION* cs)
{
    if (cs && !cs->impl)
        cs->impl = new std::recursive_mutex;
}

void DeleteCriticalSection(CRITICAL_SECTION* cs)
{
    if (!cs)
        return;
    delete mutex_of(cs);
    // Null makes later enters and leaves do nothing and lets the section be initialized again.
    cs->impl = nullptr;
}

void EnterCriticalSection(CRITICAL_SECTION* cs)
{
    if (cs && cs->impl)
        mutex_of(cs)->lock();
}

void LeaveCriticalSection(CRITICAL_SECTION* cs)
{
    if (cs && cs->impl)
        mutex_of(cs)->unlock();
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs)
{
    if (!cs || !cs->impl)
        return FALSE;
    return mutex_of(cs)->try_lock() ? TRUE : FALSE;
}
