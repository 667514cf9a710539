// The calls the referee makes into the skills and effects module, declared
// in the module's own headers.
#pragma once

#include "skills/act_jk.h"
#include "skills/kouka.h"
#include "skills/kouka_query.h"

// --- the deals' type groups (waza_type_group): skill type byte 0..255 ->
// the engine's type group; a stand-in until the deals module lands.
int waza_type_group(int type);
