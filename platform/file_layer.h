// The engine's way of finding and reading files by name: sixteen search
// slots, each a folder prefix with an optional PACK archive; whole-file loads
// that expand LZSS files; file objects that read a file or an archive entry
// piece by piece; the Shift-JIS path helpers. Names take "/" or "\\".
#pragma once

#include "platform/records.h"

#include <windows.h>

#include <cstdint>

constexpr int SEARCH_SLOT_COUNT = 16;

// One directory entry of a PACK archive.
struct PackEntry {
    char name[64];    // not read by the lookup
    uint32_t crc;     // CRC-32 of the upper-cased name with backslashes
    uint32_t unused;  // not read (the writer stores the decoded size)
    uint32_t offset;  // data position from the start of the archive
    uint32_t size;    // data length
};
TAV_RECORD(PackEntry, 80);
TAV_OFFSET(PackEntry, crc, 64);
TAV_OFFSET(PackEntry, offset, 72);

struct SearchSlot {
    char basePath[MAX_PATH];
    char archivePath[MAX_PATH];
    HANDLE archive;         // INVALID_HANDLE_VALUE when none
    PackEntry* directory;   // null when none
    uint32_t entryCount;
    uint32_t archiveSize;   // bytes of the archive file, for checking entries
};

struct FileObject {
    HANDLE file;
    uint32_t inArchive;  // 0 plain file, 1 archive entry
    uint32_t base;       // offset of the data in the file
    uint32_t size;       // bytes of the data
    FILETIME creationTime;
    FILETIME lastAccessTime;
    FILETIME lastWriteTime;
    char path[MAX_PATH];  // the upper-cased path, or the archive's path
};

extern SearchSlot g_SearchSlots[SEARCH_SLOT_COUNT];
extern char g_FileBasePath[MAX_PATH];
// Guards the slots, the base path and every search. Plain files are opened
// after making the executable's folder (g_ModuleFolder) the current
// directory, when it is set.
extern CRITICAL_SECTION g_FileLock;

// Marks every slot empty (start-up).
void InitSearchSlots();
void SetFileBasePath(const char* path);
// (Re)opens slot 0 on a PACK archive; false when no archive was opened.
bool OpenPackFile(const char* path);
void CloseSearchSlots();

// The whole file in a new zero-filled block (FreeAllocated), LZSS expanded.
bool LoadFileData(const char* name, void** data, uint32_t* size);
// The path under which the name is found.
bool ResolveFilePath(char (&path)[MAX_PATH], const char* name);
FileObject* OpenFileObject(const char* name);
// Reads up to count bytes of what remains of the object's data; the number
// of bytes really read (a short read gives fewer, a failed read 0).
uint32_t ReadFileObject(FileObject* file, uint32_t count, void* buffer);
void CloseFileObject(FileObject* file);

// Data that begins with "LZSS" is replaced by its decoded bytes.
bool DecodeIfLzss(void** data, uint32_t* size);
// Decodes an "LZSS" file of length bytes into output, which holds exactly
// the decoded size its header gives.
bool DecodeLzss(const void* input, uint32_t length, void* output);
uint32_t Crc32(const void* bytes, uint32_t length);
bool FindPackEntry(const PackEntry* directory, uint32_t count, const char* name, uint32_t* offset,
                   uint32_t* size);

// Copy a Shift-JIS path turning "/" into "\\" (and, for the upper form, a-z
// into A-Z), trail bytes unchanged. False when it does not fit (the
// destination then holds an empty text).
bool CopyPathSjis(char* destination, size_t capacity, const char* source);
bool UpperPathSjis(char* destination, size_t capacity, const char* source);

void* AllocZeroed(uint32_t size);
void FreeAllocated(void* block);
