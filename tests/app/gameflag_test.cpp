// Save slot names and buffers, the shown-picture list and the scene-end queue.
#include "app/file_io.h"
#include "app/gameflag.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Folder {
    TempDir dir;
    file_io_services saved = file_io;
    static inline int saves = 0;
    Folder()
    {
        game_folder_set(dir.path().c_str());
        saves = 0;
        file_io.trace = [](const char* line) {
            if (std::strncmp(line, "save:", 5) == 0)
                ++saves;
        };
    }
    ~Folder() { file_io = saved; }
};

}  // namespace

TEST(Gameflag, SlotNamesAndLoads)
{
    Folder f;
    gameflag_clear();
    gameflag_init();
    EXPECT_STREQ(save_file_name(1), "TAV_001.SAV");
    EXPECT_STREQ(save_file_name(4), "TAV_004.SAV");

    std::vector<uint8_t> image(100, 0x5A);
    f.dir.write("TAV_002.SAV", image);
    static std::vector<uint8_t> record(GAMEFLAG_SIZE);
    record[0] = 0xEE;
    gameflag_set_buf(record.data());
    EXPECT_EQ(gameflag, record.data());
    EXPECT_EQ(record[0], 0);
    save_slot_no = 2;
    gameflag_load();
    EXPECT_EQ(record[99], 0x5A);
    EXPECT_EQ(record[100], 0);
    save_slot_no = 3;  // missing: the buffer stays zero
    gameflag_load();
    EXPECT_EQ(record[0], 0);
}

TEST(Gameflag, FileokListIsCreatedKeptAndBounded)
{
    Folder f;
    fileok_init();
    EXPECT_EQ(fileok_count, 0);
    EXPECT_EQ(f.dir.read("TAV_FILE.SAV"), std::vector<uint8_t>(131072, 0));

    // Additions mark the list; the flush at the frame's end writes it once.
    const int saves_before = Folder::saves;
    fileok_add("CID_TITLE");
    fileok_add("CID_LOGO");
    EXPECT_EQ(Folder::saves, saves_before);
    EXPECT_TRUE(fileok_changed());
    fileok_flush();
    EXPECT_EQ(Folder::saves, saves_before + 1);
    EXPECT_FALSE(fileok_changed());
    EXPECT_EQ(std::memcmp(f.dir.read("TAV_FILE.SAV").data() + FILEOK_NAME, "CID_LOGO", 9), 0);
    int saves = Folder::saves;
    fileok_add("CID_TITLE");  // already listed: nothing to write
    fileok_flush();
    EXPECT_EQ(Folder::saves, saves);
    fileok_add(std::string(32, 'X').c_str());  // no room for it: not recorded
    EXPECT_EQ(fileok_count, 2);
    EXPECT_EQ(fileok_find("CID_LOGO"), 1);
    EXPECT_EQ(fileok_find("CID_NONE"), 0);
    EXPECT_EQ(fileok_find(std::string(40, 'Y').c_str()), 0);

    // The next start reads the list back.
    fileok_init();
    EXPECT_EQ(fileok_count, 2);
    EXPECT_EQ(fileok_find("CID_TITLE"), 1);

    // A full list drops further labels.
    for (int i = fileok_count; i < FILEOK_MAX; ++i)
        std::snprintf(fileok + i * FILEOK_NAME, FILEOK_NAME, "L%d", i);
    fileok_count = FILEOK_MAX;
    fileok_add("CID_ONE_MORE");
    EXPECT_EQ(fileok_count, FILEOK_MAX);
    EXPECT_EQ(fileok_find("CID_ONE_MORE"), 0);
}

TEST(Gameflag, EntryfreeRunsInOrderAndDropsWhenFull)
{
    static std::vector<int> ran;
    ran.clear();
    entryfree_init();
    entryfree_add([] { ran.push_back(1); });
    entryfree_add([] { ran.push_back(2); });
    for (int i = 2; i < 85; ++i)
        entryfree_add([] { ran.push_back(0); });
    EXPECT_EQ(entryfree_count, 80);
    entryfree_run();
    ASSERT_EQ(ran.size(), 80u);
    EXPECT_EQ(ran[0], 1);
    EXPECT_EQ(ran[1], 2);
    EXPECT_EQ(entryfree_count, 0);
}
