// The player's turn command window (see turn_cmd.h).
#include "table/turn_cmd.h"

#include <cstring>

#include "app/se.h"
#include "mahjong/naki.h"
#include "mahjong/ru3_sys.h"
#include "match/mjgamechr.h"
#include "platform/input_words.h"
#include "table/talk_info.h"

// Offers the player the moves open on this turn and reports the one chosen. turn_cmd_open collects
// the list and shows it, then turn_cmd_ctrl is called once a frame until it returns something
// other than TURN_CMD_NONE. The list and cursor live in g_turn_cmd, while the picture is borrowed
// from the shared info window.
turn_cmd_rec g_turn_cmd;

namespace {

constexpr uint32_t BTN_UP = 0x1;
constexpr uint32_t BTN_DOWN = 0x2;

const char* cmd_label(int c)
{
    switch (c) {
    case TURN_CMD_TSUMO: return "ツモ";
    case TURN_CMD_RIICHI: return "リーチ";
    case TURN_CMD_KAN: return "カン";
    default: return "パス";
    }
}

// The window's text: one line per command, the cursor's marked.
void show()
{
    char text[TALK_INFO_TEXT] = "";
    for (int i = 0; i < g_turn_cmd.cnt; ++i) {
        std::strncat(text, i == g_turn_cmd.cur ? "→" : "　", sizeof text - std::strlen(text) - 1);
        std::strncat(text, cmd_label(g_turn_cmd.item[i]), sizeof text - std::strlen(text) - 1);
        if (i + 1 < g_turn_cmd.cnt)
            std::strncat(text, "CR", sizeof text - std::strlen(text) - 1);
    }
    // The info window ignores a new text while it is open, so each cursor move closes and reopens
    // it.
    talk_info_draw_off();
    talk_info_draw_on(text, 0);
}

}  // namespace

int turn_cmd_list(mjgamechr* a, int32_t out[TURN_CMD_MAX])
{
    int n = 0;
    if (a && a->seat) {
        seat_rec* s = a->seat;
        if (tumochk(s) && !naki_off_chk(a))
            out[n++] = TURN_CMD_TSUMO;
        if (ritichk(s))
            out[n++] = TURN_CMD_RIICHI;
        // kanchk must run first, since it fills the candidates that kouho_cnt counts.
        if (kanchk(s) && s->kouho_cnt > 0)
            out[n++] = TURN_CMD_KAN;
    }
    out[n++] = TURN_CMD_PASS;
    return n;
}

bool turn_cmd_open(mjgamechr* a)
{
    turn_cmd_close();
    turn_cmd_rec r{};
    r.cnt = turn_cmd_list(a, r.item);
    if (r.cnt <= 1)
        return false;
    r.open = 1;
    g_turn_cmd = r;
    show();
    return true;
}

int turn_cmd_ctrl()
{
    if (!g_turn_cmd.open)
        return TURN_CMD_PASS;
    const int n = g_turn_cmd.cnt;
    if (g_BtnRepeat & (BTN_UP | BTN_DOWN)) {
        // Adding n - 1 steps back without going negative: with n = 3, up from 0 gives (0 + 2) % 3
        // = 2. Up wins when both are pressed.
        g_turn_cmd.cur = (g_turn_cmd.cur + ((g_BtnRepeat & BTN_UP) ? n - 1 : 1)) % n;
        se_play("SEID_SYS_SEL", 0, SE_KIND_SE);
        show();
    }
    int chosen = TURN_CMD_NONE;
    if (g_BtnTrigger & BTN_DECIDE)
        chosen = g_turn_cmd.item[g_turn_cmd.cur];
    else if (g_BtnTrigger & BTN_CANCEL)
        chosen = TURN_CMD_PASS;
    if (chosen != TURN_CMD_NONE) {
        se_play("SEID_SYS_OK", 0, SE_KIND_SE);
        turn_cmd_close();
    }
    return chosen;
}

void turn_cmd_close()
{
    // Only a command window closes the info box here, so another user's box survives a stray call.
    if (g_turn_cmd.open)
        talk_info_draw_off();
    g_turn_cmd = {};
}
