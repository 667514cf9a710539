// The pages of the camp's second half, which the camp's page table names.
#pragma once


// Pages of the camp's second half (ids 4..17).
void camp_hist_init();
void camp_hist_main();
void camp_hist_exit();
void camp_hero_init();
void camp_hero_main();
void camp_hero_exit();
void camp_sirei_init();
void camp_sirei_main();
void camp_sirei_exit();
void camp_mj_init();
void camp_mj_main();
void camp_mj_exit();
void camp_item_init();
void camp_item_main();
void camp_item_exit();
void camp_jin_init();
void camp_jin_main();
void camp_jin_exit();
void camp_buki_init();
void camp_buki_main();
void camp_buki_exit();
void camp_skl_init();
void camp_skl_main();
void camp_skl_exit();
void camp_job_init();
void camp_job_main();
void camp_job_exit();
void camp_fune_init();
void camp_fune_main();
void camp_fune_exit();
