// The camp's answer step of the yes/no box, shared with the save screen.
#pragma once

// 0 while the box is open, 1 yes, -1 no or cancel; on an answer plays
// system sound 0 and closes the box.
int camp_cost_poll();
