// The system file: a new installation's defaults, short files, the
// display-time initialisation, and the writer's block.
#include "app/file_io.h"
#include "app/sys_file.h"
#include "tools/lib/sys_file_writer.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct QuietFileIo {
    file_io_services saved = file_io;
    QuietFileIo()
    {
        file_io.trace = [](const char*) {};
        file_io.message_box = [](const char*, const char*) {};
        file_io.sleep = [](DWORD) {};
    }
    ~QuietFileIo() { file_io = saved; }
};

// Every non-zero byte of a new installation's file.
std::vector<std::pair<size_t, uint8_t>> default_bytes()
{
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
    std::memset(&sys_file, 0xAA, sizeof sys_file);
    EXPECT_TRUE(sys_file_load());

    std::vector<uint8_t> file = dir.read("TAV_SYS.SAV");
    ASSERT_EQ(file.size(), 42192u);
    std::vector<uint8_t> want(42192, 0);
    for (auto [offset, value] : default_bytes())
        want[offset] = value;
    EXPECT_EQ(file, want);
    EXPECT_EQ(sys_file_write_defaults(), want);

    // In memory the display times are initialised once after the load.
    want[0x2b4] = 1;
    want[0x2b8] = want[0x2bc] = want[0x2c0] = 10;
    EXPECT_EQ(std::memcmp(&sys_file, want.data(), want.size()), 0);
    EXPECT_FALSE(dir.exists("TAV_SYS.SAV.tmp"));
}

TEST(SysFile, ShortFileLoadsZerosAndDisplayTimesAreSetOnlyOnce)
{
    TempDir dir;
    QuietFileIo quiet;
    game_folder_set(dir.path().c_str());
    std::vector<uint8_t> head(0x30, 0);
    head[0] = 1;
    head[0x08] = 3;
    dir.write("TAV_SYS.SAV", head);
    std::memset(&sys_file, 0xAA, sizeof sys_file);
    sys_file_load();
    EXPECT_EQ(sys_file.valid, 1u);
    EXPECT_EQ(sys_file.bgm_volume, 3u);
    EXPECT_EQ(sys_file.voice_on, 0);
    EXPECT_EQ(sys_file.adapter_report[7183], 0);
    EXPECT_EQ(sys_file.disp_time_init, 1);
    EXPECT_EQ(sys_file.disp_time[0], 10u);

    // Times chosen later are kept by the next load.
    sys_file.disp_time[1] = 25;
    ASSERT_EQ(sys_file_save(), 1);
    std::memset(&sys_file, 0, sizeof sys_file);
    sys_file_load();
    EXPECT_EQ(sys_file.disp_time[0], 10u);
    EXPECT_EQ(sys_file.disp_time[1], 25u);
}

TEST(SysFile, UnreadableFileLeavesDefaultsInMemory)
{
    TempDir dir;
    QuietFileIo quiet;
    game_folder_set(dir.path().c_str());
    dir.mkdir("TAV_SYS.SAV");  // present, but no file can be opened or written there
    std::memset(&sys_file, 0, sizeof sys_file);
    EXPECT_FALSE(sys_file_load()) << "the caller must not write over a file it could not read";
    EXPECT_EQ(sys_file.valid, 1u);
    EXPECT_EQ(sys_file.bgm_volume, 6u);
    EXPECT_EQ(sys_file.mes_speed, 8u);
}

TEST(SysFile, PresetWriterChoosesAWindowedPreset)
{
    bytes_t data = sys_file_write_preset();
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
