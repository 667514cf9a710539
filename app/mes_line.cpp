// Story-line splitting: name, text units with markers, voice label.
#include "app/mes_line.h"

#include "app/sys_file.h"
#include "app/voice.h"
#include "platform/sjis.h"

#include <cstring>

// Walks a story line once from front to back and sorts its bytes into text units, a speaker name
// and a voice label. All of this happens in split: mes_line_split hands its units on as they are,
// mes_line unpacks them into bytes, and mes_line_voice_play wants the label alone. The flag below
// is shared with the callers: hero_text reads it as a split starts and split clears it at its end,
// so it has to be set right before the split it is meant for.
int mes_line_default_name;

namespace {
constexpr int NAME_SCAN_CHARS = 127;
constexpr uint16_t FULL_SPACE = 0x4081;  // "　" with the lead byte low

// The first byte goes into the low half whatever the machine's byte order: "CR" (0x43, 0x52)
// becomes 0x5243.
uint16_t unit_of(const char* p) { return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8); }

bool is_marker(const char* p)
{
    static const char* const markers[] = {"CR", "CL", "SI", "SE", "WA"};
    for (const char* m : markers)
        if (p[0] == m[0] && p[1] == m[1])
            return true;
    return false;
}

// Appends a Shift-JIS character (1 or 2 bytes) to a NUL-terminated text of
// a capacity in bytes; false when it does not fit.
bool text_put(char* out, int cap, int& len, const char* ch, int n)
{
    if (!out || len + n + 1 > cap)
        return false;
    std::memcpy(out + len, ch, size_t(n));
    len += n;
    out[len] = 0;
    return true;
}

// The text output with its two zero units kept in room.
struct unit_text {
    uint16_t* out;
    int cap;
    int len = 0;
    bool put(uint16_t u)
    {
        // Needs room for the new unit and both zeros, so a capacity of 1024 takes at most 1022
        // units; a refused unit leaves the text ended as it was.
        if (!out || len + 3 > cap)
            return false;
        out[len++] = u;
        out[len] = 0;
        out[len + 1] = 0;
        return true;
    }
};

// The hero name the marker reads, as a Shift-JIS text.
const char* hero_text(const char* given)
{
    // One byte longer than the stored name, so a name that fills its whole field still gets a
    // terminator.
    static char name[sizeof sys_file.hero_name + 1];
    if (given)
        return *given ? given : "（仮です）";
    if (mes_line_default_name)
        return "主人公";
    std::memcpy(name, sys_file.hero_name, sizeof sys_file.hero_name);
    name[sizeof sys_file.hero_name] = 0;
    return name[0] ? name : "（仮です）";
}

int char_count(const char* s)
{
    int n = 0;
    while (*s) {
        // A lead byte right before the terminator counts as a single byte, so the step cannot jump
        // over the end.
        s += sjis_lead(uint8_t(*s)) && s[1] ? 2 : 1;
        ++n;
    }
    return n;
}

int split(const char* line, uint16_t* text_out, int text_cap, char* voice, int voice_cap, char* name, int name_cap,
          int mode, int columns, const char* hero_given)
{
    unit_text text{text_out, text_cap};
    if (text_out && text_cap >= 2)
        text_out[0] = text_out[1] = 0;
    int voice_len = 0, name_len = 0;
    if (voice && voice_cap > 0)
        voice[0] = 0;
    if (name && name_cap > 0)
        name[0] = 0;
    // The name is collected in a buffer of its own and copied out when its
    // end is met, so that a line without one leaves the output empty.
    char name_buf[256] = {};
    int name_buf_len = 0;
    int name_chars = 0;
    // While name_open holds, the characters read so far may still turn out to be a speaker's name.
    // A bracket or colon confirms them; a line break, a marker, a digit pair or too many
    // characters without either ends the search for good.
    bool name_open = true, name_found = false;
    int scanned = 0;
    int column = 0;
    const char* hero = hero_text(hero_given);
    const int hero_chars = char_count(hero);

    auto close_without_name = [&] {
        name_open = false;
        name_buf_len = 0;
        name_buf[0] = 0;
    };
    // One unit of the text; in mode 1 a character counts a column and a
    // full row hangs the next one under the speech.
    auto put_char = [&](uint16_t u, int hang) {
        if (mode == 1) {
            // Only a line with a name hangs. With a name of 3 characters and 20 columns, hang is
            // 4: the 21st character is preceded by four full-width spaces and the count goes on
            // from 4. No "CR" is put here.
            if (columns > 0 && column >= columns && name_found) {
                for (int i = 0; i < hang; ++i)
                    text.put(FULL_SPACE);
                column = hang;
            }
            ++column;
        }
        text.put(u);
    };

    if (line) {
        for (const char* p = line; *p;) {
            const uint8_t b = uint8_t(*p);
            if (b == '\r' || b == '\n') {
                p += (b == '\r' && p[1] == '\n') ? 2 : 1;
                if (name_open)
                    close_without_name();
                text.put(unit_of("CR"));
                continue;
            }
            if (b == '[') {
                char token[256];
                int n = 0;
                // Runs on to the closing bracket even when the token is full; without one it uses
                // up the rest of the line.
                for (++p; *p && *p != ']'; ++p)
                    if (*p != ' ' && n < int(sizeof token) - 1)
                        token[n++] = *p;
                if (*p == ']')
                    ++p;
                token[n] = 0;
                if (token[0] == 'V' && voice && voice_cap > 0) {
                    voice_len = 0;
                    voice[0] = 0;
                    for (int i = 0; i < n && text_put(voice, voice_cap, voice_len, token + i, 1); ++i) {
                    }
                }
                continue;
            }
            if (p[0] == 'N' && p[1] == 'A') {
                int skip = 2;
                // The marker takes up to two bytes after "NA", fewer at the end of the line. Left
                // in place, two digits there would come out as a unit of their own.
                while (skip < 4 && p[skip])
                    ++skip;
                p += skip;
                for (const char* h = hero; *h;) {
                    const int n = sjis_lead(uint8_t(*h)) && h[1] ? 2 : 1;
                    const uint16_t u = n == 2 ? unit_of(h) : uint16_t(uint8_t(*h));
                    if (name_open) {
                        if (text_put(name_buf, sizeof name_buf, name_buf_len, h, n))
                            ++name_chars;
                    }
                    put_char(u, hero_chars + 1);
                    h += n;
                }
                continue;
            }
            // Markers and digit pairs bypass put_char, so they take no column. A digit that is the
            // line's last byte has no partner and is dropped further down.
            if (is_marker(p) || (b >= '0' && b <= '9' && p[1])) {
                if (name_open)
                    close_without_name();
                text.put(unit_of(p));
                p += 2;
                continue;
            }
            if (sjis_lead(b) && p[1]) {
                const uint16_t u = unit_of(p);
                const bool bracket = std::memcmp(p, "「", 2) == 0;
                const bool colon = std::memcmp(p, "：", 2) == 0;
                if (name_open && (bracket || colon)) {
                    name_open = false;
                    name_found = true;
                    // What was put so far was the name, so outside mode 1 the text starts over
                    // here. An opening bracket is then put as the first character of the speech, a
                    // colon is not.
                    if (mode != 1) {
                        text.len = 0;
                        if (text.out && text.cap >= 2)
                            text.out[0] = text.out[1] = 0;
                    }
                    p += 2;
                    if (bracket)
                        put_char(u, name_chars + 1);
                    continue;
                }
                if (name_open) {
                    if (scanned < NAME_SCAN_CHARS)
                        ++scanned;
                    else
                        close_without_name();
                }
                if (name_open && text_put(name_buf, sizeof name_buf, name_buf_len, p, 2))
                    ++name_chars;
                put_char(u, name_chars + 1);
                p += 2;
                continue;
            }
            ++p;  // any other single byte is dropped
        }
    }
    if (name_found && name)
        for (const char* s = name_buf; *s;) {
            const int n = sjis_lead(uint8_t(*s)) && s[1] ? 2 : 1;
            if (!text_put(name, name_cap, name_len, s, n))
                break;
            s += n;
        }
    // Also cleared when the caller gave a hero name and the flag was never read.
    mes_line_default_name = 0;
    return text.len;
}
}  // namespace

int mes_line_split(const char* line, uint16_t* text, int text_cap, char* voice, int voice_cap, char* name,
                   int name_cap, int mode, int columns)
{
    return split(line, text, text_cap, voice, voice_cap, name, name_cap, mode, columns, nullptr);
}

int mes_line(const char* line, char* text, int text_cap, char* voice, int voice_cap, char* name, int name_cap,
             const char* hero_name, const char* family_name)
{
    (void)family_name;
    uint16_t units[1024];
    const int n = split(line, units, 1024, voice, voice_cap, name, name_cap, 0, 0, hero_name);
    int len = 0;
    if (text && text_cap > 0)
        text[0] = 0;
    for (int i = 0; i < n; ++i) {
        const char bytes[2] = {char(units[i] & 0xff), char(units[i] >> 8)};
        // A zero high byte marks a single-byte character, which split makes only from the hero's
        // name.
        if (!text_put(text, text_cap, len, bytes, bytes[1] ? 2 : 1))
            break;
    }
    return len;
}

void mes_line_voice_play(const char* line)
{
    if (!line || !line[0])
        return;
    // A full text buffer does not stop the scan in split, so a label behind a very long text is
    // still found.
    char text[512], voice[64], name[64];
    mes_line(line, text, sizeof text, voice, sizeof voice, name, sizeof name, nullptr, nullptr);
    if (voice[0])
        voice_play(voice);
}
