// The save record in use and its four slot files: choosing, loading,
// starting and autosaving the record, the system-file write that follows
// every save, the one-time upgrades of older records, and the small
// accessors every other module uses for currencies and the current party.
//
// A slot file is the bare record (flow/gameflag_rec.h). A file is loaded
// into the work copy first and taken only when it has the record's exact
// size and keeps the invariants the game always keeps; a refused file
// leaves the live record, itself and the other slots as they were.
//
// Owns the static save record (the slot buffer), gameflag_blank (the record
// that stands in while no slot is chosen), the record pointers, save_slot_no
// and the names of the last saves.
#pragma once

#include <cstdint>
#include <string>

#include "flow/gameflag_rec.h"

// The save record in use (null until a slot is loaded or a new game starts),
// the second pointer the character-record accessors read through, and the
// v2 area of the record in use.
extern gameflag_rec* save_rec;
extern gameflag_rec* save_chr_base;
extern gameflag_v2* save_v2;
// The current slot 1..4, or -1 for none.
extern int save_slot_no;
// The files the save code last wrote, as full paths (the environment report).
extern char save_name_game[1024];
extern char save_name_sys[1024];
// Records of ours that failed the load check when they were written (each
// is logged as a program fault; tests expect 0).
extern int save_fault_count;
// 1 while the wars scene shows a wars in progress: the current party is
// then the wars character's.
extern int wars_mode_flag;

// The static record made the slot buffer at start-up, and the full record
// that stands in while no slot is chosen.
gameflag_rec* save_static_rec();
gameflag_rec* save_blank_rec();

void save_ptr_set();
// No save record: the three pointers cleared (start-up).
void save_ptr_clear();
int save_slot_exist(int slot);
int save_last_slot_exist();
// Loads the slot save_slot_no. 1 when the file was taken; 0 when no slot is
// chosen or the file was refused (its name and the reason go to stderr and
// LOG.TXT, and nothing changes).
int save_slot_load();
// The four slots in order, each existing one loaded; save_slot_no ends on
// the last slot taken (-1 when none). Then the system file is written.
void save_slot_scan();
void save_new_game(int difficulty, const char* name);
// The autosave. 1 when the slot file was written.
int save_slot_write();
int save_slot_write_ex(int force);
// The autosave written behind the frames (file_save_behind): the record's
// written pages and the system file copied now, written by the worker. 1
// when the slot's write was asked for; a failure is said when it ends.
int save_slot_write_behind();
// The autosave behind the frames is coming in a few frames (the menus after
// a match): its copy's memory is made ready now (file_save_behind_room).
void save_slot_write_ahead();
int save_sys_write();
void save_upgrade_chk();

// What is wrong with a refused slot file, in kinds the player can be told
// (save_damage_text); the reason string beside it gives the detail in
// English for the log.
enum save_damage : int {
    SAVE_DAMAGE_NONE = 0,
    SAVE_DAMAGE_MISSING,     // there is no file
    SAVE_DAMAGE_UNREADABLE,  // it cannot be opened or read whole
    SAVE_DAMAGE_SIZE,        // its size is not the record's
    SAVE_DAMAGE_BLANK,       // the record is all zeros
    SAVE_DAMAGE_NAME,        // the hero name is not terminated
    SAVE_DAMAGE_TIME,        // the play time is impossible
    SAVE_DAMAGE_MONEY,       // QP or embers above the limit
    SAVE_DAMAGE_FIELD,       // an index or flag out of its range
    SAVE_DAMAGE_CHR,         // a character record does not match its place
};
// The kind in Japanese, short enough for a row of the load screen.
const char* save_damage_text(save_damage kind);

// The invariants every record of the game keeps; false with the reason (and
// its kind in *kind when kind is given).
bool save_rec_check(const gameflag_rec& rec, std::string& why, save_damage* kind = nullptr);
// The part of save_rec_check that holds the indices and flags the screens
// use to their ranges (a blank record fails too).
bool save_fields_check(const gameflag_rec& rec, std::string& why, save_damage* kind = nullptr);
// The check of a whole slot file image: its size, then save_rec_check.
bool save_image_check(const uint8_t* data, uint64_t size, std::string& why);

void qp_add(uint32_t amount);
void ember_add(uint32_t amount);
party_rec* party_cur_get();
int party_cur_index();
void party_cur_set(int index);
void party_rec_fix(party_rec& p);
void party_ex_set(party_rec& p, int slot, int ability);
void party_ex_fix(party_rec& p);
int waza_turn_get(int waza_id, int level);
int waza_class_get(int waza_id);

// The progression record of a character in the record in use (null without
// a record or for an id outside 0..255).
chr_rec* chr_rec_get(int chr_id);
chr_rec_v2* chr_rec_v2_get(int chr_id);
// 1 when the record in use has its v2 data in use.
int save_v2_on();

// --- slot previews (the save/load screen)

// Reads slot n's file into `into` (GAMEFLAG_REC_SIZE bytes) and runs the
// load check, without touching the record in use. 1 when the file is a
// whole, sound record; 0 with the reason and its kind (a missing file
// included).
int save_slot_peek(int slot, uint8_t* into, std::string& why, save_damage* kind = nullptr);
