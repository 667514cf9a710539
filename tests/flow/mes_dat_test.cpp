// Event-script files: written by the tools' writer, loaded into the event
// map, read line by line, and refused when corrupt.
#include "flow/mes_dat.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "app/mem_tag.h"
#include "tools/lib/mes_writer.h"

namespace {

std::map<std::string, bytes_t> g_files;

bool read_from_map(const char* label, std::vector<uint8_t>& out, std::string& err)
{
    auto it = g_files.find(label);
    if (it == g_files.end()) {
        err = std::string("ファイル_DATA:") + label + " のラベルが見つかりません。";
        return false;
    }
    out = it->second;
    return true;
}

class MesDat : public ::testing::Test {
protected:
    void SetUp() override
    {
        evt_label_reset();
        evt_label_set(5, "SETU_RULE");
        evt_label_set(6, "H_DEMO");
        evt_label_set(7, "ONLY_ONE");
        evt_label_set(1023, "LAST_SLOT");

        mes_writer f0;
        f0.event("OFF", {"#END"})
            .event("SETU_RULE", {"案内人「ようこそ。[VID_DEMO_001]", "#WAIT:960"})
            .event("H_DEMO", {"old"})
            .event("NOT_IN_TABLE", {"unreachable"})
            .event("", {"no label"});
        mes_writer f1;
        f1.event("H_DEMO", {"new 1", "new 2", "#END"}).event("ONLY_ONE", {}).event("LAST_SLOT", {"z"});
        g_files = {{MES_LABEL_00, f0.build()}, {MES_LABEL_01, f1.build()}};
    }
    void TearDown() override
    {
        mes_dat_free();
        evt_label_reset();
    }
};

}  // namespace

TEST_F(MesDat, BothFilesLoadAndTheLaterDefinitionWins)
{
    std::string err;
    ASSERT_TRUE(mes_dat_init(read_from_map, err)) << err;
    ASSERT_NE(mes_file_get(0), nullptr);
    ASSERT_NE(mes_file_get(1), nullptr);
    EXPECT_EQ(mes_file_get(2), nullptr);

    // H_DEMO is in both files: file 1's version plays.
    EXPECT_EQ(mesx_get(6).slot, 1);
    EXPECT_EQ(mesx_get(6).row, 0);
    EXPECT_EQ(mes_line_count(6), 3);
    EXPECT_STREQ(mes_line(6, 0), "new 1");
    EXPECT_STREQ(mes_line(6, 2), "#END");
    EXPECT_STREQ(mes_evt_label(6), "H_DEMO");

    EXPECT_STREQ(mes_line(5, 0), "案内人「ようこそ。[VID_DEMO_001]");
    EXPECT_STREQ(mes_line(5, 1), "#WAIT:960");
    EXPECT_STREQ(mes_line(1023, 0), "z");
    EXPECT_EQ(mes_line_count(7), 0);
    EXPECT_STREQ(mes_line(7, 0), "");
}

TEST_F(MesDat, LinesOutsideAnEventAreEmpty)
{
    std::string err;
    ASSERT_TRUE(mes_dat_init(read_from_map, err)) << err;
    struct row {
        int evt_no;
        int n;
        const char* line;
    };
    const row rows[] = {
        {5, 2, ""},   // n = count: not the next event's first line
        {5, 3, ""},
        {5, -1, ""},
        {6, 3, ""},
        {0, 0, "#END"},
        {0, 1, ""},
        {9, 0, "#END"},     // no file defines event 9: file 0, row 0
        {-1, 0, "#END"},    // numbers outside the map read the same entry
        {1024, 0, "#END"},
    };
    for (const row& r : rows)
        EXPECT_STREQ(mes_line(r.evt_no, r.n), r.line) << r.evt_no << " line " << r.n;
}

TEST_F(MesDat, LabelLookups)
{
    EXPECT_EQ(mes_label_find("OFF"), 0);
    EXPECT_EQ(mes_label_find("H_DEMO"), 6);
    EXPECT_EQ(mes_label_find("LAST_SLOT"), 1023);
    EXPECT_EQ(mes_label_find(""), -1);
    EXPECT_EQ(mes_label_find(nullptr), -1);
    EXPECT_EQ(mes_label_find("NOT_IN_TABLE"), -1);
    EXPECT_EQ(mes_label_find("h_demo"), -1);  // byte for byte
    EXPECT_EQ(mes_flag_find("H_DEMO"), -1);    // the flag table starts empty
    evt_flag_set(3, "FLAG_A");
    EXPECT_EQ(mes_flag_find("FLAG_A"), 3);
    evt_label_set(6, "");
    EXPECT_EQ(mes_label_find("H_DEMO"), -1);
}

TEST_F(MesDat, UnknownLabelsAreNeverEntered)
{
    // Every slot of the map is {0, 0} except the labels in the table; the
    // unknown and empty labels of file 0 leave no trace, in the map or
    // before it.
    std::string err;
    ASSERT_TRUE(mes_dat_init(read_from_map, err)) << err;
    for (int e = 0; e < EVT_NO_MAX; ++e) {
        const mesx_ent x = mesx_get(e);
        if (e == 5 || e == 6 || e == 7 || e == 1023)
            continue;
        EXPECT_EQ(x.slot, 0) << e;
        EXPECT_EQ(x.row, 0) << e;
    }
    EXPECT_EQ(mesx_get(5).row, 1);
    EXPECT_EQ(mesx_get(7).slot, 1);
    EXPECT_EQ(mesx_get(1023).row, 2);
}

TEST_F(MesDat, MissingFileStopsStartUp)
{
    g_files.erase(MES_LABEL_01);
    std::string err;
    EXPECT_FALSE(mes_dat_init(read_from_map, err));
    EXPECT_NE(err.find("DID_MES_01_DAT"), std::string::npos) << err;
    EXPECT_FALSE(mes_dat_init(nullptr, err));
}

TEST_F(MesDat, CorruptFilesAreRefusedAndTheSlotKept)
{
    std::string err;
    ASSERT_TRUE(mes_dat_init(read_from_map, err)) << err;
    const bytes_t good = mes_writer().event("SETU_RULE", {"a", "b"}).build();
    // head 16, line table 16..23, event row 24..35, label 36..45, lines 46..49
    ASSERT_EQ(good.size(), 50u);

    struct corrupt {
        const char* what;
        size_t at;       // byte to overwrite with value (u32), SIZE_MAX to cut
        uint32_t value;
        size_t cut;
        const char* expect;
    };
    const corrupt cases[] = {
        {"short header", SIZE_MAX, 0, 15, "header"},
        {"negative event count", 4, 0xFFFFFFFF, 0, "negative"},
        {"event table past the end", 12, 40, 0, "event table"},
        {"event table over the header", 12, 8, 0, "event table"},
        {"huge event count", 4, 0x7FFFFFFF, 0, "event count"},
        {"label offset past the end", 32, 50, 0, "label offset"},
        {"line index past the table", 24, 0x3FFFFFFF, 0, "line-offset table"},
        {"line count past the file", 28, 1000, 0, "line-offset table"},
        {"negative line count", 28, 0x80000000, 0, "negative"},
        {"line offset past the end", 20, 5000, 0, "line 1"},
        {"last line not terminated", SIZE_MAX, 0, 49, "line 1"},
    };
    for (const corrupt& c : cases) {
        SCOPED_TRACE(c.what);
        bytes_t bad = good;
        if (c.at == SIZE_MAX)
            bad.resize(c.cut);
        else
            store_u32le(bad.data() + c.at, c.value);
        err.clear();
        EXPECT_FALSE(mes_dat_load_buffer(0, MES_LABEL_00, bad.data(), bad.size(), err));
        EXPECT_NE(err.find(MES_LABEL_00), std::string::npos) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
        // Nothing changed: the old file 0 still answers.
        EXPECT_STREQ(mes_line(5, 1), "#WAIT:960");
        EXPECT_STREQ(mes_line(6, 0), "new 1");
    }
    EXPECT_FALSE(mes_dat_load_buffer(8, "X", good.data(), good.size(), err));
    EXPECT_FALSE(mes_dat_load_buffer(-1, "X", good.data(), good.size(), err));

    // The good replacement takes over slot 0 and its old rows leave the map.
    ASSERT_TRUE(mes_dat_load_buffer(0, MES_LABEL_00, good.data(), good.size(), err)) << err;
    EXPECT_STREQ(mes_line(5, 1), "b");
    EXPECT_EQ(mes_line_count(0), 2);  // event 0 now reads row 0 of the new file
    EXPECT_STREQ(mes_line(6, 0), "new 1");
}

// Zeros inside a text (its bytes cut short, a whole line or label zeroed,
// a line's offset zeroed into the header) or a line that is not Shift-JIS
// would read as blank or shortened lines: refused, naming the row and line.
TEST_F(MesDat, ZeroedOrUndecodableTextsAreRefused)
{
    std::string err;
    mes_dat_reset();
    const std::string first = "案内人「ようこそ。";
    const bytes_t good = mes_writer().event("SETU_RULE", {first, "second line", "#END"}).build();
    ASSERT_TRUE(mes_dat_load_buffer(0, MES_LABEL_00, good.data(), good.size(), err)) << err;
    // head 16, line table 16..27, event row 28..39, the label from 40
    const size_t label = 40, line0 = label + 10, line1 = line0 + first.size() + 1;
    ASSERT_EQ(load_u32le(good.data() + 16), line0);
    auto zero = [&](size_t from, size_t n) {
        bytes_t f = good;
        std::fill(f.begin() + long(from), f.begin() + long(from + n), 0);
        return f;
    };
    auto byte = [&](size_t at, uint8_t v) {
        bytes_t f = good;
        f[at] = v;
        return f;
    };
    const struct {
        const char* what;
        bytes_t file;
        const char* says;
    } cases[] = {
        {"a NUL inside the first line", byte(line0 + 4, 0), "line 0 at offset 50: a NUL at byte 4 of its 19"},
        {"the second line zeroed", zero(line1, 11), "line 1 at offset 69: 11 bytes of zeros follow its end"},
        {"the label zeroed", zero(label, 9), "label at offset 40: 9 bytes of zeros"},
        {"a tenth zeroed from the first line", zero(line0 + 2, good.size() / 10), "line 0 at offset 50: a NUL at byte 2"},
        {"the tail zeroed", zero(line1 + 3, good.size() - line1 - 3), "line 1 at offset 69: 8 bytes of zeros"},
        {"a line offset zeroed", zero(20, 4), "line 1 at offset 0 lies inside the header"},
        {"a lead byte without its trail", byte(line0 + 1, 0x20), "line 0 at offset 50: its text is not Shift-JIS"},
        {"a lead byte at the end", byte(line1 + 10, 0x82), "line 1 at offset 69: its text is not Shift-JIS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        err.clear();
        EXPECT_FALSE(mes_dat_load_buffer(0, MES_LABEL_00, c.file.data(), c.file.size(), err));
        EXPECT_NE(err.find(MES_LABEL_00), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    // An empty line and a text two rows share are whole.
    const bytes_t shared = mes_writer().event("SETU_RULE", {"", "a", ""}).event("H_DEMO", {"b"}).build();
    bytes_t twice = shared;
    store_u32le(twice.data() + 16 + 12, load_u32le(twice.data() + 16 + 4));  // H_DEMO's line is SETU_RULE's "a"
    twice.resize(twice.size() - 2);                                          // and "b" is gone
    for (const bytes_t& f : {shared, twice})
        EXPECT_TRUE(mes_dat_load_buffer(0, MES_LABEL_00, f.data(), f.size(), err)) << err;
}

TEST_F(MesDat, DamagedFilesNeverReadOutOfBounds)
{
    // Random damage to a valid file: every load either is refused or gives
    // a file whose every line reads inside it.
    std::string err;
    mes_dat_reset();
    mes_writer w;
    w.event("OFF", {"#END"}).event("SETU_RULE", {"a", "bb", "ccc"}).event("H_DEMO", {"x", "yy"});
    const bytes_t good = w.build();
    std::mt19937 gen(12345);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        bytes_t bad = good;
        const int hits = 1 + static_cast<int>(gen() % 4);
        for (int h = 0; h < hits; ++h)
            bad[gen() % bad.size()] = static_cast<uint8_t>(gen() % 4 == 0 ? 0xFF : gen());
        if (gen() % 8 == 0)
            bad.resize(gen() % bad.size());
        if (!mes_dat_load_buffer(0, MES_LABEL_00, bad.data(), bad.size(), err))
            continue;
        ++accepted;
        const mes_file* f = mes_file_get(0);
        ASSERT_NE(f, nullptr);
        for (int e : {0, 5, 6, 100})
            for (int n = 0; n < mes_line_count(e) + 1; ++n) {
                const char* line = mes_line(e, n);
                if (line[0]) {
                    const uint8_t* p = reinterpret_cast<const uint8_t*>(line);
                    ASSERT_GE(p, f->base);
                    ASSERT_LT(p, f->base + f->size);
                }
            }
    }
    EXPECT_GT(accepted, 0);
}

TEST(MesText, TextFormBecomesEvents)
{
    mes_writer w;
    std::string err;
    ASSERT_TRUE(mes_text_parse("*OFF\n#END\n\n*SETU_RULE\r\n\xe6\xa1\x88\xe5\x86\x85\xe4\xba\xba"
                               "\xe3\x80\x8c\xe3\x82\x88\xe3\x81\x86\xe3\x81\x93\xe3\x81\x9d\xe3\x80\x82\n"
                               "  \t\n\\*star\n",
                               w, err))
        << err;
    ASSERT_EQ(w.events().size(), 2u);
    EXPECT_EQ(w.events()[0].label, "OFF");
    EXPECT_EQ(w.events()[0].lines, std::vector<std::string>{"#END"});
    EXPECT_EQ(w.events()[1].label, "SETU_RULE");
    ASSERT_EQ(w.events()[1].lines.size(), 2u);
    EXPECT_EQ(w.events()[1].lines[0], "案内人「ようこそ。");  // stored as Shift-JIS
    EXPECT_EQ(w.events()[1].lines[1], "*star");

    mes_writer bad;
    EXPECT_FALSE(mes_text_parse("stray\n*OFF\n", bad, err));
    EXPECT_NE(err.find("line 1"), std::string::npos);
    EXPECT_FALSE(mes_text_parse("*OFF\n\xff\xfe\n", bad, err));
    EXPECT_NE(err.find("line 2"), std::string::npos);
    // A NUL byte in the text is refused with its line, not thrown.
    EXPECT_FALSE(mes_text_parse(std::string("*OFF\n#END\nx\0y\n", 14), bad, err));
    EXPECT_NE(err.find("line 3: text holds a NUL byte"), std::string::npos) << err;
    EXPECT_THROW(bad.event("A", {std::string("x\0y", 3)}), std::invalid_argument);
}
