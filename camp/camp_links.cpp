// Stand-ins for the camp's pages that are not in the game yet.
// Every definition here is weak: the owner's definition replaces it, and its
// line here is then deleted.
#include "camp/camp_links.h"

#define TAV_WEAK __attribute__((weak))


TAV_WEAK void camp_jin_init() {}
TAV_WEAK void camp_jin_main() {}
TAV_WEAK void camp_jin_exit() {}

