// The selection windows of the player's seat: one window at a time (the
// current window), opened by a seat handler, polled once a frame until it
// answers, then freed. A window holds a grid of items (commands, skills,
// tiles or call candidates) with one hotspot each; the hotspot hovered by
// the mouse or the keys is the hovered item, which the cursor bar marks and
// the explanation panel describes; decide chooses it, cancel leaves.
//
// The command kinds (1-4, 13-20, 22-24) lay their items out in panels: one
// command panel per command in a row at the top, one member panel per
// member of the team with that member's skills in rows.
#pragma once

#include <cstdint>

struct btl_member;
struct hit_data;
struct hit_mas;
struct mjbtlteam;
struct mjgamechr;
struct rend_obj;
struct rend_text;
struct seat_rec;
struct spr_entry;
struct tex_slot;
struct waza_rec;

constexpr int SELWIN_ITEMS = 64;
// Hotspots of a window: every item has one, a window never holds more than
// its items.
constexpr int SELWIN_HITS = SELWIN_ITEMS;
constexpr int SELWIN_COM_PANELS = 8;
constexpr int SELWIN_CHR_PANELS = 4;
constexpr int SELWIN_PANEL_ROWS = 8;
constexpr int SELWIN_PANEL_CARDS = 15;  // card marks of a member panel (five of each kind)
constexpr int SELWIN_SMALL = 10;

// Item classes.
enum selwin_class : int32_t {
    SELWIN_PANEL = 0,  // an entry of a member panel
    SELWIN_COM = 1,
    SELWIN_WAZA = 2,
    SELWIN_TILE = 3,
};

// Item states (and the label colours of the command windows).
enum selwin_state : int32_t {
    SELWIN_ST_NONE = 0,       // not selectable (grey)
    SELWIN_ST_OK = 1,         // selectable (white)
    SELWIN_ST_BLOCKED = 2,    // blocked by the rules of the situation (red)
    SELWIN_ST_SEALED = 3,     // sealed for some turns (orange)
    SELWIN_ST_SEALED_HAND = 4,  // sealed for the rest of the hand (blue)
    SELWIN_ST_OFF = 5,        // disabled by a ban (magenta)
};

// Command numbers.
enum mjcom_id : int32_t {
    MJCOM_HAIPAI = 1,
    MJCOM_GIVEUP = 2,
    MJCOM_RITI = 3,
    MJCOM_TUMO = 4,
    MJCOM_CHI = 5,
    MJCOM_PON = 6,
    MJCOM_KAN = 7,
    MJCOM_RON = 8,
    MJCOM_TYANKAN = 9,
    MJCOM_AUTO = 10,
    MJCOM_SCOUT = 11,
    MJCOM_SORT = 12,
    MJCOM_YUUKI = 13,
    MJCOM_SAKUSEN = 14,
    MJCOM_HIKARI = 15,
    MJCOM_WAZA = 16,
    MJCOM_IREKAE = 17,
    MJCOM_ORDER = 18,
    MJCOM_HATENA = 19,
    MJCOM_SUBLEADER = 20,
    MJCOM_CARD = 21,
    MJCOM_SETU = 22,
    MJCOM_COUNT = 23,
};

// Window kinds.
enum selwin_kind : int32_t {
    SELWIN_K_HAIPAI = 1,     // the deal-time commands
    SELWIN_K_TURN = 2,       // the own turn after the draw
    SELWIN_K_RON = 3,        // the call choice on another seat's discard
    SELWIN_K_TYANKAN = 4,    // robbing a kan
    SELWIN_K_NAKI = 5,       // which chi, pon or kan
    SELWIN_K_RIVER = 6,      // tiles of a river
    SELWIN_K_DORA = 9,       // dora indicators
    SELWIN_K_TUMO = 10,      // the next draw
    SELWIN_K_KINDS = 11,     // tile kinds
    SELWIN_K_RON_GRD = 13,   // against an opponent's ron
    SELWIN_K_NAKI_GRD = 14,  // against a call
    SELWIN_K_GRD = 15,       // against a concealed kan
    SELWIN_K_KUBARI = 16,    // first skill timing after the deal
    SELWIN_K_NOW = 18,       // the skill-use-now states
    SELWIN_K_YUUKI = 20,     // "勇気技"
    SELWIN_K_OWN_RIVER = 21,
    SELWIN_K_TUMO_GRD = 22,  // against an opponent's tsumo
    SELWIN_K_RITI_GRD = 23,  // against a riichi
    SELWIN_K_KUBARI2 = 24,   // later skill timing after the deal
    SELWIN_K_HAND = 25,      // an opponent's hand
    SELWIN_K_OPP = 26,       // the opponent's choice of the discard
};

struct selwin_item {
    int32_t cls;      // selwin_class
    int32_t kind;     // the item kind it was added with
    int32_t id;       // mjcom_id of a command, the tile of a tile
    int32_t state;    // selwin_state
    int32_t enable;   // 1: the action is possible now
    uint8_t tile;     // shown tile of a tile item (0 blank)
    uint8_t real;     // the real tile under a blank one
    uint8_t selected;
    int32_t x, y, w, h;
    int32_t column, row;  // hotspot cell
    spr_entry* text;
    spr_entry* mark[3];   // two riichi-group marks, the skill icon or the owner's face
    spr_entry* face[2];   // tile face and lower edge
    rend_obj* label;
    spr_entry* small[SELWIN_SMALL];
    waza_rec* waza;
    btl_member* member;
    mjbtlteam* team;
};

struct selwin_panel {
    int32_t in_use;
    int32_t key;        // the command, or the member's index
    int32_t x, y;
    spr_entry* frame;
    tex_slot* portrait_tex;
    spr_entry* portrait;
    spr_entry* name;
    int32_t waza_ids[SELWIN_PANEL_ROWS * 4];
    int32_t waza_cnt;
    int32_t cx, cy, cw, ch;   // the cell last placed
    int32_t column, row;
    rend_obj* status;      // the member's effect lines (chr_panel_cb)
    spr_entry* status_spr;
    spr_entry* card[SELWIN_PANEL_CARDS];  // one mark per card the member holds
};

struct selwin {
    // tile-choice words
    waza_rec* waza;
    int32_t need, chosen, selectable;

    tex_slot* tex_sys;
    tex_slot* tex_chr;
    tex_slot* tex_name;
    tex_slot* tex_frame;
    tex_slot* tex_bar;
    spr_entry* setu_bg;
    spr_entry* setu_text;
    spr_entry* frame;
    spr_entry* spare;
    spr_entry* bar;
    spr_entry* caption;  // four seats: how the window is left, under the commands

    mjgamechr* actor;
    mjbtlteam* team;
    int32_t kind;
    int32_t asked;         // 0: the skills are asked at the kind as timing
    int32_t guard_answer;  // the answer of a skill used in a guard window
    int32_t mode;          // "勇気技": 1 deal, 2 discard, 3 call and draw
    int32_t cnt;
    int32_t hover;
    int32_t x, y;
    int32_t margin_x, margin_y;
    int32_t w, h;
    int32_t cell_w, cell_h;
    int32_t step_x, step_y;
    int32_t cols, rows;
    int32_t panel_mode;
    int32_t alt_frame;
    int32_t com_cnt, chr_cnt;
    int32_t com_cols;
    hit_mas* hit;
    selwin_item item[SELWIN_ITEMS];

    // call-variant part
    hit_mas* naki_hit;
    int32_t naki_hover;
    spr_entry* naki_frame;
    spr_entry* naki_tile[64];
    mjgamechr* naki_actor;

    rend_obj* setu;
    selwin_panel com[SELWIN_COM_PANELS];
    selwin_panel chr[SELWIN_CHR_PANELS];
};

// The current window, or null.
extern selwin* g_selwin;

// Whether the windows take the four-seat geometry.
bool selwin_four();
// Whether the kind lays its items out in panels.
bool selwin_panel_kind(int kind);

// Allocates a window of the kind for the actor (not made current).
selwin* selwin_init(mjgamechr* a, int kind);
void selwin_free(selwin* w);
// Frees the current window, if any, and hides the hand's wait hint
// (declared with the table's services).
void selwin_end();
// The window becomes the current one (the one before is freed).
void selwin_make_current(selwin* w);
// The windows' pictures a match keeps from the first window that shows each
// until the table goes: freed (a picture the current window shows is left
// to that window), or forgotten when the slots are cleared anyway.
void selwin_pictures_free();
void selwin_pictures_forget();
// How many pictures are kept.
int selwin_pictures_held();
// The window's hotspot group (capacity SELWIN_HITS).
hit_mas* selwin_hit_init(selwin* w);
void selwin_hit_link(selwin* w);
void selwin_cur_draw(selwin* w, const hit_data* h, spr_entry* bar, int item);
void selwin_setu_draw(selwin* w, int item);
// One tile from the tile sheet through the actor's atlas: the face at
// (x, y), its lower edge right below (tile 0: the edge of no tile).
void selwin_hai_draw(mjgamechr* a, uint8_t tile, int x, int y, spr_entry* face, spr_entry* edge);
// Shrinks a drawn tile (face and the edge below it) to the width, keeping
// its proportions, when it is wider: a tile cell never overlaps the next.
void tile_fit(spr_entry* face, spr_entry* edge, int width);

// The hotspot of an item (its index in the window's group), or -1.
int selwin_item_hit(const selwin* w, int item);
// Hovers an item as the mouse or the keys would (-1 none).
void selwin_hover_set(selwin* w, int item);

// The common part of every poll: the hover follows the hotspot group (bar,
// sound, explanation). Answers SELWIN_CANCEL when cancel was pressed, the
// hovered item when decide was pressed on one, else SELWIN_IDLE.
constexpr int SELWIN_IDLE = -1;
constexpr int SELWIN_CANCEL = -2;
int selwin_step(selwin* w);

// --- Items -----------------------------------------------------------------
// Adds one item to the window: item kind 1 a command, 2 a skill in the
// plain grid, -5..-20 a skill in row (-5 - kind) of its member's panel, 3 a
// tile. State -1 lets the item decide. The item's index, or -1 when the
// window is full (64 items or its hotspots), which adds nothing.
int mjcom_set(selwin* w, int item_kind, int id, int state, int enable, int riti_ok, waza_rec* waza,
              btl_member* member, mjbtlteam* team, seat_rec* seat);
// The state a command takes: the window kind, the command, the enable
// word, the own seat's bans and the team's no-skills word.
int mjcom_com_state(int kind, int id, int state, int enable, const seat_rec* seat, const mjbtlteam* team);
// The state a skill takes from the asked answer (mjc: 0, 1, 2), the riichi
// group, the seal counter and the disabled turns.
int mjcom_waza_state(int asked, int riti_group, int riti_ok, int other_riti, int32_t seal, int32_t dis_turn,
                     int kouka_type);
// Adds the team's skills (the two-seat layout only).
void selwin_waza_list(selwin* w, mjbtlteam* team, int riti_ok, seat_rec* seat);

// The label and the explanation of a command ("" outside 1..22).
const char* mjcom_label(int id);
const char* mjcom_setu(int id);
// The longest running ban on a call or win command (3-8) in turns: the
// seat's ban bytes and the team-wide seals of the command; 0 for the other
// commands or none running.
int32_t mjcom_ban_turns(int id, const seat_rec* seat, mjbtlteam* team);
// The explanation panel's text runs for an item, in drawing order: a
// command's explanation with its running ban ("　封印" and the turns); a
// skill's name, its cost line, its seal note while disabled ("封印中" and
// the turns) and its description. Answers the runs written (at most `max`).
// With no item (-1) the runs are the window's leave hint, if it has one.
// At four seats the window's leave caption follows as the last run, drawn
// SELWIN_CAPTION_V down the target (the panel's text takes its top rows).
constexpr int SELWIN_SETU_RUNS = 5;
constexpr int SELWIN_CAPTION_V = 480;
int selwin_setu_runs(selwin* w, int item, rend_text out[], int max);
// The call-variant window's caption (its explanation target's runs): the
// explanation of the call its candidates make ("ポンします") and,
// SELWIN_NAKI_BACK_Y lower, how to go back to the call window; null (no
// caption) without a candidate.
constexpr int SELWIN_NAKI_BACK_Y = 28;
inline constexpr const char* SELWIN_NAKI_BACK = "右クリックかＥＳＣキーで戻ります";
const char* selwin_naki_call_setu(const selwin* w);
// How a window of the kind is left with a right click or Escape, for the
// explanation panel while no item is hovered (at the two-seat table only);
// null where cancelling does nothing (the deal-time commands).
const char* selwin_leave_hint(int kind);
// The same in short, for the four-seat table: there the explanation panel
// lies over the side rivers, so the caption stands in the gap between the
// command plates and the round plate, shown while the window is open.
const char* selwin_leave_caption(int kind);
// Where the four-seat caption stands: its box on the screen.
void selwin_caption_box(const selwin* w, int& x, int& y, int& width, int& height);
// The character advance of a label `width` pixels wide drawn 16 a character:
// 16 up to 176 pixels, squeezed beyond.
int mjcom_label_step(int width);
// The NP bars of a skill: for each of `bars` bars, 100 for a full bar or the
// fill height (0 empty). Answers the bar count written (at most `max`).
int selwin_np_bars(int32_t np, int bars, int out[], int max);
// The colour of an item's label by its state (r, g, b).
void selwin_state_colour(int state, uint8_t rgb[3]);

// The member panel's status text: the member's effect lines, helpful ones
// first, each squeezed to 76 pixels (the panel's text target owns the
// member).
void chr_panel_cb(rend_obj* o);
