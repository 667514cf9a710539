// Named mutexes between processes, kept as lock files: a named mutex is a
// lock file in the user's runtime folder ($XDG_RUNTIME_DIR, else the folder
// of the settings file) held with an exclusive lock. The lock ends with the
// handle or with the process, so a crashed copy never blocks the next one.
// Unnamed semaphores between the threads of the process.
#pragma once

#include "win32/win_types.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define INFINITE 0xFFFFFFFFu

HANDLE CreateMutexA(const void* security, BOOL initial_owner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);
HANDLE CreateSemaphoreA(const void* security, LONG initial_count, LONG maximum_count, LPCSTR name);
// Adds to the count; FALSE (count unchanged) when it would pass the maximum.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG release_count, LONG* previous_count);
// Closed with CloseHandle. Waits on mutex and semaphore handles: for a mutex
// WAIT_OBJECT_0 when this handle now holds the lock, WAIT_TIMEOUT when
// another process holds it past the time-out; for a semaphore WAIT_OBJECT_0
// when its count was taken down by one.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
