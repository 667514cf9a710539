// The tools' scratch folders: made fresh, removed with everything in them.
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Builds a small tree in one scratch folder, lets it go out of scope, then looks at what is left
// by path. The lookup uses lstat, so a symbolic link counts as present even if its target is gone.
bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(ScratchFolder, TwoAreApartAndEachGoesWithWhatItHolds)
{
    // Declared outside the inner block so that it outlives a and b; its kept.bin shows whether
    // removal went through the link.
    const scratch_folder outside("tav_scratch_test_");
    ASSERT_TRUE(tool_write_file(outside.path() + "/kept.bin", bytes_t{9}));
    std::string first, second;
    {
        const scratch_folder a("tav_scratch_test_"), b("tav_scratch_test_");
        ASSERT_FALSE(a.path().empty());
        ASSERT_FALSE(b.path().empty());
        EXPECT_NE(a.path(), b.path());
        EXPECT_EQ(a.path().rfind("/tmp/tav_scratch_test_", 0), 0u) << a.path();
        // The paths are copied because a and b are destroyed at the closing brace.
        first = a.path();
        second = b.path();
        ASSERT_EQ(::mkdir((first + "/sub").c_str(), 0777), 0);
        ASSERT_TRUE(tool_write_file(first + "/sub/deep.bin", bytes_t(5000, 7)));
        ASSERT_TRUE(tool_write_file(first + "/top.bin", bytes_t{1, 2, 3}));
        ASSERT_EQ(::symlink(outside.path().c_str(), (first + "/link").c_str()), 0);
    }
    EXPECT_FALSE(exists(first));
    EXPECT_FALSE(exists(second));
    EXPECT_TRUE(exists(outside.path() + "/kept.bin"));  // a link inside is removed, never followed
}
