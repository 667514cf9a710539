// The character group lists (content supplied with the game).
#include "flow/chr_group.h"

namespace {

// The size in brackets must equal the number of ids listed: a larger one would pad the list with
// zeros, and chr_id 0 would then count as a member. No id is in both this list and the male one,
// and 16 is in neither.
const int chr_female_ids[62] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 15, 17, 19, 20, 21, 24, 25, 27, 29, 31, 32, 33, 34, 35, 36, 37, 38, 39, 180, 182, 183, 185, 186, 187, 189, 190, 191, 192, 195, 196, 200, 201, 202, 204, 205, 206, 207, 208, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 223, 224, 225, 232};
const int chr_male_ids[30] = {7, 9, 11, 13, 18, 22, 23, 26, 28, 30, 40, 181, 184, 188, 193, 194, 197, 198, 199, 203, 209, 210, 221, 222, 226, 227, 228, 229, 230, 231};
// Groups A, B and C share no id. Some ids, such as 8, 34 and 40, are in none of them, so all three
// checks can return 0 for one character.
const int chr_group_a_ids[23] = {6, 7, 9, 10, 12, 18, 20, 29, 30, 184, 188, 192, 194, 202, 206, 207, 209, 215, 221, 229, 230, 231, 232};
const int chr_group_b_ids[25] = {1, 2, 16, 19, 23, 24, 25, 31, 32, 38, 182, 183, 185, 187, 189, 191, 197, 204, 205, 211, 213, 216, 218, 219, 227};
const int chr_group_c_ids[30] = {3, 4, 5, 11, 13, 14, 15, 17, 21, 22, 26, 27, 28, 33, 35, 37, 180, 181, 186, 190, 193, 195, 196, 198, 199, 200, 203, 210, 212, 228};

template <int N>
int in_list(const int (&ids)[N], int chr_id)
{
    for (int id : ids)
        if (id == chr_id)
            return 1;
    return 0;
}

}  // namespace

int chr_female_chk(int chr_id) { return in_list(chr_female_ids, chr_id); }
int chr_male_chk(int chr_id) { return in_list(chr_male_ids, chr_id); }
int chr_group_a_chk(int chr_id) { return in_list(chr_group_a_ids, chr_id); }
int chr_group_b_chk(int chr_id) { return in_list(chr_group_b_ids, chr_id); }
int chr_group_c_chk(int chr_id) { return in_list(chr_group_c_ids, chr_id); }
