// Weak no-op stand-ins for the table screen's services (table_services.h)
// that are not built yet. Each definition here is deleted when the table
// screen's own body lands. A stand-in presentation finishes at once, a
// stand-in presentation still runs the state-changing steps of its state
// (table_state.h). A stand-in speech line is finished as soon as it is asked about, and no
// hint ever runs, so a match with these stand-ins plays to its end.
#include "table/table_services.h"

#include "table/table_state.h"

#define TAV_WEAK __attribute__((weak))


TAV_WEAK void para_draw_init() {}
TAV_WEAK void para_draw_end() {}
TAV_WEAK void para_draw_set() {}
TAV_WEAK void chr_para_draw_all() {}
TAV_WEAK void dora_draw() {}
TAV_WEAK void v4_ten_sort() {}
TAV_WEAK void v4_ten_draw() {}
TAV_WEAK void rname_draw_off() {}
TAV_WEAK void auto_tumo_draw(mjgamechr*) {}
TAV_WEAK void auto_btn_draw() {}

TAV_WEAK void bafu_init() {}
TAV_WEAK void bafu_end() {}
TAV_WEAK void talk_info_draw_off() {}
TAV_WEAK void agari_d_off() {}
TAV_WEAK void selwin_end() {}



TAV_WEAK void dam_mng() {}
TAV_WEAK void dam_mng_init() {}
TAV_WEAK void dam_mng_end() {}

TAV_WEAK int32_t hand_start_ctrl(int32_t init)
{
    if (init)
        hand_start_apply();
    return 1;
}
TAV_WEAK int32_t koyku_st_ctrl(int32_t) { return 1; }
TAV_WEAK int32_t kubari_st_ctrl(int32_t init)
{
    if (init)
        kubari_st_apply();
    return 1;
}
TAV_WEAK int32_t tumo_draw_ctrl(int32_t) { return 1; }
TAV_WEAK int32_t sute_draw_ctrl(int32_t, int32_t) { return 1; }
TAV_WEAK int32_t waza_serifu_ctrl(int32_t) { return 1; }
TAV_WEAK int32_t waza_kouka_mng_draw(int32_t init)
{
    if (init)
        waza_kouka_apply();
    return 1;
}
TAV_WEAK int32_t seat_serifu_ctrl(int32_t, seat_rec*, int32_t) { return 1; }
TAV_WEAK int32_t naki_kaihi_ctrl(int32_t, int32_t) { return 1; }
TAV_WEAK int32_t agari(int32_t) { return 1; }
TAV_WEAK int32_t agari_ten(int32_t) { return 1; }
TAV_WEAK int32_t agari_exit_ctrl(int32_t) { return 1; }
TAV_WEAK int32_t ryu_draw_ctrl(int32_t) { return 1; }
