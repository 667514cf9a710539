// Writer of the system file "TAV_SYS.SAV": a new installation's block, or
// one with a display preset already chosen (as the boot dialog leaves it).
#pragma once

#include "tools/lib/tool_io.h"

struct sys_file_t;

// The defaults of a new installation.
bytes_t sys_file_write_defaults();
// The defaults plus preset 1 (a 1280x720 window with the full-screen
// switch) and the display times initialised.
bytes_t sys_file_write_preset();
