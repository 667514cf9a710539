// The start of a hand (draw state 26): the table cleared for the new hand
// and faded in; and the round announcement (draw state 44): the announcer
// names the round and the hand, or the last hand, over the round-name plate
// until the player decides, the voice ends or 1920 units have passed.
#include "app/bgm.h"
#include "app/fade.h"
#include "app/se.h"
#include "app/voice.h"
#include "mahjong/ru3_sys.h"
#include "match/mj_main.h"
#include "platform/input_words.h"
#include "table/hud.h"
#include "table/present.h"
#include "table/serifu.h"
#include "table/table_state.h"
#include "table/table_services.h"

namespace {

constexpr int32_t ANNOUNCE_TIME = 1920;
constexpr int SE_ORAS = 13;
constexpr int32_t VOICE_LAST_HAND = 72;
constexpr int32_t VOICE_ROUND_FIRST = 74;
constexpr int32_t PLATE_LAST_HAND = 6;
// Round-name cells of east 1-4, south 1-4, west 1-4, north 1-4.
constexpr int32_t round_plate[16] = {14, 15, 16, 17, 18, 19, 20, 21, 28, 29, 30, 31, 32, 33, 34, 35};

}  // namespace

koyku_announce koyku_announce_of(int32_t bakaze, int32_t hand_no, int32_t seat_num)
{
    const int32_t wind = bakaze & 3;
    const int32_t hand = hand_no & 3;
    if (wind == 1 && hand == seat_num - 1)
        return {VOICE_LAST_HAND, PLATE_LAST_HAND, 1};
    return {VOICE_ROUND_FIRST + 4 * wind + hand, round_plate[4 * wind + hand], 0};
}

int32_t koyku_st_ctrl(int32_t init)
{
    if (init)
        g_present.step = 0;
    present_timer_tick();
    switch (g_present.step) {
    case 0: {
        const ru3_sys* t = g_mj_client_sys;
        if (!t) {
            g_present.step = -1;
            return 0;
        }
        const koyku_announce a = koyku_announce_of(t->bakaze, t->oya_no, t->seat_num);
        g_present.voice_on = mj_voice(a.voice);
        if (a.last_hand)
            se_sys_play(SE_ORAS);
        rname_draw_on(a.plate);
        g_present.timer = ANNOUNCE_TIME;
        g_present.step = 1;
        return 0;
    }
    case 1:
        if ((g_BtnTrigger & BTN_DECIDE) || g_present.timer <= 0 || (g_present.voice_on && voice_is_end())) {
            voice_stop();
            rname_draw_off();
            g_present.step = -1;
        }
        return 0;
    default:
        return 1;
    }
}

int32_t hand_start_ctrl(int32_t init)
{
    if (init)
        g_present.step = 0;
    if (g_present.step == 0) {
        hand_start_apply();
        g_hud.dora_on = 0;
        g_hud.nokori_on = 0;
        dora_hide();
        hand_draw_all();
        river_draw_all();
        chr_para_draw_all();
        para_draw_set();
        agari_d_off();
        serifu_all_off();
        if (g_mj.set.bgm_no >= 0)
            bgm_play_no(g_mj.set.bgm_no);
        fade_in();
        g_present.step = 1;
        return 0;
    }
    if (g_present.step == 1) {
        // The round announcement after the fade shows its plate with
        // nothing loaded in its frame; asked for here, not in the frame
        // that set the table up and drew it whole.
        rname_ahead();
        g_present.step = 2;
    }
    return fade_state.done ? 1 : 0;
}
