// The event player's override of the skip switch: while set, the message
// window keeps its pauses and voices even when the system file's skip
// switch (+0x4ec) is on. The event player writes it.
#pragma once

extern int evt_skip_override;
