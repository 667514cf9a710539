// The start's check of the data archives: each archive of the demo set,
// zeroed, ends the start with exit code 1 and is named with a label it
// lacks, in the box (on the terminal) and in LOG.TXT; the set whole starts.
#include "game_folder.h"
#include "platform/data_needs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/wait.h>

namespace {

int run(const TempDir& dir, const std::string& settings)
{
    const std::string command = "cd " + (dir / "game") +
                                " && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TAV_D3D9_BACKEND=null "
                                "ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME=" +
                                (dir / "config") + " XDG_RUNTIME_DIR=" + (dir / "runtime") + " " + settings +
                                " ./tav > " + (dir / "out.txt") + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST(DataNeeds, AZeroedArchiveEndsTheStartNamingItAndALabel)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    // The log on, so the fault is looked for in LOG.TXT too.
    std::vector<uint8_t> sys = dir.read("game/TAV_SYS.SAV");
    ASSERT_GT(sys.size(), 0x4d8u);
    sys[0x4d8] = 1;
    dir.write("game/TAV_SYS.SAV", sys);
    ASSERT_EQ(run(dir, "TAV_FRAMES=3"), 0) << text_of(dir.read("out.txt"));

    for (const char* archive : {"TAV_BASE.DAT", "TAV_SE.DAT", "TAV_VOI.DAT", "TAV_FONT.DAT", "TAV_TABLE.DAT"}) {
        SCOPED_TRACE(archive);
        const std::string path = std::string("game/") + archive;
        const std::vector<uint8_t> whole = dir.read(path);
        ASSERT_FALSE(whole.empty());
        // The archives are linked to the shared cache: a new file, never a
        // write through the link.
        std::remove((dir / path).c_str());
        dir.write(path, std::vector<uint8_t>(whole.size(), 0));
        std::remove((dir / "game/LOG.TXT").c_str());
        EXPECT_EQ(run(dir, "TAV_FRAMES=3"), 1);
        const std::string out = text_of(dir.read("out.txt"));
        EXPECT_NE(out.find(std::string(archive) + " should hold it"), std::string::npos) << out;
        // The first label the check asks of the archive is the one named.
        std::string first;
        for (const cls_filectrl_need& need : game_data_needs())
            if (first.empty() && std::string(need.archive) == archive)
                first = need.label;
        EXPECT_NE(out.find(first + " is in none of the archives TAV_BOOT.DAT names"), std::string::npos) << out;
        EXPECT_NE(text_of(dir.read("game/LOG.TXT")).find(std::string(archive) + " should hold it"), std::string::npos);
        std::remove((dir / path).c_str());
        dir.write(path, whole);
    }
}

// A list that leaves out an archive of the set ends the start naming the
// list and the archives it lacks; a list cut inside a line names the line.
TEST(DataNeeds, AListLeavingOutAnArchiveEndsTheStartNamingTheListAndTheArchive)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    const std::string whole = text_of(dir.read("game/TAV_BOOT.DAT"));
    const std::string without_table = [&] {
        std::string l = whole;
        l.erase(l.find("TAV_TABLE.DAT\r\n"), 15);
        return l;
    }();
    const struct {
        const char* what;
        std::string list;
        const char* says;
    } cases[] = {
        {"no table line", without_table, "TAV_BOOT.DAT leaves out TAV_TABLE.DAT, which the game needs"},
        {"cut at two thirds", whole.substr(0, whole.size() * 2 / 3),
         "TAV_BOOT.DAT leaves out TAV_FONT.DAT, TAV_TABLE.DAT, which the game needs"},
        {"cut inside the last line", whole.substr(0, whole.size() - 13), "TA is missing (line 7 of TAV_BOOT.DAT)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove((dir / "game/TAV_BOOT.DAT").c_str());
        dir.write("game/TAV_BOOT.DAT", c.list);
        EXPECT_EQ(run(dir, "TAV_FRAMES=3"), 1);
        const std::string out = text_of(dir.read("out.txt"));
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
    std::remove((dir / "game/TAV_BOOT.DAT").c_str());
    dir.write("game/TAV_BOOT.DAT", whole);
    EXPECT_EQ(run(dir, "TAV_FRAMES=3"), 0) << text_of(dir.read("out.txt"));
}

// A picture of the table that is damaged (its header zeroed, a bit of a
// plane's row counts flipped) ends the start naming its label, its archive
// and what is wrong, instead of a table without its ground.
TEST(DataNeeds, ADamagedTablePictureEndsTheStartNamingIt)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    const std::vector<uint8_t> whole = dir.read("game/TAV_TABLE.DAT");
    const std::string label = game_picture_needs().at(0);
    // The entry's data in the archive (the directory's offset at 0x18, 64
    // bytes an entry: the name, then the data's offset at 0x2c).
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, whole.data() + at, 4);
        return v;
    };
    size_t data_at = 0;
    for (uint32_t i = 0, dir_at = u32(0x18); i < u32(0x10); ++i)
        if (label == reinterpret_cast<const char*>(whole.data() + dir_at + i * 64))
            data_at = u32(dir_at + i * 64 + 0x2c);
    ASSERT_NE(data_at, 0u) << label;
    // The first plane's first row count (big-endian, after the compression word).
    const uint32_t rec = u32(data_at + u32(data_at + 0x14));
    const size_t plane = data_at + rec + u32(data_at + rec + 0x48);
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::string says;
    } cases[] = {
        {"a zeroed header", [&](std::vector<uint8_t>& a) { std::memset(a.data() + data_at, 0, 64); },
         label + " in TAV_TABLE.DAT: not a CLS_TEXFILE container"},
        {"a flipped bit", [&](std::vector<uint8_t>& a) { a[plane + 2] ^= 0x40; },
         label + " in TAV_TABLE.DAT: CLS_TEXFILE: plane "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> damaged = whole;
        c.damage(damaged);
        std::remove((dir / "game/TAV_TABLE.DAT").c_str());
        dir.write("game/TAV_TABLE.DAT", damaged);
        EXPECT_EQ(run(dir, "TAV_FRAMES=3"), 1);
        const std::string out = text_of(dir.read("out.txt"));
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
}
