// The rank panel ("GRANKC": the current rank, with every opponent's face and
// a mark on each one beaten at that rank), the talk panel ("GTALKC": the talk
// setting) and the rank corner click. The selection scenes open a panel,
// poll it each frame until it answers 1 and close it.
#pragma once

struct spr_entry;
struct tex_slot;

void grank_init();
// 0 while open, 1 when a rank was chosen or the panel cancelled; 0 when
// closed.
int grank_ctrl();
void grank_exit();
void grank_row_set();
// The clear byte of the opponent's group at rank 0 or 1 (any other rank
// reads the rank-1 byte).
bool grank_clear_chk(int id, int rank);

void gtalk_init();
int gtalk_ctrl();
void gtalk_exit();
void gtalk_row_set();

// A decide click in the bottom-right corner steps the current rank.
void rank_corner_poll();
// The rank screen's rows, redrawn after a corner click in mode 5.
void rank_row_set();

// Whether an opponent counts as beaten at a rank on the boards: its group
// cleared (ranks 0 and 1) or its global beaten flag, the second data area's
// flag first while it is in use and then, below 128, the base flag.
bool teki_beaten_any(int id, int rank);

// The ids a board of one rank lists: the cast, then the special units of the
// rank; with both content sets, set A's cast and units, then set B's.
// Answers the count (at most cap) and, through sp_first, the index of the
// first unit of each half (-1: none).
int grank_list(int rank, int* out, int cap, int both, int* sp_first_a, int* sp_first_b);

// A board of opponent faces with beaten marks, shared by the rank panel and
// the rank screen: one face, frame and mark sprite per listed entry.
struct face_grid_entry {
    int id;
    spr_entry* face;
    spr_entry* frame;
    spr_entry* mark;
};
struct face_grid {
    face_grid_entry* entry;  // cap entries
    int count;
    int cap;
};
// Takes the sprites of one more entry; null when the grid or the pool is
// full (the entry is left out).
face_grid_entry* face_grid_add(face_grid& g, int id);
void face_grid_free(face_grid& g);

// Rank panel state the scenes' tests read.
struct grank_t {
    int layout;        // 1, or 3 with the wider rank choice
    int content;       // 0 set A (or none), 1 set B, 2 both
    int hover;         // hovered row, -1 none
    int xoff;          // 0, or -48 with the ultra-match column
    face_grid grid;
    spr_entry* lock;   // the lock overlay over row 1, or null
};
extern grank_t* grank;
struct gtalk_t {
    int hover;
};
extern gtalk_t* gtalk;
