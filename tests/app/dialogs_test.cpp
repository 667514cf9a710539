// The screenshot dialog's choice: the file stays in the game folder whatever
// the prefix edit holds, and the number wraps.
#include "app/dialogs.h"

#include <gtest/gtest.h>

TEST(ShotChoice, PrefixNumberAndFile)
{
    struct Case {
        const char* edit;
        uint32_t number;
        bool auto_number;
        const char* prefix;
        const char* file;
        uint32_t next;
    };
    const Case cases[] = {
        {"CG", 9999, true, "CG", "CG9999.png", 0},
        {"CG", 12, false, "CG", "CG0012.png", 12},
        {"SHOTS", 10012, true, "SHOT", "SHOT0012.png", 13},
        {"../x", 1, false, "_._x", "_._x0001.png", 1},
        {"a\\b/", 1, false, "a_b_", "a_b_0001.png", 1},
        {"*?<|", 2, false, "____", "____0002.png", 2},
        {".", 3, false, "_", "_0003.png", 3},
        {"", 4, false, "", "0004.png", 4},
        // A double-byte character whose second byte is '\' stays whole.
        {"\x95\x5c" "AB", 5, false, "\x95\x5c" "AB", "\x95\x5c" "AB0005.png", 5},
        // One that would be cut after the fourth byte is left out.
        {"ABC\x95\x5c", 6, false, "ABC", "ABC0006.png", 6},
    };
    for (const Case& c : cases) {
        const shot_choice s = shot_choice_make(c.edit, c.number, c.auto_number);
        EXPECT_STREQ(s.prefix, c.prefix) << c.edit;
        EXPECT_STREQ(s.file, c.file) << c.edit;
        EXPECT_EQ(s.next, c.next) << c.edit;
    }
    EXPECT_STREQ(shot_choice_make(nullptr, 0, false).file, "0000.png");
}
