// The tick count and high-resolution counter on the host's monotonic clock.
#include <windows.h>

#include <time.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "shim_hooks.h"

// When the last wait for a deadline ended (the frame pacing's), on the counter.
static std::atomic<LONGLONG> g_pacing_woke{-1};

static std::chrono::steady_clock::time_point clock_origin()
{
    static const auto origin = std::chrono::steady_clock::now();
    return origin;
}

DWORD GetTickCount()
{
    auto elapsed = std::chrono::steady_clock::now() - clock_origin();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    auto elapsed = std::chrono::steady_clock::now() - clock_origin();
    count->QuadPart = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

void Sleep(DWORD milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void shim_sleep_until_counter(LONGLONG counter)
{
    // The counter is steady_clock (CLOCK_MONOTONIC) nanoseconds from the
    // origin, so the deadline is an absolute time on that clock.
    const auto at = clock_origin().time_since_epoch() + std::chrono::nanoseconds(counter);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at).count();
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
    LARGE_INTEGER woke{};
    QueryPerformanceCounter(&woke);
    g_pacing_woke.store(woke.QuadPart, std::memory_order_relaxed);
}

LONGLONG shim_pacing_woke() { return g_pacing_woke.load(std::memory_order_relaxed); }
