// The micro-thread ring and the fiber service's block. Owns g_MicroThreads.
// A thread's turn ends by releasing the next slot's semaphore and waiting on
// its own, so exactly one registered thread runs. Worker threads are never
// created in this program; with the main thread alone a yield returns at once.
#include "platform/micro_thread.h"

#include "platform/engine_lock.h"
#include "platform/log.h"
#include "platform/startup.h"
#include "platform/window_proc.h"

#include <cstdlib>
#include <cstring>

MicroThreadSlot* g_MicroThreads = nullptr;

namespace {
void* g_FiberBlock = nullptr;
}

namespace MicroThread {

bool Init()
{
    EngineLockGuard lock;
    g_MicroThreads = static_cast<MicroThreadSlot*>(std::calloc(MICRO_THREAD_SLOTS, sizeof(MicroThreadSlot)));
    return g_MicroThreads != nullptr;
}

void StartMain()
{
    if (!g_MicroThreads)
        return;
    HtmlLogGreen("MicroThread::メインマイクロスレッドの起動");
    MicroThreadSlot& main = g_MicroThreads[MICRO_THREAD_MAIN];
    std::memset(&main, 0, sizeof main);
    main.thread = GetCurrentThread();
    main.threadId = GetCurrentThreadId();
    main.alive = 1;
    main.semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    main.resumedAt = QueryCounter();
    UpdateList();
}

void UpdateList()
{
    if (!g_MicroThreads)
        return;
    HtmlLogBlue("MicroThread::UpdateList");
    HtmlLogBreak();
    int first = -1, last = -1;
    for (int i = 0; i < MICRO_THREAD_SLOTS; ++i) {
        MicroThreadSlot& s = g_MicroThreads[i];
        if (!s.thread)
            continue;
        for (int k = 1; k <= MICRO_THREAD_SLOTS; ++k) {
            const int j = (i + k) % MICRO_THREAD_SLOTS;
            if (g_MicroThreads[j].thread) {
                s.next = static_cast<uint32_t>(j);
                break;
            }
        }
        s.prev = first < 0 ? MICRO_THREAD_MAIN : static_cast<uint32_t>(last);
        if (first < 0)
            first = i;
        last = i;
        HtmlLogPrint("　[%02d] -> [%02d]", i, static_cast<int>(s.next));
        HtmlLogBreak();
    }
}

void Yield() { Yield(MICRO_THREAD_MAIN); }

bool Yield(int self)
{
    if (!g_MicroThreads || self < 0 || self >= MICRO_THREAD_SLOTS)
        return true;
    MicroThreadSlot& me = g_MicroThreads[self];
    me.yieldedAt = QueryCounter();
    if (me.next != static_cast<uint32_t>(self) && me.next < MICRO_THREAD_SLOTS) {
        ReleaseSemaphore(g_MicroThreads[me.next].semaphore, 1, nullptr);
        WaitForSingleObject(me.semaphore, INFINITE);
        Sleep(0);
    }
    if (g_CounterFrequency > 0)
        me.load = static_cast<float>(static_cast<double>(me.yieldedAt - me.resumedAt) /
                                     static_cast<double>(g_CounterFrequency) * g_TargetFps);
    if (!me.alive) {
        // Asked to end: the slot is given up and its thread must return.
        Terminate(self);
        return false;
    }
    me.resumedAt = QueryCounter();
    return true;
}

void Terminate(int index)
{
    if (!g_MicroThreads || index < 0 || index >= MICRO_THREAD_SLOTS)
        return;
    HtmlLogBlue("MicroThread::Terminate");
    HtmlLogPrint(" : [%02d] : {", index);
    HtmlLogBreak();
    MicroThreadSlot& s = g_MicroThreads[index];
    const uint32_t next = s.next;
    const bool active = s.thread != nullptr;
    if (s.onExit)
        s.onExit(0);
    if (s.semaphore)
        CloseHandle(s.semaphore);
    if (s.thread && s.thread != GetCurrentThread())
        CloseHandle(s.thread);
    std::memset(&s, 0, sizeof s);
    UpdateList();
    // The next slot of the ring takes the turn.
    if (active && next != static_cast<uint32_t>(index) && next < MICRO_THREAD_SLOTS && g_MicroThreads[next].semaphore)
        ReleaseSemaphore(g_MicroThreads[next].semaphore, 1, nullptr);
    HtmlLogPrint("} : ");
    HtmlLogGreen("Success!");
    HtmlLogBreak();
}

void Exit()
{
    if (!g_MicroThreads)
        return;
    for (int i = 0; i < MICRO_THREAD_MAIN; ++i)
        if (g_MicroThreads[i].thread) {
            HtmlLogBlue("MicroThread::Exit");
            HtmlLogPrint(" : [%02d] : ", i);
            g_MicroThreads[i].alive = 0;
            HtmlLogGreen("Success!");
            HtmlLogBreak();
            // The worker ends at its next yield, which terminates its slot;
            // the turn comes round until it has.
            while (g_MicroThreads[i].thread && g_MicroThreads[MICRO_THREAD_MAIN].next != MICRO_THREAD_MAIN)
                Yield();
            if (g_MicroThreads[i].thread)
                Terminate(i);  // a slot that is not in the main thread's ring
        }
    MicroThreadSlot& main = g_MicroThreads[MICRO_THREAD_MAIN];
    if (main.semaphore)
        CloseHandle(main.semaphore);
    main.semaphore = nullptr;
    HtmlLogGreen("MicroThread::全マイクロスレッドの終了");
    HtmlLogBreak();
}

void Free()
{
    EngineLockGuard lock;
    std::free(g_MicroThreads);
    g_MicroThreads = nullptr;
}

}  // namespace MicroThread

namespace GameFiber {

bool Init()
{
    HtmlLogHeading("GameFiberクラスの初期化");
    HtmlLogBold("ファイバークラス用メモリ確保");
    {
        EngineLockGuard lock;
        g_FiberBlock = std::calloc(1, 1584);
    }
    if (!g_FiberBlock) {
        HtmlLogRed("　　　ファイバークラス用メモリの確保に失敗");
        return false;
    }
    return true;
}

void Release()
{
    HtmlLogHeading("GameFiberクラスの解放");
    EngineLockGuard lock;
    std::free(g_FiberBlock);
    g_FiberBlock = nullptr;
}

}  // namespace GameFiber
