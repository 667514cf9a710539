// Texts of skills and characters: a skill's description at a level with
// its NP marker filled in, the description cut into display lines, and the
// description lines of characters from the event scripts.
#pragma once

constexpr int WAZA_SETU_MAX = 1024;
constexpr int CHR_SETU_MAX = 256;

// The level-L description of a skill (double-byte characters only; the
// marker "＃ＮＰ増加＃" becomes the value of the level's last effect line of
// code 124 in full-width digits) in a static buffer. A skill without a row
// or a level outside 0..15 gives an empty text.
const char* waza_setu_text(int waza_id, int level);
// The battle log's line for a status skill of the level that landed (a
// static buffer): the words of the level text's first marker other than the
// NP marker ("＃相手を毒の霧が包んだ！＃"), nothing when its markers hold no
// such words (a description ended by "＃＃"), the whole text when it has no
// marker. Empty for a skill without a row or a level outside 0..15.
const char* waza_landed_text(int waza_id, int level);
// The description cut into up to four lines of n characters (each line
// buffer holds 2 n + 1 bytes); answers the lines filled, 1..4.
int waza_setu_lines(int waza_id, int level, int n, char* l1, char* l2, char* l3, char* l4);
// The description lines of a character (out holds CHR_SETU_MAX bytes): the
// first line of the character's event in description map 1..4 laid out as
// the message window shows it (map 2: its voice label). No map holds an
// event in this game, so each reads event 0.
void chr_setu_line1(int chr_id, char* out);
void chr_setu_line2(int chr_id, char* out);
void chr_setu_line3(int chr_id, char* out);
void chr_setu_line4(int chr_id, char* out);
