// Weak stand-in for the skill call of the hand states that the skills have
// not built yet (see ser_skill_links.h): it changes nothing.
#include "match/ser_skill_links.h"

__attribute__((weak)) void team_gauge_charge(mjbtlteam*) {}
