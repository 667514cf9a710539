// Weak stand-ins for routines of other modules that the skills call, and
// of skill routines others call before they land; each block names its
// owner. A strong definition elsewhere replaces the stand-in at link time.
#include "skills/skill_links.h"
