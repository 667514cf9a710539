// The routines of the menu screens and the camp that the menu-mode shell
// runs and closes. Each screen defines its own.
#pragma once

void vs_init();
void vs_main();
void vs_exit();
void p4_init();
void p4_main();
void p4_exit();
void waz_main();
void waz_exit();
void setu_init();
void setu_main();
void setu_exit();
void rank_init();
void rank_main();
void rank_exit();
void sp_init(int variant);
void sp_main();
void sp_exit();
void pp_init(int variant);
void pp_main();
void pp_exit();
void new_init();
void new_main();
void new_exit();
void hcg_main();
void hcg_exit();
// Non-zero when news is pending; the hosts then run info_init, info_main
// until info_done is set, and info_exit.
int info_chk();
extern int info_done;
void info_init();
void info_main();
void info_exit();
void keka_init();
void keka_main();
void keka_exit();
void party_init();
void party_main();
void party_exit();
void root_init();
void root_main();
void root_exit();
void wars_init();
void wars_main();
void wars_exit();
void faq_init();
void faq_main();
void faq_exit();
void st_init();
void st_main();
void st_exit();

// Words of the screens that the shell sets on entering their modes.
extern int waz_built;         // the camp is built
extern int camp_state;        // the camp's frame state (0 build)
extern int hcg_st;            // the ending screen's state
extern int st_state;          // the first selection's state
extern int rank_tier_start;   // the rank screen's starting tier

// The explanation window on an event's text, and its closer (the shell
// closes it on every mode change).
void setu_info_open(int evt_no);
// Shared widgets the shell closes when it frees the menus.
void setu_info_close();
void waza_info_free();
void para_view_free();
void chr_view_close_all();
void popwin_close();
void cgmode_list_set();
