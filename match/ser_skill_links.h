// The skill calls of the referee's hand states: the engine's outcomes and
// guards, and the team gauge charge after a discard.
#pragma once

#include "skills/waza_kouka.h"
