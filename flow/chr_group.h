// The character groups that skill effects count: female, male and the three
// further groups A, B and C, by chr_id.
#pragma once

int chr_female_chk(int chr_id);
int chr_male_chk(int chr_id);
int chr_group_a_chk(int chr_id);
int chr_group_b_chk(int chr_id);
int chr_group_c_chk(int chr_id);
