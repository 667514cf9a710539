// mjsim's save mode: the teams of a one-on-one match set up from a slot file
// (the lead against opponent K, as the selection screen does), a seeded
// computer match through the real referee, the result applied to the record
// as the menus apply it, and the file written back. With --matches N it
// measures instead: N seeded matches from the same slot, the file untouched,
// and the share the lead's side won.
#pragma once

#include <cstdio>
#include <string>

struct mjsim_opts;

// 0 fine, 1 a failed match check, 2 bad input (a missing or refused file, an
// opponent outside 1..255): the file is left as it was on any failure.
int mjsim_save_main(const mjsim_opts& o, std::FILE* out);
