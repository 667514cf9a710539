// The system file: a new installation's defaults, damaged files set aside,
// the display-time initialisation, the writer's block, and the removal of
// half-written temporary files.
#include "app/file_io.h"
#include "app/sys_file.h"
#include "tools/lib/sys_file_writer.h"

#include "cp932.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Silences the file layer for one test: trace output, message boxes and sleeps become no-ops, so a
// failing read neither waits nor opens a window. The services are a global table, so each test
// creates this before its first load.
struct QuietFileIo {
    // Initialised before the constructor body runs, so it holds the table as it was before the
    // no-ops went in.
    file_io_services saved = file_io;
    QuietFileIo()
    {
        file_io.trace = [](const char*) {};
        file_io.message_box = [](const char*, const char*) {};
        file_io.sleep = [](DWORD) {};
    }
    // Puts the whole table back, which also undoes a message_box that a test assigned after
    // construction.
    ~QuietFileIo() { file_io = saved; }
};

// Every non-zero byte of a new installation's file.
std::vector<std::pair<size_t, uint8_t>> default_bytes()
{
    // Pairs of byte offset and value. The tests below tie some of them to fields: 0x000 is the
    // valid mark, 0x008 the music volume of 6, 0x024 the message speed of 8.
    return {
        {0x000, 1},  {0x008, 6},  {0x00c, 7},  {0x010, 7},  {0x014, 'C'}, {0x015, 'G'},
        {0x01c, 1},  {0x024, 8},  {0x028, 7},  {0x030, 1},  {0x031, 1},  {0x032, 1},
        {0x034, 1},  {0x035, 1},  {0x036, 1},  {0x037, 1},  {0x038, 1},  {0x039, 1},
        {0x03a, 1},  {0x03b, 1},
    };
}

}  // namespace

TEST(SysFile, NewInstallationHasExactlyTheDefaults)
{
    TempDir dir;
    QuietFileIo quiet;
    game_folder_set(dir.path().c_str());
    // A non-zero fill makes any byte the load fails to set show up in the comparison of the whole
    // block.
    std::memset(&sys_file, 0xAA, sizeof sys_file);
    EXPECT_TRUE(sys_file_load());

    std::vector<uint8_t> file = dir.read("TAV_SYS.SAV");
    ASSERT_EQ(file.size(), 42192u);
    std::vector<uint8_t> want(42192, 0);
    for (auto [offset, value] : default_bytes())
        want[offset] = value;
    EXPECT_EQ(file, want);
    // The writer in tools must produce the same block as the game, so a changed default has to be
    // changed in both.
    EXPECT_EQ(sys_file_write_defaults(), want);

    // In memory the display times are initialised once after the load.
    want[0x2b4] = 1;
    // Each offset is the low byte of a little-endian 32-bit time whose upper bytes are already 0,
    // so one byte is enough to make it 10.
    want[0x2b8] = want[0x2bc] = want[0x2c0] = 10;
    // Compares raw memory with file bytes, so the struct's layout has to match the file's exactly.
    EXPECT_EQ(std::memcmp(&sys_file, want.data(), want.size()), 0);
    EXPECT_FALSE(dir.exists("TAV_SYS.SAV.tmp"));
}

TEST(SysFile, DisplayTimesAreSetOnlyOnce)
{
    TempDir dir;
    QuietFileIo quiet;
    game_folder_set(dir.path().c_str());
    std::vector<uint8_t> file = sys_file_write_defaults();
    // A volume of 3 differs from the default 6, which proves the values came from the file.
    file[0x08] = 3;
    dir.write("TAV_SYS.SAV", file);
    std::memset(&sys_file, 0xAA, sizeof sys_file);
    ASSERT_TRUE(sys_file_load());
    EXPECT_EQ(sys_file.bgm_volume, 3u);
    EXPECT_EQ(sys_file.disp_time_init, 1);
    EXPECT_EQ(sys_file.disp_time[0], 10u);

    // Times chosen later are kept by the next load.
    sys_file.disp_time[1] = 25;
    ASSERT_EQ(sys_file_save(), 1);
    // Wiping memory means the 10 and 25 below can only come from disk. Had the initialisation run
    // again, the 25 would be back at 10.
    std::memset(&sys_file, 0, sizeof sys_file);
    sys_file_load();
    EXPECT_EQ(sys_file.disp_time[0], 10u);
    EXPECT_EQ(sys_file.disp_time[1], 25u);
}

TEST(SysFile, ADamagedFileIsSetAsideAndTheDefaultsUsedWithOneBox)
{
    const std::vector<uint8_t> good = sys_file_write_defaults();
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> f = good;
        f[at] = value;
        return f;
    };
    // Patches 32-bit words into a copy of the defaults, where the size fields are 0. Setting only
    // 0x510 to 1280 therefore gives the half-set size 1280x0, which is refused, although a size
    // left wholly at 0 is accepted.
    auto with32 = [&](std::initializer_list<std::pair<size_t, uint32_t>> words) {
        std::vector<uint8_t> f = good;
        for (auto [at, value] : words)
            std::memcpy(f.data() + at, &value, 4);
        return f;
    };
    // Garbage of the right length gets past a size check, so the contents must be what rejects it.
    // Its first byte is 7, not the valid mark 1.
    std::vector<uint8_t> garbage(good.size());
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 131 + 7);
    // Each reason is the offending value as the box prints it: 0x30 bytes kept gives 48, one byte
    // added to 42192 gives 42193, and 0x7ffffff0 gives 2147483632. For the character mark it is
    // the index, 40.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* reason;  // a piece of the box's text
    } cases[] = {
        {"empty", {}, "0\xe3\x83\x90\xe3\x82\xa4\xe3\x83\x88"},
        {"short", std::vector<uint8_t>(good.begin(), good.begin() + 0x30), "48"},
        {"long", [&] { auto f = good; f.push_back(0); return f; }(), "42193"},
        {"garbage", garbage, ""},
        {"not marked valid", with(0x000, 0), ""},
        {"music volume 11", with(0x008, 11), "11"},
        {"voice switch 2", with(0x030, 2), "2"},
        {"window mode 9", with(0x50c, 9), "9"},
        {"screen of 60000x60000", with32({{0x510, 60000}, {0x514, 60000}}), "60000x60000"},
        {"screen of 1280x0", with32({{0x510, 1280}}), "1280x0"},
        {"visible size of 0x720", with32({{0x520, 720}}), "0x720"},
        {"display time 0x7ffffff0", with32({{0x2bc, 0x7ffffff0}}), "2147483632"},
        {"referee steps 0x7fffffff", with32({{0x4e4, 0x7fffffff}}), "2147483647"},
        {"log switch 2", with32({{0x4d8, 2}}), "2"},
        {"preset 20", with32({{0x500, 20}}), "20"},
        {"desktop shape 1", with32({{0x504, 1}}), "1"},
        {"last slot 1000", with32({{0x004, 1000}}), "1000"},
        {"small quality -1", with32({{0x4f0, 0xffffffffu}}), "-1"},
        {"character met mark 2", with(0x2c4 + 40, 2), "40"},
        {"16-bit mode 255", with(0x03e, 255), "255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps the .bad names free; in a shared one the numbering
        // would carry on from the case before.
        TempDir dir;
        QuietFileIo quiet;
        // Static because the message_box lambda captures nothing, so the list outlives each case
        // and has to be cleared.
        static std::vector<std::string> boxes;
        boxes.clear();
        // Must follow QuietFileIo, whose constructor would overwrite it. The text is converted
        // from CP932 so that it can be searched for the UTF-8 pieces in the table.
        file_io.message_box = [](const char* text, const char*) { boxes.push_back(cp932_to_utf8(text)); };
        game_folder_set(dir.path().c_str());
        dir.write("TAV_SYS.SAV", c.file);
        std::memset(&sys_file, 0, sizeof sys_file);
        EXPECT_TRUE(sys_file_load());
        EXPECT_EQ(sys_file.valid, 1u);
        EXPECT_EQ(sys_file.bgm_volume, 6u);
        EXPECT_EQ(sys_file.se_on, 1);
        EXPECT_EQ(sys_file.mes_speed, 8u);
        // An assertion that stops the test, since boxes[0] is read next.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("TAV_SYS.SAV.bad"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(c.reason), std::string::npos) << boxes[0];
        // The player's file is kept as it was; the caller writes the defaults.
        EXPECT_FALSE(dir.exists("TAV_SYS.SAV"));
        EXPECT_EQ(dir.read("TAV_SYS.SAV.bad"), c.file);

        // A second damaged file keeps the first one aside too.
        dir.write("TAV_SYS.SAV", c.file);
        EXPECT_TRUE(sys_file_load());
        EXPECT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(dir.exists("TAV_SYS.SAV.bad"));
        EXPECT_EQ(dir.read("TAV_SYS.SAV.bad2"), c.file);
    }
}

TEST(SysFile, HalfWrittenTemporaryFilesAreRemoved)
{
    TempDir dir;
    QuietFileIo quiet;
    game_folder_set(dir.path().c_str());
    dir.write("TAV_001.SAV", std::vector<uint8_t>{1, 2, 3});
    dir.write("TAV_001.SAV.tmp", std::vector<uint8_t>{1});
    // The argument is the save's own name, not the temporary's. The result is 1 when a temporary
    // was removed and 0 when there was none.
    EXPECT_EQ(file_temp_remove("TAV_001.SAV"), 1);
    EXPECT_FALSE(dir.exists("TAV_001.SAV.tmp"));
    EXPECT_EQ(dir.read("TAV_001.SAV"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(file_temp_remove("TAV_002.SAV"), 0);
}

TEST(SysFile, UnreadableFileLeavesDefaultsInMemory)
{
    TempDir dir;
    QuietFileIo quiet;
    game_folder_set(dir.path().c_str());
    dir.mkdir("TAV_SYS.SAV");  // present, but no file can be opened or written there
    std::memset(&sys_file, 0, sizeof sys_file);
    // A missing or damaged file returns true, since writing the defaults then loses nothing. Here
    // the result is false, yet memory still holds usable defaults.
    EXPECT_FALSE(sys_file_load()) << "the caller must not write over a file it could not read";
    EXPECT_EQ(sys_file.valid, 1u);
    EXPECT_EQ(sys_file.bgm_volume, 6u);
    EXPECT_EQ(sys_file.mes_speed, 8u);
}

TEST(SysFile, PresetWriterChoosesAWindowedPreset)
{
    bytes_t data = sys_file_write_preset();
    // Checked before the copy below, which reads a full block from the data.
    ASSERT_EQ(data.size(), sizeof(sys_file_t));
    sys_file_t block;
    std::memcpy(&block, data.data(), sizeof block);
    EXPECT_EQ(block.valid, 1u);
    EXPECT_EQ(block.preset, 1u);
    EXPECT_EQ(block.screen_width, 1280u);
    EXPECT_EQ(block.screen_height, 720u);
    EXPECT_EQ(block.window_mode, static_cast<uint32_t>(SYS_WINDOW_FULLSCREEN_SWITCH));
    EXPECT_EQ(block.disp_time_init, 1);
}
