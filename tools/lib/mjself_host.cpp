// The host clock of mjself: its rate and its phase split.
#include "tools/lib/mjself.h"

#include <chrono>

double mjself_clock()
{
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}
