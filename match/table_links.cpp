// Weak stand-in for the table screen's set-up, called when the first full
// state reaches the seats; the table screen's own definition replaces it.
#include "match/mjgamepkt.h"

__attribute__((weak)) void mj_table_init() {}
