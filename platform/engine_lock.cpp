// The global heap lock, ready before any static constructor of the game runs.
#include "platform/engine_lock.h"

CRITICAL_SECTION g_EngineLock;

namespace {
struct EngineLockInit {
    EngineLockInit() { InitializeCriticalSection(&g_EngineLock); }
};
__attribute__((init_priority(101))) EngineLockInit g_engine_lock_init;
}  // namespace
