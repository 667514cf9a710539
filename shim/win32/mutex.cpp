// Named mutexes as lock files: "tav-<hash of the name>.lock" in the user's
// runtime folder, held with flock. The kernel drops the lock when the process
// ends, so a crashed holder never blocks the next start; there is no
// abandoned state.
#include <windows.h>

#include "win32/win_handle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string lock_path(const char* name)
{
    uint64_t hash = 1469598103934665603ull;  // FNV-1a over the name's bytes
    for (const char* p = name; *p; ++p)
        hash = (hash ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || !*folder)
        folder = std::getenv("TMPDIR");
    if (!folder || !*folder)
        folder = "/tmp";
    char file[64];
    std::snprintf(file, sizeof file, "/tav-%016llx.lock", static_cast<unsigned long long>(hash));
    return std::string(folder) + file;
}

class LockFileMutex : public shim_handle {
public:
    explicit LockFileMutex(int fd) : fd_(fd) {}
    ~LockFileMutex() override { ::close(fd_); }
    bool close() override { return true; }

    DWORD wait(DWORD milliseconds)
    {
        if (held_)
            return WAIT_OBJECT_0;
        for (DWORD waited = 0;; waited += 5) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                return WAIT_OBJECT_0;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return WAIT_FAILED;
            if (milliseconds != INFINITE && waited >= milliseconds)
                return WAIT_TIMEOUT;
            ::usleep(5000);
        }
    }

    bool release()
    {
        if (!held_)
            return false;
        ::flock(fd_, LOCK_UN);
        held_ = false;
        return true;
    }

private:
    int fd_;
    bool held_ = false;
};

}  // namespace

HANDLE CreateMutexA(const void*, BOOL initial_owner, LPCSTR name)
{
    if (!name || !*name)
        return nullptr;  // unnamed mutexes are not needed by the program
    const int fd = ::open(lock_path(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    auto* mutex = new LockFileMutex(fd);
    if (initial_owner)
        mutex->wait(0);
    return shim_handle_add(mutex);
}

BOOL ReleaseMutex(HANDLE handle)
{
    auto* mutex = dynamic_cast<LockFileMutex*>(shim_handle_get(handle));
    return mutex && mutex->release() ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    auto* mutex = dynamic_cast<LockFileMutex*>(shim_handle_get(handle));
    return mutex ? mutex->wait(milliseconds) : WAIT_FAILED;
}
