// The engine file layer: owns the sixteen search slots, the base path, the
// file lock and the PACK directories read into memory.
#include "platform/file_layer.h"

#include "platform/engine_lock.h"
#include "platform/log.h"
#include "platform/lzss.h"
#include "platform/startup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// Finds files by name, loose on disk or inside PACK archives, and reads them whole or piece by
// piece. A lookup holds g_FileLock while search walks the slots in order and returns a Hit, which
// LoadFileData turns into a memory block, ResolveFilePath into a path and OpenFileObject into an
// object with its own handle. OpenPackFile puts an archive and its directory into slot 0, and
// FindPackEntry looks names up there by CRC. The slots need InitSearchSlots before use, since an
// empty one is marked by INVALID_HANDLE_VALUE, not by zero. Blocks come from AllocZeroed and go
// back through FreeAllocated.
SearchSlot g_SearchSlots[SEARCH_SLOT_COUNT];
char g_FileBasePath[MAX_PATH];
CRITICAL_SECTION g_FileLock;

namespace {
struct FileLayerInit {
    FileLayerInit()
    {
        InitializeCriticalSection(&g_FileLock);
        InitSearchSlots();
    }
};
// Its constructor runs during static initialisation, so the lock exists before WinMain. C++ fixes
// no order against static objects of other source files, so constructors there must not use the
// file layer.
FileLayerInit g_file_layer_init;

struct FileLockGuard {
    FileLockGuard() { EnterCriticalSection(&g_FileLock); }
    ~FileLockGuard() { LeaveCriticalSection(&g_FileLock); }
};

// The trail byte after one of these can equal a backslash (0x5C) or a letter a-z, so a path must
// be walked by character, not by byte.
bool is_lead_byte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE); }

// Shared body of CopyPathSjis and UpperPathSjis. A null source gives an empty text and true; a
// lead byte right before the terminator is copied as a single byte.
bool path_copy(char* destination, size_t capacity, const char* source, bool upper)
{
    if (!destination || capacity == 0)
        return false;
    size_t o = 0;
    for (size_t i = 0; source && source[i];) {
        auto c = static_cast<uint8_t>(source[i]);
        size_t n = (is_lead_byte(c) && source[i + 1]) ? 2 : 1;
        // The >= keeps one byte for the terminator: a capacity of 260 takes at most 259 bytes. A
        // two-byte character is never split, because both bytes are counted before either is
        // written.
        if (o + n >= capacity) {
            destination[0] = '\0';
            return false;
        }
        if (n == 2) {
            destination[o++] = source[i];
            destination[o++] = source[i + 1];
        } else if (c == '/') {
            destination[o++] = '\\';
        } else if (upper && c >= 'a' && c <= 'z') {
            destination[o++] = static_cast<char>(c - 32);
        } else {
            destination[o++] = source[i];
        }
        i += n;
    }
    destination[o] = '\0';
    return true;
}

// A path of the search, or "" when the parts do not fit in MAX_PATH.
std::string join(const char* a, const char* b, const char* c = "")
{
    std::string s = std::string(a) + b + c;
    return s.size() < MAX_PATH ? s : std::string();
}

HANDLE open_plain(const char* path)
{
    // join returns an empty text for a path that is too long, and this turns it into an ordinary
    // miss.
    if (!path[0])
        return INVALID_HANDLE_VALUE;
    // Relative paths resolve against the current directory, which other code in the process may
    // have changed, so it is set again before each open.
    if (g_ModuleFolder[0])
        SetCurrentDirectoryA(g_ModuleFolder);
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The size of an open file, false for files of 4 GB or more.
bool file_size32(HANDLE file, uint32_t& size)
{
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    // INVALID_FILE_SIZE is also the valid low half of a file of 0xFFFFFFFF bytes; only
    // GetLastError tells the two apart.
    if ((low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) || high != 0)
        return false;
    size = low;
    return true;
}

// Reads exactly count bytes at the current position.
bool read_exact(HANDLE file, void* buffer, uint32_t count)
{
    DWORD got = 0;
    // ReadFile succeeds with fewer bytes at the end of a file, so the count is compared as well.
    return ReadFile(file, buffer, count, &got, nullptr) && got == count;
}

// Where a search found a name.
struct Hit {
    enum Kind { kNone, kPlain, kArchive } kind = kNone;
    std::string path;  // the plain file, or g_FileBasePath + name for an entry
    int slot = -1;
    uint32_t offset = 0;
    uint32_t size = 0;
};

// An archive entry of slot i, checked against the archive's length.
bool slot_entry(int i, const char* entry_name, uint32_t& offset, uint32_t& size)
{
    const SearchSlot& s = g_SearchSlots[i];
    if (!s.directory || s.archive == INVALID_HANDLE_VALUE)
        return false;
    if (!FindPackEntry(s.directory, s.entryCount, entry_name, &offset, &size))
        return false;
    // The offset is tested first so that the subtraction cannot wrap. With an archive of 1000
    // bytes and offset 900, size 100 passes and 101 fails; adding offset and size instead could
    // overflow 32 bits.
    return offset <= s.archiveSize && size <= s.archiveSize - offset;
}

// The search order, under g_FileLock. A plain file is tested by opening it;
// the handle of the hit is handed back open when wanted.
Hit search(const char* name, HANDLE* opened)
{
    Hit hit;
    if (opened)
        *opened = INVALID_HANDLE_VALUE;
    auto try_plain = [&](const std::string& path) {
        HANDLE h = open_plain(path.c_str());
        if (h == INVALID_HANDLE_VALUE)
            return false;
        if (opened)
            *opened = h;
        else
            CloseHandle(h);
        hit.kind = Hit::kPlain;
        hit.path = path;
        return true;
    };
    // Each slot tries its loose file before its archive, and a lower slot wins over a higher one.
    // A slot with an empty basePath tests g_FileBasePath + name, so an archive in slot 0 can win
    // over that loose file when only a later slot reaches it.
    for (int i = 0; i < SEARCH_SLOT_COUNT; ++i) {
        if (try_plain(join(g_SearchSlots[i].basePath, g_FileBasePath, name)))
            return hit;
        // Archive names include g_FileBasePath but not the slot's basePath, which applies to loose
        // files only.
        std::string entry = join(g_FileBasePath, name);
        if (!entry.empty() && slot_entry(i, entry.c_str(), hit.offset, hit.size)) {
            hit.kind = Hit::kArchive;
            hit.path = entry;
            hit.slot = i;
            return hit;
        }
    }
    if (try_plain(join(name, "")))
        return hit;
    // A fresh Hit drops the offset and size that slot_entry may have written for an entry it then
    // rejected.
    return Hit{};
}

}  // namespace

void* AllocZeroed(uint32_t size)
{
    // OpenPackFile, LoadFileData and OpenFileObject get here while holding g_FileLock, so the
    // order is file lock first, engine lock second. Taking them the other way round elsewhere
    // could deadlock.
    EngineLockGuard lock;
    // A size of 0 still yields a one-byte block, so null means only that allocation failed and an
    // empty file loads with a non-null pointer.
    return std::calloc(size ? size : 1, 1);
}

void FreeAllocated(void* block)
{
    EngineLockGuard lock;
    std::free(block);
}

bool CopyPathSjis(char* destination, size_t capacity, const char* source)
{
    return path_copy(destination, capacity, source, false);
}

bool UpperPathSjis(char* destination, size_t capacity, const char* source)
{
    return path_copy(destination, capacity, source, true);
}

uint32_t Crc32(const void* bytes, uint32_t length)
{
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        // Each table entry is the CRC remainder of one byte value, low bit first. For 0x80, seven
        // shifts leave 1 and the eighth step gives 0xEDB88320.
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    // The loop would also give 0 for no bytes; returning here means bytes is not read and may be
    // null.
    if (length == 0)
        return 0;
    uint32_t crc = 0xFFFFFFFFu;
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (uint32_t i = 0; i < length; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool FindPackEntry(const PackEntry* directory, uint32_t count, const char* name, uint32_t* offset,
                   uint32_t* size)
{
    char upper[MAX_PATH] = {};
    if (!directory || count == 0 || !UpperPathSjis(upper, sizeof upper, name))
        return false;
    // The name is normalised the way the directory's CRCs expect, so case and slash direction do
    // not matter. The CRC alone decides a match; the stored name is not compared.
    uint32_t crc = Crc32(upper, static_cast<uint32_t>(std::strlen(upper)));
    // The directory must be sorted by ascending CRC. This test and the halving below both depend
    // on it, and OpenPackFile does not check the order.
    if (crc < directory[0].crc || crc > directory[count - 1].crc)
        return false;
    uint32_t lo = 0;
    uint32_t hi = count - 1;
    // Halving stops once at most five entries remain, which the loop below scans. With 16 entries
    // the range 0-15 splits at 7, then 0-7 at 3 or 7-15 at 11, leaving four or five entries. Both
    // bounds stay inclusive because mid itself is kept.
    while (hi - lo >= 5) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (directory[mid].crc == crc) {
            lo = hi = mid;
            break;
        }
        if (crc < directory[mid].crc)
            hi = mid;
        else
            lo = mid;
    }
    for (uint32_t i = lo; i <= hi; ++i) {
        if (directory[i].crc == crc) {
            *offset = directory[i].offset;
            *size = directory[i].size;
            return true;
        }
    }
    return false;
}

bool DecodeLzss(const void* input, uint32_t length, void* output)
{
    const auto* in = static_cast<const uint8_t*>(input);
    // The header is eight bytes: the "LZSS" mark, then the decoded size in little-endian order.
    if (!in || length < 8 || std::memcmp(in, "LZSS", 4) != 0)
        return false;
    uint32_t decoded = load_u32le(in + 4);
    if (decoded == 0)
        return true;
    if (!output)
        return false;
    return lzss_decode_stream(in + 8, length - 8, static_cast<uint8_t*>(output), decoded);
}

// The block must come from AllocZeroed, since it is freed here both when it is replaced and when
// decoding fails. Data without the mark is left as it is and counts as success; after a failure
// *data is null and *size is 0, so the caller has nothing to free.
bool DecodeIfLzss(void** data, uint32_t* size)
{
    const auto* in = static_cast<const uint8_t*>(*data);
    if (!in || *size < 4 || std::memcmp(in, "LZSS", 4) != 0)
        return true;
    void* out = nullptr;
    bool ok = false;
    // A decoded size that the stream cannot produce is refused before the
    // block is allocated.
    if (*size >= 8) {
        uint32_t decoded = load_u32le(in + 4);
        if (decoded <= lzss_max_decoded(*size - 8)) {
            out = AllocZeroed(decoded);
            ok = out && DecodeLzss(in, *size, out);
            if (ok) {
                FreeAllocated(*data);
                *data = out;
                *size = decoded;
                return true;
            }
        }
    }
    *size = 0;
    FreeAllocated(out);
    FreeAllocated(*data);
    *data = nullptr;
    HtmlLogPrint(" {");
    HtmlLogBreak();
    HtmlLogRed("%s", "　　ファイルのデコードに失敗");
    HtmlLogBreak();
    HtmlLogPrint("} ");
    return false;
}

void InitSearchSlots()
{
    for (SearchSlot& s : g_SearchSlots) {
        // This closes and frees nothing, so slots that hold an archive must go through
        // CloseSearchSlots first.
        std::memset(&s, 0, sizeof s);
        s.archive = INVALID_HANDLE_VALUE;
    }
}

void SetFileBasePath(const char* path)
{
    FileLockGuard lock;
    std::memset(g_FileBasePath, 0, sizeof g_FileBasePath);
    size_t n = path ? std::strlen(path) : 0;
    // Two bytes are reserved for the added backslash and the terminator, so the longest path taken
    // has 258 bytes. The terminator is left over from the memset.
    if (n + 2 > sizeof g_FileBasePath)
        return;  // a base path that does not fit is refused: none is used
    std::memcpy(g_FileBasePath, path, n);
    if (n && path[n - 1] != '\\' && path[n - 1] != '/')
        g_FileBasePath[n] = '\\';
}

// Brings a slot back to its empty state, so closing it twice does no harm. The two paths stay, and
// loose files under basePath can still be found.
static void slot_close(SearchSlot& s)
{
    if (s.archive != INVALID_HANDLE_VALUE)
        CloseHandle(s.archive);
    s.archive = INVALID_HANDLE_VALUE;
    FreeAllocated(s.directory);
    s.directory = nullptr;
    s.entryCount = 0;
    s.archiveSize = 0;
}

bool OpenPackFile(const char* path)
{
    FileLockGuard lock;
    SearchSlot& s = g_SearchSlots[0];
    std::memset(s.basePath, 0, sizeof s.basePath);
    std::memset(s.archivePath, 0, sizeof s.archivePath);
    slot_close(s);
    std::string base = path ? path : "";
    if (!base.empty())
        base += "\\";
    // The prefix is set before the archive is opened and stays when that fails: for "data", loose
    // files are still looked for under "data\" although the call returns false.
    if (!CopyPathSjis(s.basePath, sizeof s.basePath, base.c_str()) ||
        !CopyPathSjis(s.archivePath, sizeof s.archivePath, path ? path : ""))
        return false;
    HANDLE h = open_plain(s.archivePath);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    uint8_t head[8];
    uint32_t file_size = 0;
    if (file_size32(h, file_size) && read_exact(h, head, 8) && std::memcmp(head, "PACK", 4) == 0) {
        uint32_t count = load_u32le(head + 4);
        // The directory must fit in the file behind the header.
        if (count <= (file_size - 8) / sizeof(PackEntry)) {
            // The check above also keeps this product within 32 bits. A file of 168 bytes has room
            // for (168 - 8) / 80 = 2 entries.
            auto* dir = static_cast<PackEntry*>(AllocZeroed(count * sizeof(PackEntry)));
            if (dir && read_exact(h, dir, count * static_cast<uint32_t>(sizeof(PackEntry)))) {
                // From here the slot owns the handle and the directory until slot_close; the other
                // ways out close and free them.
                s.archive = h;
                s.directory = dir;
                s.entryCount = count;
                s.archiveSize = file_size;
                return true;
            }
            FreeAllocated(dir);
        }
    }
    CloseHandle(h);
    return false;
}

void CloseSearchSlots()
{
    FileLockGuard lock;
    for (SearchSlot& s : g_SearchSlots)
        slot_close(s);
}

bool LoadFileData(const char* name, void** data, uint32_t* size)
{
    *data = nullptr;
    *size = 0;
    if (!name)
        return false;
    FileLockGuard lock;
    HANDLE h = INVALID_HANDLE_VALUE;
    Hit hit = search(name, &h);
    void* block = nullptr;
    uint32_t length = 0;
    bool ok = false;
    if (hit.kind == Hit::kPlain) {
        ok = file_size32(h, length) && (block = AllocZeroed(length)) && read_exact(h, block, length);
        CloseHandle(h);
    } else if (hit.kind == Hit::kArchive) {
        // The slot's handle is shared by the loads from this archive, so each load seeks first and
        // the lock is held until its read is done.
        HANDLE a = g_SearchSlots[hit.slot].archive;
        length = hit.size;
        ok = SetFilePointer(a, static_cast<LONG>(hit.offset), nullptr, FILE_BEGIN) == hit.offset &&
             (block = AllocZeroed(length)) && read_exact(a, block, length);
    }
    if (!ok) {
        FreeAllocated(block);
        return false;
    }
    // On failure DecodeIfLzss has already freed the block; freeing it again here would be a double
    // free.
    if (!DecodeIfLzss(&block, &length))
        return false;
    *data = block;
    *size = length;
    return true;
}

bool ResolveFilePath(char (&path)[MAX_PATH], const char* name)
{
    if (!name)
        return false;
    FileLockGuard lock;
    Hit hit = search(name, nullptr);
    if (hit.kind == Hit::kNone)
        return false;
    std::memset(path, 0, sizeof path);
    // join keeps hit.path below MAX_PATH, so the copy fits and the memset supplies the terminator.
    // For an archive entry the result is the entry's name with its base path, not a file that can
    // be opened on disk.
    std::memcpy(path, hit.path.c_str(), hit.path.size());
    return true;
}

FileObject* OpenFileObject(const char* name)
{
    if (!name)
        return nullptr;
    FileLockGuard lock;
    Hit hit = search(name, nullptr);
    HANDLE h = INVALID_HANDLE_VALUE;
    char path[MAX_PATH] = {};
    uint32_t base = 0;
    uint32_t size = 0;
    if (hit.kind == Hit::kPlain) {
        if (!UpperPathSjis(path, sizeof path, hit.path.c_str()))
            return nullptr;
        // The search closed its handle, so the file is opened again, now by its upper-cased path.
        h = open_plain(path);
        if (h != INVALID_HANDLE_VALUE && !file_size32(h, size)) {
            CloseHandle(h);
            return nullptr;
        }
    } else if (hit.kind == Hit::kArchive) {
        std::memcpy(path, g_SearchSlots[hit.slot].archivePath, sizeof path);
        // The object gets its own handle on the archive, so its position is independent of
        // LoadFileData and it keeps working after CloseSearchSlots.
        h = open_plain(path);
        base = hit.offset;
        size = hit.size;
        // ReadFileObject has no cursor besides the handle's position, so the handle must start at
        // the entry's first byte.
        if (h != INVALID_HANDLE_VALUE &&
            SetFilePointer(h, static_cast<LONG>(base), nullptr, FILE_BEGIN) != base) {
            CloseHandle(h);
            return nullptr;
        }
    }
    if (h == INVALID_HANDLE_VALUE)
        return nullptr;
    auto* file = static_cast<FileObject*>(AllocZeroed(sizeof(FileObject)));
    if (!file) {
        CloseHandle(h);
        return nullptr;
    }
    file->file = h;
    file->inArchive = hit.kind == Hit::kArchive ? 1 : 0;
    file->base = base;
    file->size = size;
    GetFileTime(h, &file->creationTime, &file->lastAccessTime, &file->lastWriteTime);
    std::memcpy(file->path, path, sizeof path);
    return file;
}

// Returns the stored bytes; LZSS data is not expanded here as it is in LoadFileData.
uint32_t ReadFileObject(FileObject* file, uint32_t count, void* buffer)
{
    if (!file || file->file == INVALID_HANDLE_VALUE || !file->file)
        return 0;
    DWORD pos = SetFilePointer(file->file, 0, nullptr, FILE_CURRENT);
    uint64_t end = static_cast<uint64_t>(file->base) + file->size;
    if (pos == INVALID_SET_FILE_POINTER || pos >= end)
        return 0;
    // Stops a read at the end of the entry, before the next entry's data. With base 1000, size
    // 300, position 1200 and count 200, end is 1300 and 100 bytes are read; the next call returns
    // 0.
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, end - pos));
    DWORD got = 0;
    if (!ReadFile(file->file, buffer, n, &got, nullptr))
        return 0;
    return got;
}

void CloseFileObject(FileObject* file)
{
    if (!file)
        return;
    if (file->file && file->file != INVALID_HANDLE_VALUE) {
        SetFileTime(file->file, &file->creationTime, &file->lastAccessTime, &file->lastWriteTime);
        CloseHandle(file->file);
    }
    FreeAllocated(file);
}
