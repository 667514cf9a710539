// The event state: one per program (one event runs at a time), written by
// the line parser and read and advanced by the event runner. Also the
// script-error report shared by both.
#pragma once

#include <cstdint>

constexpr int EVT_SEL_MAX = 32;       // options of a choice
constexpr int EVT_SEL_TEXT = 64;      // bytes of an option slot (63 and the terminator)
constexpr int EVT_FX_MAX = 64;        // timed-effect queue
constexpr int EVT_CALL_DEPTH = 8;     // nested CALLs
constexpr int EVT_LIST_MAX = 16;      // the play list
constexpr int EVT_CAP_ROWS = 24;      // caption rows
constexpr int EVT_ALPHA_MAX = 32;     // layers of the alpha group
constexpr int EVT_PIC_SLOTS = 8;
constexpr int EVT_LABEL_TEXT = 64;
constexpr int EVT_FLAG_MAX = 128;     // script flags 0..127 (save bytes 10160..10287)

// Save-record places the runner uses.
constexpr uint32_t SAVE_EVT_FLAG_OFS = 10160;   // + flag
constexpr uint32_t SAVE_EVT_SEEN_OFS = 10288;   // + evt_no
constexpr uint32_t SAVE_CG_SEEN_OFS = 944;      // + row * 32 + index
constexpr uint32_t SAVE_WORLD_BGM_DW = 96;
constexpr uint32_t SAVE_SAVE_STOP_DW = 101;
constexpr uint32_t SAVE_BGM_AUTOSTOP_DW = 103;
constexpr uint32_t SAVE_V2_FLAG_DW = 22767;
constexpr uint32_t SAVE_V2_OFS = 14682044;

// Flag-branch modes.
enum evt_fsel_mode : int32_t {
    EVT_FSEL_VALUE = 0,
    EVT_FSEL_OFF = 1,
    EVT_FSEL_ON = 2,
};

// One entry of the timed-effect queue.
struct evt_fx_ent {
    int32_t cls;       // 1 sound, 2 picture
    int32_t kind;      // 1 sound effect, 2 white cross-in, 3 cross-fade, 4 white flash
    int32_t step;      // 0 not started, 1 running, 2 done
    int32_t duration;  // frames
    int32_t timer;
    char label[32];
};

struct evt_call_ret {
    int32_t evt_no;
    int32_t line;
};

struct evt_alpha_ent {
    int32_t cmd;
    int32_t slot;
};

struct evt_state_t {
    int32_t evt_no;
    int32_t line;
    // CALL return points (a stack).
    int32_t call_depth;
    evt_call_ret call[EVT_CALL_DEPTH];
    // The running effect.
    int32_t fx_kind;
    int32_t fx_timer;
    int32_t fx_start;
    int32_t fx_slot;
    int32_t flash_time;  // frames; kept from event to event
    // Choices.
    int32_t sel_state;  // 0 none, 1 SEL, 2 VSEL, 4 party choice
    int32_t sel_evt;
    char sel_text[EVT_SEL_MAX][EVT_SEL_TEXT];
    int32_t sel_enable[EVT_SEL_MAX];
    int32_t sel_cnt;
    int32_t sel_line;
    int32_t sel_taken;  // a VSEL answer was taken in this event (its branch may loop)
    // Visual choice branches.
    int32_t vsel_open, vsel_branch, vsel_answer, vsel_ex;
    // Flag branches.
    int32_t fsel_open, fsel_flag, fsel_value, fsel_mode, fsel_mode_value;
    // Party choice.
    int32_t psel_open, psel_branch, psel_answer, psel_line;
    // Pictures.
    char pic_label[EVT_LABEL_TEXT];
    char pic_name[EVT_LABEL_TEXT];
    int32_t pic_slot;
    int32_t sd_flag, sd_size, sd_row;
    int32_t win_type_flag;
    int32_t below, above;
    uint8_t cfl_r, cfl_g, cfl_b;
    // Alpha group.
    int32_t alpha_rec;
    int32_t alpha_cnt;
    evt_alpha_ent alpha[EVT_ALPHA_MAX];
    int32_t alpha_time;  // frames; kept from event to event
    // Sound and music.
    char se_label[EVT_LABEL_TEXT];
    int32_t bgm_no;
    // Marks read at the next stop.
    int32_t ending, shop, type_h, pause, talk_mode, fade_req;
    int32_t fade_phase;  // a fade request 10/11 waits for its fade
    // Caption.
    int32_t cap_state;  // 0 off, 1 collecting, 2 playing
    int32_t cap_lines;
    int32_t cap_len[EVT_CAP_ROWS];
    int32_t cap_step, cap_timer, cap_alpha, cap_row_alpha;
    // The wait after a line.
    int32_t view_state, retry, type_h_skip, auto_flag, auto_cnt;
    int32_t mwait;
    int32_t drawn;  // DRAW stops at the next line
    // Parsed arguments.
    int32_t target_evt;
    int32_t wait_time;
    int32_t ext_id;
    int32_t flag_no;
    int32_t amount;
    int32_t cg_row, cg_index;
    // Once ended, every later step answers the same code.
    int32_t end_code;
    // Timed-effect queue.
    int32_t fx_read, fx_write;
    evt_fx_ent fx[EVT_FX_MAX];
    // Play list.
    int32_t list[EVT_LIST_MAX];
    int32_t list_cnt, list_idx;
    int32_t list_state;
};

extern evt_state_t evt;

// The save record the runner reads and writes (null: none, nothing written).
uint8_t* evt_save();

// Reports a fault of a script line: "<file label>: <event label> line <n>:
// <reason>: <line text>" on stderr and in LOG.TXT. The line is the current
// line of the current event.
void evt_script_error(const char* reason, const char* line_text);
// Faults reported since start-up, and the last report (tests, harness).
extern int evt_script_error_count;
const char* evt_script_error_last();
// A checker run collects reports instead of printing them.
using evt_error_sink = void (*)(const char* reason, const char* line_text);
extern evt_error_sink evt_script_error_sink;
