// The mksave presets of the story's first and last stretch. "story_start":
// the game as the playthrough's first run leaves it (the caller's hero name,
// start partner 38, a won match against opponent 3 whose follow-up raised
// the story flag, 3 joined and featured). "story_progress": that game and
// then the progress a player makes in the matches between: more opponents
// beaten (the four-player match opens; every character of the cast but the
// last opponent beaten at rank 2, the current rank), the wars run to its
// last opponent and won (its clear not yet announced); a match won against
// the story's last opponent (16) at rank 2 brings its follow-up event, then
// ending 1 (every cast member beaten at rank 2) with its staff roll.
// "story_end": that progress and such a won match, whose result the next
// menu entry applies.
#pragma once

#include <string>

#include "tools/lib/save_writer.h"

constexpr int STORY_PARTNER = 38;
constexpr int STORY_FIRST = 3;    // part 1's opponent: its follow-up raises the story flag
constexpr int STORY_LAST = 16;    // the last opponent: its follow-up closes the story
constexpr int STORY_WARS_CHR = 3; // the character that fought the wars
constexpr int STORY_BEATEN[4] = {3, 34, 28, 37};

// The state the first part leaves: a started game with partner 38 and a won
// match against 3, applied and followed up.
save_writer save_story_start_preset(const std::string& hero_name_cp932);
// save_story_start_preset plus the progress named above.
save_writer save_story_progress_preset(const std::string& hero_name_cp932);
// save_story_progress_preset plus the won match against 16 to apply.
save_writer save_story_end_preset(const std::string& hero_name_cp932);
// The progress named above put on a game that has won against 3 (the
// first run's slot, or save_story_start_preset).
void save_story_progress_apply(save_writer& w);
// The outcome of a match won against 16, not yet applied.
void save_story_last_win_apply(save_writer& w);
// Both: the progress, then the won match against 16.
void save_story_end_apply(save_writer& w);
