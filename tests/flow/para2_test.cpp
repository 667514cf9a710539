// The master parameter file: written by the tools' writer, read back by the
// game's reader, and refused when corrupt.
#include "flow/para2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/mem_tag.h"
#include "cp932.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/para2_writer.h"

#include "temp_dir.h"

// A type passes only when it has no padding, so every byte of a row belongs to a field. The tests
// below use sizeof and offsetof of these structs as positions in the file, and hidden padding
// would break that match.
static_assert(std::has_unique_object_representations_v<para2_chr>);
static_assert(std::has_unique_object_representations_v<para2_waza>);
static_assert(std::has_unique_object_representations_v<para2_item>);

namespace {

// A small master file: characters 0..40, skills 0..462, items 0..7.
bytes_t sample_file()
{
    // The arguments are row counts, so the highest ids are one lower: 40, 462 and 7. Rows and
    // levels that are not written below stay in the file and read as zeros.
    para2_writer w(41, 463, 8);
    w.waza(459)
        .name("ためる")
        .kind(3)
        .type(3)
        .timing(6)
        .target(8)
        .prio(4)
        .use_pct(70, 40, 30)
        .sound(12)
        .speech_line(7)
        .cost_class(2)
        .icon(23)
        .table_icon(5)
        .mst_w0(11)
        .wait0(2);
    w.waza(459).level(0).desc("レベル０").lv_val(10).interval(3).line(0, 35, 30, 2000, 0, 1).param(5, 2);
    w.waza(459).level(3).desc("＃ＮＰ増加＃回復").lv_val(40).line(2, 124, 0, 150).param(31, -7);
    w.waza(1).name("最初のスキル").level(0).line(0, 135, 3, 300, 0, 3);
    w.chr(40).cpu_vals(2, 5, 6, 7).teki_item(9).ex_ability(23).rec_w(1, 250).base_b(3, 44);
    w.item(7).name("木の杖").desc("ふつうの杖").type(3).rank(2).price(0).stat(17, 5).waza(3, 459);
    return w.build();
}

// Folds result and message into one string, where empty means accepted. An accepted file stays
// loaded, so the tests go on to read it through the getters.
std::string load(const bytes_t& file)
{
    std::string err;
    return para2_load_buffer(file.data(), file.size(), err) ? std::string() : err;
}

}  // namespace

TEST(Para2, WrittenRowsReadBack)
{
    const bytes_t file = sample_file();
    ASSERT_EQ(load(file), "");
    const para2_tables& t = para2_get();
    EXPECT_EQ(t.chr_cnt, 41u);
    EXPECT_EQ(t.waza_cnt, 463u);
    EXPECT_EQ(t.item_cnt, 8u);

    const para2_waza& w = para2_waza_get(459);
    EXPECT_EQ(field_text(w.name), "ためる");
    EXPECT_EQ(w.kind, 3);
    EXPECT_EQ(w.timing, 6);
    EXPECT_EQ(w.target, 8);
    EXPECT_EQ(w.use_pct[2], 30);
    // These two hold the 12 given to sound() and the 7 given to speech_line(). The 11 given to
    // mst_w0() goes to another field in spite of its name.
    EXPECT_EQ(w.mst_w[0], 12);
    EXPECT_EQ(w.mst_w[1], 7);
    EXPECT_EQ(field_text(w.lv[0].desc), "レベル０");
    EXPECT_EQ(w.lv[0].lv_val, 10);
    EXPECT_EQ(w.lv[0].interval, 3);
    EXPECT_EQ(w.lv[0].line[0].val_a, 30);
    EXPECT_EQ(w.lv[0].line[0].w4, 1);
    EXPECT_EQ(w.lv[0].param[5], 2);
    EXPECT_EQ(field_text(w.lv[3].desc), "＃ＮＰ増加＃回復");
    EXPECT_EQ(w.lv[3].line[2].code, 124);
    EXPECT_EQ(w.lv[3].line[2].val_b, 150);
    EXPECT_EQ(w.lv[3].param[31], -7);
    // Level 1 was not written, so this shows that the values of levels 0 and 3 did not spill into
    // it.
    EXPECT_EQ(w.lv[1].lv_val, 0);
    EXPECT_EQ(field_text(para2_waza_get(1).name), "最初のスキル");

    const para2_chr& c = para2_chr_get(40);
    // The first argument of cpu_vals() is the index and the other three go to three separate
    // arrays, so 2, 5, 6, 7 fills entry 2 of each.
    EXPECT_EQ(c.cpu_val1[2], 5);
    EXPECT_EQ(c.cpu_val2[2], 6);
    EXPECT_EQ(c.cpu_val3[2], 7);
    EXPECT_EQ(c.ex_ability, 23);
    EXPECT_EQ(c.rec_w[1], 250);

    const para2_item& it = para2_item_get(7);
    EXPECT_EQ(field_text(it.name), "木の杖");
    EXPECT_EQ(field_text(it.desc), "ふつうの杖");
    EXPECT_EQ(it.stat[17], 5);
    EXPECT_EQ(it.waza[3], 459);
}

TEST(Para2, WriterPlacesFieldsAtTheFileOffsets)
{
    // Read the image by raw offsets, independent of the structs.
    const bytes_t file = sample_file();
    const uint8_t* f = file.data();
    const uint32_t chr_ofs = load_u32le(f + 0x0C);
    const uint32_t waza_ofs = load_u32le(f + 0x14);
    const uint32_t item_ofs = load_u32le(f + 0x1C);
    // The tables follow the 32-byte header without gaps. With 41 rows of 1224 bytes the skills
    // start at 32 + 50184 = 50216, and 463 rows of 13252 bytes later the items start at 6185892.
    EXPECT_EQ(chr_ofs, 0x20u);
    EXPECT_EQ(waza_ofs, 0x20u + 41 * 1224);
    EXPECT_EQ(item_ofs, waza_ofs + 463 * 13252);
    EXPECT_EQ(file.size(), item_ofs + 8 * 484u);

    const uint8_t* r = f + waza_ofs + 459 * 13252;
    EXPECT_EQ(load_i32le(r + 964), 30);                  // level 0 line 0 value A
    EXPECT_EQ(load_i32le(r + 932 + 768 * 3), 40);        // level 3 value
    EXPECT_EQ(load_i32le(r + 960 + 768 * 3 + 24 * 2), 124);
    EXPECT_EQ(load_i32le(r + 1152 + 768 * 0 + 4 * 5), 2);
    EXPECT_EQ(r[12843], 3);
    EXPECT_EQ(r[12840], 6);
    EXPECT_EQ(load_i32le(r + 13184), 4);
    EXPECT_EQ(load_i32le(r + 13240), 8);
    EXPECT_EQ(load_i32le(r + 12808), 2);
    EXPECT_EQ(load_i32le(f + chr_ofs + 40 * 1224 + 4 * (244 + 2)), 5);
    EXPECT_EQ(load_i32le(f + chr_ofs + 40 * 1224 + 1044), 23);
    EXPECT_EQ(load_i32le(f + chr_ofs + 40 * 1224 + 4 * 298), 250);
    EXPECT_EQ(load_i32le(f + item_ofs + 7 * 484 + 4 * 120), 459);
}

TEST(Para2, IdsOutsideTheTablesReadAsEmptyRows)
{
    ASSERT_EQ(load(sample_file()), "");
    EXPECT_FALSE(para2_waza_has(463));
    EXPECT_FALSE(para2_waza_has(-1));
    EXPECT_TRUE(para2_waza_has(0));
    // One id below the table, the first one past its end and one far out. The last parameter of
    // the last level is read too, so the empty row must be a full-sized row and not only a blank
    // name.
    for (int id : {-1, 463, 1 << 30}) {
        EXPECT_EQ(para2_waza_get(id).name[0], 0) << id;
        EXPECT_EQ(para2_waza_get(id).lv[15].param[31], 0) << id;
    }
    EXPECT_EQ(para2_chr_get(41).ex_ability, 0);
    EXPECT_EQ(para2_item_get(-5).waza[0], 0);
    EXPECT_EQ(para2_item_get(8).price, 0);
}

TEST(Para2, CorruptFilesAreRefusedAndTheTablesKept)
{
    const bytes_t good = sample_file();
    ASSERT_EQ(load(good), "");
    // Compared by address later: a refused file must leave not just equal values but the very same
    // block, or references handed out earlier would dangle.
    const para2_waza* kept = &para2_waza_get(459);

    struct corrupt {
        const char* what;
        size_t field;  // header byte to overwrite, or SIZE_MAX to cut the file
        uint32_t value;
        size_t cut;
        const char* expect;
    };
    const corrupt cases[] = {
        {"short header", SIZE_MAX, 0, 31, "header"},
        {"file cut by a byte", SIZE_MAX, 0, good.size() - 1, "item table"},
        {"character table past the end", 0x0C, 0x7FFFFFF0, 0, "character table"},
        {"skill count overflows", 0x10, 0xFFFFFFFF, 0, "skill table"},
        {"item table misaligned", 0x1C, 0x22, 0, "4-byte boundary"},
        {"no skill rows", 0x10, 0, 0, "row 0"},
        {"table over the header", 0x0C, 0, 0, "character table"},
    };
    for (const corrupt& c : cases) {
        SCOPED_TRACE(c.what);
        bytes_t bad = good;
        if (c.field == SIZE_MAX)
            bad.resize(c.cut);
        else
            store_u32le(bad.data() + c.field, c.value);
        const std::string err = load(bad);
        EXPECT_NE(err.find(PARA2_LABEL), std::string::npos) << err;
        // The refusal is UTF-8, as every message of the program, the row's
        // name included.
        EXPECT_NE(err.find(cp932_to_utf8(c.expect)), std::string::npos) << err;
        EXPECT_EQ(&para2_waza_get(459), kept);
        EXPECT_EQ(field_text(para2_waza_get(459).name), "ためる");
    }
    std::string err;
    EXPECT_FALSE(para2_load_buffer(nullptr, 0, err));
    EXPECT_FALSE(err.empty());
}

TEST(Para2, TheArchivesImageIsReadOnceIntoTheTablesBlock)
{
    // From the data archives: the image read becomes the tables' block (one
    // tracked block, the previous tables' let go of); a refused image leaves
    // the tables and the tracked blocks as they were.
    TempDir dir;
    ChangeDir cd{dir.path()};
    game_folder_set(dir.path().c_str());
    cls_filectrl_init();
    // Packs one image under the label, writes the archive and the list naming it, and then starts
    // the file control anew, so the next load reads the new files and not the earlier ones. The
    // asserts in it leave the lambda only, not the test.
    auto archive = [&](const bytes_t& image) {
        arc_item it;
        it.label = PARA2_LABEL;
        it.data = image;
        bytes_t out;
        std::string list, error;
        ASSERT_TRUE(arc_write({it}, out, error)) << error;
        dir.write("TAV_BASE.DAT", out);
        ASSERT_TRUE(list_write({"TAV_BASE.DAT"}, list, error)) << error;
        dir.write("TAV_BOOT.DAT", list);
        cls_filectrl_init();
        ASSERT_EQ(cls_filectrl_list_open("TAV_BOOT.DAT"), 0);
    };
    std::string err;
    // Nothing has been archived yet, so this fails on the missing label and not on the contents of
    // an image.
    EXPECT_FALSE(para2_load(err));
    EXPECT_NE(err.find("no archive defines this label"), std::string::npos) << err;

    const bytes_t good = sample_file();
    archive(good);
    // Loads the tables from a buffer first, so that a block is already held when the count is
    // taken. An equal count after the archive load then means one block was gained and one let go.
    ASSERT_EQ(load(good), "");
    const uint32_t blocks = mem_tag_count();
    ASSERT_TRUE(para2_load(err)) << err;
    EXPECT_EQ(mem_tag_count(), blocks);
    EXPECT_EQ(field_text(para2_waza_get(459).name), "ためる");
    EXPECT_EQ(para2_get().size, good.size());
    const para2_waza* kept = &para2_waza_get(459);

    bytes_t bad = good;
    bad.resize(good.size() - 1);
    archive(bad);
    const uint32_t before = mem_tag_count();
    EXPECT_FALSE(para2_load(err));
    EXPECT_NE(err.find("item table"), std::string::npos) << err;
    EXPECT_EQ(mem_tag_count(), before);
    EXPECT_EQ(&para2_waza_get(459), kept);
    // A refused row names the archive with the label.
    bytes_t bad_row = good;
    const size_t w459 = load_u32le(good.data() + 0x14) + 459 * sizeof(para2_waza);
    store_u32le(bad_row.data() + w459 + offsetof(para2_waza, use_pct), 2147483647);
    archive(bad_row);
    EXPECT_FALSE(para2_load(err));
    EXPECT_NE(err.find(std::string(PARA2_LABEL) + " in TAV_BASE.DAT: skill row 459"), std::string::npos) << err;
    EXPECT_EQ(&para2_waza_get(459), kept);
    // Drops the tables and the archive list of this test, because both are global and the
    // temporary folder is about to go.
    para2_unload();
    cls_filectrl_init();
}

// Tries each limit of the writer just past its end: ids stop at 1, levels at 15, and 512
// characters leave no room for the end mark in a name while 511 do.
TEST(Para2, WriterRefusesWhatTheFileCannotHold)
{
    para2_writer w(2, 2, 2);
    EXPECT_THROW(w.waza(2), std::invalid_argument);
    EXPECT_THROW(w.waza(0).level(16), std::invalid_argument);
    EXPECT_THROW(w.waza(0).name(std::string(512, 'x')), std::invalid_argument);
    EXPECT_NO_THROW(w.waza(0).name(std::string(511, 'x')));
    EXPECT_THROW(w.waza(0).type(161 + 100), std::invalid_argument);
    EXPECT_THROW(w.item(0).desc(std::string(160, 'x')), std::invalid_argument);
    EXPECT_THROW(w.chr(1).cpu_vals(8, 0, 0, 0), std::invalid_argument);
    EXPECT_THROW(para2_writer(0, 1, 1), std::invalid_argument);
}

TEST(Para2, RecommendedSizesCoverEveryIdTheGameUses)
{
    para2_writer w;
    w.waza(1023).name("last");
    w.chr(255).ex_ability(1);
    w.item(511).price(1);
    const bytes_t file = w.build();
    // The default writer makes 256, 1024 and 512 rows, so the last ids are 255, 1023 and 511. With
    // the header this comes to 14131232 bytes.
    EXPECT_EQ(file.size(), 32u + 256 * 1224 + 1024 * 13252 + 512 * 484);
    ASSERT_EQ(load(file), "");
    EXPECT_EQ(field_text(para2_waza_get(1023).name), "last");
    EXPECT_EQ(para2_item_get(511).price, 1);
    para2_unload();
    // After unloading, the counts are 0 and every id is out of range, so the getter falls back to
    // the empty row instead of reading freed memory.
    EXPECT_EQ(para2_get().waza_cnt, 0u);
    EXPECT_EQ(para2_waza_get(1).name[0], 0);
}

// A row whose field that indexes, counts or adds lies outside its range is
// refused with the row and the field named, and the tables are kept; so is
// a file with one word in fifty set to an extreme (what made a skill's use
// chance overflow before).
TEST(Para2, RowsWithValuesOutOfRangeAreRefusedByName)
{
    const bytes_t good = sample_file();
    ASSERT_EQ(load(good), "");
    const uint32_t chr_at = load_u32le(good.data() + 0x0C), waza_at = load_u32le(good.data() + 0x14),
                   item_at = load_u32le(good.data() + 0x1C);
    const size_t w459 = waza_at + 459 * sizeof(para2_waza), c40 = chr_at + 40 * sizeof(para2_chr),
                 i7 = item_at + 7 * sizeof(para2_item);
    struct poke {
        size_t at;
        int32_t value;
        // Marks a field of a single byte. Writing four bytes there would also change its
        // neighbours, and the refusal might then name one of those.
        bool byte;
        const char* expect;
    };
    // An offset added behind a field picks an array entry of four bytes each, so use_pct + 8 is
    // use chance 2. The value 200 for the type still fits in its byte, so only the range check can
    // refuse it.
    const poke cases[] = {
        {w459 + offsetof(para2_waza, use_pct), 2147483647, false, "skill row 459 (ためる): use chance 0 2147483647"},
        {w459 + offsetof(para2_waza, use_pct) + 8, -1, false, "use chance 2 -1 is outside 0..100"},
        {w459 + offsetof(para2_waza, type), 200, true, "skill row 459 (ためる): type 200 is outside 0..160"},
        {w459 + offsetof(para2_waza, timing), 21, true, "timing 21"},
        {w459 + offsetof(para2_waza, disp_cat), 19, false, "display category 19"},
        {w459 + offsetof(para2_waza, cost_class), 7, false, "cost class 7"},
        {w459 + offsetof(para2_waza, icon_no), -5, false, "icon number -5"},
        {w459 + offsetof(para2_waza, prio), INT32_MIN, false, "priority -2147483648"},
        {w459 + offsetof(para2_waza, lv) + 3 * sizeof(para2_waza_lv) + offsetof(para2_waza_lv, param), 1 << 30, false,
         "level 3 parameter 0"},
        {w459 + offsetof(para2_waza, lv) + offsetof(para2_waza_lv, line) + sizeof(para2_line) + 8, INT32_MAX, false,
         "level 0 line 1 value B"},
        {c40 + offsetof(para2_chr, ex_ability), 5000, false, "character row 40: EX ability 5000 is outside 0..4095"},
        {c40 + offsetof(para2_chr, stat_weight) + 8, INT32_MAX, false, "character row 40: stat weight 2"},
        {i7 + offsetof(para2_item, kind), -3, false, "item row 7 (木の杖): kind -3"},
        {i7 + offsetof(para2_item, price), -1, false, "price -1"},
        {i7 + offsetof(para2_item, waza) + 4, 9999, false, "granted skill 1 9999"},
        {i7 + offsetof(para2_item, stat) + 4, INT32_MIN, false, "stat bonus 1"},
    };
    const para2_waza* kept = &para2_waza_get(459);
    for (const poke& c : cases) {
        SCOPED_TRACE(c.expect);
        bytes_t bad = good;
        if (c.byte)
            bad[c.at] = uint8_t(c.value);
        else
            store_u32le(bad.data() + c.at, uint32_t(c.value));
        const std::string err = load(bad);
        EXPECT_NE(err.find(PARA2_LABEL), std::string::npos) << err;
        // The refusal is UTF-8, as every message of the program, the row's
        // name included.
        EXPECT_NE(err.find(cp932_to_utf8(c.expect)), std::string::npos) << err;
        EXPECT_EQ(&para2_waza_get(459), kept);
    }

    // One word in fifty of the tables at an extreme.
    bytes_t wild = good;
    // Starts behind the header, so the refusal has to come from the rows and not from the table
    // bounds. Words 7, 107 and 207 get the largest value and words 57 and 157 the smallest; the
    // first of them lies at byte 32 + 28 = 60.
    for (size_t at = 32, n = 0; at + 4 <= wild.size(); at += 4, ++n)
        if (n % 50 == 7)
            store_u32le(wild.data() + at, n % 100 == 7 ? 0x7FFFFFFFu : 0x80000000u);
    const std::string err = load(wild);
    // Many rows are bad at once, so the check asks only that some row is named and does not fix
    // which one.
    EXPECT_NE(err.find(" row "), std::string::npos) << err;
    EXPECT_EQ(&para2_waza_get(459), kept);
}
