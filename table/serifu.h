// Speech lines at the table: up to six lines (slots), one of them current,
// each a window with the speaker's face and one line of text, usually with
// the character's voice, shown until the voice or its reading time ends or
// decide is pressed. Also the message text lookup of the event files and the
// play hints, which are off for every match. Owns the slots, the current
// pointer and the hint switch.
#pragma once

#include <cstdint>

struct mjgamechr;
struct rend_obj;
struct spr_entry;
struct tex_slot;

constexpr int SERIFU_SLOTS = 6;
constexpr int SERIFU_TYPES = 53;
constexpr int SERIFU_TYPE_IDLE = 27;
constexpr int SERIFU_TYPE_HIT = 28;
constexpr int SERIFU_TYPE_SKILL = 32;  // + the skill's line number
constexpr int SERIFU_WIN_X = 403;
constexpr int SERIFU_WIN_Y = 264;

struct serifu_slot {
    mjgamechr* owner;
    mjgamechr* last_owner;
    int32_t type;
    int32_t speaker;   // chr_id, or -1: the line chooses a member
    int32_t voice_on;
    int32_t state;     // 0, 1 or 10
    int32_t timer;     // reading time left, 1/960 s
    int32_t shown;
    char waza_name[256];
    char se_label[32];  // played when the line ends; "" for none
    spr_entry* window;
    spr_entry* face;
    spr_entry* text;
    tex_slot* window_tex;
    tex_slot* face_tex;
    rend_obj* target;
    int32_t index;
    int32_t busy;
    int32_t waza_id;
    int32_t se_no;
};

extern serifu_slot g_serifu_slot[SERIFU_SLOTS];
extern serifu_slot* g_serifu_cur;

// The voice class of a line type: 1 mahjong lines (0-6), 2 four-seat
// results (29-32), 0 the others.
int serifu_class(int type);
// The line of a type in a character's line set: null when the character or
// type has none (also for a type outside 0..52).
const char* serifu_line_get(int chr_id, int type);

serifu_slot* serifu_alloc();
void serifu_set_A(mjgamechr* a, int32_t type);
void serifu_set_B(mjgamechr* a, int32_t speaker);
// serifu_set_B with a random member able to speak when flag is set (a team
// without one lets the line choose).
void serifu_set_B_rand(mjgamechr* a, int32_t flag);
// The skill line of a member's skill: sound number and line number from
// the skill's master words; type 32 + the line number (33 for 0 or an own
// line); a line number past the set shows nothing.
void serifu_set_waza(mjgamechr* a, int32_t chr_id, const char* waza_name, int32_t waza_id, int32_t se_no,
                     int32_t line_no, int32_t own_line);
void serifu_set_waza_dam(mjgamechr* a);
// The sound label of a skill's sound number ("SEID_WAZA_SE_07").
void serifu_se_label(char* out, int size, int32_t se_no);
void serifu_draw_on();
void serifu_draw_ex_off(serifu_slot* s);
void serifu_draw_ex_off();
void serifu_draw_off();
void serifu_all_off();
int32_t serifu_busy();
// Runs the current line one frame: 1 when it is done or nothing is shown.
int32_t serifu_ctrl_step(int32_t restart);
int32_t serifu_ctrl();

// Line n of an event of the event files; "" past its lines.
const char* mes_line_get(int evt_no, int n);

// The play hints: off for every match (hint_switch 0).
extern int32_t hint_switch;
void hint_init();
void hint_set(int32_t no);
int32_t hint_ctrl();

// Every speech and hint static cleared without releasing anything (match
// set-up and exit).
void table_talk_reset();
