// The master parameter file: checking the image, keeping it, and the row
// accessors that every other part reads through.
#include "flow/para2.h"

#include <cstring>

#include <vector>

#include "app/filectrl.h"
#include "app/mem_tag.h"
#include "cp932.h"
#include "flow/data_label.h"
#include "platform/log.h"

namespace {

para2_tables g_para2;
void* g_para2_block = nullptr;
uint32_t g_para2_serial = 0;

// All-zero rows answered for an id outside a table.
const para2_chr k_chr_zero{};
const para2_waza k_waza_zero{};
const para2_item k_item_zero{};

bool table_check(ByteReader& r, const char* what, uint32_t count, uint32_t offset, size_t row_size)
{
    if (count == 0)
        return r.fail(std::string(what) + " table has no rows (row 0 must exist)");
    if (offset % 4 != 0)
        return r.fail(std::string(what) + " table offset " + std::to_string(offset) +
                      " is not on a 4-byte boundary");
    const uint64_t bytes = static_cast<uint64_t>(count) * row_size;
    if (offset < sizeof(para2_head) || !r.has(offset, 0) || bytes > r.size() - offset)
        return r.fail(std::string(what) + " table of " + std::to_string(count) + " rows of " +
                      std::to_string(row_size) + " bytes at offset " + std::to_string(offset) +
                      " does not fit in " + std::to_string(r.size()) + " bytes");
    return true;
}

// The largest magnitude a master value that counts or adds may have: no row
// needs more, and sums of a few such values stay far inside 32 bits.
constexpr int32_t VALUE_MAX = 1000000;
// Ability, item and skill ids are kept in 12 bits (an item id's row part).
constexpr int32_t ID_MAX = 4095;

// Checks the fields of every row that index a table or a picture, count or
// add; the first one out of range names its row. Every valid row of the
// master file passes through here at start-up, so a field's label is only
// put together once a value has failed.
class row_check {
public:
    row_check(std::string& why) : why_(why) {}
    // The row being checked, named in a refusal.
    void row(const char* table, uint32_t n, const char* name = nullptr)
    {
        table_ = table;
        n_ = n;
        name_ = name;
        level_ = line_ = -1;
    }
    // The skill level and effect line the following fields belong to (-1: none).
    void at(int level, int line = -1)
    {
        level_ = level;
        line_ = line;
    }
    bool in(const char* field, int64_t v, int64_t lo, int64_t hi, int index = -1)
    {
        if (v >= lo && v <= hi)
            return true;
        fail(field, index, v, lo, hi);
        return false;
    }
    bool value(const char* field, int32_t v, int index = -1) { return in(field, v, -VALUE_MAX, VALUE_MAX, index); }
    template <size_t N>
    bool values(const char* field, const int32_t (&v)[N])
    {
        for (size_t i = 0; i < N; ++i)
            if (!value(field, v[i], int(i)))
                return false;
        return true;
    }

private:
    void fail(const char* field, int index, int64_t v, int64_t lo, int64_t hi)
    {
        why_ = std::string(table_) + " row " + std::to_string(n_);
        // The name in the words of every other message: UTF-8.
        if (name_ && name_[0]) {
            std::string name;
            if (!cp932_to_utf8(std::string_view(name_, strnlen(name_, 40)), name))
                name = "a name that is not Shift-JIS";
            why_ += " (" + name + ")";
        }
        why_ += ": ";
        if (level_ >= 0)
            why_ += "level " + std::to_string(level_) + " ";
        if (line_ >= 0)
            why_ += "line " + std::to_string(line_) + " ";
        why_ += field;
        if (index >= 0)
            why_ += " " + std::to_string(index);
        why_ += " " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi);
    }

    std::string& why_;
    const char* table_ = "";
    uint32_t n_ = 0;
    const char* name_ = nullptr;
    int level_ = -1;
    int line_ = -1;
};

bool waza_row_ok(row_check& c, const para2_waza& w)
{
    if (!c.in("type", w.type, 0, 160) || !c.in("timing", w.timing, 0, 20) ||
        !c.in("display category", w.disp_cat, 0, 18) || !c.in("cost class", w.cost_class, 0, 6) ||
        !c.in("icon row", w.icon_row, 0, 9999) || !c.in("icon number", w.icon_no, 0, 9999) ||
        !c.in("table icon", w.table_icon, 0, 9999) || !c.value("priority", w.prio) ||
        !c.value("target", w.target) || !c.value("word 83", w.mst_w0) || !c.value("word 84", w.wait0) ||
        !c.values("entry word", w.mst_w))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!c.in("use chance", w.use_pct[i], 0, 100, i))
            return false;
    for (int l = 0; l < PARA2_LEVELS; ++l) {
        const para2_waza_lv& lv = w.lv[l];
        c.at(l);
        if (!c.value("value", lv.lv_val) || !c.value("interval", lv.interval) || !c.values("parameter", lv.param))
            return false;
        for (int i = 0; i < PARA2_LINES; ++i) {
            const para2_line& e = lv.line[i];
            c.at(l, i);
            if (!c.value("code", e.code) || !c.value("value A", e.val_a) || !c.value("value B", e.val_b) ||
                !c.value("word 3", e.w3) || !c.value("word 4", e.w4))
                return false;
        }
    }
    c.at(-1);
    return true;
}

bool chr_row_ok(row_check& c, const para2_chr& r)
{
    return c.values("reward base", r.reward_base) && c.values("team value 3", r.cpu_val3) &&
           c.values("team value 2", r.cpu_val2) && c.values("team value 1", r.cpu_val1) &&
           c.value("reward item", r.teki_item) && c.in("EX ability", r.ex_ability, 0, ID_MAX) &&
           c.values("stat weight", r.stat_weight) && c.values("job base", r.job_base) &&
           c.values("job growth", r.job_grow) && c.values("base stat", r.base_a) &&
           c.value("charge base", r.charge_base) && c.values("base stat", r.base_b) &&
           c.values("record word", r.rec_w) && c.value("added stat 3", r.add_stat3) &&
           c.values("added stat 7", r.add_stat7) && c.value("added stat 11", r.add_stat11);
}

bool item_row_ok(row_check& c, const para2_item& r)
{
    // The table also holds the abilities and jobs (kinds above 17). Type
    // and rank pick an item's price from tables whose reader checks them.
    if (!c.in("kind", r.kind, 0, 255) || !c.in("icon", r.icon, 0, 9999) ||
        !c.in("price", r.price, 0, 999999) || !c.in("sell value", r.sell, 0, 999999) ||
        !c.values("stat bonus", r.stat) || !c.value("extra bonus kind", r.ex_sel) ||
        !c.value("extra bonus", r.ex_val))
        return false;
    for (int k = 0; k < 4; ++k)
        if (!c.in("granted skill", r.waza[k], 0, ID_MAX, k))
            return false;
    return true;
}

// Every row of the three tables; the reason for the first refusal in why.
bool rows_check(const para2_tables& t, std::string& why)
{
    row_check c(why);
    for (uint32_t n = 0; n < t.waza_cnt; ++n) {
        c.row("skill", n, t.waza[n].name);
        if (!waza_row_ok(c, t.waza[n]))
            return false;
    }
    for (uint32_t n = 0; n < t.chr_cnt; ++n) {
        c.row("character", n);
        if (!chr_row_ok(c, t.chr[n]))
            return false;
    }
    for (uint32_t n = 0; n < t.item_cnt; ++n) {
        c.row("item", n, t.item[n].name);
        if (!item_row_ok(c, t.item[n]))
            return false;
    }
    return true;
}

}  // namespace

bool para2_parse(const uint8_t* data, size_t size, para2_tables& out, std::string& err,
                 const char* name)
{
    ByteReader r(data, size, name ? name : "");
    para2_head head{};
    if (!r.record(head, "header")) {
        err = r.error();
        return false;
    }
    if (reinterpret_cast<uintptr_t>(data) % 4 != 0) {
        r.fail("image is not on a 4-byte boundary");
        err = r.error();
        return false;
    }
    if (!table_check(r, "character", head.chr_cnt, head.chr_ofs, sizeof(para2_chr)) ||
        !table_check(r, "skill", head.waza_cnt, head.waza_ofs, sizeof(para2_waza)) ||
        !table_check(r, "item", head.item_cnt, head.item_ofs, sizeof(para2_item))) {
        err = r.error();
        return false;
    }
    para2_tables t;
    t.base = data;
    t.size = size;
    t.chr = reinterpret_cast<const para2_chr*>(data + head.chr_ofs);
    t.chr_cnt = head.chr_cnt;
    t.waza = reinterpret_cast<const para2_waza*>(data + head.waza_ofs);
    t.waza_cnt = head.waza_cnt;
    t.item = reinterpret_cast<const para2_item*>(data + head.item_ofs);
    t.item_cnt = head.item_cnt;
    std::string why;
    if (!rows_check(t, why)) {
        r.fail(why);
        err = r.error();
        return false;
    }
    out = t;
    return true;
}

namespace {

// Makes the tracked block of `size` bytes the master tables' image: kept
// when it parses (the previous tables let go of), freed when it does not.
bool para2_adopt(void* block, size_t size, std::string& err, const char* name = PARA2_LABEL)
{
    para2_tables tables;
    if (!para2_parse(static_cast<const uint8_t*>(block), size, tables, err, name)) {
        mem_tag_free(block);
        return false;
    }
    para2_unload();
    g_para2_block = block;
    g_para2 = tables;
    ++g_para2_serial;
    return true;
}

}  // namespace

bool para2_load_buffer(const void* data, size_t size, std::string& err)
{
    if (size > UINT32_MAX) {
        err = std::string(PARA2_LABEL) + ": " + std::to_string(size) + " bytes is too large";
        return false;
    }
    void* block = mem_tag_alloc(static_cast<uint32_t>(size ? size : 1), PARA2_LABEL);
    if (!block) {
        err = std::string(PARA2_LABEL) + ": out of memory for " + std::to_string(size) + " bytes";
        return false;
    }
    if (size)
        std::memcpy(block, data, size);
    return para2_adopt(block, size, err);
}

bool para2_load(std::string& err)
{
    // The archive's read goes straight into the block the tables keep (7 MB
    // read once, not copied twice more).
    uint32_t size = 0;
    void* block = data_label_block(PARA2_LABEL, size, err);
    // A refusal names the archive the image came from with the label.
    const std::string source = std::string(PARA2_LABEL) + " in " + cls_filectrl_label_archive(PARA2_LABEL);
    return block && para2_adopt(block, size, err, source.c_str());
}

void para2_unload()
{
    if (g_para2_block)
        mem_tag_free(g_para2_block);
    g_para2_block = nullptr;
    g_para2 = para2_tables{};
    ++g_para2_serial;
}

const para2_tables& para2_get() { return g_para2; }

uint32_t para2_serial() { return g_para2_serial; }

const para2_chr& para2_chr_get(int chr_id)
{
    if (chr_id < 0 || static_cast<uint32_t>(chr_id) >= g_para2.chr_cnt)
        return k_chr_zero;
    return g_para2.chr[chr_id];
}

const para2_waza& para2_waza_get(int waza_id)
{
    if (!para2_waza_has(waza_id))
        return k_waza_zero;
    return g_para2.waza[waza_id];
}

bool para2_waza_has(int waza_id)
{
    return waza_id >= 0 && static_cast<uint32_t>(waza_id) < g_para2.waza_cnt;
}

const para2_item& para2_item_get(int item_row)
{
    if (item_row < 0 || static_cast<uint32_t>(item_row) >= g_para2.item_cnt)
        return k_item_zero;
    return g_para2.item[item_row];
}

bool para2_load()
{
    std::string err;
    if (para2_load(err))
        return true;
    LogTxtPrintf("%s\n", err.c_str());
    return false;
}
