// GlobalMemoryStatusEx from the kernel's figures: MemAvailable (what can be
// used without swapping) is the available physical memory.
#include <windows.h>

#include <cstdio>
#include <cstring>

// Fills the caller's status from one pass over /proc/meminfo, turning kB into bytes. On failure
// the status is left untouched, since it is written only after MemTotal was found.
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status)
{
    if (!status || status->dwLength != sizeof *status)
        return FALSE;
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f)
        return FALSE;
    uint64_t total = 0, avail = 0, swap_total = 0, swap_free = 0;
    char key[64];
    unsigned long long kb = 0;
    // Lines without a unit still count as 2, because the trailing "kB" is not a conversion.
    while (std::fscanf(f, "%63s %llu kB", key, &kb) == 2) {
        if (!std::strcmp(key, "MemTotal:"))
            total = kb * 1024;
        else if (!std::strcmp(key, "MemAvailable:"))
            avail = kb * 1024;
        else if (!std::strcmp(key, "SwapTotal:"))
            swap_total = kb * 1024;
        else if (!std::strcmp(key, "SwapFree:"))
            swap_free = kb * 1024;
    }
    std::fclose(f);
    // Also keeps the division for dwMemoryLoad from dividing by zero.
    if (!total)
        return FALSE;
    const DWORD length = status->dwLength;
    std::memset(status, 0, sizeof *status);
    status->dwLength = length;
    status->ullTotalPhys = total;
    status->ullAvailPhys = avail;
    // The available share is rounded down, so the load rounds up: 3 GB of 8 gives 100 - 37 = 63.
    status->dwMemoryLoad = static_cast<DWORD>(100 - avail * 100 / total);
    status->ullTotalPageFile = total + swap_total;
    status->ullAvailPageFile = avail + swap_free;
    status->ullTotalVirtual = 0x7FFE0000ull;  // a 32-bit program's 2 GB
    status->ullAvailVirtual = status->ullTotalVirtual;
    return TRUE;
}
