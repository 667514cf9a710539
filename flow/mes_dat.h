// Event-script files and the event map. Two files, "DID_MES_00_DAT" and
// "DID_MES_01_DAT", hold every event: numbered scripts of text lines and
// commands. Each file's event rows carry a label; the label's slot in the
// built-in label table (evt_label_tbl) is the event number (evt_no), and
// mesx maps every event number to {file slot, row}. When two rows carry the
// same label the one entered last wins (file 1 after file 0).
//
// A file is checked whole when it is loaded: the event table, every line
// index, every line offset and every label must lie inside the file and be
// terminated there, so every later read is safe; each text must fill its
// bytes up to the next text (no NUL inside it, no run of zeros after it)
// and decode as Shift-JIS, so a zeroed stretch is not read as blank lines.
// A file that fails is refused with the reason and nothing is changed.
//
// Owns: mesx (4096 bytes, tag "mesx"), the 8 file slots and their blocks
// (tagged by the file's label), and the two label tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/records.h"

constexpr const char* MES_LABEL_00 = "DID_MES_00_DAT";
constexpr const char* MES_LABEL_01 = "DID_MES_01_DAT";
constexpr int MES_FILE_SLOTS = 8;
constexpr int EVT_NO_MAX = 1024;  // event numbers 0..1023, slots of evt_label_tbl

// Head of an event-script file; the line-offset table follows at 0x10.
struct mes_dat {
    uint32_t rsv_0;
    int32_t evt_cnt;    // rows of the event table
    uint32_t rsv_8;
    uint32_t evt_ofs;   // offset of the event table
};
TAV_RECORD(mes_dat, 16);
TAV_OFFSET(mes_dat, evt_cnt, 0x04);
TAV_OFFSET(mes_dat, evt_ofs, 0x0C);
constexpr size_t MES_LINE_TBL_OFS = 0x10;

// One row of the event table.
struct mes_evt_row {
    uint32_t first_line;  // index of the first line in the line-offset table
    int32_t line_cnt;
    uint32_t label_ofs;   // offset of the NUL-terminated ASCII label
};
TAV_RECORD(mes_evt_row, 12);
TAV_OFFSET(mes_evt_row, line_cnt, 4);
TAV_OFFSET(mes_evt_row, label_ofs, 8);

// One loaded file.
struct mes_file {
    int32_t loaded = 0;
    void* block = nullptr;          // the file image, owned by the slot
    const uint8_t* base = nullptr;  // first byte of the file (same block)
    size_t size = 0;
    int32_t evt_cnt = 0;
    uint32_t evt_ofs = 0;
};

// An entry of the event map.
struct mesx_ent {
    uint16_t slot;
    uint16_t row;
};
TAV_RECORD(mesx_ent, 4);

// Sets a slot of the built-in label tables (0..1023); an empty label empties
// the slot. evt_label_tbl starts with slot 0 "OFF" and the rest empty;
// evt_flag_tbl starts empty.
void evt_label_set(int slot, const char* label);
void evt_flag_set(int slot, const char* label);
// Empties both tables and puts "OFF" back into slot 0.
void evt_label_reset();
// The label of a slot of the event table ("" for an empty slot or one
// outside 0..1023).
const char* evt_label_get(int slot);

// The event number of a label: -1 for an empty or unknown label, else the
// first matching slot (empty slots never match).
int mes_label_find(const char* label);
// The same over the flag table.
int mes_flag_find(const char* label);

// Fresh start: allocates mesx zeroed (every entry {0, 0}) and empties the
// file slots, freeing any loaded file.
void mes_dat_reset();
// Frees mesx and every loaded file.
void mes_dat_free();

// Checks a file image without keeping it. On failure err tells what is wrong.
bool mes_dat_check(const uint8_t* data, size_t size, std::string& err, const char* name = "");

// Loads a file image into a slot (0..7): checks it, copies it into a block
// tagged by the label, replaces what the slot held and enters its rows into
// mesx. Refused (false, err set, nothing changed) when the slot is out of
// range, mesx is missing or the image fails the checks.
bool mes_dat_load_buffer(int slot, const char* label, const void* data, size_t size,
                         std::string& err);

// Where the files come from: reads the entry of a data label whole.
using mes_data_reader = bool (*)(const char* label, std::vector<uint8_t>& out, std::string& err);
// Start-up: mes_dat_reset, then slot 0 from "DID_MES_00_DAT" and slot 1 from
// "DID_MES_01_DAT". Both files are required: false with the reason when
// either cannot be read or is refused.
bool mes_dat_init(mes_data_reader read, std::string& err);

// The map entry of an event ({0, 0} for numbers outside 0..1023).
mesx_ent mesx_get(int evt_no);
// The loaded file of a slot, or null.
const mes_file* mes_file_get(int slot);
// Number of lines of an event (0 when its slot or row is not loaded).
int mes_line_count(int evt_no);
// Line n of an event: "" when n is negative or not below the line count, or
// when the event's file is not loaded. Never reads past the file.
const char* mes_line(int evt_no, int n);
// The label written in the file for an event's row ("" when not loaded).
const char* mes_evt_label(int evt_no);
