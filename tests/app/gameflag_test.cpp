// Save slot names and buffers, the shown-picture list and the scene-end queue.
#include "app/file_io.h"
#include "app/gameflag.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <string>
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
    EXPECT_FALSE(fileok_changed());
    file_save_wait();  // written behind the frames
    EXPECT_EQ(Folder::saves, saves_before + 1);
    EXPECT_EQ(std::memcmp(f.dir.read("TAV_FILE.SAV").data() + FILEOK_NAME, "CID_LOGO", 9), 0);
    int saves = Folder::saves;
    fileok_add("CID_TITLE");  // already listed: nothing to write
    fileok_flush();
    file_save_wait();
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

    // A write that fails marks the list again once it has ended: the next
    // flush tries again.
    f.dir.mkdir("TAV_FILE.SAV.tmp");
    file_io.sleep = [](DWORD) {};
    file_io.message_box = [](const char*, const char*) {};
    fileok_add("CID_FAILED");
    fileok_flush();
    file_save_wait();
    EXPECT_TRUE(fileok_changed());
    ::rmdir((f.dir.path() + "/TAV_FILE.SAV.tmp").c_str());
    fileok_flush();
    file_save_wait();
    EXPECT_FALSE(fileok_changed());
    file_save_forget_failures();
    file_save_forget_grant();
    EXPECT_EQ(std::memcmp(f.dir.read("TAV_FILE.SAV").data() + 2 * FILEOK_NAME, "CID_FAILED", 11), 0);

    // A full list drops further labels.
    for (int i = fileok_count; i < FILEOK_MAX; ++i)
        std::snprintf(fileok + i * FILEOK_NAME, FILEOK_NAME, "L%d", i);
    fileok_count = FILEOK_MAX;
    fileok_add("CID_ONE_MORE");
    EXPECT_EQ(fileok_count, FILEOK_MAX);
    EXPECT_EQ(fileok_find("CID_ONE_MORE"), 0);
}

TEST(Gameflag, FileokListIsSavedAFewSecondsAfterItsFirstNewLabel)
{
    Folder f;
    static std::vector<std::string> boxes;
    boxes.clear();
    file_io.message_box = [](const char* text, const char*) { boxes.push_back(text); };
    file_io.sleep = [](DWORD) {};
    file_save_forget_failures();
    fileok_init();
    const auto saved = [&f](const char* label) {
        const std::vector<uint8_t> file = f.dir.read("TAV_FILE.SAV");
        for (size_t at = 0; at + FILEOK_NAME <= file.size(); at += FILEOK_NAME)
            if (std::strncmp(reinterpret_cast<const char*>(file.data() + at), label, FILEOK_NAME) == 0)
                return true;
        return false;
    };
    // Frames that show new pictures one after another: one save, the delay
    // after the first label, holding every label shown by then.
    const uint32_t t0 = 0xFFFFF000u;  // the tick count wraps on the way
    const int before = Folder::saves;
    fileok_flush_due(t0);
    fileok_add("CID_A");
    fileok_flush_due(t0 + 16);
    fileok_add("CID_B");
    fileok_flush_due(t0 + FILEOK_FLUSH_DELAY_MS);
    EXPECT_EQ(Folder::saves, before);
    EXPECT_FALSE(saved("CID_A"));
    fileok_add("CID_C");
    fileok_flush_due(t0 + 16 + FILEOK_FLUSH_DELAY_MS);
    file_save_wait();  // written behind the frames
    EXPECT_EQ(Folder::saves, before + 1);
    EXPECT_TRUE(saved("CID_A") && saved("CID_B") && saved("CID_C"));
    EXPECT_FALSE(fileok_changed());
    fileok_flush_due(t0 + 100000);  // nothing new: nothing written
    file_save_wait();
    EXPECT_EQ(Folder::saves, before + 1);

    // A save that fails is shown, keeps the labels and is not tried again
    // at every frame, only FILEOK_RETRY_MS on; once it can be written, the
    // file holds them.
    f.dir.mkdir("TAV_FILE.SAV.tmp");
    const uint32_t t1 = 200000;
    fileok_add("CID_D");
    fileok_flush_due(t1);
    fileok_flush_due(t1 + FILEOK_FLUSH_DELAY_MS);
    file_save_wait();
    EXPECT_EQ(Folder::saves, before + 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("TAV_FILE.SAV"), std::string::npos) << boxes[0];
    EXPECT_TRUE(fileok_changed());
    const uint32_t t2 = t1 + FILEOK_FLUSH_DELAY_MS + 16;  // the frame after
    for (const uint32_t later : {0u, 16u, FILEOK_FLUSH_DELAY_MS, FILEOK_RETRY_MS - 1})
        fileok_flush_due(t2 + later);
    file_save_wait();
    EXPECT_EQ(Folder::saves, before + 2);
    ::rmdir((f.dir / "TAV_FILE.SAV.tmp").c_str());
    fileok_flush_due(t2 + FILEOK_RETRY_MS);
    file_save_wait();
    EXPECT_EQ(Folder::saves, before + 3);
    EXPECT_TRUE(saved("CID_D"));
    EXPECT_FALSE(fileok_changed());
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

// A list of another size or with names the game never writes is set aside
// with one box naming the file and the fault, and the game starts on an
// empty list; the player's bytes are kept as they were.
TEST(Gameflag, ADamagedFileokListIsSetAsideWithOneBox)
{
    std::vector<uint8_t> random(5 << 20);
    uint32_t x = 1;
    for (uint8_t& b : random) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    std::vector<uint8_t> good(FILEOK_SIZE, 0);
    std::memcpy(good.data(), "CID_TITLE", 9);
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> f = good;
        f[at] = value;
        return f;
    };
    std::vector<uint8_t> unended = good;
    std::memset(unended.data() + FILEOK_NAME, 'A', FILEOK_NAME);
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* reason;
    } cases[] = {
        {"empty", {}, "大きさが0バイトです"},
        {"5 MB of random bytes", random, "大きさが131073バイト以上です"},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), "大きさが131071バイトです"},
        {"random bytes of the right size", std::vector<uint8_t>(random.begin(), random.begin() + FILEOK_SIZE), "0番の"},
        {"a name without its end", unended, "1番の名前が終わっていません"},
        {"a name after the first empty entry", with(5 * FILEOK_NAME, 'B'), "5番の名前"},
        {"a control byte in a name", with(3, 0x01), "0番の名前に制御文字"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        static std::vector<std::string> boxes;
        boxes.clear();
        file_io.message_box = [](const char* text, const char*) { boxes.push_back(text); };
        f.dir.write("TAV_FILE.SAV", c.file);
        fileok_init();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("TAV_FILE.SAV.bad"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(c.reason), std::string::npos);
        EXPECT_EQ(f.dir.read("TAV_FILE.SAV.bad"), c.file);
        EXPECT_EQ(f.dir.read("TAV_FILE.SAV"), std::vector<uint8_t>(FILEOK_SIZE, 0));
        EXPECT_EQ(fileok_count, 0);
    }
    // A list the game wrote is read back without a word.
    Folder f;
    static int box_count = 0;
    box_count = 0;
    file_io.message_box = [](const char*, const char*) { ++box_count; };
    f.dir.write("TAV_FILE.SAV", good);
    fileok_init();
    EXPECT_EQ(box_count, 0);
    EXPECT_EQ(fileok_count, 1);
    EXPECT_EQ(f.dir.read("TAV_FILE.SAV"), good);
}
