// Win32 file calls on POSIX files. Owns the handle registry (every live
// HANDLE the shim gave out), the last-error word and the path mapping from
// Windows-style Shift-JIS names to host paths.
#include <windows.h>

#include "cp932.h"
#include "win32/win_handle.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------- handles

static std::mutex g_handle_lock;
// A HANDLE is the address of its record. This set says which addresses are live, so a stale or
// made-up handle is found out before anything reads through it.
static std::unordered_set<shim_handle*>& handle_set()
{
    static std::unordered_set<shim_handle*> set;
    return set;
}

static HANDLE handle_register(shim_handle* h)
{
    std::lock_guard lock(g_handle_lock);
    handle_set().insert(h);
    return static_cast<HANDLE>(h);
}

// The lock covers just the look-up, not the use of the record that follows. A handle must
// therefore not be closed in one thread while another still works with it.
shim_handle* shim_handle_get(HANDLE handle)
{
    if (handle && handle != INVALID_HANDLE_VALUE) {
        std::lock_guard lock(g_handle_lock);
        auto* h = static_cast<shim_handle*>(handle);
        if (handle_set().count(h))
            return h;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

BOOL CloseHandle(HANDLE handle)
{
    shim_handle* h = shim_handle_get(handle);
    if (!h)
        return FALSE;
    {
        // The record leaves the set before it is closed and deleted, so a look-up from here on
        // fails instead of returning a record that is being torn down. The lock is taken anew
        // because shim_handle_get has already released it, and close() runs without it.
        std::lock_guard lock(g_handle_lock);
        handle_set().erase(h);
    }
    bool ok = h->close();
    delete h;
    return ok ? TRUE : FALSE;
}

// ------------------------------------------------------------- last error

static thread_local DWORD t_last_error = ERROR_SUCCESS;

DWORD GetLastError() { return t_last_error; }
void SetLastError(DWORD error) { t_last_error = error; }

// Callers branch on these codes, so a call that needs a finer answer picks its own before falling
// back to this table, as CreateDirectoryA does for EEXIST. A number not listed becomes "access
// denied".
static DWORD error_from_errno(int e)
{
    switch (e) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;  // no room for the file, whatever the limit
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBADF: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    default: return ERROR_ACCESS_DENIED;
    }
}

// Must directly follow the failing call, since another library call in between may overwrite
// errno. The FALSE result lets a caller report and return in one statement.
static BOOL fail_errno()
{
    SetLastError(error_from_errno(errno));
    return FALSE;
}

// ------------------------------------------------------------ path mapping

static bool ascii_iequal(const std::string& a, const char* b)
{
    size_t n = a.size();
    if (std::strlen(b) != n)
        return false;
    // Only a to z are folded. Bytes from 0x80 up must match exactly, so letters outside ASCII keep
    // their case, and the result does not depend on the locale.
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<unsigned char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

static bool host_exists(const std::string& path)
{
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link whose target is gone still counts as an
    // existing name.
    return ::lstat(path.c_str(), &st) == 0;
}

// The names of a folder, read again only when the folder has changed since
// (its change time moves with every entry made, removed or renamed), so
// repeated lookups of missing or differently cased names stay cheap.
struct folder_listing {
    // Both times come from the stat made before the folder was read, and both must still match for
    // the names to be used again.
    timespec mtime{};
    timespec ctime{};
    bool trusted = false;  // read well after the folder last changed
    std::vector<std::string> names;
};
// Held in find_folded for the whole look-up, folder read included, because that function works on
// a reference into the map which another thread's clear or erase would void.
static std::mutex g_listing_lock;
static std::unordered_map<std::string, folder_listing>& listings()
{
    static std::unordered_map<std::string, folder_listing> map;
    return map;
}

static bool same_time(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The entry of folder dir whose name equals name regardless of letter case
// (the exact spelling first, else the first in sorted order); "" when none.
static std::string find_folded(const std::string& dir, const std::string& name)
{
    // join_path passes an empty folder for the first part of a relative name, which means the
    // current folder.
    std::string key = dir.empty() ? "." : dir;
    struct stat st;
    if (::stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    std::lock_guard lock(g_listing_lock);
    // Keeps the cache bounded by dropping it whole. This has to happen before the reference below
    // is taken, as clearing would leave it dangling.
    if (listings().size() > 256)
        listings().clear();
    folder_listing& cached = listings()[key];
    if (!cached.trusted || !same_time(cached.mtime, st.st_mtim) || !same_time(cached.ctime, st.st_ctim)) {
        cached.names.clear();
        DIR* d = ::opendir(key.c_str());
        if (!d) {
            // The entry was made by the look-up above. Erasing it voids the reference, so the
            // function must return at once.
            listings().erase(key);
            return {};
        }
        while (dirent* e = ::readdir(d))
            cached.names.emplace_back(e->d_name);
        ::closedir(d);
        std::sort(cached.names.begin(), cached.names.end());
        // The stamps are older than the read: if the folder changes while it is being read, its
        // later times differ from these and the next call reads it again.
        cached.mtime = st.st_mtim;
        cached.ctime = st.st_ctim;
        // File times move in coarse ticks: a change in the same tick as the
        // last one would not show, so a listing read that soon is used once.
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // A folder changed at 10.00 s and read at 10.05 s gives 50,000,000 ns and is not trusted;
        // read at 10.50 s it is. A change time ahead of the clock gives a negative age and is not
        // trusted either.
        int64_t age_ns = (static_cast<int64_t>(now.tv_sec) - st.st_ctim.tv_sec) * 1000000000LL +
                         (now.tv_nsec - st.st_ctim.tv_nsec);
        cached.trusted = age_ns > 100000000LL;
    }
    for (const std::string& n : cached.names)
        if (ascii_iequal(name, n.c_str()))
            return n;
    return {};
}

// The host (UTF-8) form of a game name: Shift-JIS converted, separators
// turned to slashes. A name that is not valid Shift-JIS is taken as it is
// (the host's own paths, handed back by GetCurrentDirectoryA, may be such).
static bool is_ascii(const char* s)
{
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80)
            return false;
    return true;
}

static std::string host_spelling(const char* name)
{
    std::string text;
    if (is_ascii(name) || !cp932_to_utf8(name, text))
        text = name;
    // The order matters: in Shift-JIS the second byte of a two-byte character can be 0x5C, the
    // backslash. In UTF-8 that byte occurs only as a backslash, so after the conversion no
    // character is torn apart.
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

// The host path of a game name: separators collapsed, and with `fold` each
// component missing as spelled replaced by an entry that differs only in
// letter case.
static std::string join_path(const std::string& text, bool fold)
{
    std::string out;
    size_t i = 0;
    // Leading slashes shrink to one and mark the path as absolute. A name without them stays
    // relative to the current folder.
    if (!text.empty() && text[0] == '/') {
        out = "/";
        while (i < text.size() && text[i] == '/')
            ++i;
    }
    bool missing = false;
    while (i < text.size()) {
        size_t j = text.find('/', i);
        if (j == std::string::npos)
            j = text.size();
        std::string comp = text.substr(i, j - i);
        i = j;
        while (i < text.size() && text[i] == '/')
            ++i;
        if (comp.empty())
            continue;
        // The folder to search is noted before the slash is added, so that the same folder has the
        // same key in the listing cache.
        std::string dir = out;
        if (!out.empty() && out.back() != '/')
            out += '/';
        // Once a part is missing, nothing below it can exist, so the rest is taken as spelled
        // without further look-ups. "." and ".." are not entries to be matched by case.
        if (fold && !missing && comp != "." && comp != ".." && !host_exists(out + comp)) {
            std::string folded = find_folded(dir, comp);
            if (!folded.empty())
                comp = folded;
            else
                missing = true;
        }
        out += comp;
    }
    // The loop swallows a closing slash, so it is put back: to the host "name/" means a folder,
    // not a file.
    if (text.size() > 1 && text.back() == '/' && !out.empty() && out.back() != '/')
        out += '/';
    return out;
}

// With folders data/save on disk, "Data\SAVE\new.dat" first becomes Data/SAVE/new.dat, which does
// not exist. The second pass finds data, then save, and keeps new.dat as spelled. A file to be
// created thus lands in the existing folder instead of failing on its letter case.
static std::string map_path(const char* name)
{
    const std::string text = host_spelling(name);
    // A path that exists as spelled has every component as spelled: one
    // look-up instead of one per component.
    std::string plain = join_path(text, false);
    if (host_exists(plain))
        return plain;
    return join_path(text, true);
}

bool win_path_to_host(LPCSTR name, char* host, size_t host_size)
{
    if (!name || !host || host_size == 0)
        return false;
    std::string path = map_path(name);
    // A path that does not fit is refused, not cut, since a shortened path could name another
    // file. The last error is not set here.
    if (path.size() + 1 > host_size)
        return false;
    std::memcpy(host, path.c_str(), path.size() + 1);
    return true;
}

static bool valid_name(LPCSTR name)
{
    if (!name || !*name) {
        // Null is a bad argument, while an empty string is a path that leads nowhere.
        SetLastError(name ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// A missing file whose folder is missing too reports "path not found".
static DWORD missing_error(const std::string& host)
{
    // For "save/a.dat" the folder "save" is checked. A name without a slash, or directly under the
    // root, has a folder that needs no check.
    size_t slash = host.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        struct stat st;
        if (::stat(host.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return ERROR_PATH_NOT_FOUND;
    }
    return ERROR_FILE_NOT_FOUND;
}

// --------------------------------------------------------------- file times

static constexpr int64_t kEpochDiff = 11644473600LL;  // 1601-01-01 to 1970-01-01, s

static FILETIME filetime_from(const timespec& ts)
{
    // A FILETIME counts 100 ns steps from 1601. The start of 1970 gives 11644473600 * 10000000 =
    // 116444736000000000, split into the words 0x019DB1DE and 0xD53E8000.
    uint64_t v = static_cast<uint64_t>(ts.tv_sec + kEpochDiff) * 10000000ull +
                 static_cast<uint64_t>(ts.tv_nsec / 100);
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

static uint64_t filetime_value(const FILETIME& ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

static timespec timespec_from(const FILETIME& ft)
{
    uint64_t v = filetime_value(ft);
    timespec ts;
    // The division is done on the unsigned count before the epoch is taken off, so the nanoseconds
    // stay between 0 and 999999900 for dates before 1970 too; the seconds are then negative.
    ts.tv_sec = static_cast<time_t>(static_cast<int64_t>(v / 10000000ull) - kEpochDiff);
    ts.tv_nsec = static_cast<long>((v % 10000000ull) * 100);
    return ts;
}

BOOL FileTimeToLocalFileTime(const FILETIME* file_time, FILETIME* local_time)
{
    if (!file_time || !local_time) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    timespec ts = timespec_from(*file_time);
    tm local{};
    time_t t = ts.tv_sec;
    if (!::localtime_r(&t, &local)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The offset is the one in force at that moment, daylight saving included, not today's. For a
    // zone nine hours ahead, 32400 seconds are added.
    ts.tv_sec += local.tm_gmtoff;
    *local_time = filetime_from(ts);
    return TRUE;
}

BOOL FileTimeToDosDateTime(const FILETIME* file_time, WORD* dos_date, WORD* dos_time)
{
    if (!file_time || !dos_date || !dos_time) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    time_t t = timespec_from(*file_time).tv_sec;
    tm parts{};
    // The date word has seven bits for the years since 1980, so 1980 to 2107 fit. gmtime_r applies
    // no time zone: a caller who wants local time passes the value through FileTimeToLocalFileTime
    // first. 2024-03-15 13:45:30 becomes 0x586F and 0x6DAF, with the seconds halved to 15.
    if (!::gmtime_r(&t, &parts) || parts.tm_year < 80 || parts.tm_year > 207) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *dos_date = static_cast<WORD>(((parts.tm_year - 80) << 9) | ((parts.tm_mon + 1) << 5) |
                                  parts.tm_mday);
    *dos_time = static_cast<WORD>((parts.tm_hour << 11) | (parts.tm_min << 5) | (parts.tm_sec / 2));
    return TRUE;
}

// -------------------------------------------------------------- open files

namespace {

// Owns the descriptor. CloseHandle gives it back through close() before deleting the record; there
// is no destructor here that would do it. The two flags let ReadFile and WriteFile refuse a wrong
// use with the Windows error before asking the host.
struct win_file_rec : shim_handle {
    int fd = -1;
    bool readable = false;
    bool writable = false;
    bool close() override
    {
        int r = ::close(fd);
        fd = -1;
        if (r != 0) {
            SetLastError(error_from_errno(errno));
            return false;
        }
        return true;
    }
};

// FindFirstFileA fills the entries in one go and FindNextFileA just walks them, so files made or
// deleted during a search do not change its results.
struct win_find_rec : shim_handle {
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

}  // namespace

static win_file_rec* file_of(HANDLE handle)
{
    // The cast checks the kind of record: a search or mutex handle is live too, but must not be
    // used as a file.
    auto* f = dynamic_cast<win_file_rec*>(shim_handle_get(handle));
    if (!f)
        SetLastError(ERROR_INVALID_HANDLE);
    return f;
}

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                   DWORD disposition, DWORD flags, HANDLE template_file)
{
    if (!valid_name(name))
        return INVALID_HANDLE_VALUE;
    std::string host = map_path(name);
    // Only the generic bits count. With none of them set, the file is opened read-only on the
    // host, yet both flags stay false and reads and writes are refused.
    bool rd = (access & (GENERIC_READ | GENERIC_ALL)) != 0;
    bool wr = (access & (GENERIC_WRITE | GENERIC_ALL)) != 0;
    int oflags = O_CLOEXEC | (rd && wr ? O_RDWR : wr ? O_WRONLY : O_RDONLY);
    switch (disposition) {
    case CREATE_NEW: oflags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: oflags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: oflags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
        // Emptying a file is a write, so it needs write access.
        if (!wr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        oflags |= O_TRUNC;
        break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    // Has to be asked before open, which may create the file; the last error at the end depends on
    // the answer.
    bool existed = host_exists(host);
    struct stat st;
    // The host would open a folder for reading without complaint, so it is refused here.
    if (existed && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int fd = ::open(host.c_str(), oflags, 0666);
    if (fd < 0) {
        DWORD err = error_from_errno(errno);
        // ENOENT does not tell a missing file from a missing folder, so missing_error looks again.
        if (errno == ENOENT)
            err = missing_error(host);
        SetLastError(err);
        return INVALID_HANDLE_VALUE;
    }
    auto* f = new win_file_rec;
    f->fd = fd;
    f->readable = rd;
    f->writable = wr;
    // The last error is set on success as well: callers that create or open in one call read it to
    // learn whether the file was already there.
    SetLastError((existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS))
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return handle_register(f);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, DWORD* read, OVERLAPPED* overlapped)
{
    if (read)
        *read = 0;
    win_file_rec* f = file_of(file);
    if (!f)
        return FALSE;
    if (!f->readable || (!buffer && count)) {
        SetLastError(f->readable ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The host may deliver less than asked, so the loop goes on until count is reached or the file
    // ends. Reading 100 bytes where 40 are left returns TRUE with 40, and the next call returns
    // TRUE with 0, which is how a caller sees the end.
    DWORD done = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (done < count) {
        ssize_t n = ::read(f->fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // What arrived before the failure is still reported.
            if (read)
                *read = done;
            return fail_errno();
        }
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (read)
        *read = done;
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, DWORD* written, OVERLAPPED* overlapped)
{
    if (written)
        *written = 0;
    win_file_rec* f = file_of(file);
    if (!f)
        return FALSE;
    if (!f->writable || (!buffer && count)) {
        SetLastError(f->writable ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD done = 0;
    auto* p = static_cast<const uint8_t*>(buffer);
    // A short write is carried on from where it stopped, so TRUE means that the whole count was
    // taken by the host.
    while (done < count) {
        ssize_t n = ::write(f->fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (written)
                *written = done;
            return fail_errno();
        }
        done += static_cast<DWORD>(n);
    }
    if (written)
        *written = done;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file)
{
    win_file_rec* f = file_of(file);
    if (!f)
        return FALSE;
    // EINVAL and EROFS mean that the descriptor has nothing that could be synced, which counts as
    // flushed.
    if (::fsync(f->fd) != 0 && errno != EINVAL && errno != EROFS)
        return fail_errno();
    return TRUE;
}

DWORD GetFileSize(HANDLE file, DWORD* size_high)
{
    win_file_rec* f = file_of(file);
    struct stat st;
    if (!f || ::fstat(f->fd, &st) != 0) {
        if (f)
            fail_errno();
        return INVALID_FILE_SIZE;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size_high)
        *size_high = static_cast<DWORD>(size >> 32);
    // The low word of a valid size can equal INVALID_FILE_SIZE, as for a file of 4294967295 bytes.
    // The cleared last error is then what tells success from failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distance_high, DWORD method)
{
    win_file_rec* f = file_of(file);
    if (!f)
        return INVALID_SET_FILE_POINTER;
    // The low half goes through uint32_t so that its sign does not spill into the high half: high
    // -1 and low -16 join to 0xFFFFFFFFFFFFFFF0, that is -16. Without a high half, distance is a
    // signed number by itself.
    int64_t move = distance_high
                       ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distance_high)) << 32) |
                                              static_cast<uint32_t>(distance))
                       : static_cast<int64_t>(distance);
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    off_t pos = ::lseek(f->fd, static_cast<off_t>(move), whence);
    if (pos < 0) {
        SetLastError(errno == EINVAL ? 131 /* ERROR_NEGATIVE_SEEK */ : error_from_errno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    uint64_t upos = static_cast<uint64_t>(pos);
    if (distance_high)
        *distance_high = static_cast<LONG>(upos >> 32);
    else if (upos > 0xFFFFFFFEull) {
        // The position has to fit the 32-bit result, and 0xFFFFFFFF is left out because it is the
        // failure value.
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(upos);
}

BOOL SetEndOfFile(HANDLE file)
{
    win_file_rec* f = file_of(file);
    if (!f)
        return FALSE;
    // A move by zero just reads the position, so the caller sets the new length with
    // SetFilePointer first. A position past the end lengthens the file with zeros.
    off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(f->fd, pos) != 0)
        return fail_errno();
    return TRUE;
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* last_access, FILETIME* last_write)
{
    win_file_rec* f = file_of(file);
    struct stat st;
    if (!f)
        return FALSE;
    if (::fstat(f->fd, &st) != 0)
        return fail_errno();
    // The host keeps no creation time everywhere: the earlier of the change
    // and write times stands in for it.
    const timespec& born = (st.st_ctim.tv_sec < st.st_mtim.tv_sec) ? st.st_ctim : st.st_mtim;
    if (creation)
        *creation = filetime_from(born);
    if (last_access)
        *last_access = filetime_from(st.st_atim);
    if (last_write)
        *last_write = filetime_from(st.st_mtim);
    return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* last_access,
                 const FILETIME* last_write)
{
    win_file_rec* f = file_of(file);
    if (!f)
        return FALSE;
    // A FILETIME counts 100 ns steps and the host's times are finer: a time
    // given back as GetFileTime read it is the file's own time, and stays as
    // the host keeps it (the game puts a read file's times back when it
    // closes it; rounding them would make an unchanged file look rewritten).
    struct stat st;
    if (::fstat(f->fd, &st) != 0)
        return fail_errno();
    // The comparison is made in 100 ns steps: a host time ending in 123456789 ns reads as 1234567
    // steps and would come back as 123456700. Both give the same FILETIME, so UTIME_OMIT leaves
    // the host's time alone. A null pointer does the same.
    const auto time_of = [](const FILETIME* given, const timespec& now) {
        if (!given || filetime_value(*given) == filetime_value(filetime_from(now)))
            return timespec{0, UTIME_OMIT};
        return timespec_from(*given);
    };
    // futimens expects the access time first and the write time second. The creation time has no
    // place here and is not stored.
    timespec times[2] = {time_of(last_access, st.st_atim), time_of(last_write, st.st_mtim)};
    if (::futimens(f->fd, times) != 0)
        return fail_errno();
    return TRUE;
}

// ------------------------------------------------------- names and folders

BOOL DeleteFileA(LPCSTR name)
{
    if (!valid_name(name))
        return FALSE;
    std::string host = map_path(name);
    struct stat st;
    // lstat and unlink both act on a symbolic link itself, so its target is left in place.
    if (::lstat(host.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT ? missing_error(host) : error_from_errno(errno));
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(host.c_str()) != 0)
        return fail_errno();
    return TRUE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags)
{
    if (!valid_name(from) || !valid_name(to))
        return FALSE;
    std::string src = map_path(from);
    std::string dst = map_path(to);
    struct stat st;
    if (::lstat(src.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT ? missing_error(src) : error_from_errno(errno));
        return FALSE;
    }
    struct stat dst_st;
    // Two names that map to the same host path are not a collision. A folder is not replaced, even
    // when the flag allows replacing.
    if (::lstat(dst.c_str(), &dst_st) == 0 && src != dst) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        if (S_ISDIR(dst_st.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    if (::rename(src.c_str(), dst.c_str()) != 0)
        return fail_errno();
    if (flags & MOVEFILE_WRITE_THROUGH) {
        size_t slash = dst.rfind('/');
        // The folder of "save/a" is "save", of "/a" it is "/" and of "a" it is ".".
        std::string dir = slash == std::string::npos ? "." : dst.substr(0, slash ? slash : 1);
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Syncing the folder makes the new name itself last through a power loss. The move has
        // already happened, so a failure here is not reported.
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return TRUE;
}

BOOL MoveFileA(LPCSTR from, LPCSTR to) { return MoveFileExA(from, to, 0); }

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL fail_if_exists)
{
    HANDLE in = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return FALSE;
    HANDLE out = CreateFileA(to, GENERIC_WRITE, 0, nullptr, fail_if_exists ? CREATE_NEW : CREATE_ALWAYS,
                             0, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        // Closing may change the last error, so the reason for the failure is kept across it. The
        // same is done at the end of the copy.
        DWORD err = GetLastError();
        CloseHandle(in);
        SetLastError(err);
        return FALSE;
    }
    uint8_t buf[65536];
    BOOL ok = TRUE;
    for (;;) {
        DWORD got = 0, put = 0;
        if (!ReadFile(in, buf, sizeof buf, &got, nullptr)) {
            ok = FALSE;
            break;
        }
        if (got == 0)
            break;
        if (!WriteFile(out, buf, got, &put, nullptr) || put != got) {
            ok = FALSE;
            break;
        }
    }
    DWORD err = GetLastError();
    CloseHandle(in);
    CloseHandle(out);
    SetLastError(err);
    return ok;
}

DWORD GetFileAttributesA(LPCSTR name)
{
    if (!valid_name(name))
        return INVALID_FILE_ATTRIBUTES;
    std::string host = map_path(name);
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT ? missing_error(host) : error_from_errno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    DWORD attr = FILE_ATTRIBUTE_ARCHIVE;
    // The read-only mark appears when nobody at all may write: mode 0444 has it, 0644 does not. It
    // says nothing about whether this user may write.
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        attr |= FILE_ATTRIBUTE_READONLY;
    return attr;
}

BOOL win_file_grant_everyone(LPCSTR name)
{
    if (!valid_name(name))
        return FALSE;
    std::string host = map_path(name);
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT ? missing_error(host) : error_from_errno(errno));
        return FALSE;
    }
    // Despite the name, the owner gains reading and writing while group and others lose writing;
    // their other rights stay. A file with 0466 ends up as 0644. A folder also gets the owner's
    // search right, without which its entries could not be reached.
    mode_t own = (st.st_mode | S_IRUSR | S_IWUSR) & ~mode_t(S_IWGRP | S_IWOTH);
    if (S_ISDIR(st.st_mode))
        own |= S_IXUSR;
    // st_mode holds the file type as well; the mask leaves just the permission bits for chmod.
    if (::chmod(host.c_str(), own & 07777) != 0) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR name, SECURITY_ATTRIBUTES* security)
{
    if (!valid_name(name))
        return FALSE;
    std::string host = map_path(name);
    if (::mkdir(host.c_str(), 0777) != 0) {
        // EEXIST gets another code than in the table, and ENOENT here means that the parent folder
        // is missing.
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS
                     : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                       : error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR name)
{
    if (!valid_name(name))
        return FALSE;
    if (::rmdir(map_path(name).c_str()) != 0)
        return fail_errno();
    return TRUE;
}

static std::string game_spelling(const std::string& host)
{
    // Turns the letters back but leaves the slashes. A host name with no CP932 form is handed out
    // unchanged, and host_spelling may then take it back as it is.
    std::string text;
    if (is_ascii(host.c_str()) || !utf8_to_cp932(host, text))
        text = host;
    return text;
}

// Copies text into a caller's buffer the Win32 way: the length without the
// terminator on success, the size needed (with it) when the buffer is short.
static DWORD copy_out(const std::string& text, DWORD size, LPSTR buffer)
{
    // For "/game" a size of 5 returns 6 and leaves the buffer untouched, while a size of 6 copies
    // it and returns 5. A result below size therefore means success.
    if (!buffer || size < text.size() + 1)
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer)
{
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) {
        fail_errno();
        return 0;
    }
    return copy_out(game_spelling(cwd), size, buffer);
}

BOOL SetCurrentDirectoryA(LPCSTR name)
{
    if (!valid_name(name))
        return FALSE;
    std::string host = map_path(name);
    // The current folder belongs to the process, so relative names in other threads follow the
    // change too.
    if (::chdir(host.c_str()) != 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* file_part)
{
    if (!valid_name(name))
        return 0;
    // This is a joining of text: "." and ".." stay in the result, and the file need not exist.
    std::string full = name;
    if (full[0] != '/' && full[0] != '\\') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) {
            fail_errno();
            return 0;
        }
        full = game_spelling(cwd) + "\\" + full;
    }
    DWORD r = copy_out(full, size, buffer);
    // The pointer leads into the caller's buffer, so it is set only if the text was copied. For a
    // name ending in a separator it points at the terminator, an empty string.
    if (file_part && buffer && r < size) {
        size_t cut = full.find_last_of("\\/");
        *file_part = cut == std::string::npos ? buffer : buffer + cut + 1;
    }
    return r;
}

// ---------------------------------------------------------------- searches

// "*" any run, "?" any one byte; A-Z and a-z alike.
static bool wild_match(const char* pat, const char* s)
{
    auto fold = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; };
    const char* star = nullptr;
    const char* resume = nullptr;
    // On a mismatch the last "*" takes one more byte and matching resumes behind it. With "*.dat"
    // and "a.d.dat" the first dot matches, fails at the second one, and the star grows until
    // ".dat" fits at the end. Earlier stars need not be tried again.
    while (*s) {
        if (*pat == '*') {
            star = pat++;
            resume = s;
        } else if (*pat == '?' || (*pat && fold(*pat) == fold(*s))) {
            ++pat;
            ++s;
        } else if (star) {
            pat = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "save*" accepts "save".
    while (*pat == '*')
        ++pat;
    return *pat == '\0';
}

static HANDLE find_start(LPCSTR pattern, WIN32_FIND_DATAA* found)
{
    std::string text = pattern;
    size_t cut = text.find_last_of("\\/");
    std::string dir = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
    std::string name_pat = cut == std::string::npos ? text : text.substr(cut + 1);
    std::string host_dir = dir.empty() ? std::string(".") : map_path(dir.c_str());
    DIR* d = ::opendir(host_dir.c_str());
    if (!d) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : error_from_errno(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto* h = new win_find_rec;
    while (dirent* e = ::readdir(d)) {
        std::string game_name = game_spelling(e->d_name);
        // A name must leave room for its terminator in cFileName, so longer ones are skipped.
        if (!wild_match(name_pat.c_str(), game_name.c_str()) || game_name.size() >= MAX_PATH)
            continue;
        WIN32_FIND_DATAA data{};
        std::string full = host_dir + "/" + e->d_name;
        struct stat st;
        // An entry deleted since it was listed, or a link without a target, is passed over without
        // ending the search.
        if (::stat(full.c_str(), &st) != 0)
            continue;
        data.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
        data.ftCreationTime = filetime_from(st.st_ctim);
        data.ftLastAccessTime = filetime_from(st.st_atim);
        data.ftLastWriteTime = filetime_from(st.st_mtim);
        data.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
        data.nFileSizeLow = static_cast<DWORD>(st.st_size);
        std::memcpy(data.cFileName, game_name.c_str(), game_name.size() + 1);
        h->entries.push_back(data);
    }
    ::closedir(d);
    // readdir has no fixed order; sorting by bytes gives the caller the same sequence on any host.
    std::sort(h->entries.begin(), h->entries.end(), [](const auto& a, const auto& b) {
        return std::strcmp(a.cFileName, b.cFileName) < 0;
    });
    if (h->entries.empty()) {
        delete h;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *found = h->entries[0];
    // Entry 0 has just been handed out.
    h->next = 1;
    return handle_register(h);
}

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* found)
{
    if (!valid_name(pattern) || !found) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return find_start(pattern, found);
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* found)
{
    auto* h = dynamic_cast<win_find_rec*>(shim_handle_get(find));
    if (!h || !found) {
        SetLastError(h ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (h->next >= h->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *found = h->entries[h->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    // CloseHandle would accept any live handle, so the kind is checked here first.
    if (!dynamic_cast<win_find_rec*>(shim_handle_get(find))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(find);
}

// Hands ownership to the registry: CloseHandle deletes the record, so it must come from new and
// the caller must not delete it.
HANDLE shim_handle_add(shim_handle* record) { return handle_register(record); }
