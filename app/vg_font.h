// Bitmap fonts: pre-rendered glyph sheets (CID_FONT..._DAT) with character
// lists (DID_FONT..._TXT) saying which Shift-JIS character stands in which
// row and column; and the full-width digit texts. Owns the table of eight
// font records, their glyph maps and the six shared font pointers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tex_slot;

constexpr int VG_FONT_MAX = 8;
constexpr int VG_FONT_PAGES = 8;
constexpr int VG_LABEL_MAX = 64;

struct vg_font_page {
    tex_slot* tex;     // sheet, loaded on demand
    uint16_t* map;     // 65536 entries, lead + 256 x trail -> row x 256 + column; 0 none
    char sheet[VG_LABEL_MAX];
    char list[VG_LABEL_MAX];
    uint32_t used;
    uint8_t sheet_missing;  // the sheet label was not found (logged once)
    uint32_t wanted_at;     // 1 + the frame it was asked for ahead while loaded, 0 none
};

struct vg_font_rec {
    uint32_t used;
    int32_t size;
    int32_t glyph_w, glyph_h;
    int32_t pitch_w, pitch_h;
    int32_t layout[2];  // read by the text drawing
    vg_font_page page[VG_FONT_PAGES];
};

// One glyph as vg_font_glyph finds it.
struct vg_glyph {
    tex_slot* tex;
    int32_t x, y, w, h;
    uint16_t code;
    uint8_t found;
};

extern vg_font_rec vg_font_table[VG_FONT_MAX];
extern vg_font_rec* vg_font20;   // record 0
extern vg_font_rec* vg_font16;   // record 1
extern vg_font_rec* vg_font26;   // record 2
extern vg_font_rec* vg_font12z;  // record 5
extern vg_font_rec* vg_font12w;  // record 6
extern vg_font_rec* vg_font10;   // record 7

// The sheet and character-list labels of every font page.
std::vector<const char*> vg_font_labels();
// Zeroes the table (start-up).
void vg_font_clear();
void vg_font_init();
void vg_font_load(vg_font_rec* font);
// 1 and the glyph when the font has the character (lead byte low), else 0.
// Builds every page's glyph map; loads only the sheet of the page that gives
// the glyph (vg_font_load loads them all).
int vg_font_glyph(vg_font_rec* font, vg_glyph* out, uint16_t code);
// Asks ahead (tex_ahead) for the sheets not loaded yet of the pages that
// give the glyphs of the Shift-JIS `text`: a 2048 x 2048 sheet is loaded
// before the frame that first draws from it. A sheet loaded already is kept
// through the next vg_font_tex_free of its font within VG_WANTED_FRAMES of
// the ask (a screen that lets go of every sheet as it sets up, before the
// screen it leads to draws the text).
constexpr uint32_t VG_WANTED_FRAMES = 120;
void vg_font_ahead(vg_font_rec* font, const char* text);
void vg_font_tex_free(vg_font_rec* font);
void vg_font_tex_free_all();
void vg_font_free_all();
// Fills a page's map from a character list; characters past column or row
// 255 are skipped with a log line. Answers the characters entered.
int vg_font_list_parse(uint16_t* map, const uint8_t* list, uint32_t size, const char* label);
// Whether a character list is one the parse reads as written: rows of
// two-byte Shift-JIS characters that decode, no NUL but one at its very
// end, at least one character; else false and why (the byte and its row).
bool vg_font_list_check(const uint8_t* list, uint32_t size, std::string& why);
// Bytes of the loaded sheet textures (width x height x 4).
uint64_t vg_font_tex_bytes();

// Full-width digits of |n| (no sign) ended by a zero unit; out holds 11
// units. Answers the digits written.
int fullwidth_digits(int n, uint16_t* out);
void fullwidth_num_cat(char* text, int n, int width);
void fullwidth_pad_cat(char* text, const char* s, int width);
