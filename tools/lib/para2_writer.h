// Writer of the master parameter file "DID_VLT_PARA2_DAT": tables of
// character, skill and item rows built with named field setters, laid out
// header first and the three tables contiguous after it.
//
// Texts are taken as the bytes to store (Shift-JIS; narrow literals already
// are); a text longer than its field is a mistake of the caller and throws
// std::invalid_argument, as do ids outside the tables.
#pragma once

#include <string>
#include <vector>

#include "flow/para2.h"
#include "tools/lib/tool_io.h"

// Recommended table sizes: ids run to 255, skill ids to 1023, item rows to 511.
constexpr int PARA2_CHR_ROWS = 256;
constexpr int PARA2_WAZA_ROWS = 1024;
constexpr int PARA2_ITEM_ROWS = 512;

class para2_waza_lv_builder {
public:
    explicit para2_waza_lv_builder(para2_waza_lv& lv) : lv_(lv) {}
    para2_waza_lv_builder& desc(const std::string& text);
    para2_waza_lv_builder& lv_val(int v);
    para2_waza_lv_builder& interval(int turns);
    // Effect line i (0..7): code, value A (turns; line 0's is the use rate),
    // value B (amount), then the two further words.
    para2_waza_lv_builder& line(int i, int code, int val_a, int val_b, int w3 = 0, int w4 = 0);
    para2_waza_lv_builder& param(int i, int v);

private:
    para2_waza_lv& lv_;
};

class para2_waza_builder {
public:
    explicit para2_waza_builder(para2_waza& row) : row_(row) {}
    para2_waza_builder& name(const std::string& text);
    para2_waza_builder& kind(int k);     // 0..2 free, 3 and 4 NP, 5+ passive
    para2_waza_builder& type(int t);     // skill type 0..160
    para2_waza_builder& timing(int c);   // timing code 0..20
    para2_waza_builder& target(int t);
    para2_waza_builder& prio(int p);
    para2_waza_builder& use_pct(int normal, int own_riichi, int other_riichi);
    para2_waza_builder& sound(int se_no);
    para2_waza_builder& speech_line(int line_no);
    para2_waza_builder& cost_class(int c);
    para2_waza_builder& icon(int icon_no);
    para2_waza_builder& icon_row(int row);
    para2_waza_builder& disp_cat(int c);
    para2_waza_builder& table_icon(int cell);
    para2_waza_builder& job_teach(bool on);
    para2_waza_builder& mst_w0(int v);
    para2_waza_builder& wait0(int v);
    para2_waza_builder& mst_b1(int v);
    para2_waza_builder& mst_b2(int v);
    para2_waza_lv_builder level(int lv);  // 0..15

private:
    para2_waza& row_;
};

class para2_chr_builder {
public:
    explicit para2_chr_builder(para2_chr& row) : row_(row) {}
    para2_chr_builder& reward_base(int difficulty, int v);
    // Team values 1, 2 and 3 of the opponent at a difficulty (value 1 is the
    // computer level).
    para2_chr_builder& cpu_vals(int difficulty, int v1, int v2, int v3);
    para2_chr_builder& teki_item(int item);
    para2_chr_builder& ex_ability(int id);
    para2_chr_builder& stat_weight(int stat, int v);
    para2_chr_builder& job(int stat, int base, int grow);
    para2_chr_builder& base_a(int i, int v);
    para2_chr_builder& base_b(int i, int v);
    para2_chr_builder& charge_base(int v);
    para2_chr_builder& rec_w(int v0, int stop_rate);
    para2_chr_builder& add_stats(int stat3, int stat7, int stat8, int stat11);

private:
    para2_chr& row_;
};

class para2_item_builder {
public:
    explicit para2_item_builder(para2_item& row) : row_(row) {}
    para2_item_builder& name(const std::string& text);
    para2_item_builder& desc(const std::string& text);
    para2_item_builder& type(int t);
    para2_item_builder& icon(int n);
    para2_item_builder& rank(int r);
    para2_item_builder& kind(int k);
    para2_item_builder& price(int p);
    para2_item_builder& sell(int s);
    para2_item_builder& stat(int k, int v);
    para2_item_builder& extra(int selector, int v);
    para2_item_builder& waza(int i, int waza_id);

private:
    para2_item& row_;
};

class para2_writer {
public:
    para2_writer(int chr_rows = PARA2_CHR_ROWS, int waza_rows = PARA2_WAZA_ROWS,
                 int item_rows = PARA2_ITEM_ROWS);
    para2_chr_builder chr(int chr_id);
    para2_waza_builder waza(int waza_id);
    para2_item_builder item(int item_row);
    // The file image: header, then the character, skill and item tables.
    bytes_t build() const;

private:
    std::vector<para2_chr> chr_;
    std::vector<para2_waza> waza_;
    std::vector<para2_item> item_;
};
