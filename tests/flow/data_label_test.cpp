// Event scripts read by label from archives written by the tools.
#include "flow/data_label.h"
#include "flow/mes_dat.h"

#include "app/file_io.h"
#include "app/filectrl.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/mes_writer.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE returns from this helper only, which is why it is void: when arc_write fails, no
// file is written and the calling test goes on with the failure recorded.
void write_arc(const TempDir& dir, const std::string& name, const std::vector<arc_item>& items)
{
    bytes_t out;
    std::string error;
    ASSERT_TRUE(arc_write(items, out, error)) << error;
    dir.write(name, out);
}

arc_item item(const std::string& label, const bytes_t& data)
{
    arc_item it;
    it.label = label;
    it.data = data;
    return it;
}

}  // namespace

TEST(DataLabel, ScriptsLoadFromTheArchivesAndTheLaterFileWins)
{
    TempDir dir;
    // Declared after dir, so it is destroyed first, while the folder object still exists.
    ChangeDir cd{dir.path()};
    game_folder_set(dir.path().c_str());
    cls_filectrl_init();

    mes_writer f0;
    f0.event("OFF", {"#END"}).event("H_DEMO", {"old"});
    mes_writer f1;
    f1.event("H_DEMO", {"new"});
    write_arc(dir, "TAV_BASE.DAT", {item(MES_LABEL_00, f0.build()), item(MES_LABEL_01, f1.build())});
    std::string list, error;
    ASSERT_TRUE(list_write({"TAV_BASE.DAT"}, list, error)) << error;
    dir.write("TAV_BOOT.DAT", list);
    ASSERT_EQ(cls_filectrl_list_open("TAV_BOOT.DAT"), 0);

    evt_label_reset();
    evt_label_set(6, "H_DEMO");
    std::string err;
    ASSERT_TRUE(mes_dat_init(data_label_read, err)) << err;
    EXPECT_STREQ(mes_line(6, 0), "new");
    mes_dat_free();
    evt_label_reset();

    // Filled beforehand, so that the empty check below proves a failed read clears the buffer
    // instead of leaving the caller's old bytes.
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(data_label_read("DID_NOT_THERE", bytes, err));
    EXPECT_TRUE(bytes.empty());
    EXPECT_NE(err.find("DID_NOT_THERE"), std::string::npos) << err;
    EXPECT_FALSE(data_label_read(nullptr, bytes, err));
}
