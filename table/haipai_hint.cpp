// The deal-skill hint flag (see haipai_hint.h).
#include "table/haipai_hint.h"

int32_t haipai_hint;
