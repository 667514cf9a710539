// Whole-file loads and saves in the game folder, file dates and presence.
// Owns the game folder text, the shared date record and the run-wide flag
// that saving once needed the grant.
#include "app/file_io.h"

#include "app/page_block.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <utility>
#include <string>
#include <vector>

char game_folder[1024];

void game_folder_set(const char* folder)
{
    std::snprintf(game_folder, sizeof game_folder, "%s", folder ? folder : "");
}

static void default_timing_reset() {}
static void default_trace(const char* line) { std::fprintf(stderr, "%s\n", line); }
static void default_message_box(const char* text, const char* caption)
{
    std::fprintf(stderr, "[%s] %s\n", caption, text);
}
static void default_fatal(const char* text)
{
    std::fprintf(stderr, "fatal: %s\n", text);
    std::exit(1);
}

file_io_services file_io = {default_timing_reset, default_trace, default_message_box, default_fatal,
                            Sleep};

std::string game_folder_path(const char* name)
{
    if (!game_folder[0])
        return name;
    return std::string(game_folder) + "\\" + name;
}

// A path game_folder_path made, as the messages show it: the host's folder,
// then the game's names with "/" between them (one separator in a line).
static std::string path_shown(std::string path)
{
    const size_t folder = std::strlen(game_folder);
    if (path.compare(0, folder, game_folder) != 0)
        return path;
    // The folder is the host's; the names the game joins to it are ASCII.
    for (size_t i = folder; i < path.size(); ++i)
        if (path[i] == '\\')
            path[i] = '/';
    return path;
}

static void trace(const char* format, const std::string& path)
{
    char line[1024];
    std::snprintf(line, sizeof line, format, path_shown(path).c_str());
    file_io.trace(line);
}

// The system's text for an error, as a message box shows it.
std::string error_text(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED: return "アクセスが拒否されました。";
    case ERROR_SHARING_VIOLATION:
        return "プロセスはファイルにアクセスできません。別のプロセスが使用中です。";
    case ERROR_TOO_MANY_OPEN_FILES: return "システムはファイルを開くことができません。";
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return "ファイル名、ディレクトリ名、またはボリューム ラベルの構文が間違っています。";
    case ERROR_DISK_FULL: return "ディスクに十分な空き領域がありません。";
    case ERROR_WRITE_PROTECT: return "メディアは書き込み禁止になっています。";
    default: return "エラー " + std::to_string(error);
    }
}

int file_load(const char* name, void* buffer, uint32_t size, uint32_t* got_out)
{
    file_save_wait();
    if (got_out)
        *got_out = 0;
    file_io.timing_reset();
    if (buffer && size)
        std::memset(buffer, 0, size);
    std::string path = game_folder_path(name);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            file_io.message_box(error_text(error).c_str(), "Error");
        return 0;
    }
    DWORD got = 0;
    BOOL ok = ReadFile(file, buffer, size, &got, nullptr);
    CloseHandle(file);
    if (!ok) {
        file_io.fatal(("ファイルの読み込みに失敗しました > " + path).c_str());
        return 0;
    }
    if (got_out)
        *got_out = got;
    return 1;
}

std::string file_size_text(size_t got, uint32_t want)
{
    // The readers ask one byte more than the record: more than that is only
    // known to be too long.
    char text[160];
    if (got > want)
        std::snprintf(text, sizeof text, "大きさが%zuバイト以上です（正しくは%uバイト）", got, unsigned(want));
    else
        std::snprintf(text, sizeof text, "大きさが%zuバイトです（正しくは%uバイト）", got, unsigned(want));
    return text;
}

int file_set_aside(const char* name, std::string& kept)
{
    file_save_wait();
    const std::string path = game_folder_path(name);
    for (int n = 1; n <= 99; ++n) {
        std::string aside = std::string(name) + ".bad";
        if (n > 1)
            aside += std::to_string(n);
        if (file_exist(aside.c_str()))
            continue;
        if (!MoveFileExA(path.c_str(), game_folder_path(aside.c_str()).c_str(), MOVEFILE_WRITE_THROUGH))
            return 0;
        kept = aside;
        trace("set aside %s", path);
        return 1;
    }
    return 0;
}

int file_temp_remove(const char* name)
{
    file_save_wait();
    const std::string temp = game_folder_path(name) + ".tmp";
    if (GetFileAttributesA(temp.c_str()) == INVALID_FILE_ATTRIBUTES)
        return 0;
    trace("removed half-written %s", temp);
    return DeleteFileA(temp.c_str()) ? 1 : 0;
}

int file_save_flush = 1;

static bool g_save_needed_grant = false;
// The files whose last save failed. Every failed save is shown in a box,
// but for a file whose caller tries it again by itself (told_once): its
// failures after the first are only traced until it has been saved again.
static std::set<std::string> g_save_failing;

void file_save_forget_failures() { g_save_failing.clear(); }

std::string file_path_shown(const char* name) { return path_shown(game_folder_path(name)); }

std::string file_save_cause(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL: return "ディスクがいっぱいです";
    case ERROR_WRITE_PROTECT: return "読み込み専用の場所です";
    case ERROR_ACCESS_DENIED: return "書き込みの権限がありません";
    default: return error_text(error);
    }
}

void file_save_forget_grant() { g_save_needed_grant = false; }

// A file's bytes as runs written over holes: the bytes of each run at its
// offset, the rest of the file's `size` left as holes that read as zeros.
struct file_run {
    uint32_t at;
    uint32_t count;
    const uint8_t* from;
};
struct file_image {
    uint32_t size = 0;
    std::vector<file_run> runs;
};

// The image of size bytes of buffer: one run, or, when sparse, a run for
// each stretch of pages that were ever written (the record's pages never
// written are left out unread: a save record is mostly such pages, and
// writing its 19 MB of zeros cost its frame tens of ms).
static file_image image_of(const void* buffer, uint32_t size, bool sparse)
{
    file_image image;
    image.size = size;
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    if (!sparse) {
        if (size)
            image.runs.push_back({0, size, p});
        return image;
    }
    const size_t page = page_block_size();
    const std::vector<bool> absent = page_block_absent(p, size);
    const uintptr_t base = uintptr_t(p) / page * page;
    const auto zero_at = [&](uint32_t at) { return absent[(uintptr_t(p) + at - base) / page]; };
    // The offset in the block where the page holding byte `at` ends.
    const auto page_end = [&](uint32_t at) {
        return uint32_t(std::min<uintptr_t>(size, (uintptr_t(p) + at - base) / page * page + page + base - uintptr_t(p)));
    };
    uint32_t at = 0;
    while (at < size) {
        const bool zero = zero_at(at);
        uint32_t end = page_end(at);
        while (end < size && zero_at(end) == zero)
            end = page_end(end);
        if (!zero)
            image.runs.push_back({at, end - at, p + at});
        at = end;
    }
    return image;
}

// The image's runs written at their offsets; the file ends at its size
// whether its last bytes were written or skipped.
static bool write_image(HANDLE file, const file_image& image)
{
    uint32_t at = 0;
    for (const file_run& run : image.runs) {
        DWORD done = 0;
        if ((run.at != at && SetFilePointer(file, LONG(run.at), nullptr, FILE_BEGIN) != run.at) ||
            !WriteFile(file, run.from, run.count, &done, nullptr) || done != run.count)
            return false;
        at = run.at + run.count;
    }
    if (at == image.size)
        return true;
    return SetFilePointer(file, LONG(image.size), nullptr, FILE_BEGIN) == image.size && SetEndOfFile(file) != FALSE;
}

// Where the lines of a save's tries go: the line log, or, for a save
// written behind the frames, its own list, said on the game's thread.
using trace_sink = std::vector<std::string>*;

static void trace_to(trace_sink sink, const char* format, const std::string& path)
{
    if (!sink) {
        trace(format, path);
        return;
    }
    char line[1024];
    std::snprintf(line, sizeof line, format, path_shown(path).c_str());
    sink->push_back(line);
}

// One try: the image into the temporary file, then the temporary file
// renamed over the old one. The old file is touched only by the rename.
static bool save_try(const std::string& path, const std::string& temp, const file_image& image, DWORD& error,
                     trace_sink sink)
{
    HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        trace_to(sink, "file save open:err %s", path);
        file_io.sleep(120);
        return false;
    }
    bool ok = write_image(file, image) && (!file_save_flush || FlushFileBuffers(file));
    if (!ok)
        error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    if (!CloseHandle(file) && ok) {
        ok = false;
        error = GetLastError();
    }
    if (ok && !MoveFileExA(temp.c_str(), path.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        error = GetLastError();
    }
    if (!ok) {
        DeleteFileA(temp.c_str());
        trace_to(sink, "file save w_err %s", path);
    }
    return ok;
}

// Up to 10 tries, with the grant to every account after the fourth (or the
// first, once a save of this run needed it). True when written; else the
// last try's error.
static bool save_tries(const char* name, const file_image& image, DWORD& error, trace_sink sink)
{
    const std::string path = game_folder_path(name);
    const std::string temp = path + ".tmp";
    trace_to(sink, "save:%s", path);
    bool granted = false;
    error = ERROR_SUCCESS;
    for (int tries = 1; tries <= 10; ++tries) {
        if (save_try(path, temp, image, error, sink)) {
            if (g_save_needed_grant && !granted)
                file_grant_everyone(name);
            return true;
        }
        if (!granted && tries >= (g_save_needed_grant ? 1 : 4)) {
            g_save_needed_grant = true;
            granted = true;
            file_grant_everyone(name);
            file_io.sleep(120);
        }
    }
    return false;
}

// What the player is told of a save's end: a failure in a box naming the
// file with its cause (a told_once file's repeated failure only traced);
// 1 when saved.
static int save_outcome(const char* name, bool saved, DWORD error, bool told_once = false)
{
    if (!saved) {
        const std::string shown = file_path_shown(name), cause = file_save_cause(error);
        file_io.trace(("file save err " + shown + ": " + cause).c_str());
        if (!told_once || !g_save_failing.count(name)) {
            char text[1400];
            std::snprintf(text, sizeof text, " %sのセーブに失敗しました！！\n原因：%s", shown.c_str(), cause.c_str());
            file_io.message_box(text, "INFO");
        }
        g_save_failing.insert(name);
        SetLastError(error);
        return 0;
    }
    g_save_failing.erase(name);
    return 1;
}

namespace {

// Saves written behind the frames: each holds a copy of its runs and is
// written, in the order asked, by one worker thread; the game's thread says
// how each ended (file_save_poll, file_save_wait).
// Memory of its own for a save's copy (pages of its own, let go of whole):
// faulted in when made, so a copy into it takes no page's first touch.
class copy_room {
public:
    copy_room() = default;
    explicit copy_room(size_t size)
    {
        if (size == 0)
            return;
        void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (at != MAP_FAILED) {
            bytes_ = static_cast<uint8_t*>(at);
            size_ = size;
        }
    }
    copy_room(copy_room&& other) noexcept : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    copy_room& operator=(copy_room&& other) noexcept
    {
        if (this != &other) {
            release();
            bytes_ = std::exchange(other.bytes_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ~copy_room() { release(); }
    uint8_t* bytes() const { return bytes_; }
    size_t size() const { return size_; }

private:
    void release()
    {
        if (bytes_)
            ::munmap(bytes_, size_);
        bytes_ = nullptr;
        size_ = 0;
    }
    uint8_t* bytes_ = nullptr;
    size_t size_ = 0;
};

struct behind_save {
    std::string name;
    file_image image;
    copy_room bytes;  // the runs' bytes, copied
    bool saved = false;
    DWORD error = ERROR_SUCCESS;
    std::vector<std::string> traces;
    file_save_ended ended = nullptr;
    int tag = 0;
    bool told_once = false;
};

struct behind_queue {
    std::mutex lock;
    std::deque<behind_save> waiting;  // not begun yet
    std::vector<behind_save> ended;
    std::thread worker;
    bool working = false;  // the worker runs until nothing waits
    std::string writing;   // the file the worker writes now ("" between saves)
    size_t room_asked = 0;   // the room the worker is to make for the next copy
    copy_room room;          // made, for the next save behind that fits in it
    size_t sparse_most = 0;  // the largest copy of a sparse save behind yet
};

behind_queue& behind()
{
    static behind_queue* q = new behind_queue;  // outlives every static destructor
    return *q;
}

void behind_work()
{
    // The writes take only the time the frames leave: the game's thread and
    // the renderer's come first (on Linux a thread has its own nice value).
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
    behind_queue& q = behind();
    std::unique_lock<std::mutex> hold(q.lock);
    while (!q.waiting.empty() || q.room_asked) {
        if (q.waiting.empty()) {
            const size_t size = std::exchange(q.room_asked, 0);
            hold.unlock();
            copy_room made(size);
            hold.lock();
            if (made.size() > q.room.size())
                q.room = std::move(made);
            continue;
        }
        behind_save job = std::move(q.waiting.front());
        q.waiting.pop_front();
        q.writing = job.name;
        hold.unlock();
        job.saved = save_tries(job.name.c_str(), job.image, job.error, &job.traces);
        job.bytes = copy_room();  // let go of here, not in the frame that reports it
        hold.lock();
        q.writing.clear();
        q.ended.push_back(std::move(job));
    }
    q.working = false;
}

// Starts the worker unless it runs (q.lock held).
void behind_start(behind_queue& q)
{
    if (q.working)
        return;
    if (q.worker.joinable())
        q.worker.join();  // ended: it set working false as its last step
    q.working = true;
    q.worker = std::thread(behind_work);
}

size_t runs_size(const file_image& image)
{
    size_t total = 0;
    for (const file_run& run : image.runs)
        total += run.count;
    return total;
}

// Says how the saves that ended went, in their order.
void behind_report(std::vector<behind_save>& ended)
{
    for (behind_save& job : ended) {
        for (const std::string& line : job.traces)
            file_io.trace(line.c_str());
        const int saved = save_outcome(job.name.c_str(), job.saved, job.error, job.told_once);
        if (job.ended)
            job.ended(job.tag, saved != 0);
    }
}

// Says on the standard error each save that ended and failed (q.lock held):
// at the program's end there are no boxes.
void say_failures(behind_queue& q)
{
    for (const behind_save& job : q.ended)
        if (!job.saved)
            std::fprintf(stderr, "file save err %s: %s\n", file_path_shown(job.name.c_str()).c_str(),
                         file_save_cause(job.error).c_str());
    q.ended.clear();
}

// A program ended by exit() (a fatal error) waits for its saves too.
void wait_at_exit()
{
    behind_queue& q = behind();
    if (q.worker.joinable())
        q.worker.join();
    std::lock_guard<std::mutex> hold(q.lock);
    say_failures(q);
}

}  // namespace

void file_save_poll()
{
    behind_queue& q = behind();
    std::vector<behind_save> ended;
    {
        std::lock_guard<std::mutex> hold(q.lock);
        ended.swap(q.ended);
    }
    behind_report(ended);
}

void file_save_wait()
{
    behind_queue& q = behind();
    if (q.worker.joinable())
        q.worker.join();
    file_save_poll();
}

bool file_save_settle(uint32_t most_ms)
{
    behind_queue& q = behind();
    std::unique_lock<std::mutex> hold(q.lock);
    for (uint32_t waited = 0; q.working && waited < most_ms; waited += 10) {
        hold.unlock();
        Sleep(10);
        hold.lock();
    }
    say_failures(q);
    if (!q.working)
        return true;
    if (!q.writing.empty())
        std::fprintf(stderr, "file save err %s: not finished (the old file is kept)\n",
                     file_path_shown(q.writing.c_str()).c_str());
    for (const behind_save& job : q.waiting)
        std::fprintf(stderr, "file save err %s: not begun (the old file is kept)\n",
                     file_path_shown(job.name.c_str()).c_str());
    return false;
}

static int save_file(const char* name, const void* buffer, uint32_t size, bool sparse)
{
    // A save written behind the frames ends first: this one is newer.
    file_save_wait();
    file_io.timing_reset();
    DWORD error = ERROR_SUCCESS;
    const bool saved = save_tries(name, image_of(buffer, size, sparse), error, nullptr);
    return save_outcome(name, saved, error);
}

int file_save(const char* name, const void* buffer, uint32_t size) { return save_file(name, buffer, size, false); }

int file_save_sparse(const char* name, const void* buffer, uint32_t size)
{
    return save_file(name, buffer, size, true);
}

void file_save_behind(const char* name, const void* buffer, uint32_t size, bool sparse, file_save_ended ended,
                      int tag, bool told_once)
{
    behind_save job;
    job.name = name;
    job.ended = ended;
    job.tag = tag;
    job.told_once = told_once;
    job.image = image_of(buffer, size, sparse);
    const size_t total = runs_size(job.image);
    behind_queue& q = behind();
    // The program's end waits for the worker before the file layer's own
    // statics go: those the worker uses are made first (a look at the file),
    // so they are let go of after the wait.
    static const bool waits_at_exit = (file_exist(name), std::atexit(wait_at_exit) == 0);
    (void)waits_at_exit;
    {
        // The room made ahead for a save of about this size when it fits
        // (a small file's save leaves it to the one it was made for); else
        // memory of the copy's own (its pages faulted in at once: fewer
        // traps than touching each).
        std::lock_guard<std::mutex> hold(q.lock);
        if (sparse)
            q.sparse_most = std::max(q.sparse_most, total);
        if (total > q.room.size() / 2 && total <= q.room.size())
            job.bytes = std::move(q.room);
    }
    if (!job.bytes.bytes())
        job.bytes = copy_room(total);
    if (total && !job.bytes.bytes())
        throw std::bad_alloc();
    size_t at = 0;
    for (file_run& run : job.image.runs) {
        std::memcpy(job.bytes.bytes() + at, run.from, run.count);
        run.from = job.bytes.bytes() + at;
        at += run.count;
    }
    std::lock_guard<std::mutex> hold(q.lock);
    // A save of the same file not begun yet is overtaken: only the newer
    // bytes are written (and the queue holds one copy of a file at most).
    std::erase_if(q.waiting, [&job](const behind_save& older) { return older.name == job.name; });
    q.waiting.push_back(std::move(job));
    behind_start(q);
}

void file_save_behind_room(const void* buffer, uint32_t size, bool sparse)
{
    // The save after it writes what the frames until then write too (after
    // a match the menus' set-up writes some 800 KB of a slot's 19 MB anew):
    // room for what the buffer holds now or the largest sparse copy yet, and
    // a sixteenth of the buffer more.
    const size_t now = runs_size(image_of(buffer, size, sparse));
    behind_queue& q = behind();
    std::lock_guard<std::mutex> hold(q.lock);
    const size_t want = std::max(now, sparse ? q.sparse_most : 0) + size / 16 + (256u << 10);
    if (q.room.size() >= want || q.room_asked >= want)
        return;
    q.room_asked = want;
    behind_start(q);
}

int file_exist(const char* name)
{
    file_save_wait();
    std::string path = game_folder_path(name);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return 1;
    }
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int file_unreadable(const char* name)
{
    file_save_wait();
    if (!file_exist(name))
        return 0;
    std::string path = game_folder_path(name);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    char byte;
    DWORD got = 0;
    BOOL ok = ReadFile(file, &byte, 1, &got, nullptr);
    CloseHandle(file);
    return ok ? 0 : 1;
}

int file_grant_everyone(const char* name)
{
    if (!name || !name[0])
        return 0;
    return win_file_grant_everyone(game_folder_path(name).c_str()) ? 1 : 0;
}

static WORD g_file_dos_date;
static WORD g_file_dos_time;
static file_date g_file_date;

int file_time_get(const char* name)
{
    file_save_wait();
    g_file_dos_date = 0;
    g_file_dos_time = 0;
    std::string path = game_folder_path(name);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Not fatal: the save screen asks for the date of every slot, and a
        // slot without its file must not end the game. The caller checks.
        const std::string line = "ファイルの読み込みに失敗しました > " + path;
        file_io.trace(line.c_str());
        return 0;
    }
    FILETIME written, local;
    bool ok = GetFileTime(file, nullptr, nullptr, &written) &&
              FileTimeToLocalFileTime(&written, &local) &&
              FileTimeToDosDateTime(&local, &g_file_dos_date, &g_file_dos_time);
    CloseHandle(file);
    if (!ok) {
        g_file_dos_date = 0;
        g_file_dos_time = 0;
    }
    return ok ? 1 : 0;
}

file_date file_date_from_dos(WORD date, WORD time)
{
    file_date d{};
    d.year = (date >> 9) + 1980u;
    d.month = static_cast<uint8_t>((date >> 5) & 15);
    d.day = static_cast<uint8_t>(date & 31);
    d.hour = static_cast<uint8_t>((time >> 11) & 31);
    d.minute = static_cast<uint8_t>((time >> 5) & 63);
    d.second = (time & 31) ? static_cast<uint8_t>(2 * (time & 31) - 1) : 0;
    return d;
}

const file_date* file_date_get(const char* name)
{
    if (!file_time_get(name))
        return nullptr;
    g_file_date = file_date_from_dos(g_file_dos_date, g_file_dos_time);
    return &g_file_date;
}
