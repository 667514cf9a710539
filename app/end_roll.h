// The two staff rolls of the endings. Each is started once, stepped once a
// frame until it reports done (it ends by itself or on decide), then freed.
#pragma once

void end_roll_start();
// 1 when the roll has ended or decide was pressed, else 0.
int end_roll_ctrl();
void end_roll_free();
void end_roll2_start();
int end_roll2_ctrl();
void end_roll2_free();
