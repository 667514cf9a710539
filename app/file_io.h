// Whole-file reading and writing for the files of the game folder (the
// system file, the slot list, the save slots), the file date shown on the
// save screen, and the presence test of data files. Owns the game folder
// text and the run-wide memory of saves that needed a second chance.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// The game folder: the current directory at start-up, up to 1023 bytes.
// Every name below is joined to it as "%s\\%s" (an empty folder leaves the
// name as it is).
extern char game_folder[1024];
void game_folder_set(const char* folder);
// The path of a game-folder file: "%s\\%s" of the folder and the name.
std::string game_folder_path(const char* name);

// Services of other subsystems that loading and saving call: the frame
// pacing's timing reset, the line log, message boxes, the fatal stop and the
// pause between tries. The start-up code points them at the platform; the
// defaults write to the standard error stream, and tests replace them.
struct file_io_services {
    void (*timing_reset)();
    void (*trace)(const char* line);
    void (*message_box)(const char* text, const char* caption);
    void (*fatal)(const char* text);
    void (*sleep)(DWORD milliseconds);
};
extern file_io_services file_io;

// Zeroes size bytes of the buffer and reads the file into it (a shorter file
// leaves the rest zero). A missing file is silent; another open error shows
// the system's text in a box captioned "Error"; a read error is fatal.
// Returns 1 when the file was read, 0 when it was not; got, when given,
// receives the number of bytes read.
int file_load(const char* name, void* buffer, uint32_t size, uint32_t* got = nullptr);
// The reason of a file of the wrong size (got bytes read of a record of
// want; got above want: a longer file), for the player's box.
std::string file_size_text(size_t got, uint32_t want);
// Renames a damaged file aside as "<name>.bad" (or "<name>.bad2" ... when
// that is taken, so an earlier one is kept too) and writes the name it took
// into kept. 1 when renamed; 0 leaves the file where it was.
int file_set_aside(const char* name, std::string& kept);
// Removes "<name>.tmp", a half-written save that a killed program left
// behind (a save is only ever renamed into place whole). 1 when one was there.
int file_temp_remove(const char* name);
// Writes the buffer as the whole file: a temporary file in the same folder
// renamed over the old one, up to 10 tries. 1 when written; 0 when not. A
// failed save leaves the old file as it was and is shown in a box naming
// the file with its cause.
int file_save(const char* name, const void* buffer, uint32_t size);
// file_save for a large, mostly empty block of heap or static storage (the
// save record): the pages that were never written are written to the file as
// zeros without being read, so saving does not make them resident.
int file_save_sparse(const char* name, const void* buffer, uint32_t size);
// A save written behind the frames: the buffer's bytes (its written pages
// alone when sparse) are copied now and written, as file_save writes them,
// by a worker thread, after any save asked for before it. How it ended is
// said on the game's thread (the failure box and trace of file_save) by
// file_save_poll or file_save_wait, which then call `ended` (when given)
// with `tag` and whether it was saved; a good file is never replaced by a
// part of one (the temporary file is renamed over it only once whole). A
// save of the same file asked for before and not begun yet is overtaken
// (only the newer bytes are written; its `ended` is not called). With
// told_once (a file the caller saves again by itself after a failure), a
// failure while the file's last save failed too is only traced: the box
// comes once until the file has been saved again.
using file_save_ended = void (*)(int tag, bool saved);
void file_save_behind(const char* name, const void* buffer, uint32_t size, bool sparse,
                      file_save_ended ended = nullptr, int tag = 0, bool told_once = false);
// The next save written behind of this buffer (as file_save_behind takes
// it) is coming: the worker makes its copy's memory ready now, its pages
// faulted in, so that the frame that saves only copies (a fresh page costs
// its first touch, some 10 us here: 7 ms for a slot's 3 MB of runs). Room
// for a little more than the buffer holds now; one ask is held, until a save
// behind takes it (or a save needs more, which then makes its own).
void file_save_behind_room(const void* buffer, uint32_t size, bool sparse);
// Says how the saves written behind that have ended went (once a frame).
void file_save_poll();
// Waits until every save written behind has ended, then says how they went.
// Every save and every read of a game-folder file waits first, and so does
// the program's end.
void file_save_wait();
// For an end of the process that runs no exit handlers (the display gone),
// from any thread: waits until the saves written behind have ended, at most
// most_ms, and says on the standard error each that failed, is not finished
// or not begun. True when every one ended.
bool file_save_settle(uint32_t most_ms);
// The game folder's file as the player reads it: the host's separators only.
std::string file_path_shown(const char* name);
// The cause of a failed save in a few words: disk full, read-only, no
// permission, or the system's text.
std::string file_save_cause(DWORD error);
// 1 (the default): a save is flushed to the disk before its rename, so a
// power cut cannot leave a renamed file with missing data. Tests of saves
// interrupted by a kill turn it off: a killed process cannot undo writes
// that reached the system, and flushing only makes such tests slow.
extern int file_save_flush;
// 1 when the game folder's file opens for reading or has attributes.
int file_exist(const char* name);
// The system's text for a file error code, as a message box shows it.
std::string error_text(DWORD error);
// 1 when the file exists in the game folder but cannot be opened for reading.
int file_unreadable(const char* name);

// The save screen's date of a file.
struct file_date {
    uint32_t year;
    uint8_t day;
    uint8_t month;
    uint8_t second;
    uint8_t minute;
    uint8_t hour;
    uint8_t reserved[3];
};
static_assert(sizeof(file_date) == 12);
// Reads the file's last-write time as local DOS date and time words (kept
// for file_date_get). 1 when read; a file that cannot be opened gives 0,
// zero words and the trace line "ファイルの読み込みに失敗しました > " with the path.
int file_time_get(const char* name);
// The shared date record of the file; null when the file cannot be read.
const file_date* file_date_get(const char* name);
// The date record of DOS date and time words.
file_date file_date_from_dos(WORD date, WORD time);

// Grants access to the game folder's file: on this host its owner (the
// player) may then read and write it and no other account may write it.
// 1 when done; 0 for a missing file or one this user does not own. Saves
// write a temporary file and rename it over the old one, so what decides
// whether a save can be written is the folder, which this leaves alone: the
// grant cannot mend a failing save (each save is a new file, so the files
// written after saving once failed are each granted again).
int file_grant_everyone(const char* name);

// Forgets that an earlier save of this run needed the grant (tests).
void file_save_forget_grant();
// Forgets the failing files: the next failure of each is shown (tests).
void file_save_forget_failures();
