// The hero's name in the pictures that name characters. The name sheets
// hold one cell per character and the character pictures a name plate, and
// the hero's carry a stand-in name; every load of such a picture of the
// hero (tex_load) takes it as a CPU image and writes the name the player
// typed into the hero's cells before the upload. Owns the list of those
// pictures and where they name the hero.
#pragma once

#include <cstdint>

struct tex_slot;

// A cell of a name sheet; `down`: the name runs down the cell, one
// character under the other.
struct hero_name_cell {
    int x, y, w, h;
    bool down;
};

// The character whose cells carry the hero's name.
constexpr int HERO_NAME_CHR = 40;

// Clears the cell inside its one-dot rim to the cell's ground (the colour
// two dots in from its top-left corner) and writes `name` in white,
// centred, as large as the cell allows (28 dots at most). Cells outside the image are
// clipped; a null image or name does nothing.
void hero_name_cell_paint(uint8_t* tga, const hero_name_cell& cell, const char* name);

// The figure's box in the stand pictures ("CID_CHR_STAND_<code>", 1024 x
// 576): x 425 to 855, the whole height; its plate stands over its head.
constexpr int CHR_STAND_FIGURE_X = 425, CHR_STAND_FIGURE_W = 430;

// The name plate of a character's picture whose figure stands in the box
// (x, y, w, h): above the head (`on_top`), else along the box's foot; a
// figure cut out of its ground (`cut_out`) keeps it off its left side.
// The box is the plate's own, filled with its ground.
hero_name_cell chr_name_plate(int x, int y, int w, int h, bool cut_out, bool on_top);

// The cells of the picture `label` (w x h) that carry the hero's name, at
// most `max` into `out`; 0 when the picture names no hero.
int hero_name_cells(const char* label, int w, int h, hero_name_cell* out, int max);

// The picture of `label` with the hero's name (`chr_name_get` of the hero)
// written into its hero cells (hero_name_cells); null when the label names
// no hero, or the picture is missing or no picture container.
tex_slot* hero_pic_load(const char* label);
// Writes the hero's name into the hero cells of `t` (a picture `label` read
// with its CPU image, as tga_load reads it) and uploads it: hero_pic_paint,
// then tga_upload.
void hero_pic_name(tex_slot* t, const char* label);
// The name written into the CPU image alone (a picture made ahead a step a
// frame is uploaded in a frame of its own).
void hero_pic_paint(tex_slot* t, const char* label);

// A `w` x `h` picture cut from `sheet` (a picture kept with its CPU image,
// `tga_load`) at (sx, sy), with `name` written into `band` (in the cut's own
// coordinates): the hero's figure named by a name other than the current
// game's, as the slot screen's rows show each slot's own hero. Null when the
// sheet has no CPU image.
tex_slot* hero_name_cut(const tex_slot* sheet, int sx, int sy, int w, int h, const hero_name_cell& band,
                        const char* name);

// A character's face in the speech balloons ("CID_MJ_FACE_<code>", 128 x 160,
// named across its middle; the hero's by the typed name). Null for an id
// without a code name or picture.
// The table's face of `chr_id` into `label`; false when the id has none.
bool mj_face_label(int chr_id, char* label, int size);
tex_slot* mj_face_load(int chr_id);
