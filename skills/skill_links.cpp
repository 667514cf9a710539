// Weak stand-ins for routines of other modules that the skills call, and
// of skill routines others call before they land; each block names its
// owner. A strong definition elsewhere replaces the stand-in at link time.
#include "skills/skill_links.h"

// --- the engine's status stage (weak until its module lands) ---
#include <cstddef>

#include "skills/waza_kouka.h"

__attribute__((weak)) int waza_kouka_sub_on(waza_rec*, btl_member*, btl_member*, char* out, size_t cap, mjbtlteam*,
                                            mjbtlteam*, seat_rec*, seat_rec*, int, int)
{
    if (out && cap)
        out[0] = 0;
    return 0;
}

