// The skill calls of the referee's hand states: the engine's outcomes and
// guards, and the riichi gauge charge, whose weak stand-in in
// match/ser_skill_links.cpp changes nothing until the skills build it.
#pragma once

// The pending skill applied, missed or nullified, and the exchanges' guards.
#include "skills/waza_kouka.h"

struct mjbtlteam;

// The riichi discard charges the team gauge.
void team_gauge_charge(mjbtlteam* team);
