// The buffers and file names behind the four save slots, the list of every
// picture label ever shown ("TAV_FILE.SAV", which the gallery consults) and
// the queue of functions to run when a scene ends. The save record's fields
// belong to the scene machine; this module owns the buffers, the names and
// the whole-file transfers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t GAMEFLAG_SIZE = 19663044;
constexpr int FILEOK_MAX = 4096;
constexpr int FILEOK_NAME = 32;  // 31 characters and the terminator
constexpr uint32_t FILEOK_SIZE = FILEOK_MAX * FILEOK_NAME;
constexpr const char* FILEOK_FILE_NAME = "TAV_FILE.SAV";
constexpr int ENTRYFREE_MAX = 80;

// The current slot 1..4, or -1 (kept by the scene machine).
extern int save_slot_no;

struct gameflag_file_t {
    char folder[256];  // always empty
    char prefix[16];   // "TAV_"
    char ext[16];      // "SAV"
    int enabled;       // slot files in use (set by gameflag_init)
    int owned;         // the buffer was allocated here
    char path[1024];   // filled by save_file_name
};
extern gameflag_file_t gameflag_file;
extern uint8_t* gameflag;    // the slot buffer, GAMEFLAG_SIZE bytes
extern uint8_t* gameflag_w;  // its work copy
extern uint32_t gameflag_size;

void gameflag_clear();
void gameflag_init();
void gameflag_set_buf(void* block);
// The slot's file name into gameflag_file.path; the path is returned too.
const char* save_file_name(int slot);
void gameflag_load();

extern char* fileok;  // FILEOK_MAX names of FILEOK_NAME bytes
extern int fileok_count;
void fileok_init();
// Reads the list. A file of another size, or whose names are not ended
// printable labels packed from the first entry (fileok_check), is renamed
// aside (file_set_aside), the player is told in one box and the list starts
// empty; a file that can be neither read nor set aside is never written.
void fileok_load();
// Whether size bytes make a list the game can use; why says what is wrong
// (in Japanese: the player reads it in the box).
bool fileok_check(const uint8_t* data, size_t size, std::string& why);
// Adds a label not yet listed and marks the list changed. A label of more
// than 31 characters, or one more than the list holds, is not recorded.
void fileok_add(const char* label);
int fileok_find(const char* label);
// Saves the list whole when it is marked changed and clears the mark; the
// file is written behind the frames (file_save_behind), and a failed save
// marks the list again once it has ended. The game runs it when it ends,
// whichever way it ends (then waits for the write), and at a camp save.
void fileok_flush();
// The frame's save of the list: when labels have waited unsaved for
// FILEOK_FLUSH_DELAY_MS since the first of them (now_ms from a steady
// clock), so that a screen showing new pictures frame after frame writes
// the file once in a while, never in every frame, and a crash loses at most
// the last few seconds' labels. A failed save (shown in a box the first time,
// then only traced until the list is saved again) keeps the labels and is
// tried again FILEOK_RETRY_MS later: a save tries ten times, a second apart,
// before it gives up.
constexpr uint32_t FILEOK_FLUSH_DELAY_MS = 3000;
constexpr uint32_t FILEOK_RETRY_MS = 30000;
void fileok_flush_due(uint32_t now_ms);
// The list holds labels not yet saved.
bool fileok_changed();

struct entryfree_t {
    void (*fn)();
    uint32_t word[2];  // written 0
};
extern entryfree_t* entryfree;
extern int entryfree_count;
void entryfree_init();
// Appends a function while fewer than 80 are queued; a full queue drops it.
void entryfree_add(void (*fn)());
void entryfree_run();
void entry_tbl_reset();
