// A game folder for the save code: a fresh folder made current, the slot
// buffers with the static record, no slot chosen, and the file layer's
// waits and boxes turned into records instead of pauses.
#pragma once

#include "app/file_io.h"
#include "app/gameflag.h"
#include "app/sys_file.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "temp_dir.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

inline std::vector<std::string>& save_fixture_boxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

class SaveFolder : public ::testing::Test {
protected:
    TempDir dir;
    char cwd[4096] = {};
    file_io_services saved_io{};

    void SetUp() override
    {
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        game_folder_set("");
        saved_io = file_io;
        file_io.sleep = [](DWORD) {};
        file_io.message_box = [](const char* text, const char*) { save_fixture_boxes().push_back(text); };
        save_fixture_boxes().clear();
        file_save_forget_failures();
        sys_file_defaults_fill(sys_file);
        gameflag_clear();
        gameflag_init();
        gameflag_set_buf(save_static_rec());
        save_slot_no = -1;
        save_ptr_clear();
        save_fault_count = 0;
        wars_mode_flag = 0;
        play_time_cnt = 0;
    }
    void TearDown() override
    {
        file_save_wait();
        EXPECT_EQ(save_fault_count, 0) << "a record of ours failed its check when it was saved";
        save_ptr_clear();
        save_slot_no = -1;
        file_io = saved_io;
        ASSERT_EQ(chdir(cwd), 0);
    }
    std::string slot_name(int n) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "TAV_%03d.SAV", n);
        return name;
    }
    bytes_t read(const std::string& name) const
    {
        file_save_wait();  // as the game's own reads do: a save written behind ends first
        bytes_t data;
        tool_read_file(dir / name, data);
        return data;
    }
    void write(const std::string& name, const bytes_t& data) const
    {
        ASSERT_TRUE(tool_write_file(dir / name, data));
    }
    const uint8_t* live() const { return reinterpret_cast<const uint8_t*>(save_rec); }
};
