// Writer of the master parameter file.
#include "tools/lib/para2_writer.h"

#include <cstring>
#include <stdexcept>

namespace {

// Builds the master parameter file in memory. A para2_writer owns three row tables whose sizes are
// fixed at construction; chr(), waza() and item() check an id and hand back a small builder that
// refers straight to the stored row. Each setter writes into that row at once and returns the
// builder, so calls chain and nothing has to be committed. Text lengths, array indices and
// byte-sized values are checked and throw std::invalid_argument, while plain int fields are stored
// as given. build() then copies the header and the raw rows into one image and leaves the tables
// unchanged.
template <size_t N>
void put_field(char (&field)[N], const std::string& text, const char* what)
{
    // The length is in bytes, so a two-byte Shift-JIS character counts twice. Equality is refused
    // as well, which keeps room for a terminating zero: a 16-byte field takes at most 15 bytes.
    if (text.size() >= N)
        throw std::invalid_argument(std::string(what) + " of " + std::to_string(text.size()) +
                                    " bytes does not fit in " + std::to_string(N - 1));
    // Clearing the whole field first ends the text with a zero and removes the tail of a longer
    // text set earlier: "xy" written over "abcdef" leaves no "cdef" in the file.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
}

// The range is half open: a count of 8 accepts 0 to 7, and the message names those same bounds.
// Callers run it before touching the row, so a refused index changes nothing.
void check_index(int i, int count, const char* what)
{
    if (i < 0 || i >= count)
        throw std::invalid_argument(std::string(what) + " " + std::to_string(i) +
                                    " is outside 0.." + std::to_string(count - 1));
}

uint8_t to_byte(int v, const char* what)
{
    // The check has to come before the cast, which would otherwise wrap silently: 256 would be
    // stored as 0 and -1 as 255.
    if (v < 0 || v > 255)
        throw std::invalid_argument(std::string(what) + " " + std::to_string(v) + " is not a byte");
    return static_cast<uint8_t>(v);
}

}  // namespace

// --- skill level block

para2_waza_lv_builder& para2_waza_lv_builder::desc(const std::string& text)
{
    put_field(lv_.desc, text, "level description");
    return *this;
}
para2_waza_lv_builder& para2_waza_lv_builder::lv_val(int v) { lv_.lv_val = v; return *this; }
para2_waza_lv_builder& para2_waza_lv_builder::interval(int turns) { lv_.interval = turns; return *this; }
para2_waza_lv_builder& para2_waza_lv_builder::line(int i, int code, int val_a, int val_b, int w3, int w4)
{
    check_index(i, PARA2_LINES, "effect line");
    // Replaces the whole line, so a second call for the same i keeps nothing of the first; w3 and
    // w4 return to 0 when left out, and the sixth word is always 0.
    lv_.line[i] = para2_line{code, val_a, val_b, w3, w4, 0};
    return *this;
}
para2_waza_lv_builder& para2_waza_lv_builder::param(int i, int v)
{
    check_index(i, 32, "parameter word");
    lv_.param[i] = v;
    return *this;
}

// --- skill row

para2_waza_builder& para2_waza_builder::name(const std::string& text)
{
    put_field(row_.name, text, "skill name");
    return *this;
}
para2_waza_builder& para2_waza_builder::kind(int k) { row_.kind = to_byte(k, "skill kind"); return *this; }
para2_waza_builder& para2_waza_builder::type(int t) { row_.type = to_byte(t, "skill type"); return *this; }
para2_waza_builder& para2_waza_builder::timing(int c) { row_.timing = to_byte(c, "timing code"); return *this; }
para2_waza_builder& para2_waza_builder::target(int t) { row_.target = t; return *this; }
para2_waza_builder& para2_waza_builder::prio(int p) { row_.prio = p; return *this; }
para2_waza_builder& para2_waza_builder::use_pct(int normal, int own_riichi, int other_riichi)
{
    row_.use_pct[0] = normal;
    row_.use_pct[1] = own_riichi;
    row_.use_pct[2] = other_riichi;
    return *this;
}
// Shares the mst_w array with speech_line(), which fills element 1; mst_w0() sets a separate field
// despite the similar name.
para2_waza_builder& para2_waza_builder::sound(int se_no) { row_.mst_w[0] = se_no; return *this; }
para2_waza_builder& para2_waza_builder::speech_line(int line_no) { row_.mst_w[1] = line_no; return *this; }
para2_waza_builder& para2_waza_builder::cost_class(int c) { row_.cost_class = c; return *this; }
para2_waza_builder& para2_waza_builder::icon(int icon_no) { row_.icon_no = icon_no; return *this; }
para2_waza_builder& para2_waza_builder::icon_row(int r) { row_.icon_row = r; return *this; }
para2_waza_builder& para2_waza_builder::disp_cat(int c) { row_.disp_cat = c; return *this; }
para2_waza_builder& para2_waza_builder::table_icon(int cell) { row_.table_icon = cell; return *this; }
para2_waza_builder& para2_waza_builder::job_teach(bool on) { row_.job_teach = on ? 1 : 0; return *this; }
para2_waza_builder& para2_waza_builder::mst_w0(int v) { row_.mst_w0 = v; return *this; }
para2_waza_builder& para2_waza_builder::wait0(int v) { row_.wait0 = v; return *this; }
para2_waza_builder& para2_waza_builder::mst_b1(int v) { row_.mst_b1 = to_byte(v, "master byte"); return *this; }
para2_waza_builder& para2_waza_builder::mst_b2(int v) { row_.mst_b2 = to_byte(v, "master byte"); return *this; }
// The result refers to the level block inside the row, not to this builder, so it stays usable
// after a temporary skill builder is gone. Its setters return the level builder, so skill setters
// must come before level() in a chain.
para2_waza_lv_builder para2_waza_builder::level(int lv)
{
    check_index(lv, PARA2_LEVELS, "skill level");
    return para2_waza_lv_builder(row_.lv[lv]);
}

// --- character row

para2_chr_builder& para2_chr_builder::reward_base(int difficulty, int v)
{
    check_index(difficulty, 8, "difficulty");
    row_.reward_base[difficulty] = v;
    return *this;
}
para2_chr_builder& para2_chr_builder::cpu_vals(int difficulty, int v1, int v2, int v3)
{
    // One check covers all three arrays, and it precedes the writes so a bad difficulty cannot
    // leave them half updated.
    check_index(difficulty, 8, "difficulty");
    row_.cpu_val1[difficulty] = v1;
    row_.cpu_val2[difficulty] = v2;
    row_.cpu_val3[difficulty] = v3;
    return *this;
}
para2_chr_builder& para2_chr_builder::teki_item(int item) { row_.teki_item = item; return *this; }
para2_chr_builder& para2_chr_builder::ex_ability(int id) { row_.ex_ability = id; return *this; }
para2_chr_builder& para2_chr_builder::stat_weight(int stat, int v)
{
    check_index(stat, 7, "mahjong stat");
    row_.stat_weight[stat] = v;
    return *this;
}
para2_chr_builder& para2_chr_builder::job(int stat, int base, int grow)
{
    check_index(stat, 5, "job stat");
    row_.job_base[stat] = base;
    row_.job_grow[stat] = grow;
    return *this;
}
para2_chr_builder& para2_chr_builder::base_a(int i, int v)
{
    check_index(i, 3, "base stat");
    row_.base_a[i] = v;
    return *this;
}
para2_chr_builder& para2_chr_builder::base_b(int i, int v)
{
    check_index(i, 4, "base stat");
    row_.base_b[i] = v;
    return *this;
}
para2_chr_builder& para2_chr_builder::charge_base(int v) { row_.charge_base = v; return *this; }
para2_chr_builder& para2_chr_builder::rec_w(int v0, int stop_rate)
{
    row_.rec_w[0] = v0;
    row_.rec_w[1] = stop_rate;
    return *this;
}
// The second and third arguments go side by side into add_stat7: stat7 in element 0, stat8 in
// element 1.
para2_chr_builder& para2_chr_builder::add_stats(int stat3, int stat7, int stat8, int stat11)
{
    row_.add_stat3 = stat3;
    row_.add_stat7[0] = stat7;
    row_.add_stat7[1] = stat8;
    row_.add_stat11 = stat11;
    return *this;
}

// --- item row

para2_item_builder& para2_item_builder::name(const std::string& text)
{
    put_field(row_.name, text, "item name");
    return *this;
}
para2_item_builder& para2_item_builder::desc(const std::string& text)
{
    put_field(row_.desc, text, "item description");
    return *this;
}
para2_item_builder& para2_item_builder::type(int t) { row_.type = t; return *this; }
para2_item_builder& para2_item_builder::icon(int n) { row_.icon = n; return *this; }
para2_item_builder& para2_item_builder::rank(int r) { row_.rank = r; return *this; }
para2_item_builder& para2_item_builder::kind(int k) { row_.kind = k; return *this; }
para2_item_builder& para2_item_builder::price(int p) { row_.price = p; return *this; }
para2_item_builder& para2_item_builder::sell(int s) { row_.sell = s; return *this; }
para2_item_builder& para2_item_builder::stat(int k, int v)
{
    check_index(k, 18, "stat kind");
    row_.stat[k] = v;
    return *this;
}
// A row holds a single selector and value pair, so a later call replaces the earlier one.
para2_item_builder& para2_item_builder::extra(int selector, int v)
{
    row_.ex_sel = selector;
    row_.ex_val = v;
    return *this;
}
para2_item_builder& para2_item_builder::waza(int i, int waza_id)
{
    check_index(i, 4, "granted skill");
    row_.waza[i] = waza_id;
    return *this;
}

// --- file

para2_writer::para2_writer(int chr_rows, int waza_rows, int item_rows)
{
    // Tested before the resizes, because a negative count converted to the vector's unsigned size
    // would become enormous.
    if (chr_rows < 1 || waza_rows < 1 || item_rows < 1)
        throw std::invalid_argument("every master table needs its row 0");
    // The tables are not resized after this, which keeps the references held by builders valid as
    // long as the writer lives. Rows that are never set are still written, so an id is also its
    // row's position in the file.
    chr_.resize(chr_rows);
    waza_.resize(waza_rows);
    item_.resize(item_rows);
}

para2_chr_builder para2_writer::chr(int chr_id)
{
    check_index(chr_id, static_cast<int>(chr_.size()), "character id");
    return para2_chr_builder(chr_[chr_id]);
}

para2_waza_builder para2_writer::waza(int waza_id)
{
    check_index(waza_id, static_cast<int>(waza_.size()), "skill id");
    return para2_waza_builder(waza_[waza_id]);
}

para2_item_builder para2_writer::item(int item_row)
{
    check_index(item_row, static_cast<int>(item_.size()), "item row");
    return para2_item_builder(item_[item_row]);
}

bytes_t para2_writer::build() const
{
    const size_t chr_bytes = chr_.size() * sizeof(para2_chr);
    const size_t waza_bytes = waza_.size() * sizeof(para2_waza);
    const size_t item_bytes = item_.size() * sizeof(para2_item);
    para2_head head{};
    // Offsets count from the start of the file, each being the previous table's offset plus its
    // size. With 2 character rows, the skills start at sizeof(para2_head) + 2 * sizeof(para2_chr).
    head.chr_cnt = static_cast<uint32_t>(chr_.size());
    head.chr_ofs = sizeof(para2_head);
    head.waza_cnt = static_cast<uint32_t>(waza_.size());
    head.waza_ofs = static_cast<uint32_t>(head.chr_ofs + chr_bytes);
    head.item_cnt = static_cast<uint32_t>(item_.size());
    head.item_ofs = static_cast<uint32_t>(head.waza_ofs + waza_bytes);

    bytes_t out;
    out.reserve(sizeof head + chr_bytes + waza_bytes + item_bytes);
    // The order of these writes must match the offsets above. Rows go out as they lie in memory,
    // so changing a row struct's layout changes the file format too.
    put_bytes(out, &head, sizeof head);
    put_bytes(out, chr_.data(), chr_bytes);
    put_bytes(out, waza_.data(), waza_bytes);
    put_bytes(out, item_.data(), item_bytes);
    return out;
}
