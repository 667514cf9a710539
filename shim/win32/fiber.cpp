// Fibers on ucontext: each fiber is a context with its own stack; the thread
// that converts itself becomes the first fiber of its thread.
#include <windows.h>

#include <ucontext.h>

#include <cstdint>
#include <vector>

namespace {

struct Fiber {
    ucontext_t context{};
    std::vector<uint8_t> stack;
    LPFIBER_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    bool thread_fiber = false;
};

thread_local Fiber* t_current = nullptr;
thread_local Fiber* t_thread_fiber = nullptr;

constexpr size_t kDefaultStack = 256 * 1024;

void fiber_entry(unsigned int high, unsigned int low)
{
    auto* fiber = reinterpret_cast<Fiber*>((static_cast<uintptr_t>(high) << 32) | low);
    fiber->start(fiber->parameter);
    // A fiber routine that returns ends the thread on Windows; here control
    // goes back to the thread's own fiber, which is the kinder failure.
    if (t_thread_fiber && t_thread_fiber != fiber) {
        t_current = t_thread_fiber;
        setcontext(&t_thread_fiber->context);
    }
}

}  // namespace

LPVOID ConvertThreadToFiber(LPVOID parameter)
{
    if (t_thread_fiber)
        return nullptr;  // already a fiber
    auto* fiber = new Fiber;
    fiber->parameter = parameter;
    fiber->thread_fiber = true;
    t_thread_fiber = fiber;
    t_current = fiber;
    return fiber;
}

BOOL ConvertFiberToThread()
{
    if (!t_thread_fiber || t_current != t_thread_fiber)
        return FALSE;
    delete t_thread_fiber;
    t_thread_fiber = nullptr;
    t_current = nullptr;
    return TRUE;
}

LPVOID CreateFiber(SIZE_T stack_size, LPFIBER_START_ROUTINE start, LPVOID parameter)
{
    if (!start)
        return nullptr;
    auto* fiber = new Fiber;
    fiber->start = start;
    fiber->parameter = parameter;
    fiber->stack.resize(stack_size ? stack_size : kDefaultStack);
    if (getcontext(&fiber->context) != 0) {
        delete fiber;
        return nullptr;
    }
    fiber->context.uc_stack.ss_sp = fiber->stack.data();
    fiber->context.uc_stack.ss_size = fiber->stack.size();
    fiber->context.uc_link = nullptr;
    const auto address = reinterpret_cast<uintptr_t>(fiber);
    makecontext(&fiber->context, reinterpret_cast<void (*)()>(fiber_entry), 2,
                static_cast<unsigned int>(address >> 32), static_cast<unsigned int>(address & 0xFFFFFFFFu));
    return fiber;
}

void SwitchToFiber(LPVOID target)
{
    auto* to = static_cast<Fiber*>(target);
    Fiber* from = t_current;
    if (!to || !from || to == from)
        return;
    t_current = to;
    swapcontext(&from->context, &to->context);
}

void DeleteFiber(LPVOID target)
{
    auto* fiber = static_cast<Fiber*>(target);
    if (!fiber || fiber == t_current)
        return;  // a fiber cannot delete itself here
    if (fiber == t_thread_fiber)
        t_thread_fiber = nullptr;
    delete fiber;
}

LPVOID GetCurrentFiber() { return t_current; }

LPVOID GetFiberData() { return t_current ? t_current->parameter : nullptr; }
