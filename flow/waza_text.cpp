// Texts of skills and characters (see waza_text.h).
#include "flow/waza_text.h"

#include <algorithm>
#include <cstring>

#include "app/mes_line.h"
#include "app/vg_font.h"
#include "flow/mes_dat.h"
#include "flow/para2.h"
#include "flow/save.h"
#include "platform/sjis.h"

namespace {

// The description maps by chr_id; nothing fills them in this game.
int setu_map_get(int /*map*/, int /*chr_id*/) { return 0; }

// Finds the first line of the mapped event, then has the other mes_line overload split it into
// window text and voice label; map 2 takes the label, the others the text.
void setu_line(int map, int chr_id, char* out)
{
    if (!out)
        return;
    out[0] = 0;
    const int evt = setu_map_get(map, chr_id);
    const char* line = mes_line(evt, 0);
    char text[CHR_SETU_MAX];
    char voice[CHR_SETU_MAX];
    const char* hero = save_rec ? save_rec->hero_name : nullptr;
    mes_line(line, text, sizeof text, voice, sizeof voice, nullptr, 0, hero, nullptr);
    // Copies the full CHR_SETU_MAX bytes whatever the text's length, so out must be that large;
    // the last byte is then forced to 0.
    std::memcpy(out, map == 2 ? voice : text, CHR_SETU_MAX);
    out[CHR_SETU_MAX - 1] = 0;
}

}  // namespace

// The next call overwrites the buffer, so a caller that needs two texts must copy the first.
const char* waza_setu_text(int waza_id, int level)
{
    static char buf[WAZA_SETU_MAX];
    buf[0] = 0;
    if (level < 0 || level >= PARA2_LEVELS || !para2_waza_has(waza_id))
        return buf;
    const para2_waza_lv& b = para2_waza_get(waza_id).lv[level];
    int value = 0;
    // There is no break, so a later line of code 124 replaces an earlier one; without any, the
    // marker shows 0.
    for (const para2_line& l : b.line)
        if (l.code == 124)
            value = l.val_b;
    const auto* s = reinterpret_cast<const uint8_t*>(b.desc);
    // Bounded by the field's size, so a description that fills it without a terminator is not read
    // past its end.
    const int len = int(strnlen(b.desc, PARA2_DESC_LEN));
    int out = 0;
    for (int i = 0; i < len;) {
        if (!sjis_lead(s[i]) || i + 1 >= len) {
            ++i;  // single-byte characters never reach the text
            continue;
        }
        // Two bytes are compared, so the literals have to be compiled as Shift-JIS like the data.
        if (std::memcmp(s + i, "＃", 2) != 0) {
            buf[out++] = char(s[i]);
            buf[out++] = char(s[i + 1]);
            i += 2;
            continue;
        }
        // A marker: the double-byte characters up to the next "＃".
        char mark[PARA2_DESC_LEN + 1];
        int m = 0;
        int j = i + 2;
        bool closed = false;
        while (j < len) {
            if (!sjis_lead(s[j]) || j + 1 >= len) {
                ++j;
                continue;
            }
            if (std::memcmp(s + j, "＃", 2) == 0) {
                closed = true;
                j += 2;
                break;
            }
            mark[m++] = char(s[j]);
            mark[m++] = char(s[j + 1]);
            j += 2;
        }
        mark[m] = 0;
        i = j;
        // Any other marker vanishes from the text, and one that never closes takes the rest of the
        // description with it.
        if (closed && std::strcmp(mark, "ＮＰ増加") == 0) {
            // The static buffer may hold an older text beyond out, so it is ended here before the
            // digits are appended. Values 5, 42 and 100 get widths 1, 2 and 3.
            buf[out] = 0;
            const int width = value < 10 ? 1 : value < 100 ? 2 : 3;
            fullwidth_num_cat(buf, value, width);
            out = int(std::strlen(buf));
        }
    }
    buf[out] = 0;
    return buf;
}

const char* waza_landed_text(int waza_id, int level)
{
    static char buf[PARA2_DESC_LEN + 1];
    buf[0] = 0;
    if (level < 0 || level >= PARA2_LEVELS || !para2_waza_has(waza_id))
        return buf;
    const char* desc = para2_waza_get(waza_id).lv[level].desc;
    const auto* s = reinterpret_cast<const uint8_t*>(desc);
    const int len = int(strnlen(desc, PARA2_DESC_LEN));
    // Where each marker opens and closes, by whole characters.
    int open = -1;
    // Tells a text without markers, copied whole at the end, from one whose markers gave no words,
    // which stays empty. An unclosed marker counts as marked too.
    bool marked = false;
    for (int i = 0; i < len;) {
        // Stepping by whole characters keeps the comparison from matching a trail byte together
        // with the next lead byte.
        const bool wide = sjis_lead(s[i]) && i + 1 < len;
        if (wide && std::memcmp(s + i, "＃", 2) == 0) {
            marked = true;
            if (open < 0) {
                open = i + 2;
            } else {
                const int n = i - open;
                // n is the byte length between the two signs. "＃＃" gives 0 and the NP marker 8
                // with matching bytes; both are passed over and the search goes on to the next
                // pair.
                if (n > 0 && !(n == int(std::strlen("ＮＰ増加")) && std::memcmp(s + open, "ＮＰ増加", n) == 0)) {
                    std::memcpy(buf, desc + open, size_t(n));
                    buf[n] = 0;
                    return buf;
                }
                open = -1;
            }
        }
        i += wide ? 2 : 1;
    }
    if (!marked) {
        std::memcpy(buf, desc, size_t(len));
        buf[len] = 0;
    }
    return buf;
}

int waza_setu_lines(int waza_id, int level, int n, char* l1, char* l2, char* l3, char* l4)
{
    char* lines[4] = {l1, l2, l3, l4};
    for (char* l : lines)
        if (l)
            l[0] = 0;
    const char* text = waza_setu_text(waza_id, level);
    const int len = int(std::strlen(text));
    // The text holds double-byte characters only, so cutting at multiples of 2 n bytes never
    // splits one.
    const int step = n > 0 ? 2 * n : 0;
    int filled = 0;
    for (int k = 0; k < 4; ++k) {
        const int from = k * step;
        // The first line is filled even from an empty text, so the answer is at least 1. With n
        // 20, a text of 50 characters (100 bytes) gives 40, 40 and 20 bytes and answers 3;
        // anything beyond four lines is dropped.
        if (k > 0 && (step == 0 || len <= from))
            break;
        const int bytes = std::min(step, std::max(len - from, 0));
        // A null line buffer is skipped but still counted.
        if (lines[k]) {
            std::memcpy(lines[k], text + from, size_t(bytes));
            lines[k][bytes] = 0;
        }
        ++filled;
    }
    return filled;
}

void chr_setu_line1(int chr_id, char* out) { setu_line(1, chr_id, out); }
void chr_setu_line2(int chr_id, char* out) { setu_line(2, chr_id, out); }
void chr_setu_line3(int chr_id, char* out) { setu_line(3, chr_id, out); }
void chr_setu_line4(int chr_id, char* out) { setu_line(4, chr_id, out); }
