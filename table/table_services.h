// What the match driver and the seats call of the table screen: drawing,
// speech lines, hints, the effect animation, the presentations of the
// referee's draw states and the loading of the table's resources. The
// table screen's modules define them.
//
// Presentation handlers take an init flag (1 on the first frame of a state)
// and answer 0 while they run, nonzero when done.
#pragma once

#include <cstdint>

struct mjgamechr;
struct seat_rec;

// Table resources (textures, layouts, sprites) of the layout (1 two seats,
// 2 four seats), loaded by mj_table_init and released by mj_table_free.
void mj_table_res_load(int32_t layout);
void mj_table_res_free();
// The table screen's work block zeroed (match set-up and exit).
void mj_table_work_clear();

// Panels, hands, rivers, indicators.
void para_draw_init();
void para_draw_end();
void para_draw_set();
void chr_para_draw_all();
void hand_draw(mjgamechr* a);
void hand_draw_all();
void river_draw_all();
void dora_draw();
void v4_ten_sort();
void v4_ten_draw();
void rname_draw_off();
void mjgamechr_draw_init(mjgamechr* a);
void mjgamechr_draw_end(mjgamechr* a);
void auto_tumo_draw(mjgamechr* a);
void auto_btn_draw();
void push_draw_on(mjgamechr* a);
void push_draw_off(mjgamechr* a);

// Windows of the table.
void bafu_init();
void bafu_end();
void talk_info_draw_off();
void agari_d_off();
void selwin_end();

// Speech lines.
void serifu_set_A(mjgamechr* a, int32_t type);
void serifu_set_B(mjgamechr* a, int32_t member);
void serifu_set_B_rand(mjgamechr* a, int32_t flag);
// Per frame: nonzero when the current line has finished.
int32_t serifu_ctrl();
// Nonzero while a line is running.
int32_t serifu_busy();
void serifu_draw_off();
void serifu_all_off();
void serifu_draw_ex_off();

// Battle hints.
void hint_init();
void hint_set(int32_t no);
// Nonzero while a hint runs.
int32_t hint_ctrl();

// The effect animation and the popup manager.
void dam_mng();
void dam_mng_init();
void dam_mng_end();

// Presentations of the referee's draw states.
int32_t hand_start_ctrl(int32_t init);
int32_t koyku_st_ctrl(int32_t init);
int32_t kubari_st_ctrl(int32_t init);
int32_t tumo_draw_ctrl(int32_t init);
int32_t sute_draw_ctrl(int32_t init, int32_t mode);
int32_t waza_serifu_ctrl(int32_t init);
int32_t waza_kouka_mng_draw(int32_t init);
int32_t seat_serifu_ctrl(int32_t init, seat_rec* seat, int32_t line);
// The speech-line type of a tsumo win: 1 for a win on the first draw after
// the riichi while the ippatsu stands, else 5.
int32_t tumo_win_line(const seat_rec* winner);
int32_t naki_kaihi_ctrl(int32_t init, int32_t state);
int32_t agari(int32_t init);
int32_t agari_ten(int32_t init);
int32_t agari_exit_ctrl(int32_t init);
int32_t ryu_draw_ctrl(int32_t init);
int32_t waza_kouka_mng_draw2(int32_t init);
int32_t end_dead_draw_ctrl(int32_t init);
