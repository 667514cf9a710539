// The demo data set shared by the real-program tests: each test's folder is
// its own (what one run writes, no other folder and not the cache sees),
// while the archives the game only reads are links to the one cached set.
#include "demo_cache.h"
#include "game_folder.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

ino_t inode(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST(DemoCache, EachFolderIsItsOwnAndTheArchivesAreTheCachedOnes)
{
    TempDir a, b;
    std::string error, cache;
    ASSERT_TRUE(demo_game_folder_make(a, error)) << error;
    ASSERT_TRUE(demo_game_folder_make(b, error)) << error;
    ASSERT_TRUE(demo_cache_folder(cache, error)) << error;
    const std::string stamp = demo_cache_detail::read_text(cache + "/../stamp.txt");
    ASSERT_FALSE(stamp.empty());

    for (const char* name : {"TAV_BOOT.DAT", "TAV_BASE.DAT", "TAV_FONT.DAT", "bgm/tav_title.ogg"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(inode(cache + "/" + name), 0u);
        EXPECT_EQ(inode(a / ("game/" + std::string(name))), inode(cache + "/" + name));
    }
    // The system file is a copy: written in one folder, it stays as it was
    // in the other and in the cache, and the cache is still current.
    const std::string sys = demo_cache_detail::read_text(cache + "/TAV_SYS.SAV");
    ASSERT_FALSE(sys.empty());
    EXPECT_NE(inode(a / "game/TAV_SYS.SAV"), inode(cache + "/TAV_SYS.SAV"));
    a.write("game/TAV_SYS.SAV", std::string("changed"));
    EXPECT_EQ(demo_cache_detail::read_text(b / "game/TAV_SYS.SAV"), sys);
    EXPECT_EQ(demo_cache_detail::read_text(cache + "/TAV_SYS.SAV"), sys);
    TempDir c;
    ASSERT_TRUE(demo_game_folder_make(c, error)) << error;
    EXPECT_EQ(demo_cache_detail::read_text(cache + "/../stamp.txt"), stamp);
    EXPECT_EQ(demo_cache_detail::read_text(c / "game/TAV_SYS.SAV"), sys);
}
