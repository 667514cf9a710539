// Named mutexes as lock files: "tav-<hash of the name>.lock" in the user's
// runtime folder (or the settings folder), held with flock. The kernel drops the lock when the process
// ends, so a crashed holder never blocks the next start; there is no
// abandoned state.
#include <windows.h>

#include "shim_hooks.h"
#include "win32/win_handle.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace {

// The lock lives in a folder of the user's own: the runtime folder, else the
// folder of the settings file (made when missing), so another user's lock
// file never stands in the way.
std::string lock_path(const char* name)
{
    uint64_t hash = 1469598103934665603ull;  // FNV-1a over the name's bytes
    for (const char* p = name; *p; ++p)
        hash = (hash ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        folder = runtime;
    } else {
        const std::string settings = shim_registry_path();
        folder = settings.substr(0, settings.rfind('/'));
        for (size_t pos = 1; pos != std::string::npos;) {
            pos = folder.find('/', pos + 1);
            ::mkdir(folder.substr(0, pos).c_str(), 0700);
        }
    }
    char file[64];
    std::snprintf(file, sizeof file, "/tav-%016llx.lock", static_cast<unsigned long long>(hash));
    return folder + file;
}

class LockFileMutex : public shim_handle {
public:
    LockFileMutex(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~LockFileMutex() override { ::close(fd_); }
    bool close() override { return true; }

    DWORD wait(DWORD milliseconds)
    {
        if (held_)
            return WAIT_OBJECT_0;
        for (DWORD waited = 0;; waited += 5) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                // The holder writes its process id, so that a copy refused
                // by the lock can say which process holds it.
                char pid[32];
                const int n = std::snprintf(pid, sizeof pid, "%ld\n", static_cast<long>(::getpid()));
                if (::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, pid, static_cast<size_t>(n), 0) != n)
                    (void)::ftruncate(fd_, 0);
                return WAIT_OBJECT_0;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return WAIT_FAILED;
            if (milliseconds != INFINITE && waited >= milliseconds)
                return WAIT_TIMEOUT;
            ::usleep(5000);
        }
    }

    const std::string& path() const { return path_; }
    // The process id the holder wrote; 0 when there is none.
    long holder() const
    {
        char text[32] = "";
        const ssize_t n = ::pread(fd_, text, sizeof text - 1, 0);
        if (n <= 0)
            return 0;
        text[n] = '\0';
        const long pid = std::strtol(text, nullptr, 10);
        return pid > 0 ? pid : 0;
    }

    bool release()
    {
        if (!held_)
            return false;
        (void)::ftruncate(fd_, 0);
        ::flock(fd_, LOCK_UN);
        held_ = false;
        return true;
    }

private:
    int fd_;
    std::string path_;
    bool held_ = false;
};

class Semaphore : public shim_handle {
public:
    Semaphore(LONG initial, LONG maximum) : max_(maximum) { ::sem_init(&sem_, 0, static_cast<unsigned>(initial)); }
    ~Semaphore() override { ::sem_destroy(&sem_); }

    DWORD wait(DWORD milliseconds)
    {
        if (milliseconds == INFINITE) {
            while (::sem_wait(&sem_) != 0)
                if (errno != EINTR)
                    return WAIT_FAILED;
            return WAIT_OBJECT_0;
        }
        timespec until{};
        ::clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += milliseconds / 1000;
        until.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000;
        if (until.tv_nsec >= 1000000000) {
            until.tv_nsec -= 1000000000;
            ++until.tv_sec;
        }
        while (::sem_timedwait(&sem_, &until) != 0) {
            if (errno == ETIMEDOUT)
                return WAIT_TIMEOUT;
            if (errno != EINTR)
                return WAIT_FAILED;
        }
        return WAIT_OBJECT_0;
    }

    bool release(LONG n, LONG* previous)
    {
        std::lock_guard<std::mutex> lock(release_lock_);
        int value = 0;
        ::sem_getvalue(&sem_, &value);
        if (n <= 0 || value > max_ - n)
            return false;
        if (previous)
            *previous = value;
        for (LONG i = 0; i < n; ++i)
            ::sem_post(&sem_);
        return true;
    }

private:
    sem_t sem_;
    std::mutex release_lock_;
    LONG max_;
};

}  // namespace

HANDLE CreateSemaphoreA(const void*, LONG initial_count, LONG maximum_count, LPCSTR)
{
    if (maximum_count <= 0 || initial_count < 0 || initial_count > maximum_count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return shim_handle_add(new Semaphore(initial_count, maximum_count));
}

BOOL ReleaseSemaphore(HANDLE handle, LONG release_count, LONG* previous_count)
{
    auto* semaphore = dynamic_cast<Semaphore*>(shim_handle_get(handle));
    return semaphore && semaphore->release(release_count, previous_count) ? TRUE : FALSE;
}

HANDLE CreateMutexA(const void*, BOOL initial_owner, LPCSTR name)
{
    if (!name || !*name)
        return nullptr;  // unnamed mutexes are not needed by the program
    const std::string path = lock_path(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Not another copy: the lock itself cannot be made. Say where and why.
        const int error = errno;
        std::fprintf(stderr, "single-instance lock %s: %s\n", path.c_str(), std::strerror(error));
        SetLastError(error == EACCES || error == EPERM || error == EISDIR ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    auto* mutex = new LockFileMutex(fd, path);
    if (initial_owner)
        mutex->wait(0);
    return shim_handle_add(mutex);
}

bool shim_mutex_holder(HANDLE handle, std::string* path, long* holder_pid)
{
    auto* mutex = dynamic_cast<LockFileMutex*>(shim_handle_get(handle));
    if (!mutex)
        return false;
    if (path)
        *path = mutex->path();
    if (holder_pid)
        *holder_pid = mutex->holder();
    return true;
}

BOOL ReleaseMutex(HANDLE handle)
{
    auto* mutex = dynamic_cast<LockFileMutex*>(shim_handle_get(handle));
    return mutex && mutex->release() ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    shim_handle* h = shim_handle_get(handle);
    if (auto* semaphore = dynamic_cast<Semaphore*>(h))
        return semaphore->wait(milliseconds);
    auto* mutex = dynamic_cast<LockFileMutex*>(h);
    return mutex ? mutex->wait(milliseconds) : WAIT_FAILED;
}
