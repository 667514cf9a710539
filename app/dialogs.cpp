// The game's Win32 dialogs and the choices they turn into settings.
#include "app/dialogs.h"

#include <cstdio>
#include <cstring>

namespace {

bool sjis_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }

}  // namespace

shot_choice shot_choice_make(const char* prefix_edit, uint32_t number, bool auto_number)
{
    shot_choice c{};
    const char* in = prefix_edit ? prefix_edit : "";
    size_t n = 0;
    while (in[n] && n < 4) {
        const unsigned char b = static_cast<unsigned char>(in[n]);
        if (sjis_lead(b)) {
            // A double-byte character is kept whole or not at all; its second
            // byte may look like '\' or '|' and is left alone.
            if (n + 2 > 4 || !in[n + 1])
                break;
            c.prefix[n] = in[n];
            c.prefix[n + 1] = in[n + 1];
            n += 2;
            continue;
        }
        const bool bad = std::strchr("\\/:*?\"<>|", b) != nullptr || b < 0x20 || (n == 0 && b == '.');
        c.prefix[n] = bad ? '_' : in[n];
        n += 1;
    }
    c.number = number % 10000;
    c.next = auto_number ? (c.number + 1) % 10000 : c.number;
    std::snprintf(c.file, sizeof c.file, "%s%04u.png", c.prefix, unsigned(c.number));
    return c;
}
