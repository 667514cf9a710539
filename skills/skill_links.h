// The calls the referee makes into the skills and effects module, declared
// in the module's own headers.
#pragma once

#include "skills/act_jk.h"
#include "skills/kouka.h"
#include "skills/kouka_query.h"
#include "skills/waza_cpu.h"
#include "skills/waza_list.h"
