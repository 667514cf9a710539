// The news hosted by a screen: the host keeps one state word (0 at its
// start) and calls this each frame before its own work.
#pragma once

// State 0 tests for news (info_chk) and starts it (info_init, the hotspot
// groups saved and switched off) or lets the host run (state 2); state 1
// runs info_main until info_done, then info_exit, restores the groups and
// tests again. Answers true while the news holds the frame.
bool info_host_step(int& st);
