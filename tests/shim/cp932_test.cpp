// Narrow literals are compiled to Shift-JIS, and the CP932 helper converts
// both ways.
#include "cp932.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// u8 literals are char8_t in C++20; the helpers take plain bytes.
std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
}  // namespace

TEST(Cp932, NarrowLiteralsAreShiftJis)
{
    const std::string winds = "東南西北";
    EXPECT_EQ(winds, std::string("\x93\x8c\x93\xec\x90\xbc\x96\x6b"));
    const std::string digit = "１";  // full-width digit one
    EXPECT_EQ(digit, std::string("\x82\x50"));
    // A character whose second byte is a backslash stays intact.
    EXPECT_EQ(std::string("ソ"), std::string("\x83\x5c"));
}

TEST(Cp932, ConvertsBothWays)
{
    struct Case {
        std::string utf8;
        std::string sjis;
    } cases[] = {
        {utf8(u8"東南西北"), "\x93\x8c\x93\xec\x90\xbc\x96\x6b"},
        {utf8(u8"ABC 123"), "ABC 123"},
        {utf8(u8"～"), "\x81\x60"},  // the wave dash of CP932 is U+FF5E
        {utf8(u8"①"), "\x87\x40"},  // NEC extension
        {utf8(u8"ｱ"), "\xb1"},      // half-width katakana
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_TRUE(utf8_to_cp932(c.utf8, out)) << c.utf8;
        EXPECT_EQ(out, c.sjis) << c.utf8;
        EXPECT_TRUE(cp932_to_utf8(c.sjis, out));
        EXPECT_EQ(out, c.utf8);
    }
}

TEST(Cp932, RejectsInvalidInput)
{
    std::string out = "x";
    EXPECT_FALSE(cp932_to_utf8(std::string("\x82", 1), out));  // truncated lead byte
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(utf8_to_cp932("\xff\xfe", out));
    // U+1F600 has no CP932 code. (Spelled in escapes: a narrow literal, such
    // as the text gtest makes of an assertion, cannot hold it.)
    EXPECT_FALSE(utf8_to_cp932("\xF0\x9F\x98\x80", out));
    // A failed conversion leaves nothing behind for the next one.
    EXPECT_EQ(cp932_to_utf8(std::string("\x93\x8c")), utf8(u8"東"));
    EXPECT_EQ(utf8_to_cp932(utf8(u8"東")), std::string("\x93\x8c"));
}
