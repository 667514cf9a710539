// Bitmap fonts: the font table, glyph maps built from the character lists,
// sheets loaded by label on demand, glyph lookup; full-width digit texts.
#include "app/vg_font.h"

#include "app/filectrl.h"
#include "app/mem_tag.h"
#include "app/tex.h"
#include "cp932.h"
#include "platform/log.h"
#include "platform/sjis.h"
#include "platform/window_proc.h"

#include <cstring>

// Turns Shift-JIS characters into rectangles on glyph sheets, and numbers into full-width digit
// strings. vg_font_init fills the static table from the built-in definitions; glyph maps and sheet
// textures are then created only when a lookup, a load or an ahead request needs them. A lookup
// goes through the pages in order, and the first map with an entry decides the sheet. Sheets can
// be released and loaded again while the maps stay until vg_font_free_all, after which lookups
// find nothing until vg_font_init runs again.
vg_font_rec vg_font_table[VG_FONT_MAX];
vg_font_rec* vg_font20;
vg_font_rec* vg_font16;
vg_font_rec* vg_font26;
vg_font_rec* vg_font12z;
vg_font_rec* vg_font12w;
vg_font_rec* vg_font10;

namespace {
constexpr uint32_t MAP_ENTRIES = 65536;

// One built-in font: its record number, sizes, and up to three pages of sheet label and list
// label. Pages left out are null, which ends the loops over them.
struct font_def {
    int no, size, gw, gh, pw, ph, l0, l1;
    const char* pages[3][2];
};

const font_def defs[] = {
    {0, 20, 24, 24, 28, 28, 40, 40,
     {{"CID_FONT20WA2_DAT", "DID_FONT20WA_TXT"},
      {"CID_FONT20WB2_DAT", "DID_FONT20WB_TXT"},
      {"CID_FONT20WC2_DAT", "DID_FONT20WC_TXT"}}},
    {1, 16, 23, 23, 28, 28, 40, 40,
     {{"CID_FONT16WA2_DAT", "DID_FONT16WA_TXT"},
      {"CID_FONT16WB2_DAT", "DID_FONT16WB_TXT"},
      {"CID_FONT16WC2_DAT", "DID_FONT16WC_TXT"}}},
    {2, 26, 26, 26, 28, 28, 40, 40,
     {{"CID_FONT26A_DAT", "DID_FONT26A_TXT"},
      {"CID_FONT26B_DAT", "DID_FONT26B_TXT"},
      {"CID_FONT26C_DAT", "DID_FONT26C_TXT"}}},
    {5, 12, 14, 14, 21, 21, 48, 90, {{"CID_FONT12Z_DAT", "DID_FONT12B_TXT"}}},
    {6, 12, 14, 14, 21, 21, 48, 90, {{"CID_FONT12W_DAT", "DID_FONT12W_TXT"}}},
    {7, 10, 12, 12, 21, 21, 48, 90, {{"CID_FONT10B_DAT", "DID_FONT10B_TXT"}}},
};

// Cuts the label to 63 bytes; the zero fill guarantees the terminator.
void label_copy(char* dst, const char* src)
{
    std::memset(dst, 0, VG_LABEL_MAX);
    std::memcpy(dst, src, strnlen(src, VG_LABEL_MAX - 1));
}

// The map is stored before the list is looked up, so a missing or unreadable list leaves an
// all-zero map. Callers test only for a null map, so such a page is not tried or logged again. A
// failed allocation leaves it null, and the next call tries again.
void map_build(vg_font_page& page)
{
    page.map = static_cast<uint16_t*>(mem_tag_alloc_zero(MAP_ENTRIES * sizeof(uint16_t), "vg_font"));
    if (!page.map)
        return;
    cls_filectrl_fileid id{};
    if (!cls_filectrl_label_find(page.list, &id)) {
        LogTxtPrintf("vg_font: character list %s is missing; its page has no glyphs\n", page.list);
        return;
    }
    const uint32_t size = cls_filectrl_file_size(&id);
    void* data = cls_filectrl_fileload_fileid(&id, nullptr);
    if (!data) {
        LogTxtPrintf("vg_font: character list %s cannot be read; its page has no glyphs\n", page.list);
        return;
    }
    vg_font_list_parse(page.map, static_cast<const uint8_t*>(data), size, page.list);
    mem_tag_free(data);
}

bool usable(const vg_font_rec* f) { return f && f->used; }
}  // namespace

// Reads the definitions, not the table, so it works before vg_font_init. The pointers are string
// literals and stay valid.
std::vector<const char*> vg_font_labels()
{
    std::vector<const char*> labels;
    for (const font_def& d : defs)
        for (int p = 0; p < 3 && d.pages[p][0]; ++p) {
            labels.push_back(d.pages[p][0]);
            labels.push_back(d.pages[p][1]);
        }
    return labels;
}

// Forgets the pointers without freeing them, so maps and sheets already loaded must go through
// vg_font_free_all first.
void vg_font_clear() { std::memset(vg_font_table, 0, sizeof vg_font_table); }

// Leaves textures and maps alone, so a repeated call keeps what is loaded. Records 3 and 4 have no
// definition; usable() refuses them while their used flag is 0.
void vg_font_init()
{
    for (const font_def& d : defs) {
        vg_font_rec& f = vg_font_table[d.no];
        f.used = 1;
        f.size = d.size;
        f.glyph_w = d.gw;
        f.glyph_h = d.gh;
        f.pitch_w = d.pw;
        f.pitch_h = d.ph;
        f.layout[0] = d.l0;
        f.layout[1] = d.l1;
        for (int p = 0; p < 3 && d.pages[p][0]; ++p) {
            label_copy(f.page[p].sheet, d.pages[p][0]);
            label_copy(f.page[p].list, d.pages[p][1]);
            f.page[p].used = 1;
        }
    }
    vg_font20 = &vg_font_table[0];
    vg_font16 = &vg_font_table[1];
    vg_font26 = &vg_font_table[2];
    vg_font12z = &vg_font_table[5];
    vg_font12w = &vg_font_table[6];
    vg_font10 = &vg_font_table[7];
}

// Gives each two-byte character the row and column where it stands in the text. Only a CR starts a
// new row. A character listed twice keeps its last position, yet both count in the answer.
int vg_font_list_parse(uint16_t* map, const uint8_t* list, uint32_t size, const char* label)
{
    if (!map || !list)
        return 0;
    int row = 0, column = 0, entered = 0;
    bool logged = false;
    for (uint32_t i = 0; i < size;) {
        const uint8_t b = list[i];
        if (b == '\r') {
            i += (i + 1 < size && list[i + 1] == '\n') ? 2 : 1;
            ++row;
            column = 0;
            continue;
        }
        if (b < 0x80 || i + 1 >= size) {
            ++i;  // other single bytes take no column (a lone LF included)
            continue;
        }
        // The lead byte is the low half, so bytes 82 A0 become 0xA082. Lookups must build their
        // code the same way.
        const uint16_t code = uint16_t(b | list[i + 1] << 8);
        i += 2;
        if (row > 255 || column > 255) {
            if (!logged)
                LogTxtPrintf("vg_font: %s: characters past row or column 255 are skipped\n", label ? label : "");
            logged = true;
            // The column still advances, though nothing is entered until the next row within
            // range.
            ++column;
            continue;
        }
        // Row 2, column 5 is stored as 0x0205. Row 0, column 0 gives 0, which reads as no glyph,
        // so that place cannot hold a drawable character.
        map[code] = uint16_t(row << 8 | column);
        ++column;
        ++entered;
    }
    return entered;
}

bool vg_font_list_check(const uint8_t* list, uint32_t size, std::string& why)
{
    // Fills why and answers false, so a failing test can return it directly.
    const auto at = [&](const char* what, uint32_t i, int row) {
        why = std::string(what) + " at byte " + std::to_string(i) + " (row " + std::to_string(row) + ")";
        return false;
    };
    // One NUL may end the text.
    const uint32_t end = size > 1 && list[size - 1] == 0 ? size - 1 : size;
    int row = 0, characters = 0;
    uint32_t row_start = 0;
    std::string utf8;
    // Runs one step past the last byte so that a final row without a CR is decoded too; i == end
    // is tested before list[i] is read.
    for (uint32_t i = 0; i <= end; ++i) {
        // Each row, as the parse splits it, must decode whole.
        if (i == end || list[i] == '\r') {
            const std::string_view text(reinterpret_cast<const char*>(list) + row_start, i - row_start);
            if (!cp932_to_utf8(text, utf8))
                return at("a row that is not Shift-JIS (CP932)", row_start, row);
            if (i == end)
                break;
            // Moves onto the LF of a CR LF pair; the loop's own step then passes it, and the next
            // row starts behind it.
            i += (i + 1 < end && list[i + 1] == '\n') ? 1 : 0;
            row_start = i + 1;
            ++row;
            continue;
        }
        const uint8_t b = list[i];
        if (b == 0)
            return at("a NUL", i, row);
        if (b < 0x80)
            continue;
        if (!sjis_lead(b) || i + 1 >= end)
            return at("a byte that opens no two-byte character", i, row);
        // Skips the trail byte, which may lie below 0x80 and must not be judged on its own.
        ++i;
        ++characters;
    }
    if (characters == 0) {
        why = "no character";
        return false;
    }
    return true;
}

namespace {

// The page's sheet texture, loaded when missing (a missing sheet is said
// once and not looked for again until the sheets are released).
void sheet_load(vg_font_page& page)
{
    if (page.tex || page.sheet_missing)
        return;
    page.tex = tex_load(page.sheet);
    if (!page.tex) {
        page.sheet_missing = 1;
        LogTxtPrintf("vg_font: sheet %s is missing; its page has no glyphs\n", page.sheet);
    }
}

}  // namespace

// Loads the sheets of all used pages, including ones a text may never need; vg_font_glyph loads
// just the sheet it draws from.
void vg_font_load(vg_font_rec* font)
{
    if (!usable(font))
        return;
    for (vg_font_page& page : font->page) {
        if (!page.used)
            continue;
        if (!page.map)
            map_build(page);
        sheet_load(page);
    }
}

void vg_font_ahead(vg_font_rec* font, const char* text)
{
    if (!usable(font) || !text)
        return;
    for (vg_font_page& page : font->page)
        if (page.used && !page.map)
            map_build(page);
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p;) {
        // A single-byte character, or a lead byte cut off by the terminator, has no entry to look
        // up.
        if (!sjis_lead(*p) || !p[1]) {
            ++p;
            continue;
        }
        const uint16_t code = uint16_t(p[0] | p[1] << 8);
        p += 2;
        // The first page that holds the glyph gives it (vg_font_glyph).
        for (vg_font_page& page : font->page)
            if (page.used && page.map && page.map[code]) {
                // The stored frame is one higher, so that 0 can mean not asked even on frame 0.
                if (page.tex)
                    page.wanted_at = g_FramesRun + 1;
                else if (!page.sheet_missing)
                    tex_ahead(page.sheet);
                break;
            }
    }
}

int vg_font_glyph(vg_font_rec* font, vg_glyph* out, uint16_t code)
{
    // Cleared first, so a caller that ignores the answer sees found 0 and a null texture.
    if (out)
        *out = {};
    if (!usable(font) || !out)
        return 0;
    // Every page's map is built, but only the sheet of the page that gives
    // the glyph is loaded: a 2048 x 2048 sheet costs a frame, and most texts
    // never reach the later pages.
    for (vg_font_page& page : font->page)
        if (page.used && !page.map)
            map_build(page);
    for (vg_font_page& page : font->page) {
        if (!page.used || !page.map)
            continue;
        const uint16_t at = page.map[code];
        if (!at)
            continue;
        // If the sheet is missing the glyph still counts as found, with a null tex, so a caller
        // must check tex before drawing.
        sheet_load(page);
        out->tex = page.tex;
        // Pitch is the distance between cells, glyph size the part drawn. In the 20-dot font entry
        // 0x0205 gives x = 5 * 28 = 140, y = 2 * 28 = 56 and a 24 x 24 glyph.
        out->x = (at & 0xff) * font->pitch_w;
        out->y = (at >> 8) * font->pitch_h;
        out->w = font->glyph_w;
        out->h = font->glyph_h;
        out->code = code;
        out->found = 1;
        return 1;
    }
    // A character no page holds draws as a gap: said once per character
    // (the full-width space, the lists' row 0 column 0, is the gap itself).
    static uint8_t said[MAP_ENTRIES / 8];
    // One bit per code, shared by all fonts: a character logged for one font is not logged for
    // another. Code 0xA082 uses bit 2 of byte 0x1410.
    if (code != 0x4081 && !(said[code >> 3] & (1u << (code & 7)))) {
        said[code >> 3] |= uint8_t(1u << (code & 7));
        const char text[3] = {char(code & 0xff), char(code >> 8), 0};
        LogTxtPrintf("vg_font: no glyph for %s (%02X %02X) in the %d-dot font\n", text, code & 0xff, code >> 8,
                     font->size);
    }
    return 0;
}

void vg_font_tex_free(vg_font_rec* font)
{
    if (!usable(font))
        return;
    for (vg_font_page& page : font->page)
        if (page.used) {
            // Asked on frame 100, wanted_at is 101: a release on frame 220 gives 120 and keeps the
            // sheet, one on frame 221 frees it.
            const bool wanted = page.wanted_at && g_FramesRun + 1 - page.wanted_at <= VG_WANTED_FRAMES;
            // Cleared either way, so one request holds the sheet through one release only.
            page.wanted_at = 0;
            if (wanted && page.tex)
                continue;
            tex_free(page.tex);
            page.tex = nullptr;
            // Lets the next use look for the sheet again.
            page.sheet_missing = 0;
        }
}

void vg_font_tex_free_all()
{
    for (vg_font_rec& f : vg_font_table)
        vg_font_tex_free(&f);
}

// Unlike vg_font_tex_free, this ignores ahead requests and drops the maps too. The labels stay,
// but the cleared used flags make the fonts unusable.
void vg_font_free_all()
{
    for (vg_font_rec& f : vg_font_table) {
        for (vg_font_page& page : f.page) {
            tex_free(page.tex);
            page.tex = nullptr;
            mem_tag_free(page.map);
            page.map = nullptr;
            page.used = 0;
            page.sheet_missing = 0;
            page.wanted_at = 0;
        }
        f.used = 0;
    }
}

uint64_t vg_font_tex_bytes()
{
    // Widened before multiplying, so large sheets cannot overflow 32 bits.
    uint64_t bytes = 0;
    for (const vg_font_rec& f : vg_font_table)
        for (const vg_font_page& page : f.page)
            if (page.used && page.tex)
                bytes += uint64_t(page.tex->width) * page.tex->height * 4;
    return bytes;
}

int fullwidth_digits(int n, uint16_t* out)
{
    if (!out)
        return 0;
    // INT_MIN has no int absolute value: take it in 64 bits.
    long long v = n < 0 ? -static_cast<long long>(n) : n;
    uint16_t rev[20];
    int count = 0;
    // Runs at least once, so 0 gives one digit. Digits come out lowest first and are reversed
    // below.
    do {
        // Digit 7 becomes 0x5682, stored low byte first as 82 56.
        rev[count++] = uint16_t(0x82 | (0x4f + v % 10) << 8);  // "０" + digit
        v /= 10;
    } while (v);
    for (int i = 0; i < count; ++i)
        out[i] = rev[count - 1 - i];
    out[count] = 0;
    return count;
}

// Appends the number right-aligned in width characters. A longer number is not cut: 123 at width 5
// gets two spaces in front, at width 2 none. The caller's buffer needs two bytes per character and
// the terminator.
void fullwidth_num_cat(char* text, int n, int width)
{
    if (!text)
        return;
    uint16_t digits[12];
    const int count = fullwidth_digits(n, digits);
    char* end = text + std::strlen(text);
    for (int i = count; i < width; ++i) {
        std::memcpy(end, "　", 2);
        end += 2;
    }
    for (int i = 0; i < count; ++i) {
        *end++ = char(digits[i] & 0xff);
        *end++ = char(digits[i] >> 8);
    }
    *end = 0;
}

// Left-aligned counterpart of fullwidth_num_cat: the padding follows the text.
void fullwidth_pad_cat(char* text, const char* s, int width)
{
    if (!text || !s)
        return;
    std::strcat(text, s);
    // Counts two bytes per character, so s must be purely full-width: 4 bytes at width 5 get three
    // spaces.
    const int chars = int(std::strlen(s) / 2);
    char* end = text + std::strlen(text);
    for (int i = chars; i < width; ++i) {
        std::memcpy(end, "　", 2);
        end += 2;
    }
    *end = 0;
}
