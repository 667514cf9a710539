// The event-script line parser, its command table and lookup tables.
#include "flow/mes_parse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/sys_file.h"
#include "flow/evt_run.h"
#include "flow/mes_dat.h"
#include "flow/save.h"
#include "platform/log.h"

#include "cp932.h"
#include "platform/sjis.h"

// The state shared by the whole parser: read_args stores the arguments of an accepted command
// here, and mes_branch_masked reads the branch fields that earlier commands left. Parsing a line
// therefore depends on the lines before it.
evt_state_t evt;
int evt_script_error_count;
// When set, it gets each error in place of the log, stderr and evt_script_error_last.
evt_error_sink evt_script_error_sink;

// Each row starts with mask, name and id. Mask 1 lets mes_parse skip the command in a branch not
// taken. The commands that open, select or close a branch have 0, since a skipped FSEL_1 or FEND
// could never end the skipping. Several names may share an id. Id 2 must stay free, as mes_parse
// returns 2 for a text line. The row with id -1 ends the searches and must stay last.
const mes_cmd mes_cmd_tbl[MES_CMD_ROWS + 1] = {
    {1, "EXIT", 1, 0}, {1, "ENDING1", 3, 0}, {1, "GAME_ENDING1", 3, 0}, {1, "RU3A_ENDING1", 3, 0},
    {1, "ENDING2", 4, 0}, {1, "GAME_ENDING2", 4, 0}, {1, "RU3A_ENDING2", 4, 0}, {1, "ENDING3", 5, 0},
    {1, "GAME_ENDING3", 5, 0}, {1, "RU3A_ENDING3", 5, 0}, {1, "BG", 6, 0}, {1, "BG_ON", 6, 0},
    {1, "BG_OFF", 7, 0}, {1, "XCG", 8, 0}, {1, "WCG", 9, 0}, {1, "WCGS", 10, 0}, {1, "WCG_SPD", 10, 0},
    {1, "CFL", 11, 0}, {1, "CFL_ON", 11, 0}, {1, "WFL", 12, 0}, {1, "WFL_ON", 12, 0}, {1, "WFL_SPD", 13, 0},
    {1, "WHITE_IN", 14, 0}, {1, "WHITEIN", 14, 0}, {1, "WHITE_OUT", 15, 0}, {1, "WHITEOUT", 15, 0},
    {1, "STM_ON", 16, 0}, {1, "STM", 16, 0}, {1, "STL_ON", 17, 0}, {1, "STL", 17, 0}, {1, "STR_ON", 18, 0},
    {1, "STR", 18, 0}, {1, "STM_OFF", 19, 0}, {1, "STL_OFF", 20, 0}, {1, "STR_OFF", 21, 0},
    {1, "STZ_OFF", 22, 0}, {1, "STZ_ALL_OFF", 22, 0}, {1, "LSDL_ON", 23, 0}, {1, "LSDL", 23, 0},
    {1, "LSDM_ON", 24, 0}, {1, "LSDM", 24, 0}, {1, "LSDR_ON", 25, 0}, {1, "LSDR", 25, 0}, {1, "LSD2L_ON", 26, 0},
    {1, "LSD2L", 26, 0}, {1, "LSD2R_ON", 27, 0}, {1, "LSD2R", 27, 0}, {1, "SDL_ON", 28, 0}, {1, "SDL", 28, 0},
    {1, "SDM_ON", 29, 0}, {1, "SDM", 29, 0}, {1, "SDR_ON", 30, 0}, {1, "SDR", 30, 0}, {1, "SD2L_ON", 31, 0},
    {1, "SD2L", 31, 0}, {1, "SD2R_ON", 32, 0}, {1, "SD2R", 32, 0}, {1, "LSDM_OFF", 33, 0}, {1, "SDM_OFF", 33, 0},
    {1, "LSDL_OFF", 34, 0}, {1, "SDL_OFF", 34, 0}, {1, "LSDR_OFF", 35, 0}, {1, "SDR_OFF", 35, 0},
    {1, "SDZ_OFF", 36, 0}, {1, "SDM_DETH", 37, 0}, {1, "SDL_DETH", 38, 0}, {1, "SDR_DETH", 39, 0},
    {1, "CG", 40, 0}, {1, "CG0", 40, 0}, {1, "CG0_ON", 40, 0}, {1, "CG0_ON", 40, 0}, {1, "CG1", 41, 0},
    {1, "CG1_ON", 41, 0}, {1, "CG2", 42, 0}, {1, "CG2_ON", 42, 0}, {1, "CG3", 43, 0}, {1, "CG3_ON", 43, 0},
    {1, "CG0_OFF", 44, 0}, {1, "CG1_OFF", 45, 0}, {1, "CG2_OFF", 46, 0}, {1, "CG3_OFF", 47, 0},
    {1, "CG_CLR", 48, 0}, {1, "CGCLR", 48, 0}, {1, "CG_OFF", 48, 0}, {1, "TALKSET", 49, 0},
    {1, "TALK_SET", 49, 0}, {1, "TALKIN", 50, 0}, {1, "TALK_IN", 50, 0}, {1, "TALKOUT", 51, 0},
    {1, "TALK_OUT", 51, 0}, {1, "CAPCLR", 52, 0}, {1, "CAP_CLR", 52, 0}, {1, "CAPGET", 53, 0},
    {1, "CAP_GET", 53, 0}, {1, "CAPSET", 54, 0}, {1, "CAP_SET", 54, 0}, {1, "CAPIN", 55, 0},
    {1, "CAP_IN", 55, 0}, {1, "CAPOUT", 56, 0}, {1, "CAP_OUT", 56, 0}, {1, "FADESET", 57, 0},
    {1, "FADE_SET", 57, 0}, {1, "FADEIN", 58, 0}, {1, "FADE_IN", 58, 0}, {1, "FADEOUT", 59, 0},
    {1, "FADE_OUT", 59, 0}, {1, "FADEOUT_BK", 60, 0}, {1, "FADE_OUT_BK", 60, 0}, {1, "FADEOUT_END", 61, 0},
    {1, "FADE_OUT_END", 61, 0}, {1, "FADE_CRS_ON", 63, 0}, {1, "FADE_CRS_ST", 64, 0}, {1, "FADE_CLR", 65, 0},
    {1, "FADECLR", 65, 0}, {1, "FADEOFF", 65, 0}, {1, "FADE_OFF", 65, 0}, {1, "BGM", 66, 0},
    {1, "BGMOFF", 67, 0}, {1, "BGM_OFF", 67, 0}, {1, "BGM_STOP", 67, 0}, {1, "BGM_FADE_IN", 68, 0},
    {1, "BGM_FADEIN", 68, 0}, {1, "BGM_FADE_OUT", 69, 0}, {1, "BGM_FADEOUT", 69, 0}, {1, "BGM_REPLAY", 70, 0},
    {1, "TYPE_OP", 71, 0}, {1, "TYPE_OP_END", 72, 0}, {1, "TYPE_I", 73, 0}, {1, "TYPE_W", 74, 0},
    {1, "TYPE_N", 75, 0}, {1, "TYPE_R", 76, 0}, {1, "TYPE_C", 77, 0}, {1, "TYPE_H", 78, 0},
    {1, "TYPE_DQ", 79, 0}, {1, "DRAW", 80, 0}, {1, "MES_OFF", 81, 0}, {1, "TITLE_GO", 82, 0},
    {1, "SE_ON", 83, 0}, {1, "SE", 83, 0}, {1, "SE_WAIT", 84, 0}, {1, "SE_MATI", 85, 0}, {1, "SE_LP_ON", 86, 0},
    {1, "SE_LP_OFF", 87, 0}, {1, "JISIN", 88, 0}, {0, "SEL", 89, 0}, {0, "SEL_LOOP", 90, 0}, {1, "EXT", 91, 0},
    {1, "EVENT_FLAG_ON", 92, 0}, {1, "EVENT_FLAG_OFF", 93, 0}, {1, "EVENT_FLAG_END", 94, 0},
    {1, "SAVE_STOP_ON", 95, 0}, {1, "SAVE_STOP_OFF", 96, 0}, {1, "M_ADD", 97, 0}, {1, "MES_ADD", 97, 0},
    {1, "WORK_MES", 98, 0}, {1, "NEXT_MES", 99, 0}, {1, "WAIT", 100, 0}, {1, "SHOP", 101, 0},
    {1, "EVT_CHK_END", 102, 0}, {1, "ITEM_ADD", 103, 0}, {1, "BGM_AUTOSTOP_OFF", 104, 0},
    {1, "BGM_AUTOSTOP_ON", 105, 0}, {1, "WAZA", 106, 0}, {1, "MES_CLR", 107, 0}, {1, "CL", 107, 0},
    {1, "COM_RETRY", 108, 0}, {1, "COM_OFF", 109, 0}, {1, "MATI_EXIT", 110, 0}, {1, "INFO_ON", 111, 0},
    {1, "INFO_OFF", 112, 0}, {1, "WORLD_MAP", 113, 0}, {1, "MAP_ON", 114, 0}, {1, "MAP_OFF", 115, 0},
    {1, "MAP_OPEN", 116, 0}, {1, "MAP_OK", 117, 0}, {1, "MAP_DEL", 118, 0}, {1, "MAP_NEW", 119, 0},
    {1, "CHK_LOOP", 120, 0}, {1, "BTL", 121, 0}, {1, "BTLIN", 122, 0}, {1, "BTL_IN", 122, 0},
    {1, "DAN_ADD", 123, 0}, {1, "NAKAMA_ADD", 124, 0}, {1, "NAKAMA_FUKI", 125, 0}, {1, "NAKAMA_OUT", 126, 0},
    {1, "NAKAMA_DEAD", 127, 0}, {1, "PARTY_IN", 128, 0}, {1, "PARTY_OUT", 129, 0}, {1, "TIME_NAKAMA", 130, 0},
    {1, "TIME_HIROIN", 131, 0}, {1, "TIME_H", 132, 0}, {1, "NAME_INPUT", 133, 0}, {1, "GOLD_ADD", 134, 0},
    {1, "GOLD_SUB", 135, 0}, {1, "GOLD_ADDX", 136, 0}, {1, "GOLD_SUBX", 137, 0}, {1, "SITA_CG_ON", 138, 0},
    {1, "UE_CG_ON", 139, 0}, {1, "YOME_SEL", 140, 0}, {1, "TENSYOKU", 205, 0}, {1, "SAKABA", 206, 0},
    {1, "TOUGI", 207, 0}, {1, "VS_A", 208, 0}, {1, "VS_A_ON", 208, 0}, {1, "VS_B", 209, 0}, {1, "GOUSEI", 210, 0},
    {1, "WORLD_BGM", 211, 0}, {1, "RU3B_ENDING1", 212, 0}, {1, "RU3B_ENDING2", 213, 0},
    {1, "RU3B_ENDING3", 214, 0}, {1, "KEN_MAKE", 215, 0}, {1, "MSE", 216, 0}, {1, "MWCG", 217, 0},
    {1, "MXCG", 218, 0}, {1, "MWFL", 219, 0}, {1, "MWFL_SPD", 220, 0}, {1, "MCLR", 221, 0}, {1, "MWAIT", 222, 0},
    {1, "MEND", 223, 0}, {1, "CHR_GET_HISATU", 224, 0}, {1, "CHR_GET_ITEM", 225, 0}, {0, "PEND", 226, 0},
    {0, "PSEL", 227, 0}, {0, "PSEL_RND", 228, 0}, {0, "PSEL_PARA", 229, 0}, {0, "PSEL_WAZA", 230, 0},
    {0, "PSEL_LES", 231, 0}, {0, "PSEL_RND2", 232, 0}, {0, "PSEL_PARA2", 233, 0}, {0, "PSEL_WAZA2", 234, 0},
    {0, "PSEL_LES2", 235, 0}, {0, "PSEL_X", 236, 0}, {0, "PSEL_HP", 237, 0}, {0, "PSEL_MP", 238, 0},
    {0, "PSEL_POW", 239, 0}, {0, "PSEL_AGI", 240, 0}, {0, "PSEL_TAI", 241, 0}, {0, "PSEL_GRD", 242, 0},
    {0, "PSEL_INT", 243, 0}, {0, "PSEL_LUK", 244, 0}, {0, "PSEL_MIR", 245, 0}, {0, "PSEL_JOB01", 246, 0},
    {0, "PSEL_JOB01_B", 246, 0}, {0, "PSEL_JOB02", 247, 0}, {0, "PSEL_JOB03", 248, 0}, {0, "PSEL_JOB04", 249, 0},
    {0, "PSEL_JOB05", 250, 0}, {0, "PSEL_JOB06", 251, 0}, {0, "PSEL_JOB07", 252, 0}, {0, "PSEL_JOB08", 253, 0},
    {0, "PSEL_JOB09", 254, 0}, {0, "PSEL_JOB10", 255, 0}, {0, "PSEL_JOB11", 256, 0}, {0, "PSEL_JOB12", 257, 0},
    {0, "PSEL_JOB13", 258, 0}, {0, "PSEL_JOB14", 259, 0}, {0, "PSEL_JOB15", 260, 0}, {0, "PSEL_JOB16", 261, 0},
    {0, "PSEL_JOB17", 262, 0}, {0, "PSEL_SKL", 263, 0}, {0, "PSEL_HISATU", 264, 0}, {0, "PSEL_ITEM", 265, 0},
    {0, "VEND", 266, 0}, {0, "VSEL", 267, 0}, {0, "VSEL_LOOP", 268, 0}, {0, "VSEL_0", 269, 0},
    {0, "VSEL_1", 270, 0}, {0, "VSEL_2", 271, 0}, {0, "VSEL_3", 272, 0}, {0, "VSEL_EX", 273, 0},
    {0, "FEND", 274, 0}, {0, "FSEL", 275, 0}, {0, "FSEL_ON", 276, 0}, {0, "FSEL_OFF", 277, 0},
    {0, "FSEL_0", 278, 0}, {0, "FSEL_1", 279, 0}, {0, "FSEL_2", 280, 0}, {0, "FSEL_3", 281, 0},
    {0, "FSEL_4", 282, 0}, {0, "FSEL_5", 283, 0}, {0, "FSEL_6", 284, 0}, {0, "FSEL_7", 285, 0},
    {0, "FSEL_8", 286, 0}, {0, "FSEL_9", 287, 0}, {1, "CALL", 289, 0}, {1, "RU3C_ENDING1", 290, 0},
    {1, "RU3C_ENDING2", 291, 0}, {1, "RU3C_ENDING3", 292, 0}, {1, "YUKI_MEDARU", 293, 0}, {1, "CG0_AIN", 294, 0},
    {1, "CG1_AIN", 295, 0}, {1, "CG2_AIN", 296, 0}, {1, "CG3_AIN", 297, 0}, {1, "CG0_AOUT", 298, 0},
    {1, "CG1_AOUT", 299, 0}, {1, "CG2_AOUT", 300, 0}, {1, "CG3_AOUT", 301, 0}, {1, "ALPHA_SET", 302, 0},
    {1, "AL_SET", 302, 0}, {1, "ALPHA_IN", 303, 0}, {1, "AL_IN", 303, 0}, {1, "ALPHA_OUT", 304, 0},
    {1, "AL_OUT", 304, 0}, {1, "ALPHA_WAIT", 305, 0}, {1, "AL_WAIT", 305, 0}, {1, "MYROOM_INIT", 306, 0},
    {1, "CMAP_INIT", 307, 0}, {1, "ADD_PT_EVT", 308, 0}, {1, "ADD_PT_H", 309, 0}, {1, "COM_CHG", 310, 0},
    {1, "COM_BK", 311, 0}, {1, "GOAL", 312, 0}, {1, "TIZU", 313, 0}, {1, "BTL_AUTO", 314, 0},
    {1, "KEKA_ON", 315, 0}, {1, "HYOKA_ON", 316, 0}, {1, "HYOKA_WAIT", 317, 0}, {1, "PLAY_2ND", 318, 0},
    {1, "QUEST_PARTY_SET", 319, 0}, {1, "DAN_SET", 320, 0},
    {0, "", -1, 0},
};

// Our placeholder pictures: the characters' standing pictures by code name,
// the place words and the two special rows.
const evt_stand_row evt_stand_tbl[] = {
    {"CID_CHR_STAND_C01", "C01"},
    {"CID_CHR_STAND_C03", "C03"},
    {"CID_CHR_STAND_C07", "C07"},
    {"CID_CHR_STAND_C16", "C16"},
    {"CID_CHR_STAND_C20", "C20"},
    {"CID_CHR_STAND_C28", "C28"},
    {"CID_CHR_STAND_C34", "C34"},
    {"CID_CHR_STAND_C37", "C37"},
    {"CID_CHR_STAND_C38", "C38"},
    {"CID_CHR_STAND_HERO", "主人公"},
    {"CID_CHR_STAND_C01", "SD_C01"},
    {"CID_BG_00", "仮"},
    {"CID_BG_01", "光ルート"},
    {"CID_BG_02", "闇ルート"},
    {"CID_BG_03", "中立ルート"},
    {"CID_BG_04", "草原"},
    {"CID_BG_05", "海岸"},
    {"CID_BG_06", "山岳"},
    {"CID_BG_07", "闇空間"},
    {"CID_BG_08", "光空間"},
    {"CID_BG_09", "闇神殿"},
    {"CID_BG_10", "塔"},
    {"CID_BG_11", "町"},
    {"CID_BG_12", "城"},
    {"CID_BG_13", "雀荘"},
    {"CID_BG_14", "夜道"},
    {"CID_KURO", "黒"},
    {"CID_CG_YORU_MASK", "MASK_YORU"},
    {"", ""},
};

// A BGM number is the index in this table, so the order matters. Slot 0 stands for no music; any
// slots left without a name are null and are passed over by evt_bgm_no_get.
const char* const evt_bgm_tbl[EVT_BGM_SLOTS] = {
    "なし", "ＬＸ＿タイトル", "ＬＸ＿エンディング", "ＬＸ＿メインメニュー", "ＬＸ＿Ｈシーンソフト",
};

const evt_se_row evt_se_tbl[] = {
    {"SEID_RU_OK", "RU_OK"},
    {"SEID_HARAPEKO", "HARAPEKO"},
    {"SEID_EVT_DOOR", "DOOR"},
    {"SEID_EVT_BELL", "BELL"},
    {"SEID_EVT_WIND", "WIND"},
    {"", ""},
};

// The ids serve more than EXT and WORLD_MAP: the BGM and EVENT_FLAG commands look here when their
// own table has no match. Id -1 ends the table and is also the result for an unknown name.
const evt_ext_row evt_ext_tbl[] = {
    {"PARTY_TUTO", 47}, {"PARTY_1ST", 48}, {"RU_EVLP2", 49}, {"RU_EVLP3", 50}, {"RU_EX_SDPOS", 51}, {"", -1},
};

namespace {

std::string g_last_error;

// Copies on a character boundary: a double-byte character is never split.
void sjis_cut_copy(char* out, int cap, const char* text, size_t len)
{
    // Counts the bytes of whole characters. With cap 4 and two double-byte characters, the first
    // gives 2 and the second would give 4, above 3, so two bytes and the NUL are written. cap must
    // be at least 1.
    size_t n = 0;
    while (n < len) {
        const auto c = static_cast<unsigned char>(text[n]);
        const size_t w = sjis_lead(c) && n + 1 < len ? 2 : 1;
        if (n + w > size_t(cap - 1))
            break;
        n += w;
    }
    std::memcpy(out, text, n);
    out[n] = 0;
}

void copy_text(char* out, int cap, const char* text)
{
    sjis_cut_copy(out, cap, text, std::strlen(text));
}

// Gives 0 for an empty or non-numeric field, which duration_or then turns into a default.
int read_num(const std::string& s) { return std::atoi(s.c_str()); }

// The ':'-separated fields of an argument text.
struct fields {
    std::string f[EVT_SEL_MAX + 2];
    int n = 0;
    explicit fields(const std::string& text, int cap = EVT_SEL_MAX + 2)
    {
        if (text.empty())
            return;
        size_t pos = 0;
        while (n < cap) {
            // A ':' is never the second byte of a Shift-JIS character, so a byte search cannot
            // split one.
            const size_t c = text.find(':', pos);
            f[n++] = text.substr(pos, c == std::string::npos ? std::string::npos : c - pos);
            if (c == std::string::npos)
                break;
            pos = c + 1;
        }
    }
    const std::string& operator[](int i) const
    {
        // A shared empty string, so a missing argument reads as "" and, through read_num, as 0.
        static const std::string empty;
        return i < n ? f[i] : empty;
    }
};

// Without a save, or for a number out of range such as the -1 of a failed FSEL, the flag reads as
// 0.
uint8_t flag_byte(int flag)
{
    const uint8_t* s = evt_save();
    if (!s || flag < 0 || flag >= EVT_FLAG_MAX)
        return 0;
    return s[SAVE_EVT_FLAG_OFS + flag];
}

// STL, STM and STR map to slots 1, 2 and 3, XCG to 3, and the CG commands to their own number: in
// each CG range the four ids are consecutive, so CG2_OFF (46) less CG0_OFF (44) gives 2. The rest,
// such as BG and WCG, use 0.
int picture_slot(int id)
{
    switch (id) {
    case CMD_STL: case CMD_STL_OFF: return 1;
    case CMD_STM: case CMD_STM_OFF: return 2;
    case CMD_XCG: case CMD_STR: case CMD_STR_OFF: return 3;
    default: break;
    }
    if (id >= CMD_CG0 && id <= CMD_CG3)
        return id - CMD_CG0;
    if (id >= CMD_CG0_OFF && id <= CMD_CG3_OFF)
        return id - CMD_CG0_OFF;
    if (id >= CMD_CG0_AIN && id <= CMD_CG3_AIN)
        return id - CMD_CG0_AIN;
    if (id >= CMD_CG0_AOUT && id <= CMD_CG3_AOUT)
        return id - CMD_CG0_AOUT;
    return 0;
}

bool is_picture_cmd(int id)
{
    return (id >= CMD_BG && id <= CMD_WCGS) || (id >= CMD_STM && id <= CMD_STR_OFF) ||
           (id >= CMD_CG0 && id <= CMD_CG3_OFF) || (id >= CMD_CG0_AIN && id <= CMD_CG3_AOUT);
}

int duration_or(int v, int fallback) { return v > 0 ? v : fallback; }

void fx_queue(int cls, int kind, int duration, const char* label, const char*)
{
    evt_fx_add(cls, kind, duration, label);
}

// Turns a command's argument text into fields of evt; it carries nothing out itself apart from
// queueing the MSE, MWCG, MXCG and MWFL effects. Commands that match no branch here leave evt
// unchanged. line is the whole script line, passed on for error reports.
void read_args(int id, const std::string& args, const char* line)
{
    const fields a(args);
    if (is_picture_cmd(id)) {
        char label[EVT_LABEL_TEXT];
        // A first guess that stands when the name has no row in evt_stand_tbl: "KURO" gives
        // "CID_KURO".
        std::snprintf(label, sizeof label, "CID_%s", a[0].c_str());
        copy_text(evt.pic_label, sizeof evt.pic_label, label);
        // On a match this call also overwrites pic_label and sets pic_name, so it must follow the
        // copy above: "C01" first gives CID_C01 and then CID_CHR_STAND_C01. Without a match
        // pic_name and sd_flag keep their old values.
        const int row = evt_stand_find(a[0].c_str());
        if (row >= 0)
            evt.sd_flag = a[0].compare(0, 2, "SD") == 0 ? 1 : 0;
        evt.pic_slot = picture_slot(id);
        return;
    }
    if (id >= CMD_SD_FIRST && id <= CMD_SDR_DETH && id != CMD_SDZ_OFF) {
        // Ids from the command table, grouped by side: this list holds the left-hand commands,
        // such as LSDL (23) and SDL_DETH (38), the next one the middle ones. An id in neither
        // list, such as SDR (30), keeps slot 3, set below as the default.
        static const int left[] = {23, 26, 28, 31, 34, 38};
        static const int mid[] = {24, 29, 33, 37};
        evt.sd_size = 0;
        evt.sd_row = 3;
        evt.pic_slot = 3;
        for (int v : left)
            if (v == id)
                evt.pic_slot = 1;
        for (int v : mid)
            if (v == id)
                evt.pic_slot = 2;
        // Ids 23 to 27 are the commands that show an LSD picture; size 1 sets them apart from the
        // SD ones.
        if (id <= 27)
            evt.sd_size = 1;
        if (id == 26 || id == 27 || id == 31 || id == 32)
            evt.sd_row = 2;
        return;
    }
    switch (id) {
    case CMD_CFL:
        evt.cfl_r = uint8_t(read_num(a[0]));
        evt.cfl_g = uint8_t(read_num(a[1]));
        evt.cfl_b = uint8_t(read_num(a[2]));
        // Only a missing fourth field gives 30; a written 0 stays 0, unlike in the WFL commands
        // below.
        evt.flash_time = a.n >= 4 ? read_num(a[3]) : 30;
        evt.pic_slot = 3;
        break;
    case CMD_WFL: case CMD_WFL_SPD: case CMD_WHITE_IN: case CMD_WHITE_OUT:
        evt.flash_time = duration_or(read_num(a[0]), 30);
        break;
    case CMD_BGM: case CMD_BGM_FADE_IN:
        // This name takes the number kept in the save, or 0 without a save. The value is copied
        // out because the save is addressed as bytes.
        if (a[0] == "ワールド") {
            const uint8_t* s = evt_save();
            int32_t v = 0;
            if (s)
                std::memcpy(&v, s + SAVE_WORLD_BGM_DW * 4, 4);
            evt.bgm_no = v;
        } else {
            evt.bgm_no = evt_bgm_no_get(a[0].c_str());
            // 0 means the table gave no number, so the extension table is tried: "PARTY_TUTO"
            // gives 47.
            if (evt.bgm_no == 0) {
                const int x = evt_ext_find(a[0].c_str());
                if (x > 0)
                    evt.bgm_no = x;
            }
        }
        break;
    case CMD_WORLD_BGM:
        evt.bgm_no = evt_bgm_no_get(a[0].c_str());
        break;
    case CMD_SE: case CMD_SE_WAIT: case CMD_SE_LP_ON:
        if (const char* label = evt_se_find(a[0].c_str()))
            copy_text(evt.se_label, sizeof evt.se_label, label);
        break;
    case CMD_MSE:
        if (const char* label = evt_se_find(a[0].c_str()))
            fx_queue(1, 1, 0, label, line);
        break;
    case CMD_MWCG: case CMD_MXCG: {
        char label[EVT_LABEL_TEXT];
        evt_pic_label(a[0].c_str(), label, sizeof label);
        fx_queue(2, id == CMD_MWCG ? 2 : 3, 30, label, line);
        break;
    }
    case CMD_MWFL:
        fx_queue(2, 4, duration_or(read_num(a[0]), 30), nullptr, line);
        break;
    case CMD_ALPHA_SET:
        evt.alpha_time = duration_or(read_num(a[0]), 60);
        evt.alpha_rec = 1;
        evt.alpha_cnt = 0;
        break;
    case CMD_WAIT:
        evt.wait_time = read_num(a[0]);
        break;
    case CMD_SEL: case CMD_VSEL: case CMD_KEN_MAKE: {
        // Every row starts empty, so no text of an earlier choice shows. The
        // ten-row marker keeps its rows from itself on empty but choosable:
        // a window whose rows could not be chosen would wait for ever.
        const fields opts(args, EVT_SEL_MAX);
        std::memset(evt.sel_text, 0, sizeof evt.sel_text);
        std::memset(evt.sel_enable, 0, sizeof evt.sel_enable);
        evt.sel_cnt = 0;
        for (int i = 0; i < opts.n; ++i) {
            if (opts[i] == "嫁選択ＲＵ３Ａ") {
                evt.sel_cnt = 10;
                break;
            }
            // A long row is cut between characters. "YES:NO" fills rows 0 and 1 and leaves sel_cnt
            // at 2.
            sjis_cut_copy(evt.sel_text[i], EVT_SEL_TEXT, opts[i].data(), opts[i].size());
            evt.sel_cnt = i + 1;
        }
        for (int i = 0; i < evt.sel_cnt; ++i)
            evt.sel_enable[i] = 1;
        evt.sel_line = evt.line;
        // Branch and answer start equal, so mes_branch_masked lets lines through until one of them
        // changes.
        evt.vsel_branch = -1;
        evt.vsel_answer = -1;
        break;
    }
    case CMD_VSEL_EX:
        evt.vsel_ex = 1;
        break;
    case CMD_VEND:
        evt.vsel_open = 0;
        break;
    case CMD_FSEL: {
        // An absent argument is treated as an unknown flag, which is only logged; a number at or
        // above EVT_FLAG_MAX is a script error. Both leave fsel_flag at -1, and mes_branch_masked
        // then ignores the FSEL choice.
        const int f = a.n > 0 ? mes_flag_find(a[0].c_str()) : -1;
        if (f < 0) {
            DebugPrintf("fsel_err:%d %s\n", a.n, a[0].c_str());
            evt.fsel_flag = -1;
        } else if (f >= EVT_FLAG_MAX) {
            evt_script_error("flag number 128 or more", line);
            evt.fsel_flag = -1;
        } else {
            evt.fsel_flag = f;
        }
        // The value is copied at the FSEL line, and mes_branch_masked compares this copy, not the
        // save.
        evt.fsel_value = flag_byte(evt.fsel_flag);
        evt.fsel_open = 1;
        break;
    }
    case CMD_FSEL_ON:
        evt.fsel_mode = EVT_FSEL_ON;
        break;
    case CMD_FSEL_OFF:
        evt.fsel_mode = EVT_FSEL_OFF;
        break;
    case CMD_FEND:
        evt.fsel_open = 0;
        break;
    case CMD_PEND:
        evt.psel_open = 0;
        break;
    case CMD_EVENT_FLAG_ON: case CMD_EVENT_FLAG_OFF: case CMD_EVENT_FLAG_END: {
        // A name missing from the flag table may be an extension name, such as RU_EVLP2 (49); -1
        // is left when neither table has it.
        int f = mes_flag_find(a[0].c_str());
        if (f < 0)
            f = evt_ext_find(a[0].c_str());
        evt.flag_no = f;
        break;
    }
    case CMD_CALL: case CMD_M_ADD: case CMD_WORK_MES: case CMD_NEXT_MES:
        evt.target_evt = mes_label_find(a[0].c_str());
        break;
    case CMD_EXT: case CMD_WORLD_MAP:
        evt.ext_id = evt_ext_find(a[0].c_str());
        break;
    case CMD_GOLD_ADD: case CMD_GOLD_SUB:
        evt.amount = read_num(a[0]);
        break;
    case CMD_COM_RETRY:
        evt.retry = 1;
        break;
    case CMD_SITA_CG_ON:
        evt.below = 1;
        break;
    case CMD_UE_CG_ON:
        evt.above = 1;
        break;
    case CMD_ENDING1: case CMD_ENDING1_B: case CMD_ENDING1_C:
        evt.ending = 1;
        break;
    // 4, 213 and 291 are ENDING2 and its RU3B and RU3C forms in the command table; the GAME and
    // RU3A names share 4.
    case 4: case 213: case 291:
        evt.ending = 2;
        break;
    case CMD_ENDING3: case CMD_ENDING3_B: case CMD_ENDING3_C:
        evt.ending = 3;
        break;
    case CMD_SHOP:
        evt.shop = 1;
        break;
    default:
        // The numbered commands need consecutive ids: VSEL_2 (271) less VSEL_0 (269) gives branch
        // 2, and FSEL_7 (285) less FSEL_0 (278) gives the value 7.
        if (id >= CMD_VSEL_0 && id <= CMD_VSEL_3)
            evt.vsel_branch = id - CMD_VSEL_0;
        else if (id >= CMD_FSEL_0 && id <= CMD_FSEL_9) {
            evt.fsel_mode = EVT_FSEL_VALUE;
            evt.fsel_mode_value = id - CMD_FSEL_0;
        } else if (id >= CMD_PSEL && id <= CMD_PSEL_LES2) {
            // PSEL to PSEL_LES2 (227 to 235) open the block. Branch and answer start equal at -1,
            // so the block masks nothing until they differ; sel_cnt 0 drops the rows of the last
            // choice.
            evt.psel_open = 1;
            evt.psel_line = evt.line;
            evt.psel_branch = -1;
            evt.psel_answer = -1;
            evt.sel_cnt = 0;
        }
        break;
    }
}

}  // namespace

// The save record seen as bytes, so flags and numbers can be read by offset. The readers here test
// it for null first.
uint8_t* evt_save() { return reinterpret_cast<uint8_t*>(save_rec); }

void evt_script_error(const char* reason, const char* line_text)
{
    ++evt_script_error_count;
    if (evt_script_error_sink) {
        evt_script_error_sink(reason, line_text ? line_text : "");
        return;
    }
    // The place is taken from evt, so evt_no and line must still be those of the line being
    // parsed. evt.line counts from 0 and is printed from 1.
    const mesx_ent e = mesx_get(evt.evt_no);
    const char* file = e.slot == 1 ? MES_LABEL_01 : e.slot == 0 ? MES_LABEL_00 : "DID_MES";
    char head[256];
    std::snprintf(head, sizeof head, "%s: %s line %d: %s: ", file, mes_evt_label(evt.evt_no), evt.line + 1,
                  reason);
    const std::string text = line_text ? line_text : "";
    g_last_error = head + text;
    // stderr gets UTF-8, while the log and g_last_error keep the line's Shift-JIS bytes. The text
    // is passed as an argument, since a % in it would otherwise be read as a format.
    std::fprintf(stderr, "%s%s\n", head, cp932_to_utf8(text).c_str());
    LogTxtPrintf("%s\n", g_last_error.c_str());
}

const char* evt_script_error_last() { return g_last_error.c_str(); }

// Gives a row index, not an id. The match is exact, including case.
int mes_cmd_find(const char* name)
{
    for (int i = 0; mes_cmd_tbl[i].id != -1; ++i)
        if (std::strcmp(mes_cmd_tbl[i].name, name) == 0)
            return i;
    return -1;
}

// Where names share an id the first row answers: 6 gives BG, not BG_ON.
const char* mes_cmd_name(int id)
{
    for (int i = 0; mes_cmd_tbl[i].id != -1; ++i)
        if (mes_cmd_tbl[i].id == id)
            return mes_cmd_tbl[i].name;
    return "";
}

// Besides finding the row, it writes the label and name into evt, so it is no plain query;
// evt_pic_label does the same lookup without that effect.
int evt_stand_find(const char* name)
{
    if (!name || !evt_stand_tbl[0].label[0])
        return -1;
    for (int i = 0; evt_stand_tbl[i].label[0]; ++i)
        if (std::strcmp(evt_stand_tbl[i].name, name) == 0) {
            copy_text(evt.pic_label, sizeof evt.pic_label, evt_stand_tbl[i].label);
            copy_text(evt.pic_name, sizeof evt.pic_name, evt_stand_tbl[i].name);
            return i;
        }
    return -1;
}

// 0 is the result for an unknown name as well as for no music, so callers cannot tell the two
// apart.
int evt_bgm_no_get(const char* name)
{
    if (!name)
        return 0;
    // These names have fixed numbers and are tested before the table.
    for (const char* s : {"ＰＱ＿エロ", "ＬＸ＿エロ", "ＴＸ＿エロ", "ＷＤ＿エロ"})
        if (std::strcmp(name, s) == 0)
            return 9;
    if (std::strcmp(name, "ＷＤ＿エロ２") == 0)
        return 14;
    for (int i = 1; i < EVT_BGM_SLOTS; ++i)
        if (evt_bgm_tbl[i] && evt_bgm_tbl[i][0] && std::strcmp(evt_bgm_tbl[i], name) == 0)
            return i;
    return 0;
}

int evt_ext_find(const char* name)
{
    if (!name)
        return -1;
    for (int i = 0; evt_ext_tbl[i].id != -1; ++i)
        if (std::strcmp(evt_ext_tbl[i].name, name) == 0)
            return evt_ext_tbl[i].id;
    return -1;
}

const char* evt_se_find(const char* name)
{
    if (!name)
        return nullptr;
    for (int i = 0; evt_se_tbl[i].label[0]; ++i)
        if (std::strcmp(evt_se_tbl[i].name, name) == 0)
            return evt_se_tbl[i].label;
    return nullptr;
}

// The first matching row supplies the label; a name with no row becomes CID_ plus the name. name
// must not be null, since strcmp reads it.
void evt_pic_label(const char* name, char* out, int cap)
{
    for (int i = 0; evt_stand_tbl[i].label[0]; ++i)
        if (std::strcmp(evt_stand_tbl[i].name, name) == 0) {
            copy_text(out, cap, evt_stand_tbl[i].label);
            return;
        }
    char label[EVT_LABEL_TEXT];
    std::snprintf(label, sizeof label, "CID_%s", name);
    copy_text(out, cap, label);
}

// True when the current line stands in a branch not taken. The three kinds of block are tested
// independently, so an FSEL block inside an open VSEL block needs both to agree.
bool mes_branch_masked()
{
    if (evt.fsel_open && evt.fsel_flag > 0) {
        const int v = evt.fsel_value;
        switch (evt.fsel_mode) {
        case EVT_FSEL_VALUE:
            // With fsel_value 3, an FSEL_2 branch is masked and an FSEL_3 branch runs.
            if (v != evt.fsel_mode_value)
                return true;
            break;
        case EVT_FSEL_OFF:
            if (v != 0)
                return true;
            break;
        case EVT_FSEL_ON:
            if (v == 0)
                return true;
            break;
        default: break;
        }
    }
    if (evt.vsel_open && evt.vsel_branch != evt.vsel_answer)
        return true;
    if (evt.psel_open && evt.psel_branch != evt.psel_answer)
        return true;
    return false;
}

namespace {

// The command table's row of the command name text[0, length), or -1.
int name_row(const char* text, size_t length) { return mes_cmd_find(std::string(text, length).c_str()); }

}  // namespace

// A look at a line that leaves evt alone: it neither checks the mask nor reports errors, and gives
// -1 for text, #END and unknown commands.
int mes_line_cmd(const char* line, std::string* first_arg)
{
    if (!line || line[0] != '#' || (std::strncmp(line, "#END", 4) == 0 && line[4] != 'I'))
        return -1;
    const char* text = line + 1;
    const char* colon = std::strchr(text, ':');
    const int row = name_row(text, colon ? size_t(colon - text) : std::strlen(text));
    if (row < 0)
        return -1;
    if (first_arg)
        *first_arg = colon ? fields(colon + 1)[0] : std::string();
    return mes_cmd_tbl[row].id;
}

// Returns the id of an accepted command after storing its arguments, 2 for a text line, and 0 for
// null, #END, a masked command or an error, so 0 alone does not tell the caller which of these it
// was.
int mes_parse(const char* line)
{
    if (!line)
        return 0;
    // Taken before read_args changes any branch state, so a line is judged by what earlier lines
    // left.
    const bool masked = mes_branch_masked();
    // A text line gives 2 even in a masked branch; the mask is applied here to commands only.
    if (line[0] != '#')
        return 2;
    if (std::strncmp(line, "#END", 4) == 0 && line[4] != 'I')
        return 0;
    const char* text = line + 1;
    // A colon is looked for in the first 1024 bytes only. One further on is not found, so name_len
    // becomes the whole length and the limit below refuses it.
    const char* colon = static_cast<const char*>(std::memchr(text, ':', strnlen(text, 1024)));
    const size_t name_len = colon ? size_t(colon - text) : std::strlen(text);
    const size_t args_len = colon ? std::strlen(colon + 1) : 0;
    if (name_len > 1023 || args_len > 4095) {
        if (!masked)
            evt_script_error(name_len > 1023 ? "command name longer than 1023 bytes"
                                             : "argument text longer than 4095 bytes",
                             line);
        return 0;
    }
    const int row = name_row(text, name_len);
    if (row < 0) {
        DebugPrintf("err:mesbuf %s\n", line);
        if (!masked)
            evt_script_error("unknown command", line);
        return 0;
    }
    const mes_cmd& c = mes_cmd_tbl[row];
    // Branch commands have mask 0 and go on: in a masked FSEL_1 part, FSEL_2 still runs and sets
    // the value that can unmask the lines after it.
    if (masked && c.mask) {
        DebugPrintf("##mask_flag <%s>\n", line);
        return 0;
    }
    read_args(c.id, colon ? std::string(colon + 1) : std::string(), line);
    return c.id;
}
