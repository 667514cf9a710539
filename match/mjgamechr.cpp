// The actor list.
#include "match/mjgamechr.h"

mjgamechr* g_mjgamechr[MJGAMECHR_MAX];
int g_mjgamechr_cnt = 0;
