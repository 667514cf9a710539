// The event-script line parser: decides whether a line ends the event, is a
// command or a story line, finds a command in the built-in command table,
// passes over commands inside an untaken branch and reads the arguments
// into the event state. Also the lookup tables that turn script names into
// picture labels, music numbers, sound labels and flag numbers.
#pragma once

#include <cstdint>
#include <string>

#include "flow/evt_state.h"

// One row of the command table.
struct mes_cmd {
    int32_t mask;      // 1: skipped inside an untaken branch
    const char* name;  // upper case ASCII
    int32_t id;
    int32_t rsv;
};
constexpr int MES_CMD_ROWS = 320;
// The rows and their end row (id -1).
extern const mes_cmd mes_cmd_tbl[MES_CMD_ROWS + 1];

// Command ids the runner and the checker name.
enum mes_cmd_id : int32_t {
    CMD_END = 0,
    CMD_EXIT = 1,
    CMD_STORY = 2,
    CMD_ENDING1 = 3, CMD_ENDING2 = 4, CMD_ENDING3 = 5,
    CMD_BG = 6, CMD_BG_OFF = 7, CMD_XCG = 8, CMD_WCG = 9, CMD_WCGS = 10,
    CMD_CFL = 11, CMD_WFL = 12, CMD_WFL_SPD = 13, CMD_WHITE_IN = 14, CMD_WHITE_OUT = 15,
    CMD_STM = 16, CMD_STL = 17, CMD_STR = 18, CMD_STM_OFF = 19, CMD_STL_OFF = 20, CMD_STR_OFF = 21,
    CMD_STZ_OFF = 22,
    CMD_SD_FIRST = 23, CMD_SDZ_OFF = 36, CMD_SDM_DETH = 37, CMD_SDL_DETH = 38, CMD_SDR_DETH = 39,
    CMD_CG0 = 40, CMD_CG3 = 43, CMD_CG0_OFF = 44, CMD_CG3_OFF = 47, CMD_CG_CLR = 48,
    CMD_TALKSET = 49, CMD_TALKIN = 50, CMD_TALKOUT = 51,
    CMD_CAPCLR = 52, CMD_CAPGET = 53, CMD_CAPSET = 54, CMD_CAPIN = 55, CMD_CAPOUT = 56,
    CMD_FADESET = 57, CMD_FADEIN = 58, CMD_FADEOUT = 59, CMD_FADEOUT_BK = 60, CMD_FADEOUT_END = 61,
    CMD_FADE_CLR = 65,
    CMD_BGM = 66, CMD_BGM_OFF = 67, CMD_BGM_FADE_IN = 68, CMD_BGM_FADE_OUT = 69, CMD_BGM_REPLAY = 70,
    CMD_TYPE_OP = 71, CMD_TYPE_OP_END = 72, CMD_TYPE_I = 73, CMD_TYPE_W = 74, CMD_TYPE_N = 75,
    CMD_TYPE_R = 76, CMD_TYPE_C = 77, CMD_TYPE_H = 78, CMD_TYPE_DQ = 79,
    CMD_DRAW = 80, CMD_MES_OFF = 81, CMD_TITLE_GO = 82,
    CMD_SE = 83, CMD_SE_WAIT = 84, CMD_SE_MATI = 85, CMD_SE_LP_ON = 86, CMD_SE_LP_OFF = 87,
    CMD_SEL = 89, CMD_SEL_LOOP = 90, CMD_EXT = 91,
    CMD_EVENT_FLAG_ON = 92, CMD_EVENT_FLAG_OFF = 93, CMD_EVENT_FLAG_END = 94,
    CMD_SAVE_STOP_ON = 95, CMD_SAVE_STOP_OFF = 96, CMD_M_ADD = 97, CMD_WORK_MES = 98, CMD_NEXT_MES = 99,
    CMD_WAIT = 100, CMD_SHOP = 101, CMD_EVT_CHK_END = 102,
    CMD_BGM_AUTOSTOP_OFF = 104, CMD_BGM_AUTOSTOP_ON = 105,
    CMD_MES_CLR = 107, CMD_COM_RETRY = 108, CMD_WORLD_MAP = 113,
    CMD_NAME_INPUT = 133, CMD_GOLD_ADD = 134, CMD_GOLD_SUB = 135,
    CMD_SITA_CG_ON = 138, CMD_UE_CG_ON = 139, CMD_YOME_SEL = 140,
    CMD_TENSYOKU = 205, CMD_SAKABA = 206, CMD_TOUGI = 207, CMD_VS_A = 208, CMD_VS_B = 209, CMD_GOUSEI = 210,
    CMD_WORLD_BGM = 211, CMD_ENDING1_B = 212, CMD_ENDING3_B = 214, CMD_KEN_MAKE = 215,
    CMD_MSE = 216, CMD_MWCG = 217, CMD_MXCG = 218, CMD_MWFL = 219, CMD_MWFL_SPD = 220,
    CMD_MCLR = 221, CMD_MWAIT = 222, CMD_MEND = 223,
    CMD_PEND = 226, CMD_PSEL = 227, CMD_PSEL_LES2 = 235,
    CMD_VEND = 266, CMD_VSEL = 267, CMD_VSEL_LOOP = 268, CMD_VSEL_0 = 269, CMD_VSEL_3 = 272, CMD_VSEL_EX = 273,
    CMD_FEND = 274, CMD_FSEL = 275, CMD_FSEL_ON = 276, CMD_FSEL_OFF = 277, CMD_FSEL_0 = 278, CMD_FSEL_9 = 287,
    CMD_CALL = 289, CMD_ENDING1_C = 290, CMD_ENDING3_C = 292,
    CMD_CG0_AIN = 294, CMD_CG3_AIN = 297, CMD_CG0_AOUT = 298, CMD_CG3_AOUT = 301,
    CMD_ALPHA_SET = 302, CMD_ALPHA_IN = 303, CMD_ALPHA_OUT = 304,
};

// The row index of a command name, or -1.
int mes_cmd_find(const char* name);
// The first name of a command id ("" for none).
const char* mes_cmd_name(int id);

// Picture names: {picture label, script name}, ended by an empty label.
struct evt_stand_row {
    const char* label;
    const char* name;
};
extern const evt_stand_row evt_stand_tbl[];
// Music names by number (slot 0 "なし").
constexpr int EVT_BGM_SLOTS = 19;
extern const char* const evt_bgm_tbl[EVT_BGM_SLOTS];
// Sound names: {sound label, script name}, ended by an empty label.
struct evt_se_row {
    const char* label;
    const char* name;
};
extern const evt_se_row evt_se_tbl[];
// Flag names: {name, number}, ended by id -1.
struct evt_ext_row {
    const char* name;
    int32_t id;
};
extern const evt_ext_row evt_ext_tbl[];

// The row of a script name in evt_stand_tbl, or -1; on a match its label
// and name go into the event state.
int evt_stand_find(const char* name);
// The music number of a script music name (0 for none).
int evt_bgm_no_get(const char* name);
// The number of a flag name in evt_ext_tbl, or -1.
int evt_ext_find(const char* name);
// The sound label of a script sound name, or null.
const char* evt_se_find(const char* name);
// The picture label a script picture name shows ("CID_" + name, or the
// stand table's label).
void evt_pic_label(const char* name, char* out, int cap);

// True when the current line lies inside an untaken branch.
bool mes_branch_masked();
// The command id of a script line and its first argument, leaving the event
// state alone (for looking ahead): -1 for a story line, the event's end or
// an unknown command.
int mes_line_cmd(const char* line, std::string* first_arg);
// Parses one line into the event state: 0 for the end of the event, a
// masked command or an unknown command (reported as a script error unless
// masked); 2 for a story line; else the command id.
int mes_parse(const char* line);
