// The hero's name in the table's name pictures. The name sheets hold one
// cell per character, and the hero's cells carry the default name; the
// table loads those sheets as CPU images and writes the name the player
// typed into the hero's cells before the upload.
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

// The picture of `label` with the hero's name (`chr_name_get` of the hero)
// written into each of the `n` cells; null when the picture is missing.
tex_slot* hero_name_sheet_load(const char* label, const hero_name_cell* cells, int n);

// A `w` x `h` picture cut from `sheet` (a picture kept with its CPU image,
// `tga_load`) at (sx, sy), with `name` written into `band` (in the cut's own
// coordinates): the hero's figure named by a name other than the current
// game's, as the slot screen's rows show each slot's own hero. Null when the
// sheet has no CPU image.
tex_slot* hero_name_cut(const tex_slot* sheet, int sx, int sy, int w, int h, const hero_name_cell& band,
                        const char* name);

// A character's face in the speech balloons ("CID_MJ_FACE_<code>", 128 x 160,
// named across its middle). The hero's picture carries no name: the typed one
// is written into that band. Null for an id without a code name or picture.
tex_slot* mj_face_load(int chr_id);
