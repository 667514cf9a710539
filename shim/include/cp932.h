// Conversion between the game's Shift-JIS (code page 932) text and UTF-8,
// for the places where text meets FreeType, the terminal or a tool's output.
#pragma once

#include <string>
#include <string_view>

// Converts CP932 bytes to UTF-8. Returns false (and clears out) when the
// input holds a byte sequence that is not valid CP932.
bool cp932_to_utf8(std::string_view cp932, std::string& out);
// Converts UTF-8 to CP932 bytes. Returns false when the input is not valid
// UTF-8 or holds a character CP932 cannot represent.
bool utf8_to_cp932(std::string_view utf8, std::string& out);

// Convenience forms that return the converted text, or "" on failure.
std::string cp932_to_utf8(std::string_view cp932);
std::string utf8_to_cp932(std::string_view utf8);
