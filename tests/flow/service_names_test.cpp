// Every operation, table and field the other subsystems use of the game
// flow names here, so the build fails while one is missing. Where another
// part of the system gives the same thing its own name, the line names the
// thing under that name and says which one the users know it by.
#include "app/act_mes.h"
#include "app/bgm.h"
#include "app/boot_services.h"
#include "app/display_switch.h"
#include "app/draw_link.h"
#include "app/draw_link_engine.h"
#include "app/end_roll.h"
#include "app/fade.h"
#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/game_main.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/mem_tag.h"
#include "app/mes_line.h"
#include "app/mes_log.h"
#include "app/rand.h"
#include "app/rend.h"
#include "app/screen_shot.h"
#include "app/se.h"
#include "app/sound_link.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/sys_mes.h"
#include "app/tate_bar.h"
#include "app/tex.h"
#include "app/texfile.h"
#include "app/tga_text.h"
#include "app/vg_font.h"
#include "app/voice.h"
#include "app/waku.h"
#include "app/waku_font.h"
#include "camp/camp_cost.h"
#include "camp/camp_save.h"
#include "flow/chr_group.h"
#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/chr_rec.h"
#include "flow/content.h"
#include "flow/data_label.h"
#include "flow/demo_match.h"
#include "flow/evt_boot.h"
#include "flow/evt_content.h"
#include "flow/evt_run.h"
#include "flow/evt_skip.h"
#include "flow/evt_state.h"
#include "flow/evt_view.h"
#include "flow/gameflag_rec.h"
#include "flow/hensei.h"
#include "flow/info.h"
#include "flow/info_host.h"
#include "flow/info_stand.h"
#include "flow/item.h"
#include "flow/job.h"
#include "flow/keka.h"
#include "flow/keka_scr.h"
#include "flow/match_set.h"
#include "flow/menu_links.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/mes_dat.h"
#include "flow/mes_parse.h"
#include "flow/name_entry.h"
#include "flow/para2.h"
#include "flow/party_rec.h"
#include "flow/rand_deck_b.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/saveload.h"
#include "flow/scene.h"
#include "flow/sort_tbl.h"
#include "flow/team_make.h"
#include "flow/title.h"
#include "flow/unlock.h"
#include "flow/wars_clr.h"
#include "flow/waza_text.h"
#include "flow/waza_type_group.h"
#include "menus/progress.h"
#include "menus/wars_state.h"
#include "menus/win_frame.h"
#include "menus/yesno.h"
#include "match/mj_main.h"
#include "skills/kouka_query.h"
#include "skills/kouka_rate.h"

#include <gtest/gtest.h>

#include <type_traits>

// Turns a list of names into a build-time check: the one test computes nothing and holds no
// expectations, so it passes whenever the program compiles, links and reaches it. Three macros
// cover the three kinds of entry. NAMED takes the address of a function or object, which needs a
// visible declaration and counts as a use that the program must back with a definition. NAMED_TYPE
// and NAMED_FIELD work at compile time alone and need just the headers. Signatures and values are
// not compared, so an operation may change its parameters and still pass here.
#define NAMED(x) static_cast<void>(&(x))
// The comparison itself cannot come out false, since a complete type has a size of at least 1. The
// work is done by sizeof, which refuses to compile for a type that is merely forward declared.
#define NAMED_TYPE(t) static_assert(sizeof(t) > 0)
// The declval call sits inside sizeof and is never evaluated, so no record is built, however large
// it is. The field has to be accessible and must not be a bit-field, which sizeof rejects; its
// type is otherwise free.
#define NAMED_FIELD(t, f) static_cast<void>(sizeof(std::declval<t&>().f))

// An overloaded function cannot stand in a NAMED line: with no target type the compiler cannot
// choose which address is meant, so adding a second overload of a listed name stops this body from
// compiling.
TEST(FlowServices, EveryListedNameExists)
{
    // The list is sorted by the name the users know, not by the name in the macro. That is why
    // g_mj_setting stands between mj_set_vs and mj_up_total, where mj_setting belongs.
    NAMED(abi_bought_chk);
    NAMED(add_ab_chk);
    // The title tests also use a separate array called add_flags; with add_flags[1] set to 1,
    // save_v2_migrate leaves content_b at 1, even when the record was migrated before.
    NAMED_FIELD(gameflag_rec, content_b);  // add_flags
    NAMED_TYPE(btl_member);
    NAMED(buki_cmp);
    NAMED(buki_equip_clear);
    NAMED(buki_equip_ok);
    NAMED(buki_equip_set);
    NAMED(buki_share_sync);
    NAMED(buki_slot_type_ok);
    NAMED(buki_sub_ok);
    NAMED(buki_sub_type_ok);
    NAMED(buki_type_tbl);
    NAMED(buki_unequip_all);
    NAMED(chr_aff_tbl);
    NAMED(chr_cap_calc);
    NAMED(chr_cap_calc_id);
    NAMED(chr_code_tbl);
    NAMED(chr_differ_chk);
    NAMED(chr_extra_waza_tbl);
    // A character record's chr_id has to agree with its index in the save: a slot whose chr[5]
    // holds chr_id 6 is reported as SAVE_DAMAGE_CHR.
    NAMED_FIELD(chr_rec, chr_id);  // chr_id
    NAMED(chr_list_get);
    NAMED(chr_list_get2);
    NAMED(chr_list_get_a);
    NAMED(chr_list_get_all);
    NAMED(chr_list_get_b);
    NAMED(chr_member_make);
    NAMED(chr_name_get);
    NAMED(chr_pair_id);
    NAMED(chr_pair_sync);
    // Callers get the same value before and after the move to the v2 area, though the place read
    // changes: parameter 17 of character 5 stays 6 in the migration test.
    NAMED(chr_para_get);
    NAMED(chr_para_init_get);
    NAMED(chr_para_job_reset);
    NAMED(chr_para_max);
    NAMED(chr_para_set);
    NAMED(chr_para_text);
    // The same object as the chr_code_tbl line above, listed again because it answers to two
    // names; removing either line loses one of them.
    NAMED(chr_code_tbl);  // chr_pic_code
    NAMED(chr_rate_get);
    NAMED_TYPE(chr_rec);
    NAMED(chr_rec_calc);
    NAMED(chr_rec_make);
    // Migration caps what it copies in here: a fought count of 12000 becomes 9999, a loss count of
    // -1 reads as huge and also becomes 9999, and a teki_state of 300 becomes 200.
    NAMED_TYPE(chr_rec_v2);
    NAMED(chr_same_chk);
    NAMED(chr_setu_line1);
    NAMED(chr_setu_line2);
    NAMED(chr_setu_line3);
    NAMED(chr_sp_chk);
    NAMED(chr_waza_list_get);
    // The rate is in tenths of a percent with the fraction dropped: one counted item out of 99
    // gives 1000 / 99 = 10, which is 1.0 percent. A null record gives 0.
    NAMED(item_rate_get);  // clear_rate_get
    NAMED(dl_chk);
    NAMED(entryfree);
    NAMED(evt_main);
    NAMED(evt_mes_init);
    NAMED(evt_mes_wait);
    NAMED(evt_play);
    NAMED(evt_rate_get);
    NAMED(evt_start);
    NAMED(evt_stop);
    NAMED(expert_chk);
    NAMED(fade_cap_end);
    // The title tests read a slot file's bytes directly as this type and expect exactly
    // GAMEFLAG_REC_SIZE of them, so its layout is the file format. Moving or resizing a field
    // changes how existing slots read.
    NAMED_TYPE(gameflag_rec);  // gameflag
    NAMED(gameflag_load);
    NAMED_TYPE(gameflag_v2);
    NAMED(hensei_calc);
    NAMED(hensei_calc_all);
    NAMED(hensei_row_calc);
    NAMED(hensei_set);
    NAMED(info_chk);
    NAMED(info_exit);
    NAMED(info_init);
    NAMED(info_main);
    NAMED(info_mes_off);
    NAMED(info_mes_set);
    NAMED(item_icon_get);
    NAMED(item_info_make);
    NAMED(item_kind_get);
    NAMED(item_list_make);
    NAMED(item_list_sort);
    NAMED(item_name_get);
    NAMED(item_price_row);
    NAMED(item_sell_get);
    NAMED(item_stat_text);
    NAMED(item_type_get);
    NAMED(job_chr_calc);
    NAMED(job_class_name);
    NAMED(job_open_chk);
    NAMED(job_para_calc);
    NAMED(job_point_use);
    NAMED(job_waza_learn_all);
    NAMED_FIELD(gameflag_rec, match_won);  // keka
    NAMED(keka_apply);
    NAMED(kouka_rate);
    NAMED_TYPE(kouka_rec);
    NAMED(menu_enter);
    NAMED(menu_face_set);
    NAMED(menu_mode_change);
    NAMED(menu_money_off);
    NAMED(menu_money_on);
    NAMED(menu_party_mark_clear);
    NAMED(menu_party_mark_set);
    NAMED(menu_party_win_off);
    NAMED(menu_rank_sel_off);
    NAMED(menu_rank_sel_on);
    NAMED(menu_row_off);
    NAMED(menu_scroll_bar_set);
    NAMED(menu_shell);
    NAMED(menu_text_put);
    NAMED(mes_line_split);
    NAMED(mes_log);
    NAMED(mj_default_set);
    NAMED(mj_main);
    NAMED(mj_main_exit);
    NAMED(mj_main_init);
    NAMED(mj_set_p4);
    NAMED(mj_set_vs);
    NAMED(g_mj_setting);  // mj_setting
    NAMED(mj_up_total);
    NAMED(nakama_add);
    NAMED(nakama_add_base);
    NAMED(nakama_join_list_get);
    NAMED(nakama_join_list_get_v2);
    NAMED(nakama_list_get);
    NAMED(nakama_list_get2);
    NAMED(nakama_list_get2_base);
    NAMED(nakama_list_get2_v2);
    // Two user names lead to this one function, so a change made for callers of one also reaches
    // callers of the other.
    NAMED(nakama_list_get2_v2);  // nakama_list_get_v2
    NAMED(nakama_list_with_hero);
    NAMED(nakama_list_with_hero2);
    NAMED(nakama_list_with_hero2_v2);
    NAMED(nakama_list_with_hero_v2);
    NAMED(netabare_chk);
    NAMED(newgame_chr_set);
    NAMED_TYPE(para2_chr);
    NAMED_TYPE(para2_item);
    NAMED_TYPE(para2_waza);
    NAMED(party_add_chk);
    NAMED(party_cur_get);
    NAMED(party_cur_index);
    NAMED(party_cur_set);
    NAMED(party_ex_fix);
    NAMED(party_ex_set);
    // An empty member place holds 0, not -1; add_content_apply turns member 213 into 0 and the
    // second form 184 into its base character 7.
    NAMED_TYPE(party_rec);
    NAMED(party_rec_fix);
    NAMED(rand_get);
    NAMED(save_name_game);
    NAMED(save_name_sys);
    // Holds -1 after a load whose file has vanished, so it must be checked before it is used as a
    // slot number.
    NAMED(save_slot_no);  // save_slot_cur
    NAMED(save_slot_write);
    NAMED(scene_main);
    NAMED(scene_no);
    NAMED(shop_level_get);
    NAMED(sp3_list_get);
    NAMED(sp_list_get_a);
    NAMED(sp_list_get_b);
    NAMED(sp_list_part_a);
    NAMED(sp_list_part_b);
    NAMED(sp_member_tbl);
    NAMED(sp_unlock_get);
    // Kept apart from the save record, yet add_content_apply writes to both: applying the set also
    // marks sys_file.chr_met[16].
    NAMED(sys_file);
    NAMED(tate_bar_ctrl_cur);
    NAMED(tate_bar_init);
    NAMED(teki_evt_get);
    NAMED(teki_known_chk);
    NAMED(teki_list_get);
    NAMED(teki_list_get_v2);
    NAMED(teki_new_chk);
    NAMED(teki_new_clear);
    NAMED(teki_new_entry);
    NAMED(teki_new_entry2);
    NAMED(teki_new_entry2_v2);
    NAMED(teki_new_entry_v2);
    NAMED(teki_para_row_get);  // teki_para_tbl
    NAMED(teki_play_add);
    NAMED(teki_win_count);
    NAMED(teki_win_count_v2);
    NAMED(title_go);
    NAMED(unit_para_get);  // unit_para_tbl
    NAMED(waku_cur_icon_set);
    NAMED(waku_init);
    NAMED(wars_id_chk);
    NAMED(waza_class_get);
    NAMED(waza_cost_class);
    NAMED(waza_cost_tbl);
    NAMED(waza_cost_total);
    NAMED(waza_dict_tbl);
    NAMED(waza_equip_add);
    NAMED(waza_equip_chk);
    NAMED(waza_equip_clear);
    NAMED(waza_equip_del);
    NAMED(waza_kind_tbl);
    NAMED_TYPE(waza_rec);
    NAMED(waza_setu_lines);
    NAMED(waza_setu_text);
    NAMED_TYPE(waza_sub);
    NAMED(waza_taisyo_type);
    NAMED(waza_turn_get);
    NAMED(waza_type_group);
    NAMED(waza_up_tbl);
}
