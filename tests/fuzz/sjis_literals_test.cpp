// The fuzz build compiles copies of the game's sources whose narrow literals
// spell their CP932 bytes in escapes (scripts/sjis_literals.py): the copy of
// a table of hard cases, compiled with UTF-8 literals, holds the same bytes
// as the table compiled the game's way.
#include "fuzz/sjis_cases.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

TEST(SjisLiterals, TheCopyHoldsTheBytesTheGameCompiles)
{
    const sjis_cases& gcc = sjis_cases_gcc;
    const sjis_cases& copy = sjis_cases_copy;
    ASSERT_EQ(gcc.string_count, copy.string_count);
    for (size_t i = 0; i < gcc.string_count; ++i) {
        const sjis_case& a = gcc.strings[i];
        const sjis_case& b = copy.strings[i];
        EXPECT_EQ(std::string(a.bytes, a.size), std::string(b.bytes, b.size)) << "the case at line " << a.line;
    }
    ASSERT_EQ(gcc.char_count, copy.char_count);
    for (size_t i = 0; i < gcc.char_count; ++i)
        EXPECT_EQ(gcc.chars[i], copy.chars[i]) << "character literal " << i;
    ASSERT_EQ(gcc.wide_size, copy.wide_size);
    EXPECT_EQ(std::wmemcmp(gcc.wide, copy.wide, gcc.wide_size / sizeof(wchar_t)), 0);
    // The table does hold Shift-JIS: あ is 82 A0.
    EXPECT_EQ(std::string(gcc.strings[0].bytes), "\x82\xa0");
}
