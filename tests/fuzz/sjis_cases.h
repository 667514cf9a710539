// A table of narrow literals, compiled twice into the fuzz tests: from
// sjis_cases.cpp with the game's CP932 literals (sjis_cases_gcc) and from the
// copy scripts/sjis_literals.py makes of it for the clang build, compiled with
// UTF-8 literals (sjis_cases_copy). Both must hold the same bytes.
#pragma once

#include <cstddef>

struct sjis_case {
    const char* bytes;
    size_t size;  // with the closing NUL
    int line;
};

struct sjis_cases {
    const sjis_case* strings;
    size_t string_count;
    const int* chars;  // character literals' values
    size_t char_count;
    const wchar_t* wide;  // a wide literal, which the copy keeps as it is
    size_t wide_size;
};

extern const sjis_cases sjis_cases_gcc;
extern const sjis_cases sjis_cases_copy;
