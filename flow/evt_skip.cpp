// The event player's override of the skip switch.
#include "flow/evt_skip.h"

int evt_skip_override;
