// The picture manifest of the menu and camp screens: for each picture its
// label, size, cell grid and mask shape, shared by the demo builder and the
// test fixtures, with the placeholder each entry generates. Pictures come in
// blocks, one per group of screens, each in its own file:
//   pic_manifest.cpp  the shared menu widgets, root menu, new game, guide
//   pic_menus2.cpp    selection scenes, wars, gallery, rank, talk, party
//   pic_camp.cpp      the camp
//   pic_after.cpp     the save rows and after the match (news, results, ending)
//   pic_roll.cpp      the staff rolls
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/image_io.h"
#include "table/hero_name.h"

// The pictures' word for the currency that raises companions: the word the
// cost dialog and the camp's own lines use (the other currency is "QP").
constexpr const char* PIC_EMBER_WORD = "種火";
// The difficulties (the ranks 0..3) as the news and the wars name them.
constexpr const char* PIC_RANK_WORDS[4] = {"ＥＡＳＹ", "ＮＯＲＭＡＬ", "ＨＡＲＤ", "ＥＸＰＥＲＴ"};

// How a placeholder is drawn.
enum class pic_shape : uint8_t {
    panel,     // an opaque framed panel showing its label
    plate,     // a panel with real alpha: rounded ends and transparent
               // corners, so a pixel map has something to miss
    glyphs,    // a sheet of cells, each showing its index (digit sheets:
               // the digits 0-9 and marks for the cells after them)
    captions,  // a strip of cells each showing a caption number
    frame16,   // transparent with a 240 x 240 frame of 16-pixel borders at
               // (frame_x, frame_y) (the window picture)
    clear,     // fully transparent (overlays)
};

// A caption drawn over a placeholder at a place of its own: the labels and
// marks of a sheet whose cells do not form one grid. Filled: on a panel of
// the picture's colour; otherwise the text alone (a glyph).
struct pic_mark {
    uint32_t x = 0, y = 0, w = 0, h = 0;
    std::string text;
    bool filled = false;
    uint32_t fill = 0;  // filled: this colour (ARGB) in place of the picture's
};

struct pic_entry {
    std::string label;
    uint32_t w, h;
    pic_shape shape;
    // The cell grid of glyphs and captions: cell size and the step between
    // cells (0 for a single cell); cells are numbered across then down. A
    // character's panel: cell_w, when set, is the figure's width (the rest
    // of the picture is clear), cell_h its height (the rest below is clear).
    uint32_t cell_w, cell_h;
    uint32_t step_x, step_y;
    uint32_t cells;
    // Where cells start (glyph strips need not start at 0, 0).
    uint32_t origin_x, origin_y;
    // frame16: the frame's corner. captions: frame_x > 0 adds a second
    // column of the same cells that far to the right (plain and lit forms).
    uint32_t frame_x, frame_y;
    // Drawn after the shape.
    std::vector<pic_mark> marks;
    // What the picture says: for glyphs and captions the text of each cell
    // (in place of its number; an empty text leaves the cell blank), for a
    // panel or plate its caption (a second text is a smaller line below).
    // A panel or plate without texts is drawn bare.
    std::vector<std::string> texts;
    // captions with frame_x: the second column is the lit form (brighter)
    // rather than the plain one (darker).
    bool second_lit = false;
    // glyphs: each cell is a character's picture (cell g: character g + 1
    // for g below 40, else 180 + g - 40, cut out: the rows stand them side
    // by side), eight cells a row.
    bool faces = false;
    // plate: the lit form laid over a hovered plate, a gold rim round a
    // light tint, so what the plate under it says still reads.
    bool glow = false;
    // A character's panel: the figure without its name (a name plate of
    // the screen's own lies over it).
    bool bare = false;
    // glyphs and marks: each text rimmed in black, so that it reads over
    // whatever lies under the sheet's cells.
    bool outline = false;
    // glyphs and marks: the texts' height (0: each as large as its cell lets
    // it), for labels that stand side by side.
    int text_h = 0;
    // A character's panel: the figure's box starts at (origin_x, origin_y)
    // and its name stands above its head (see pic_chr_paint).
    bool name_on_top = false;
    // panel: a scene of this character (a gallery picture): the figure on a
    // ground of the picture's colour, the texts as its title at the top.
    int scene_chr = 0;
};

// The height of the wars clear bonus's row ground, of the 128 the screen
// shows a row.
constexpr uint32_t PIC_WARS_ROW_H = 122;
// The news window's box, in the top rows of its 640 x 256 canvas.
constexpr uint32_t PIC_NEWS_BOX_H = 216;

// The stand pictures (CID_CHR_STAND_<code>, 1024 x 576): the figure's box
// (x 425 to 855, the whole height), where the game looks for the plate.
constexpr uint32_t PIC_STAND_FIGURE_X = CHR_STAND_FIGURE_X, PIC_STAND_FIGURE_W = CHR_STAND_FIGURE_W;

// A block of pictures for one group of screens.
using pic_block = std::vector<pic_entry>;
const pic_block& pic_block_menus1();  // this file's block
const pic_block& pic_block_menus2();
const pic_block& pic_block_camp();
const pic_block& pic_block_after();
const pic_block& pic_block_roll();

// Every block, in the order above, a label at most once (the first wins).
const std::vector<pic_entry>& pic_manifest();
// The entry of a label, or null.
const pic_entry* pic_find(const std::string& label);
// The placeholder picture of an entry.
image_rgba pic_make(const pic_entry& entry);

// Builders for blocks.
pic_entry pic_panel(const std::string& label, uint32_t w, uint32_t h);
pic_entry pic_plate(const std::string& label, uint32_t w, uint32_t h);
pic_entry pic_clear(const std::string& label, uint32_t w, uint32_t h);
// A plate's lit form that lets the plate's texts show (pic_entry::glow).
pic_entry pic_glow(const std::string& label, uint32_t w, uint32_t h);
// A sheet of `cells` glyph cells of cw x ch, step (sx, sy), from (ox, oy).
pic_entry pic_glyphs(const std::string& label, uint32_t w, uint32_t h, uint32_t cw, uint32_t ch, uint32_t sx,
                     uint32_t sy, uint32_t cells, uint32_t ox = 0, uint32_t oy = 0);
pic_entry pic_captions(const std::string& label, uint32_t w, uint32_t h, uint32_t cw, uint32_t ch, uint32_t sy,
                       uint32_t cells);
// A caption sheet of a row per character id: each cell says the name.
pic_entry pic_names(pic_entry entry);
// A name sheet read by character id: the name of id in a cw x ch cell at
// (0, step id) for ids below 128 and at (b_x, step (id - 180)) for ids from
// 180; with title_w, the character's title in a title_w x step cell
// title_x to the right of its name.
pic_entry pic_name_sheet(const std::string& label, uint32_t w, uint32_t h, uint32_t cw, uint32_t ch, uint32_t step,
                         uint32_t b_x, uint32_t title_x = 0, uint32_t title_w = 0);
// Adds to a name strip the names of ids first..last, id at (x, step (id -
// first)) in a cw x ch cell: the rows the special-match units are read at.
void pic_name_rows(pic_entry& entry, int first, int last, uint32_t x, uint32_t cw, uint32_t ch, uint32_t step);
// The special-match units' icon sheet of the units first..last: unit n
// (id - first) as bands of its members' colours with the unit's name in
// the 100 x 39 cell at (128 (n mod 3), 40 (n / 3)), and as faces of 40
// and 28 dots (see the definition); the list frame at (0, 416).
pic_entry pic_unit_icons(const std::string& label, int first, int last);
// A glyph sheet of character pictures (pic_entry::faces).
pic_entry pic_faces(pic_entry entry);
// The entry with its texts.
pic_entry pic_say(pic_entry entry, std::vector<std::string> texts);
// What a screen that goes back on a right click or Escape says about it.
extern const char* const pic_back_words;
// Adds pic_back_words on a dark strip in the box (x, y, w, h) to the
// entry's marks.
void pic_back_line(pic_entry& entry, uint32_t x, uint32_t y, uint32_t w, uint32_t h);
// Adds a rim `t` dots thick round the box (x, y, w, h) to the entry's marks.
void pic_rim(pic_entry& entry, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t t, uint32_t argb);
// The name a picture paints for character `id` ("" outside the table).
// The hero (40, and 39, its other look) is named by the player at the
// name entry, after the pictures are built: its pictures say "あなた",
// never the master row's stand-in name.
const char* pic_chr_label(int id);
// The display name of the character whose code name ends a label
// ("CID_CHR_FACE40_C003": character 3), or null.
const char* pic_chr_name(const std::string& label);
// The title the selection rows and name cards give a character of the
// demo cast, or null.
const char* pic_chr_title(int id);
// That character's id, or 0.
int pic_chr_id(const std::string& label);
// The colour that tells a character apart in every picture of it.
uint32_t pic_chr_colour(int id);
// A character's picture: a figure in its colour with its name along the
// bottom (unless not named), in the box (x, y, w, h) of the canvas; cut
// out: the figure and name alone on a clear ground. Name on top: the name
// above the head instead, on a plate no wider than the step at which the
// special list lays its members.
struct demo_canvas;
void pic_chr_paint(demo_canvas& canvas, int x, int y, int w, int h, int id, bool cut_out = false, bool named = true,
                   bool name_on_top = false);

// The ground colour of a panel placeholder.
uint32_t pic_panel_colour(const std::string& label);

// The alpha of a plate placeholder at (x, y): 0 in its cut corners.
bool pic_plate_opaque(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
