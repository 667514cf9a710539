// The literals the copy check compares (sjis_cases.h). Each case is one way
// a literal can be written; the comments and numbers between them are there
// to trip a converter that takes them for literals.
#include "fuzz/sjis_cases.h"

#ifndef SJIS_CASES
#define SJIS_CASES sjis_cases_gcc
#endif

#pragma GCC diagnostic ignored "-Wmultichar"

namespace {

#define CASE(lit) {lit, sizeof lit, __LINE__}

// The player's "あ" isn't a literal here, nor is 'い' or R"(う)".
/* Nor "え" in a block comment, nor ' alone. */
constexpr long separated = 1'000'000 + 0x1'F + 1.5e+3 + 0'7;

const sjis_case strings[] = {
    CASE("あ"),
    CASE("あA"),          // a hex digit after the escapes
    CASE("あ0f9"),
    CASE("漢字g"),        // a letter that is no hex digit
    CASE("\x41あ"),       // the source's own escapes stay
    CASE("\101あ7\0あ"),
    CASE("\u3042B\u6f22"),  // universal character names
    CASE("かな" "カナ" "漢字"),
    CASE(R"(raw あ
second line "quoted" \ back \x41)"),
    CASE(R"delim(with )" inside い)delim"),
    CASE(R"(ascii raw \n stays)"),
    CASE("ｱｲｳ半角"),      // single-byte katakana
    CASE("①ⅰⅱ～－∥￢∵"),  // the NEC and IBM rows, and the forms CP932 maps
    CASE("¥‾—"),          // what iconv writes and the cp932 codec lacks
    CASE("表示"),         // 0x955C: the second byte is a backslash
    CASE("ソ能予"),
    CASE("\\あ\"い\"'う'"),
    CASE("あ\
い"),                     // a line splice
    CASE("// not a comment あ"),
    CASE("/* nor this い */"),
    CASE("\tタブ\n改行?"),
    CASE(""),
};

const int chars[] = {'a', 'あ', 'ｱ', '\x41', 'あ1', '\'', '"', separated > 0};

const wchar_t wide[] = L"ワイドあA";

}  // namespace

extern const sjis_cases SJIS_CASES = {strings, sizeof strings / sizeof strings[0], chars,
                                      sizeof chars / sizeof chars[0], wide, sizeof wide};
