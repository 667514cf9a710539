// Event-script files: checking and loading, the event map and line reads.
#include "flow/mes_dat.h"

#include <array>
#include <cstring>

#include "app/mem_tag.h"
#include "cp932.h"

#include <algorithm>

namespace {

// A text an event row names: where it starts, the row, and the line (-1:
// the row's label).
struct mes_text_ref {
    uint32_t at;
    int row;
    // An index into the file's whole line-offset table, not the line's place within its event.
    int64_t line;
};

// The initialiser puts "OFF" in slot 0 at static initialisation, so lookups work without a call of
// evt_label_reset.
std::array<std::string, EVT_NO_MAX> g_evt_label_tbl = [] {
    std::array<std::string, EVT_NO_MAX> t;
    t[0] = "OFF";
    return t;
}();
std::array<std::string, EVT_NO_MAX> g_evt_flag_tbl;

// Null until mes_dat_reset; then one entry per event number, indexed directly by it.
mesx_ent* g_mesx = nullptr;
mes_file g_mes_file[MES_FILE_SLOTS];

int table_find(const std::array<std::string, EVT_NO_MAX>& tbl, const char* label)
{
    if (!label || !label[0])
        return -1;
    for (int i = 0; i < EVT_NO_MAX; ++i)
        if (!tbl[i].empty() && tbl[i] == label)
            return i;
    return -1;
}

// Copies the row out because evt_ofs need not be a multiple of four, so a cast pointer could be
// misaligned.
mes_evt_row row_at(const uint8_t* base, uint32_t evt_ofs, int row)
{
    mes_evt_row r;
    std::memcpy(&r, base + evt_ofs + static_cast<size_t>(row) * sizeof r, sizeof r);
    return r;
}

uint32_t line_ofs_at(const uint8_t* base, uint64_t index)
{
    return load_u32le(base + MES_LINE_TBL_OFS + index * 4);
}

void slot_free(mes_file& f)
{
    if (f.block)
        mem_tag_free(f.block);
    f = mes_file{};
}

// The row an event number maps to, or null when its file or row is gone.
const mes_file* event_file(int evt_no, mes_evt_row& row)
{
    // A number no row was entered for holds {0, 0}, so it resolves to the first row of slot 0 when
    // that file is loaded.
    const mesx_ent e = mesx_get(evt_no);
    if (e.slot >= MES_FILE_SLOTS)
        return nullptr;
    const mes_file& f = g_mes_file[e.slot];
    if (!f.loaded || e.row >= f.evt_cnt)
        return nullptr;
    // Filled only on success, so callers must test the returned pointer before they read the row.
    row = row_at(f.base, f.evt_ofs, e.row);
    return &f;
}

}  // namespace

// Labels are matched when a file is loaded, not when an event is read, so a change here reaches
// the map only with the next mes_dat_load_buffer.
void evt_label_set(int slot, const char* label)
{
    if (slot >= 0 && slot < EVT_NO_MAX)
        g_evt_label_tbl[slot] = label ? label : "";
}

void evt_flag_set(int slot, const char* label)
{
    if (slot >= 0 && slot < EVT_NO_MAX)
        g_evt_flag_tbl[slot] = label ? label : "";
}

void evt_label_reset()
{
    for (auto& s : g_evt_label_tbl)
        s.clear();
    for (auto& s : g_evt_flag_tbl)
        s.clear();
    g_evt_label_tbl[0] = "OFF";
}

const char* evt_label_get(int slot)
{
    return slot >= 0 && slot < EVT_NO_MAX ? g_evt_label_tbl[slot].c_str() : "";
}

int mes_label_find(const char* label) { return table_find(g_evt_label_tbl, label); }
int mes_flag_find(const char* label) { return table_find(g_evt_flag_tbl, label); }

void mes_dat_free()
{
    for (auto& f : g_mes_file)
        slot_free(f);
    if (g_mesx)
        mem_tag_free(g_mesx);
    g_mesx = nullptr;
}

void mes_dat_reset()
{
    mes_dat_free();
    g_mesx = static_cast<mesx_ent*>(mem_tag_alloc(EVT_NO_MAX * sizeof(mesx_ent), "mesx"));
    if (g_mesx)
        std::memset(g_mesx, 0, EVT_NO_MAX * sizeof(mesx_ent));
}

namespace {

// The texts of a file, each from where it starts to where the next begins
// (the last to the end of the file or the event table): outside the
// tables, one terminated Shift-JIS text that decodes, and after its NUL
// nothing but up to three bytes of padding. A text cut short by zeros, or zeros where a text
// stood, reads as an empty or shorter line without a word: refused here.
template <typename Refuse>
bool mes_texts_check(const uint8_t* data, size_t size, uint64_t lines_end, uint64_t evt_at, uint64_t evt_end,
                     std::vector<mes_text_ref>& texts, Refuse& refuse)
{
    // Sorting by start makes the next different offset the end of a text's bytes. The sort is
    // stable, so a text that several rows share is reported under the first row that names it.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const mes_text_ref& a, const mes_text_ref& b) { return a.at < b.at; });
    std::string utf8;
    for (size_t i = 0; i < texts.size(); ++i) {
        const mes_text_ref& t = texts[i];
        if (i > 0 && texts[i - 1].at == t.at)
            continue;  // a text two rows share is checked once
        const std::string what = "event row " + std::to_string(t.row) + ": " +
                                 (t.line < 0 ? std::string("label") : "line " + std::to_string(t.line)) +
                                 " at offset " + std::to_string(t.at);
        if (t.at < lines_end || (t.at >= evt_at && t.at < evt_end))
            return refuse(what + " lies inside the header, the line-offset table or the event table");
        size_t next = t.at < evt_at ? static_cast<size_t>(evt_at) : size;
        // Entries with the same offset are passed over, or a shared text would get a room of zero
        // bytes.
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (texts[j].at != t.at) {
                next = std::min<size_t>(next, texts[j].at);
                break;
            }
        // The caller let in only offsets at or before the last NUL of the file, so memchr finds
        // one.
        const auto* end = static_cast<const uint8_t*>(std::memchr(data + t.at, 0, size - t.at));
        const size_t length = static_cast<size_t>(end - (data + t.at));
        const size_t room = next - t.at;  // the text's bytes up to the next text
        // With a text at 100, five bytes long, and the next at 108, room is 8 and two zeros follow
        // the NUL: padding. With the next at 112, six follow and the file is refused.
        if (length + 1 < room) {
            const uint8_t* after = end + 1;
            const uint8_t* stray = std::find_if(after, data + next, [](uint8_t b) { return b != 0; });
            if (stray != data + next)
                return refuse(what + ": a NUL at byte " + std::to_string(length) + " of its " +
                              std::to_string(room) + " cuts it short");
            if (room - length - 1 > 3)
                return refuse(what + ": " + std::to_string(room - length - 1) +
                              " bytes of zeros follow its end (a zeroed text)");
        }
        if (!cp932_to_utf8(std::string_view(reinterpret_cast<const char*>(data + t.at), length), utf8))
            return refuse(what + ": its text is not Shift-JIS (CP932)");
    }
    return true;
}

}  // namespace

bool mes_dat_check(const uint8_t* data, size_t size, std::string& err, const char* name)
{
    ByteReader r(data, size, name ? name : "");
    mes_dat head{};
    if (!r.record(head, "header")) {
        err = r.error();
        return false;
    }
    auto refuse = [&](const std::string& why) {
        r.fail(why);
        err = r.error();
        return false;
    };
    if (head.evt_cnt < 0)
        return refuse("event count " + std::to_string(head.evt_cnt) + " is negative");
    // The map keeps a row in 16 bits: with 65536 rows the last is 65535, which still fits.
    if (head.evt_cnt > 0x10000)
        return refuse("event count " + std::to_string(head.evt_cnt) + " is above 65536");
    // Summed in 64 bits, so a large evt_ofs cannot wrap round and pass the size test; 12 is the
    // size of a row.
    const uint64_t table_end = static_cast<uint64_t>(head.evt_ofs) + 12ull * head.evt_cnt;
    if (head.evt_ofs < sizeof(mes_dat) || table_end > size)
        return refuse("event table of " + std::to_string(head.evt_cnt) + " rows at offset " +
                      std::to_string(head.evt_ofs) + " does not fit in " + std::to_string(size) +
                      " bytes");

    // A string starting at o is terminated inside the file when o is not
    // past the file's last NUL byte.
    uint64_t last_nul = 0;
    // Tells a NUL at offset 0 from none at all, since last_nul is 0 in both cases.
    bool any_nul = false;
    // One scan from the end replaces a search per string: with the last NUL at 195, a text at 190
    // ends inside the file and one at 196 does not.
    for (size_t i = size; i-- > 0;)
        if (data[i] == 0) {
            last_nul = i;
            any_nul = true;
            break;
        }
    auto text_ok = [&](uint64_t o) { return any_nul && o <= last_nul; };

    // Every text the rows name: where it starts, and what names it.
    std::vector<mes_text_ref> texts;
    uint64_t lines_end = MES_LINE_TBL_OFS;
    for (int i = 0; i < head.evt_cnt; ++i) {
        const mes_evt_row row = row_at(data, head.evt_ofs, i);
        const std::string at = "event row " + std::to_string(i) + ": ";
        if (!text_ok(row.label_ofs))
            return refuse(at + "label offset " + std::to_string(row.label_ofs) +
                          " is past the end or its label is not terminated");
        if (row.line_cnt < 0)
            return refuse(at + "line count " + std::to_string(row.line_cnt) + " is negative");
        // One past the last index: first_line 2 with three lines gives 5, and the file must then
        // reach byte 16 + 20 = 36. The range is tested before the loop below reads any offset from
        // it.
        const uint64_t last = static_cast<uint64_t>(row.first_line) + row.line_cnt;
        if (row.line_cnt > 0 && MES_LINE_TBL_OFS + last * 4 > size)
            return refuse(at + "lines " + std::to_string(row.first_line) + ".." +
                          std::to_string(last - 1) + " run past the line-offset table");
        // Grows to the end of the furthest line index in use; mes_texts_check lets no text start
        // before it.
        if (row.line_cnt > 0)
            lines_end = std::max<uint64_t>(lines_end, MES_LINE_TBL_OFS + last * 4);
        texts.push_back({row.label_ofs, i, -1});
        for (uint64_t k = row.first_line; k < last; ++k) {
            const uint32_t o = line_ofs_at(data, k);
            if (!text_ok(o))
                return refuse(at + "line " + std::to_string(k) + " at offset " +
                              std::to_string(o) + " is past the end or not terminated");
            texts.push_back({o, i, static_cast<int64_t>(k)});
        }
    }
    // Runs after all rows are read, since a text's end depends on where the texts of other rows
    // start.
    return mes_texts_check(data, size, lines_end, head.evt_ofs, table_end, texts, refuse);
}

bool mes_dat_load_buffer(int slot, const char* label, const void* data, size_t size,
                         std::string& err)
{
    const std::string name = label ? label : "";
    if (slot < 0 || slot >= MES_FILE_SLOTS) {
        err = name + ": file slot " + std::to_string(slot) + " is out of range";
        return false;
    }
    if (!g_mesx) {
        err = name + ": the event map is not set up";
        return false;
    }
    if (size > UINT32_MAX) {
        err = name + ": " + std::to_string(size) + " bytes is too large";
        return false;
    }
    // The check and the allocation come before the slot is touched, so a refusal leaves the old
    // file and its map entries in place.
    if (!mes_dat_check(static_cast<const uint8_t*>(data), size, err, name.c_str()))
        return false;
    void* block = mem_tag_alloc(static_cast<uint32_t>(size), name.empty() ? "mes_dat" : name.c_str());
    if (!block) {
        err = name + ": out of memory for " + std::to_string(size) + " bytes";
        return false;
    }
    std::memcpy(block, data, size);

    // The slot's old rows leave the map before the new ones come in.
    for (int e = 0; e < EVT_NO_MAX; ++e)
        if (g_mesx[e].slot == slot)
            g_mesx[e] = mesx_ent{0, 0};
    mes_file& f = g_mes_file[slot];
    // Pointers that mes_line or mes_evt_label gave out for this slot end here, with the old block.
    slot_free(f);
    f.loaded = 1;
    f.block = block;
    f.base = static_cast<const uint8_t*>(block);
    f.size = size;
    f.evt_cnt = load_i32le(f.base + 4);
    f.evt_ofs = load_u32le(f.base + 12);
    for (int i = 0; i < f.evt_cnt; ++i) {
        const mes_evt_row row = row_at(f.base, f.evt_ofs, i);
        // A row whose label is not in the table gets no event number and stays out of the map; a
        // repeated label overwrites the earlier entry.
        const int n = mes_label_find(reinterpret_cast<const char*>(f.base + row.label_ofs));
        if (n >= 0 && n < EVT_NO_MAX)
            g_mesx[n] = mesx_ent{static_cast<uint16_t>(slot), static_cast<uint16_t>(i)};
    }
    return true;
}

bool mes_dat_init(mes_data_reader read, std::string& err)
{
    mes_dat_reset();
    if (!g_mesx) {
        err = "mesx: out of memory";
        return false;
    }
    const char* labels[2] = {MES_LABEL_00, MES_LABEL_01};
    for (int slot = 0; slot < 2; ++slot) {
        std::vector<uint8_t> bytes;
        if (!read || !read(labels[slot], bytes, err))
            return false;
        // When the second file fails, the first stays loaded and mapped until the next reset or
        // free.
        if (!mes_dat_load_buffer(slot, labels[slot], bytes.data(), bytes.size(), err))
            return false;
    }
    return true;
}

mesx_ent mesx_get(int evt_no)
{
    // {0, 0} is also what a real entry for slot 0, row 0 looks like, so it cannot serve as a sign
    // of a missing event.
    if (!g_mesx || evt_no < 0 || evt_no >= EVT_NO_MAX)
        return mesx_ent{0, 0};
    return g_mesx[evt_no];
}

const mes_file* mes_file_get(int slot)
{
    if (slot < 0 || slot >= MES_FILE_SLOTS || !g_mes_file[slot].loaded)
        return nullptr;
    return &g_mes_file[slot];
}

int mes_line_count(int evt_no)
{
    mes_evt_row row;
    return event_file(evt_no, row) ? row.line_cnt : 0;
}

const char* mes_line(int evt_no, int n)
{
    mes_evt_row row;
    const mes_file* f = event_file(evt_no, row);
    if (!f || n < 0 || n >= row.line_cnt)
        return "";
    // The pointer leads into the file's own block and holds raw Shift-JIS; it lasts until the slot
    // is loaded again or freed.
    return reinterpret_cast<const char*>(f->base + line_ofs_at(f->base, uint64_t{row.first_line} + n));
}

const char* mes_evt_label(int evt_no)
{
    mes_evt_row row;
    const mes_file* f = event_file(evt_no, row);
    return f ? reinterpret_cast<const char*>(f->base + row.label_ofs) : "";
}
