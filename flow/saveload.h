// The save/load screen: the four slots as rows with a preview of each slot
// file, picked with the mouse or keys; empty and damaged slots cannot be
// loaded, and a new game on a used slot asks first. In its new-game mode
// the hero name entry runs before the list. Also item_rate_get, the item
// collection rate of a record.
#pragma once

#include <cstdint>

#include "app/file_io.h"

constexpr int SAVELOAD_SLOTS = 4;

enum saveload_result : int {
    SAVELOAD_RUNNING = 0,
    SAVELOAD_CHOSEN = 1,
    SAVELOAD_CANCELLED = 2,
};

// What a row shows of its slot file; the file itself is not kept.
struct saveload_preview {
    int32_t exists;   // the slot file is there
    int32_t ok;       // it passed the load check
    char why[160];    // the reason it was refused (English, for the log)
    int32_t damage;   // its kind (save_damage), shown in Japanese
    char name[36];
    uint32_t hours, minutes;
    int32_t evt_rate, item_rate;  // per mille
    uint32_t qp, ember;
    int32_t partner;
    int32_t member[4];
    uint32_t sums[5];
    file_date date;
};

struct spr_entry;
struct tex_slot;
struct rend_obj;
struct hit_mas;

// One picture cell of a row: the w x h rectangle at (u, v) of the labels
// and digits sheet ("CID_SAVE_PARA"), drawn at (x, y) of the row.
struct saveload_cell {
    int16_t x, y, u, v, w, h;
};
// The sheet: digit d is the 16 x 20 cell at (0, 24 d), then the decimal
// point, the colon and the slash cells.
constexpr int SAVELOAD_POINT_V = 240, SAVELOAD_COLON_V = 264, SAVELOAD_SLASH_V = 288;
// Enough cells for every label and ten-digit value of a row.
constexpr int SAVELOAD_CELLS = 128;

struct saveload_t {
    spr_entry* bg;
    spr_entry* prompt;
    spr_entry* row[SAVELOAD_SLOTS];
    spr_entry* plate[SAVELOAD_SLOTS];
    spr_entry* cover;
    tex_slot* bg_tex;
    tex_slot* ita_tex;
    tex_slot* prompt_tex;
    tex_slot* cover_tex;
    tex_slot* para_tex;  // labels and digits
    rend_obj* text[SAVELOAD_SLOTS];
    // The pictures of each row, under its text: the partner and the party.
    tex_slot* face_tex;
    tex_slot* hero_tex[SAVELOAD_SLOTS];  // the hero's figure named by the slot's hero
    tex_slot* partner_tex[SAVELOAD_SLOTS];
    spr_entry* partner[SAVELOAD_SLOTS];
    spr_entry* face[SAVELOAD_SLOTS][4];
    int32_t slot_count;
    int32_t slot_no[SAVELOAD_SLOTS];
    int32_t current;  // slot number, -1 none
    int32_t mode;     // 0 load, 1 new game
    hit_mas* group;
    saveload_preview preview[SAVELOAD_SLOTS];
    char name[40];    // the name typed in the new-game mode
};
// Null while the screen does not exist.
extern saveload_t* saveload;
extern int saveload_st;
extern int saveload_result_no;
extern int saveload_slot;

void saveload_init(int mode);
void saveload_main();
void saveload_free();
void saveload_list_build();
void saveload_row_set(int current);
void saveload_row_draw(rend_obj* object);
void saveload_ask();
void saveload_ask_close();
// The preview of slot n (1..4) read from its file through a work buffer of
// GAMEFLAG_REC_SIZE bytes.
void saveload_preview_read(int slot, saveload_preview& out, uint8_t* image);

// The labels and digits of slot k's row (0..3) showing preview p, in the
// order drawn: the slot label always; for a readable file the play time,
// the four value rows, the five party values and the file's date with its
// time. Answers the count (at most cap).
int saveload_row_cells(int k, const saveload_preview& p, saveload_cell* out, int cap);
// The line a row shows in the hero name's place: the name of a readable
// file, a notice for a damaged one, and for a slot without a file the
// notice that it is empty (so a free slot is told from a used one at a
// glance).
const char* saveload_row_line(const saveload_preview& p);

// The cell of a party member's face on the row faces' sheet (180 x 180
// cells, eight a row): ids 1..127 from row 0, ids from 180 on from row 5.
// False for ids with no cell (0 and below, 128..179).
bool saveload_face_cell(int chr_id, int& column, int& row);

// The share of the item list of the record's content that is owned, per
// mille.
int item_rate_get(const void* save);
