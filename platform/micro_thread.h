// The micro-thread table: a ring of up to 33 cooperative threads that hand
// control on with semaphores; slot 32 is the main thread. In this program
// only the main thread is registered, so a yield returns at once. GameFiber
// only reserves its block.
//
// A worker is registered by filling its slot (thread, semaphore made with
// count 0 and maximum 1, alive 1) and calling UpdateList; its thread waits on
// its semaphore for its first turn and ends each turn with Yield(slot),
// returning from its body when that answers false.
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
// The main thread's turn ends.
void Yield();
// The turn of the thread of that slot ends: it hands over to the next slot
// and waits for its own turn. False when the slot was asked to end (alive
// cleared): it has been terminated and its thread must return.
bool Yield(int self);
void Terminate(int index);
void Exit();
void Free();
}  // namespace MicroThread

namespace GameFiber {
bool Init();
void Release();
}  // namespace GameFiber
