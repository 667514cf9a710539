// Data archives and resource labels: list files name archives, each
// archive's directory enters its entries as global labels ("CID_", "DID_",
// "FID_", "VID_", "SEID_"), and pictures, data, sounds and fonts are loaded
// by label, never by path. A later definition of a label replaces every
// earlier one (later lists, later archives of a list, later entries).
#pragma once

#include "platform/records.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int CLS_FILECTRL_LIST_MAX = 32;
constexpr int CLS_FILECTRL_LABEL_MAX = 38;  // characters of a label
constexpr int CLS_FILECTRL_LINE_MAX = 1024;  // a list line, with its terminator
constexpr uint8_t CLS_FILECTRL_TYPE_LINK = 1;

// One directory entry of an archive, as the file holds it.
struct cls_filectrl_dir {
    char name[39];      // the label, NUL-terminated
    uint8_t type;       // 1: link entry; anything else: plain data
    uint8_t attr[2];    // copied into the label
    uint16_t selector;  // copied into the label
    uint32_t offset;    // file offset of the entry's data
    uint32_t size;      // bytes of the entry's data
    uint8_t unused[12];
};
TAV_RECORD(cls_filectrl_dir, 64);
TAV_OFFSET(cls_filectrl_dir, type, 0x27);
TAV_OFFSET(cls_filectrl_dir, attr, 0x28);
TAV_OFFSET(cls_filectrl_dir, selector, 0x2a);
TAV_OFFSET(cls_filectrl_dir, offset, 0x2c);
TAV_OFFSET(cls_filectrl_dir, size, 0x30);

// The archive header: only the entry count and the directory offset are read.
struct cls_filectrl_head {
    uint8_t reserved_00[0x10];
    uint32_t count;       // +0x10 directory entries
    uint32_t reserved_14;
    uint32_t dir_offset;  // +0x18 file offset of the directory
    uint8_t reserved_1c[0x24];
};
TAV_RECORD(cls_filectrl_head, 64);
TAV_OFFSET(cls_filectrl_head, count, 0x10);
TAV_OFFSET(cls_filectrl_head, dir_offset, 0x18);

// Link entry data: the u32 at +0x14 is p; the u32 at p is q; the path at q.
constexpr uint32_t CLS_FILECTRL_LINK_P = 20;

struct cls_filectrl_file {
    int used;
    uint32_t count;            // directory entries
    int index;                 // the archive's index within its list
    cls_filectrl_head* head;   // tracked block "CLS_FILECTRL_FILE_loadbuf"
    cls_filectrl_dir* dir;     // tracked block "CLS_FILECTRL_FILE_loadbuf"
    char path[CLS_FILECTRL_LINE_MAX];
};

struct cls_filectrl_label {
    char name[CLS_FILECTRL_LABEL_MAX + 1];  // "" once a newer definition replaced it
    uint8_t valid;
    uint16_t arc;       // archive index in the list
    uint16_t entry;     // directory index in the archive
    uint16_t selector;
    uint8_t attr[2];
};

struct cls_filectrl_list {
    int used;
    int index;
    int file_count;
    cls_filectrl_file* files;  // tracked block "CLS_FILECTRL_FILE_filemax"
    uint32_t entry_total;
    uint32_t label_count;
    cls_filectrl_label* labels;  // tracked block "CLS_FILECTRL_LABEL"
};

// The result of a lookup.
struct cls_filectrl_fileid {
    int list;
    int label;
    int ref;  // always 0
    int arc;
    uint8_t attr;
    char name[CLS_FILECTRL_LABEL_MAX + 1];
};

// The 32 list slots (a tracked block "cls_filectrl"), null before init.
extern cls_filectrl_list* cls_filectrl;
// The four active label selectors, reset to -1 by cls_filectrl_label_get.
extern int cls_filectrl_selector[4];
// The size of the last load.
extern uint32_t cls_filectrl_load_size;

void cls_filectrl_init();
// Opens a list file and every archive it names; the list slot, or -1.
int cls_filectrl_list_open(const char* path);
// A label the screens cannot do without and the archive of a whole data set
// that holds it. The label is asked for when the list names that archive, or
// always when `always` is set.
struct cls_filectrl_need {
    const char* archive;
    std::string label;
    bool always = false;
};
// Whether every archive a list names is there, in the game folder, with a
// sound header and directory whose entries lie inside the file, and whether
// the labels `needed` are among their entries: empty when so, else which
// file is missing or damaged and how, or which label is missing and which
// archive should hold it.
std::string cls_filectrl_list_fault(const char* path, const std::vector<cls_filectrl_need>& needed = {});
// The file names (without their folders) of the archives a list file
// gives, line by line; false when it cannot be read.
bool cls_filectrl_list_names(const char* path, std::vector<std::string>& names);
// The first token of text into out (at most out_size - 1 bytes, Shift-JIS
// pairs whole); the rest of the text after it, or null when it is empty.
const char* cls_filectrl_token(const char* text, char* out, size_t out_size);
// Reads an archive's header and directory; 0 when it cannot be opened or
// its directory does not fit in the file.
int cls_filectrl_arc_open(cls_filectrl_file* file, const char* path);
void cls_filectrl_label_erase(const char* name);
// The path of the archive holding the label's live definition; empty when
// no archive holds it.
std::string cls_filectrl_label_archive(const char* name);
// The labels with the prefix whose live definition an archive of that file
// name holds (in any folder, in any letter case), in list and directory
// order.
std::vector<std::string> cls_filectrl_archive_labels(const char* file_name, const char* prefix);
void cls_filectrl_label_add(int list, const cls_filectrl_file* file, const cls_filectrl_dir* dir,
                            int entry);
int cls_filectrl_label_find(const char* name, cls_filectrl_fileid* out);
int cls_filectrl_label_get(const char* name, cls_filectrl_fileid* out);
int cls_filectrl_label_exist(const char* name);
// Bytes of the label's data (a link entry: its outside file's length).
uint32_t cls_filectrl_file_size(const cls_filectrl_fileid* id);
// The label's data into the buffer, or into a new tracked block when the
// buffer is null; null when it cannot be read. A caller's buffer holds
// capacity bytes; without a capacity it must hold cls_filectrl_file_size.
void* cls_filectrl_fileload_fileid(const cls_filectrl_fileid* id, void* buffer);
void* cls_filectrl_fileload_fileid(const cls_filectrl_fileid* id, void* buffer, uint32_t capacity);
// A new tracked block with the label's data, or null.
void* cls_filectrl_load(const char* name);
// While one lives, an archive that entries are loaded from is opened at its
// first load and stays open to the end of the scope, rather than being
// opened for every entry (a check that reads every picture of the archives);
// an inner one changes nothing.
class cls_filectrl_hold {
public:
    cls_filectrl_hold();
    ~cls_filectrl_hold();
    cls_filectrl_hold(const cls_filectrl_hold&) = delete;
    cls_filectrl_hold& operator=(const cls_filectrl_hold&) = delete;

private:
    bool outer_ = false;
};
