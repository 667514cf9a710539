// A fixture for the tests of character, party and match set-up routines:
// the demo master file loaded, an empty save record in place, the wars off.
#pragma once

#include "flow/gameflag_rec.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "tools/lib/demo_skills.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

class DemoSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const bytes_t image = demo_para2_image();
        std::string err;
        ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
        save_slot_no = -1;
        save_ptr_set();
        std::memset(save_rec, 0, sizeof *save_rec);
        wars_mode_flag = 0;
    }
    void TearDown() override
    {
        wars_mode_flag = 0;
        save_ptr_clear();
    }
    chr_rec& rec(int id) { return save_rec->chr[id]; }
};
