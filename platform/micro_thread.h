// The micro-thread table: a ring of up to 33 cooperative threads that hand
// control on with semaphores; slot 32 is the main thread. In this program
// only the main thread is registered, so a yield returns at once. GameFiber
// only reserves its block.
#pragma once

#include <windows.h>

#include <cstdint>

struct MicroThreadSlot {
    void (*onExit)(uint32_t);
    uint32_t next, prev;
    uint32_t threadId;
    HANDLE thread;           // non-null marks the slot active
    HANDLE semaphore;
    int64_t resumedAt;
    int64_t yieldedAt;
    float load;
    uint8_t alive;
};

constexpr int MICRO_THREAD_SLOTS = 33;
constexpr int MICRO_THREAD_MAIN = 32;
extern MicroThreadSlot* g_MicroThreads;

namespace MicroThread {
bool Init();
void StartMain();
void UpdateList();
void Yield();
void Terminate(int index);
void Exit();
void Free();
}  // namespace MicroThread

namespace GameFiber {
bool Init();
void Release();
}  // namespace GameFiber
