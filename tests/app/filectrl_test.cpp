// Data archives and resource labels: overrides between lists, archives and
// entries, link entries, list parsing, and hostile archives.
#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/mem_tag.h"
#include "tools/lib/filectrl_writer.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

bytes_t text(const std::string& s) { return bytes_t(s.begin(), s.end()); }

arc_item plain_item(const std::string& label, const std::string& data)
{
    arc_item it;
    it.label = label;
    it.data = text(data);
    return it;
}

arc_item link_item(const std::string& label, const std::string& name)
{
    arc_item it;
    it.label = label;
    it.link = name;
    return it;
}

void write_arc(const TempDir& dir, const std::string& name, const std::vector<arc_item>& items)
{
    bytes_t out;
    std::string error;
    ASSERT_TRUE(arc_write(items, out, error)) << error;
    dir.write(name, out);
}

void write_list(const TempDir& dir, const std::string& name, const std::vector<std::string>& arcs)
{
    std::string out, error;
    ASSERT_TRUE(list_write(arcs, out, error)) << error;
    dir.write(name, out);
}

std::string load(const char* label)
{
    void* block = cls_filectrl_load(label);
    if (!block)
        return "<null>";
    std::string s(static_cast<char*>(block), cls_filectrl_load_size);
    mem_tag_free(block);
    return s;
}

struct Game {
    TempDir dir;
    ChangeDir cd{dir.path()};
    Game()
    {
        game_folder_set(dir.path().c_str());
        cls_filectrl_init();
    }
};

}  // namespace

TEST(Filectrl, LaterDefinitionsWinAcrossListsArchivesAndEntries)
{
    Game g;
    write_arc(g.dir, "TAV_BASE.DAT", {plain_item("CID_A", "base a"), plain_item("DID_ONLY_BASE", "only"),
                                      plain_item("DID_TWICE", "first"), plain_item("DID_TWICE", "second")});
    write_arc(g.dir, "TAV_ADD.DAT", {plain_item("CID_B", "add b"), plain_item("CID_A", "add a")});
    write_arc(g.dir, "TAV_BASEB.DAT", {plain_item("CID_B", "set b"), plain_item(std::string(38, 'L'), "long")});
    write_list(g.dir, "TAV_BOOT.DAT", {"TAV_BASE.DAT", "TAV_ADD.DAT"});
    write_list(g.dir, "TAV_BOOTB.DAT", {"TAV_BASEB.DAT"});
    EXPECT_EQ(cls_filectrl_list_open("TAV_BOOT.DAT"), 0);
    EXPECT_EQ(cls_filectrl_list_open("TAV_BOOTB.DAT"), 1);

    struct {
        std::string label;
        std::string want;
    } cases[] = {
        {"CID_A", "add a"},            // later archive of the same list
        {"CID_B", "set b"},            // later list
        {"DID_TWICE", "second"},       // later entry of one directory
        {"DID_ONLY_BASE", "only"},
        {std::string(38, 'L'), "long"},  // 38 characters: found
        {std::string(39, 'L'), "<null>"},
        {"cid_a", "<null>"},           // labels are case-sensitive
        {"CID_NONE", "<null>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(load(c.label.c_str()), c.want) << c.label;

    // The replaced definitions keep their place but no longer have a name.
    cls_filectrl_fileid id;
    ASSERT_EQ(cls_filectrl_label_get("CID_B", &id), 1);
    EXPECT_EQ(id.list, 1);
    EXPECT_STREQ(id.name, "CID_B");
    EXPECT_EQ(cls_filectrl[0].label_count, 6u);
    EXPECT_STREQ(cls_filectrl[0].labels[0].name, "");  // CID_A of TAV_BASE.DAT
    EXPECT_STREQ(cls_filectrl[0].labels[4].name, "");  // CID_B of TAV_ADD.DAT
    EXPECT_EQ(cls_filectrl_label_exist(std::string(39, 'L').c_str()), 0);
    EXPECT_EQ(cls_filectrl_label_get("CID_NONE", nullptr), 0);
    EXPECT_EQ(cls_filectrl_selector[0], -1);
}

TEST(Filectrl, LinkEntriesLoadTheirOutsideFileWhole)
{
    Game g;
    std::string voice(70000, 'v');
    voice[0] = 'O';
    g.dir.write("voice.ogg", voice);
    write_arc(g.dir, "TAV_VOI.DAT", {link_item("VID_HELLO", "VOICE.OGG"), link_item("VID_GONE", "none.ogg"),
                                     plain_item("SEID_OK", "se")});
    write_list(g.dir, "TAV_BOOT.DAT", {"TAV_VOI.DAT"});
    ASSERT_EQ(cls_filectrl_list_open("TAV_BOOT.DAT"), 0);

    EXPECT_EQ(load("VID_HELLO"), voice);
    EXPECT_EQ(load("VID_GONE"), "<null>");
    cls_filectrl_fileid id;
    ASSERT_EQ(cls_filectrl_label_get("VID_HELLO", &id), 1);
    EXPECT_EQ(cls_filectrl_file_size(&id), 70000u);
    // A caller's buffer receives only the outside file.
    std::vector<char> buf(70000);
    EXPECT_EQ(cls_filectrl_fileload_fileid(&id, buf.data()), buf.data());
    EXPECT_EQ(std::string(buf.begin(), buf.end()), voice);
    // One byte short is refused, not overrun.
    EXPECT_EQ(cls_filectrl_fileload_fileid(&id, buf.data(), 69999), nullptr);
    ASSERT_EQ(cls_filectrl_label_get("VID_GONE", &id), 1);
    EXPECT_EQ(cls_filectrl_file_size(&id), 0u);
}

TEST(Filectrl, AHoldKeepsEachArchiveOpenFromItsFirstLoadToTheEndOfTheScope)
{
    // Each archive is removed from the folder after its first load: a load
    // that opens the archive again fails, one through the held handle reads.
    Game g;
    const std::vector<arc_item> first = {plain_item("CID_1", "one"), plain_item("CID_2", "two")};
    write_arc(g.dir, "TAV_BASE.DAT", first);
    write_arc(g.dir, "TAV_TABLE.DAT", {plain_item("CID_3", "three")});
    write_list(g.dir, "TAV_BOOT.DAT", {"TAV_BASE.DAT", "TAV_TABLE.DAT"});
    ASSERT_EQ(cls_filectrl_list_open("TAV_BOOT.DAT"), 0);
    const std::string base = g.dir.path() + "/TAV_BASE.DAT";

    // Without a hold every load opens the archive.
    EXPECT_EQ(load("CID_1"), "one");
    ASSERT_EQ(std::remove(base.c_str()), 0);
    EXPECT_EQ(load("CID_2"), "<null>");
    write_arc(g.dir, "TAV_BASE.DAT", first);

    {
        const cls_filectrl_hold held;
        EXPECT_EQ(load("CID_1"), "one");
        ASSERT_EQ(std::remove(base.c_str()), 0);
        EXPECT_EQ(load("CID_2"), "two");
        EXPECT_EQ(load("CID_3"), "three");  // another archive beside it
        {
            const cls_filectrl_hold inner;
            EXPECT_EQ(load("CID_1"), "one");
        }
        EXPECT_EQ(load("CID_2"), "two");  // the inner scope let go of nothing
        // A caller's buffer is filled through the held handle as well.
        cls_filectrl_fileid id;
        ASSERT_EQ(cls_filectrl_label_get("CID_2", &id), 1);
        char buf[3] = {};
        EXPECT_EQ(cls_filectrl_fileload_fileid(&id, buf, 3), buf);
        EXPECT_EQ(std::string(buf, 3), "two");
    }
    // The archive is let go of with the scope.
    EXPECT_EQ(load("CID_1"), "<null>");
}

TEST(Filectrl, LinksOutsideTheGameFolderAreRefused)
{
    Game g;
    g.dir.write("secret.txt", "secret");
    g.dir.write("sub/inner.txt", "inner");
    // Hand-made link data, as a hostile archive could hold it.
    auto raw_link = [](const std::string& path, uint32_t p, uint32_t q) {
        arc_item it;
        it.data = bytes_t(20, 0);
        put_u32(it.data, p);
        put_u32(it.data, q);
        put_bytes(it.data, path.data(), path.size());
        put_u8(it.data, 0);
        return it;
    };
    std::vector<arc_item> items;
    struct {
        const char* label;
        std::string path;
        uint32_t p, q;
    } cases[] = {
        {"FID_UP", "../secret.txt", 24, 28},     {"FID_ABS", "/etc/passwd", 24, 28},
        {"FID_SUB", "sub\\inner.txt", 24, 28},   {"FID_SLASH", "sub/inner.txt", 24, 28},
        {"FID_DRIVE", "C:secret.txt", 24, 28},   {"FID_P_PAST", "secret.txt", 5000, 28},
        {"FID_Q_PAST", "secret.txt", 24, 9999},  {"FID_NO_NUL", "secret.txt", 24, 28},
        {"FID_FINE", "secret.txt", 24, 28},
    };
    for (const auto& c : cases) {
        arc_item it = raw_link(c.path, c.p, c.q);
        it.label = c.label;
        if (std::string(c.label) == "FID_NO_NUL")
            it.data.pop_back();
        items.push_back(it);
    }
    bytes_t out;
    std::string error;
    ASSERT_TRUE(arc_write(items, out, error)) << error;
    // Turn every entry into a link entry.
    uint32_t dir_at = load_u32le(out.data() + 0x18);
    for (size_t i = 0; i < items.size(); ++i)
        out[dir_at + 64 * i + 0x27] = CLS_FILECTRL_TYPE_LINK;
    g.dir.write("TAV_X.DAT", out);
    write_list(g.dir, "TAV_BOOT.DAT", {"TAV_X.DAT"});
    ASSERT_EQ(cls_filectrl_list_open("TAV_BOOT.DAT"), 0);
    for (const auto& c : cases)
        EXPECT_EQ(load(c.label), std::string(c.label) == "FID_FINE" ? "secret" : "<null>") << c.label;

    // The writer refuses such links itself.
    EXPECT_FALSE(arc_write({link_item("FID_UP", "../secret.txt")}, out, error));
    EXPECT_FALSE(arc_write({link_item("FID_SUB", "sub\\inner.txt")}, out, error));
    EXPECT_FALSE(arc_write({plain_item(std::string(39, 'L'), "x")}, out, error));
    EXPECT_NE(error.find("longer than 38"), std::string::npos);
}

TEST(Filectrl, HostileArchivesAreSkippedOrRefusedPerEntry)
{
    Game g;
    bytes_t good;
    std::string error;
    ASSERT_TRUE(arc_write({plain_item("DID_GOOD", "good"), plain_item("DID_PAST", "past")}, good, error));
    // The second entry's data claims to run past the end of the file.
    uint32_t dir_at = load_u32le(good.data() + 0x18);
    store_u32le(good.data() + dir_at + 64 + 0x30, 0x7FFFFFF0u);
    g.dir.write("TAV_A.DAT", good);
    // A directory count that does not fit.
    bytes_t huge = good;
    store_u32le(huge.data() + 0x10, 0x10000000u);
    g.dir.write("TAV_B.DAT", huge);
    // A directory offset past the end, and a file shorter than its header.
    bytes_t far = good;
    store_u32le(far.data() + 0x18, 0xFFFFFF00u);
    g.dir.write("TAV_C.DAT", far);
    g.dir.write("TAV_D.DAT", bytes_t(40, 0));
    g.dir.write("TAV_BOOT.DAT", "TAV_B.DAT\r\nTAV_C.DAT\r\nTAV_D.DAT\r\nnot_there.dat\r\nTAV_A.DAT\r\n");
    ASSERT_EQ(cls_filectrl_list_open("TAV_BOOT.DAT"), 0);
    EXPECT_EQ(cls_filectrl[0].file_count, 4);  // the missing path is not counted
    EXPECT_EQ(cls_filectrl[0].entry_total, 2u);
    EXPECT_EQ(load("DID_GOOD"), "good");
    EXPECT_EQ(load("DID_PAST"), "<null>");
    cls_filectrl_fileid id;
    ASSERT_EQ(cls_filectrl_label_get("DID_GOOD", &id), 1);
    char small[3];
    EXPECT_EQ(cls_filectrl_fileload_fileid(&id, small, sizeof small), nullptr);
}

TEST(Filectrl, ListFilesAndTokens)
{
    Game g;
    write_arc(g.dir, "TAV_SE.DAT", {plain_item("SEID_A", "a")});
    g.dir.write("list.dat", "\r\n   \t \r\n  \tTAV_SE.DAT other words\r\n");
    EXPECT_EQ(cls_filectrl_list_open("list.dat"), 0);
    EXPECT_EQ(cls_filectrl[0].file_count, 1);
    EXPECT_EQ(load("SEID_A"), "a");
    // A missing list uses up a slot and defines nothing.
    EXPECT_EQ(cls_filectrl_list_open("missing.dat"), -1);
    EXPECT_EQ(cls_filectrl[1].used, 1);
    EXPECT_EQ(cls_filectrl[1].label_count, 0u);
    for (int i = 2; i < 32; ++i)
        EXPECT_EQ(cls_filectrl_list_open("list.dat"), i);
    EXPECT_EQ(cls_filectrl_list_open("list.dat"), -1);

    struct {
        const char* in;
        const char* token;
        const char* rest;  // null: no token
    } cases[] = {
        {"  a.dat b", "a.dat", "b"},
        {"\ta.dat\r\n", "a.dat", ""},
        {"a.dat\n", "a.dat", ""},
        {"a\rb", "a\rb", ""},
        {"\x82\x20x y", "\x82\x20x", "y"},  // a pair stays whole even with a blank second byte
        {"\x82", "\x82", ""},
        {"   ", "", nullptr},
        {"\r\n", "", nullptr},
    };
    for (const auto& c : cases) {
        char out[32];
        const char* rest = cls_filectrl_token(c.in, out, sizeof out);
        EXPECT_STREQ(out, c.token) << c.in;
        if (c.rest)
            EXPECT_STREQ(rest, c.rest) << c.in;
        else
            EXPECT_EQ(rest, nullptr) << c.in;
    }
    char tiny[4];
    EXPECT_NE(cls_filectrl_token("abcdefgh", tiny, sizeof tiny), nullptr);
    EXPECT_STREQ(tiny, "abc");
}

// The start's label check: a label asked of an archive the list names must
// be in one of the list's archives (whichever), and is named with that
// archive when it is not; an archive the list does not name is not asked;
// a label asked always is asked whatever the list names. The archive that
// holds a live label is found for the messages about its data.
TEST(Filectrl, NeededLabelsAreAskedOfTheArchivesTheListNames)
{
    Game g;
    write_arc(g.dir, "TAV_BASE.DAT", {plain_item("DID_CORE", "c"), plain_item("SEID_MOVED", "s")});
    write_arc(g.dir, "tav_se.dat", {plain_item("SEID_A", "a")});
    write_list(g.dir, "TAV_BOOT.DAT", {"TAV_BASE.DAT", "tav_se.dat"});
    const std::vector<cls_filectrl_need> needs = {
        {"TAV_BASE.DAT", "DID_CORE", true},  {"TAV_SE.DAT", "SEID_A"},      {"TAV_SE.DAT", "SEID_MOVED"},
        {"TAV_TABLE.DAT", "CID_NOT_ASKED"},
    };
    EXPECT_EQ(cls_filectrl_list_fault("TAV_BOOT.DAT", needs), "");

    std::vector<cls_filectrl_need> more = needs;
    more.push_back({"TAV_SE.DAT", "SEID_GONE"});
    more.push_back({"TAV_SE.DAT", "SEID_GONE_TOO"});
    EXPECT_EQ(cls_filectrl_list_fault("TAV_BOOT.DAT", more),
              "SEID_GONE is in none of the archives TAV_BOOT.DAT names; TAV_SE.DAT should hold it (and 1 more of its "
              "labels)");
    more = needs;
    more.push_back({"TAV_CORE.DAT", "DID_ALWAYS", true});
    EXPECT_EQ(cls_filectrl_list_fault("TAV_BOOT.DAT", more),
              "DID_ALWAYS is in none of the archives TAV_BOOT.DAT names; TAV_CORE.DAT should hold it");

    // A zeroed archive holds no label at all.
    g.dir.write("tav_se.dat", bytes_t(300, 0));
    EXPECT_EQ(cls_filectrl_list_fault("TAV_BOOT.DAT", needs),
              "SEID_A is in none of the archives TAV_BOOT.DAT names; TAV_SE.DAT should hold it");

    write_arc(g.dir, "tav_se.dat", {plain_item("SEID_A", "a")});
    ASSERT_EQ(cls_filectrl_list_open("TAV_BOOT.DAT"), 0);
    EXPECT_EQ(cls_filectrl_label_archive("SEID_A"), "tav_se.dat");
    EXPECT_EQ(cls_filectrl_label_archive("SEID_MOVED"), "TAV_BASE.DAT");
    EXPECT_EQ(cls_filectrl_label_archive("SEID_NONE"), "");
}
