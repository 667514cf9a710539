// The formation tables shared by the party screen's formation view and the
// camp's formation page: for each formation id 0..31 its name, its
// description and the places of up to four dolls in a 204 x 124 cell, the
// formations offered per party size, the defaults a party row takes when its
// formation for a size is unset, and the description line.
#pragma once

#include <cstddef>

struct party_rec;

constexpr int JIN_COUNT = 32;
constexpr int JIN_ENTRIES = 4;
constexpr int JIN_LIST_MAX = 10;  // most formations offered for one size
constexpr int JIN_LINE_BYTES = 100;  // a description line longer than this goes on two

// One place of a formation: a doll's offset in its cell and the doll
// (member) number it holds.
struct jin_ent {
    int x, y, doll;
};

// The four places of formation id (all zero outside 0..31).
const jin_ent* jin_row(int id);
// Name and description ("だみー" for the rows no size offers; "" outside
// 0..31).
const char* jin_name(int id);
const char* jin_desc(int id);
// The formations offered for party size 2, 3 or 4 in list order, into out
// (at least JIN_LIST_MAX). Answers the count; 0 for any other size.
int jin_list(int size, int* out);
// Where doll d of formation id stands: the first place naming it gives its
// offset and its entry index; a doll no place names stands at (4, 4) with
// entry 4. Answers the entry index.
int jin_doll_at(int id, int doll, int* x, int* y);
// When the row's formation for `size` (1..4) is unset (0, or one that size
// does not offer), every unset size 1..4 takes its first formation (1, 4, 9,
// 16); a formation chosen for a size is never replaced. Answers the formation of the size afterwards (0 for a size
// outside 1..4). The party screen, the camp and the team builder all fill
// a row through this.
int jin_default(party_rec& row, int size);
// The description line of formation id, "name：description", into out (cap
// bytes with the terminator), for a text object whose lines hold `cut`
// bytes (cut / 2 full-width characters). A line longer than `cut` bytes is
// cut at the last character boundary inside them and continues with four
// full-width spaces and the rest, so that the object's own line break puts
// the rest on a second line under the description; a head shorter than
// `cut` ends with the text objects' line break "CR". Answers the number of
// lines (1 or 2; 0 with out empty for an id outside 0..31).
int jin_desc_line(int id, char* out, size_t cap, int cut = JIN_LINE_BYTES);
