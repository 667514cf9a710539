// Weak stand-ins for routines of other modules that the skills call, and
// of skill routines others call before they land; each block names its
// owner. A strong definition elsewhere replaces the stand-in at link time.
#include "skills/skill_links.h"

// --- the deals' type groups: a stand-in of waza_type_group until the deals
// module lands (then this block goes).
static const unsigned char type_group_tbl[161] = {
    0, 0, 2, 3, 4, 5, 6, 18, 18, 18, 18, 18, 7, 7, 7, 7, 7, 7, 7, 15,
    16, 11, 22, 9, 12, 13, 8, 17, 3, 21, 21, 21, 21, 21, 14, 14, 1, 19, 3, 5,
    14, 14, 5, 3, 5, 23, 0, 24, 3, 3, 5, 5, 5, 7, 3, 3, 28, 10, 14, 14,
    14, 14, 14, 14, 14, 5, 14, 14, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
    5, 5, 5, 5, 5, 25, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 3,
    3, 3, 3, 3, 3, 3, 3, 0, 0, 3, 3, 3, 0, 3, 3, 3, 5, 5, 5, 3,
    3, 3, 0, 3, 5, 5, 30, 3, 3, 3, 0, 5, 3, 5, 5, 5, 3, 3, 5, 5,
    5, 5, 5, 5, 3, 4, 3, 3, 5, 3, 5, 3, 3, 3, 3, 32, 33, 0, 5, 5,
    5,
};
__attribute__((weak)) int waza_type_group(int type)
{
    return type >= 0 && type <= 160 ? type_group_tbl[type] : 0;
}
