// Saving now: the camp's save and the autosave of a mode change are one
// routine; it writes the chosen slot and nothing without one.
#include "camp/camp_save.h"

#include "save_fixture.h"

namespace {

class SaveNowTest : public SaveFolder {
protected:
    void SetUp() override
    {
        SaveFolder::SetUp();
        file_save_flush = 0;
        save_ptr_set();
        save_new_game(1, "テスト");
    }
    void TearDown() override
    {
        file_save_flush = 1;
        SaveFolder::TearDown();
    }
};

}  // namespace

TEST_F(SaveNowTest, WritesTheChosenSlotOnly)
{
    save_slot_no = -1;
    EXPECT_EQ(camp_save_now(), 0);
    EXPECT_TRUE(read(slot_name(1)).empty());

    save_slot_no = 2;
    save_rec->qp = 1234;
    EXPECT_EQ(camp_save_now(), 1);
    const bytes_t file = read(slot_name(2));
    ASSERT_EQ(file.size(), GAMEFLAG_REC_SIZE);
    EXPECT_EQ(file[420] | file[421] << 8, 1234);
}
