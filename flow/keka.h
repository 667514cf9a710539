// The result of the last match turned into progress when the menus are
// entered again: counters per opponent and difficulty, beaten flags,
// released opponents, the follow-up story event and the news slots. The
// match only leaves its outcome words (won, lost) in the save; each is
// consumed here once.
#pragma once

// The dispatcher: the v2 form once the save's v2 data is in use.
void keka_apply();
void keka_apply_base();
void keka_apply_v2();
// One finished match of lead c against opponent k.
void keka_record_base(int c, int k, int won, int lost);
void keka_record_v2(int c, int k, int won, int lost);
// 1 when every cast member is beaten at difficulty index 2 and every
// special opponent at some difficulty, while the last tier is not open.
int all_beaten_chk();
// The next difficulty clear of character c: 6 + d for the first difficulty
// d whose opponents c has all beaten and whose mark is not set; 0 for none.
int chr_clear_chk(int c);
// The follow-up step of opponent k (-1 when k has none).
int keka_follow_step(int k);
