// Weak stand-ins for skill routines that the rules call before the skills
// module defines them. Each block belongs to the routine's caller; the real
// definition replaces it at link time and the block is then deleted.
#include "skills/skill_links.h"

// --- luck and effect queries of the deal and the draw ---
// Leaves the team's luck values as they were set.
__attribute__((weak)) void act_jk(mjbtlteam*) {}
// No member carries an effect.
__attribute__((weak)) int32_t kouka_sum(btl_member*, int32_t) { return 0; }
