// The program's own file name, from /proc/self/exe.
#include <windows.h>

#include "cp932.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

// Asks the kernel for the running program's path, turns it into CP932 with backslashes and copies
// it into the caller's buffer. A module other than null is refused, so no library's name can be
// asked for.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    if (module || !buffer || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    char host[PATH_MAX];
    // readlink writes no terminator, so one byte is kept back for it.
    const ssize_t n = ::readlink("/proc/self/exe", host, sizeof host - 1);
    if (n <= 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    host[n] = '\0';
    std::string text;
    if (!utf8_to_cp932(host, text))
        text = host;
    for (char& c : text)
        if (c == '/')
            c = '\\';
    // Windows cuts the name to the buffer and reports the shortage.
    if (text.size() + 1 > size) {
        std::memcpy(buffer, text.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}
