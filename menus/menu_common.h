// Code every menu and camp screen shares instead of keeping its own copy:
// the hover rule of the picture buttons, hotspot groups with a pixel map
// painted from mask pictures, right-aligned digit sprites from a sheet,
// leaving a screen through a fade, the preview round trips of the party row
// and of the bonus skills, cp932-safe cutting, the per-screen ledger that
// frees each taken element once, and the menu active group.
#pragma once

#include <cstddef>
#include <cstdint>

struct spr_entry;
struct tex_slot;
struct rend_obj;
struct hit_data;
struct hit_mas;
struct party_rec;

// --- system sounds --------------------------------------------------------
// Plays system sound no (0 decide, 1 hover change, 2 refusal, 3 taken back,
// 4 a step in the camp) and hands it to the hook when one is set (tests).
void menu_se(int no);
extern void (*menu_se_hook)(int no);

// --- hover rule -------------------------------------------------------------
// Decide acts on what was hovered at the end of the previous frame, but for
// a click on an entry, which decides the entry clicked, even one the
// pointer reached on the click's own frame. A change of the hovered entry
// plays system sound 1.
struct menu_hover {
    int32_t id;             // hovered at the end of the last step, -1 none
    int32_t changed;        // the last step changed id
    const hit_data* item;   // the hovered item after the last step, or null
};
void menu_hover_reset(menu_hover& hover);
// One frame: answers the hovered id when it is 0 or more and a decide
// button was pressed this frame (the hover is kept), unless it is a click
// on an entry. Otherwise follows the group's current item (none, or a hit
// id below 0, is -1; on a click's frame the item clicked), plays sound 1 on
// a change to an id of 0 or more, and answers the entry clicked, else -1.
// A screen shows a change (`changed`) before it acts on the answer, so that
// what it lights is what was decided. A null group hovers nothing.
int menu_hover_step(menu_hover& hover, hit_mas* group);

// --- the menu active group --------------------------------------------------
// hit_act_leave (app/hit.h) leaves the current item of menu_act_hit; each
// screen sets it to the group taking its input and clears it on exit.
void menu_act_set(hit_mas* group);

// --- hotspot groups ---------------------------------------------------------
// A group of `capacity` items in a grid of columns x rows named `tag`
// (at most 9 characters), with a 1280 x 720 pixel map when pixel_map is
// set. Null when no group is free.
hit_mas* menu_hit_group(int capacity, int columns, int rows, int wrap_across, int wrap_down, const char* tag,
                        bool pixel_map);
// Adds an item named "%s_%d_%d" (tag, a, b) with the rectangle, hit id and
// the first two user values, in grid cell (column, row); with a mask
// picture holding a CPU image and a group with a map, the mask's opaque
// pixels at (x, y) are painted with hit_id. Null when the group is null or
// full. Raises the group's grid item count.
hit_data* menu_hit_add(hit_mas* group, const char* tag, int a, int b, int column, int row, uint32_t hit_id, int x,
                       int y, int w, int h, const tex_slot* mask, uint32_t v1, uint32_t v2);
// Links the items for key navigation, hides their own sprites and makes
// the group active.
void menu_hit_finish(hit_mas* group);

// --- sprites ----------------------------------------------------------------
// The w x h rectangle at (u, v) of a picture on a sprite at (x, y) and
// priority, shown (hidden when the picture is missing: a null picture). Nothing
// for a null sprite.
void menu_show(spr_entry* sprite, tex_slot* tex, int x, int y, int u, int v, int w, int h, int priority);
// Hides a sprite (a null one is left alone).
void menu_hide(spr_entry* sprite);
// Gives a sprite or a picture back and forgets it (null is left alone).
void menu_spr_drop(spr_entry*& sprite);
void menu_tex_drop(tex_slot*& tex);
// Shows a whole picture on a sprite at (x, y) and priority: at the engine
// texture's size when it is known (sides of 2048 or more clamp to 2046), else
// at the picture's recorded size, else w x h; hidden for a missing (null)
// picture. Nothing for a null sprite.
void menu_spr_pic(spr_entry* sprite, tex_slot* tex, int x, int y, int priority, int w, int h);

// A picture's w x h rectangle at (u, v) drawn at (x, y) into the text object
// whose draw callback is running (the text pass has made it the target),
// tinted by colour. Nothing for a picture that did not load.
struct spr_rgba;
void menu_pic_put(rend_obj* object, const tex_slot* tex, int x, int y, int u, int v, int w, int h,
                  const spr_rgba& colour);
// A plain w x h rectangle of the colour, drawn the same way (rules).
void menu_rect_put(rend_obj* object, int x, int y, int w, int h, const spr_rgba& colour);

// --- unit faces -------------------------------------------------------------
// Where a unit's (special opponent's) face lies in the shell's unit sheets:
// ids 80..107, 129..156 and 160..173 use shell pictures 16, 17 and 18, three
// faces a row; size 40 cuts 40 x 40 faces from x 512, any other size 28 x 28
// faces from y 344. Sheet -1 for an id that is not a unit.
struct menu_unit_face {
    int sheet;
    int u, v;
};
menu_unit_face menu_unit_face_at(int id, int size);

// --- digit sprites ----------------------------------------------------------
// A sheet of glyphs: glyph g is the w x h rectangle at (sx + dx * g,
// sy + dy * g) of the picture.
struct menu_glyphs {
    tex_slot* tex;
    int sx, sy, dx, dy, w, h;
};
// One glyph on a sprite at (x, y) and priority; shown. Nothing for a null
// sprite.
void menu_glyph_put(spr_entry* sprite, const menu_glyphs& sheet, int glyph, int x, int y, int priority);
// The decimal digits of value, right-aligned: the units digit at x, each
// further digit `step` pixels to the left, as many as the number has (at
// least one), on sprites[0..]. Answers the number of sprites used (never
// more than count; the highest digits are dropped when they do not fit).
int menu_digits_put(spr_entry* const* sprites, int count, const menu_glyphs& sheet, uint32_t value, int x, int y,
                    int step, int priority);
// The digits of value, highest first, into out (at most cap); at least one.
int menu_digits_of(uint32_t value, int* out, int cap);

// --- leaving through a fade -------------------------------------------------
// Asks for next_mode (-1 asks for the root, 23): sets the shell's asked-for
// mode, plays sound 0, starts the fade-out and hands the scene machine to
// its fade wait (the next scene is the current one).
void menu_leave_start(int next_mode);
// After the fade: makes from_mode the shell's current mode, changes to the
// asked-for mode (menu_mode_change) and makes it the current menu mode.
// Answers the mode entered.
int menu_leave_finish(int from_mode);

// Leaves a screen by cancel at once (no fade): to the selection scene last
// entered, or the root (23) while none has been. The screen's exit has run
// when it returns.
void menu_sel_return();

// --- preview round trips ----------------------------------------------------
// While alive, the party row is the applied preview row (save byte 41304)
// and the preview switch (dword at byte 38932) is set, so party_cur_get
// answers the preview; the switch is cleared when it ends, on every path.
// Without a save record it does nothing.
class menu_party_preview {
public:
    explicit menu_party_preview(const party_rec& row);
    ~menu_party_preview();
    menu_party_preview(const menu_party_preview&) = delete;
    menu_party_preview& operator=(const menu_party_preview&) = delete;
};
// While alive, the bonus-preview switch (dword at byte 91116) is 1; it is 0
// again when it ends.
class menu_bonus_preview {
public:
    menu_bonus_preview();
    ~menu_bonus_preview();
    menu_bonus_preview(const menu_bonus_preview&) = delete;
    menu_bonus_preview& operator=(const menu_bonus_preview&) = delete;
};

// --- cp932 cutting ----------------------------------------------------------
// The byte length of the longest head of text of at most max_bytes bytes
// that ends on a character boundary.
int sjis_fit(const char* text, int max_bytes);
// Copies that head into dst (cap bytes with the terminator, so at most
// cap - 1 bytes). Answers the bytes copied.
int sjis_cut(char* dst, size_t cap, const char* text, int max_bytes);

// --- per-screen ledger ------------------------------------------------------
// Records every sprite, texture slot, text object and hotspot group a
// screen takes, so that its exit frees each exactly once. A plain block:
// zeroing it (with the screen's block) empties it. A full ledger refuses
// (frees what it was given, logs, answers null), so the element is left
// out rather than lost.
constexpr int LEDGER_SPR = 640;
constexpr int LEDGER_TEX = 128;
constexpr int LEDGER_REND = 32;
constexpr int LEDGER_HIT = 16;
struct menu_ledger {
    spr_entry* spr[LEDGER_SPR];
    tex_slot* tex[LEDGER_TEX];
    rend_obj* rend[LEDGER_REND];
    hit_mas* hit[LEDGER_HIT];
    int32_t n_spr, n_tex, n_rend, n_hit;
};
spr_entry* ledger_spr(menu_ledger& ledger);
tex_slot* ledger_tex(menu_ledger& ledger, const char* label);      // tex_load
tex_slot* ledger_tga(menu_ledger& ledger, const char* label);      // tga_load + tga_upload (CPU image kept)
tex_slot* ledger_keep(menu_ledger& ledger, tex_slot* slot);        // a slot made elsewhere
rend_obj* ledger_rend(menu_ledger& ledger, int w, int h, const char* name);
hit_mas* ledger_hit(menu_ledger& ledger, hit_mas* group);          // a group made elsewhere
// Gives one texture back early (it is forgotten by the ledger).
void ledger_tex_free(menu_ledger& ledger, tex_slot* slot);
// Gives one group back early (cleared from menu_act_hit when it is that).
void ledger_hit_free(menu_ledger& ledger, hit_mas* group);
// Frees everything once: sprites cleared, slots freed, text objects marked
// for release, groups freed (menu_act_hit is cleared with its group); the
// ledger is left empty.
void ledger_free(menu_ledger& ledger);
// Hides every sprite of the ledger.
void ledger_hide(menu_ledger& ledger);
