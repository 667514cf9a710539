// Story lines: the format every spoken or narrated line is written in (an
// optional speaker name ended by "「" or "：", the text with its inline
// markers, an optional "[V...]" voice label) and its splitting into the
// three parts a display needs. Owns the one-shot default-name flag.
#pragma once

#include <cstdint>

// Set to 1 just before a split whose hero-name marker must read "主人公"
// instead of the hero's name; every split clears it.
extern int mes_line_default_name;

// Splits a line. The text becomes 16-bit units (a double-byte character or
// a two-letter marker, first byte in the low half) ended by two zero units;
// line breaks become the marker "CR". Mode 1 keeps the speaker's name in the
// text and hangs rows wrapped after `columns` characters under the start of
// the speech; any other mode drops the name from the text. The name output
// may be null. Each output is cut at its capacity (units for the text,
// bytes with the terminator for the others) on a character boundary.
// Answers the number of text units before the terminator.
int mes_line_split(const char* line, uint16_t* text, int text_cap, char* voice, int voice_cap, char* name,
                   int name_cap, int mode, int columns);

// The same split in mode 0 for callers that show a line themselves: the
// text comes back as Shift-JIS bytes (markers as their two letters) and
// the hero-name marker reads `hero_name` (null: the system file's rule).
// No marker of the format prints the family name; it is taken for the
// callers that pass it and not used.
int mes_line(const char* line, char* text, int text_cap, char* voice, int voice_cap, char* name, int name_cap,
             const char* hero_name, const char* family_name);

// Plays the voice label of a line, when it has one (null or "" plays nothing).
void mes_line_voice_play(const char* line);
