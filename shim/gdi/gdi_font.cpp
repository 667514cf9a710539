// GDI fonts on FreeType and fontconfig: font objects, device contexts, text
// metrics, ABC widths and glyph bitmaps laid out as GDI lays them out.
//
// Owns every font and device-context object (a registry of live handles, so
// a stale or foreign handle is refused rather than followed), the FreeType
// library, the shared faces, and the CP932-to-Unicode table. One lock guards
// all of it.
//
// Sizing follows GDI: a positive height is the cell height (ascent plus
// descent), a negative one the em height. The Japanese system faces are not
// on this machine; the alias table maps their names to the IPA fonts and keeps
// the replaced face's ascent and descent, so a cell of 20 pixels holds the
// same 20-pixel em it holds on Windows.
#include <windows.h>

#include "cp932.h"
#include "gdi/gdi_pixels.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// Turns a LOGFONTA into a sized FreeType face with GDI metrics, and draws or measures CP932 text
// with it. create_font picks a file, shares its FT_Face and keeps an FT_Size of its own; text
// calls then go from a context to its font, through glyph_index_of to render_glyph, and on to the
// caller's buffer or mix_pixel. Handles are plain object addresses checked against the live sets
// before use. The lock is not recursive: entry points take it once, the internal helpers expect it
// held, and entry points that delegate to another one must not hold it while doing so.
std::mutex g_gdi_lock;
FT_Library g_ft = nullptr;
bool g_ft_ready = false;

// Brings up both libraries or neither: when fontconfig fails, FreeType is shut down again, so the
// next call starts afresh.
bool ensure_libraries()
{
    if (g_ft_ready)
        return true;
    if (FT_Init_FreeType(&g_ft) != 0)
        return false;
    if (!FcInit()) {
        FT_Done_FreeType(g_ft);
        g_ft = nullptr;
        return false;
    }
    g_ft_ready = true;
    return true;
}

// ---------------------------------------------------------------------------
// CP932 codes to Unicode.

constexpr char32_t kNoChar = 0xFFFFFFFF;

// Bytes from 0xA0 to 0xDF fall between the two ranges and stand alone. Table building and TextOutA
// share this test, so both split text in the same way.
bool is_lead_byte(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Holds one entry per code up to 0xFFFF, built on first use. A single byte sits at its own value
// and a pair at lead << 8 | trail: bytes 0x82 0xA0 fill entry 0x82A0 with U+3042. If the converter
// cannot be opened, each entry stays kNoChar and the build is not tried again.
const std::vector<char32_t>& cp932_table()
{
    static std::vector<char32_t> table;
    static std::once_flag once;
    std::call_once(once, [] {
        table.assign(0x10000, kNoChar);
        // Naming the byte order keeps iconv from writing a byte order mark and fixes how the four
        // output bytes are put together.
        iconv_t cd = iconv_open("UTF-32LE", "CP932");
        if (cd == reinterpret_cast<iconv_t>(-1))
            return;
        auto decode = [&](unsigned code, const char* bytes, size_t n) {
            char in[2] = {bytes[0], n > 1 ? bytes[1] : '\0'};
            char out[16];
            char* src = in;
            size_t src_left = n;
            char* dst = out;
            size_t dst_left = sizeof out;
            // Resets the converter, so that a failed code leaves nothing behind for the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Accepts a code only when all its input was used and exactly one code point (four
            // bytes) came out; otherwise the entry remains kNoChar.
            if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1) ||
                src_left != 0 || sizeof out - dst_left != 4)
                return;
            char32_t cp = static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8 |
                          static_cast<unsigned char>(out[2]) << 16 |
                          static_cast<char32_t>(static_cast<unsigned char>(out[3])) << 24;
            table[code] = cp;
        };
        for (unsigned b = 0; b < 0x100; ++b) {
            if (is_lead_byte(b))
                continue;
            char c = static_cast<char>(b);
            decode(b, &c, 1);
        }
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!is_lead_byte(lead))
                continue;
            // Trail bytes run from 0x40 to 0xFC with a hole at 0x7F.
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F)
                    continue;
                char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                decode(lead << 8 | trail, pair, 2);
            }
        }
        iconv_close(cd);
    });
    return table;
}

// The table ends at 0xFFFF, so larger codes must be turned away before indexing.
char32_t code_to_unicode(UINT code)
{
    if (code > 0xFFFF)
        return kNoChar;
    return cp932_table()[code];
}

// ---------------------------------------------------------------------------
// Face names.

// The vertical metrics of a replaced face, in em units: GDI puts ascent +
// descent into the cell.
struct FaceMetrics {
    double ascent;
    double descent;
};

// The two fractions add up to one em, so cell and em height agree. A height of 20 gives an em of
// 20, an ascent of 17 (17.19 rounded) and a descent of 3.
constexpr FaceMetrics kMsFaceMetrics = {220.0 / 256.0, 36.0 / 256.0};

struct FaceAlias {
    const char* name;    // as the game spells it (CP932)
    const char* family;  // fontconfig family
    // Reported in the text metrics in place of what the substitute font says about itself.
    bool fixed_pitch;
    FaceMetrics metrics;
};

// Narrow literals are CP932 here, as in every game source.
const FaceAlias kFaceAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic", true, kMsFaceMetrics},
    {"MS ゴシック", "IPAGothic", true, kMsFaceMetrics},
    {"MS Gothic", "IPAGothic", true, kMsFaceMetrics},
    {"ＭＳ Ｐゴシック", "IPAPGothic", false, kMsFaceMetrics},
    {"MS Pゴシック", "IPAPGothic", false, kMsFaceMetrics},
    {"MS PGothic", "IPAPGothic", false, kMsFaceMetrics},
    {"MS UI Gothic", "IPAPGothic", false, kMsFaceMetrics},
    {"ＭＳ 明朝", "IPAMincho", true, kMsFaceMetrics},
    {"MS 明朝", "IPAMincho", true, kMsFaceMetrics},
    {"MS Mincho", "IPAMincho", true, kMsFaceMetrics},
    {"ＭＳ Ｐ明朝", "IPAPMincho", false, kMsFaceMetrics},
    {"MS P明朝", "IPAPMincho", false, kMsFaceMetrics},
    {"MS PMincho", "IPAPMincho", false, kMsFaceMetrics},
    {"System", "IPAGothic", true, kMsFaceMetrics},
    {"Terminal", "IPAGothic", true, kMsFaceMetrics},
};

// Ignores case for ASCII letters only. Bytes from 0x80 up must match exactly and never reach
// tolower, whose answer for them would depend on the locale.
bool ascii_iequal(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca < 0x80 && cb < 0x80) {
            if (std::tolower(ca) != std::tolower(cb))
                return false;
        } else if (ca != cb) {
            return false;
        }
    }
    // Both strings must end together, so a mere prefix does not match.
    return *a == *b;
}

// Matches the whole name. The result points into the static table and may be kept; null sends the
// name on to fontconfig.
const FaceAlias* find_alias(const char* name)
{
    for (const FaceAlias& a : kFaceAliases)
        if (ascii_iequal(a.name, name))
            return &a;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Shared FreeType faces, one per font file and face index.

struct SharedFace {
    FT_Face face = nullptr;
    int refs = 0;
};
// Fonts of different sizes share one open face; refs counts the GdiFont objects using it.
std::map<std::pair<std::string, int>, SharedFace> g_faces;
// Counts files opened, not fonts: reusing an open face leaves it alone, and closing one does not
// lower it.
unsigned long g_faces_opened = 0;

// Each successful call adds a reference that release_face must give back.
FT_Face acquire_face(const std::string& path, int index)
{
    SharedFace& s = g_faces[{path, index}];
    if (!s.face) {
        if (FT_New_Face(g_ft, path.c_str(), index, &s.face) != 0) {
            s.face = nullptr;
            // The lookup above created the entry, so it is taken out again; otherwise the map
            // would keep a null face.
            g_faces.erase({path, index});
            return nullptr;
        }
        ++g_faces_opened;
    }
    ++s.refs;
    return s.face;
}

// Finds the entry by face pointer, since fonts do not keep the path, and closes the face with its
// last reference.
void release_face(FT_Face face)
{
    for (auto it = g_faces.begin(); it != g_faces.end(); ++it) {
        if (it->second.face != face)
            continue;
        if (--it->second.refs == 0) {
            FT_Done_Face(face);
            g_faces.erase(it);
        }
        return;
    }
}

// ---------------------------------------------------------------------------
// Font objects and device contexts.

struct GlyphImage {
    // The key fields tell render_glyph whether an earlier picture can serve again.
    UINT key_index = 0;
    UINT key_format = 0;  // GGO_BITMAP or a grey format; GGO_UNHINTED kept
    bool key_transformed = false;
    bool valid = false;
    int width = 0, rows = 0;
    // Offset from the pen position on the baseline to the top left corner of the bitmap; top
    // counts upwards.
    int left = 0, top = 0;
    int adv_x = 0, adv_y = 0;
    int pitch = 0;               // of `data`, DWORD-aligned as GDI returns it
    std::vector<uint8_t> data;   // GDI layout; empty for a blank glyph
};

struct GdiFont {
    LOGFONTA lf{};
    // A counted reference to a shared face. Its current size may belong to another font, so `size`
    // has to be activated before the face is scaled or loads a glyph.
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    TEXTMETRICA tm{};
    bool synth_bold = false;
    bool synth_italic = false;
    bool deleted = false;   // DeleteObject was called while a context held it
    int selections = 0;     // contexts that hold it
    bool stock = false;
    // The last four renderings, replaced in turn. A pointer from render_glyph is good only until
    // its slot is reused, so callers finish with it before rendering on.
    GlyphImage cache[4];
    int cache_next = 0;
};

struct GdiDC {
    HWND wnd = nullptr;
    GdiFont* font = nullptr;  // null: the stock system font
    // The pixels drawing lands in (null: a window's context, which this
    // stand-in cannot draw into).
    uint8_t* bits = nullptr;
    // Pitch is the distance in bytes from one row to the next; width and height are the clipping
    // limits in pixels.
    int pitch = 0, width = 0, height = 0;
    shim::gdi::PixelLayout layout = shim::gdi::PixelLayout::Xrgb32;
    COLORREF textColor = 0;  // 0x00BBGGRR
    int bkMode = OPAQUE;
    COLORREF bkColor = 0x00FFFFFF;
};

std::set<const void*> g_live_fonts;  // handles DeleteObject has not retired
std::set<const void*> g_all_fonts;   // every font object that still exists
std::set<const void*> g_live_dcs;
GdiFont* g_stock_font = nullptr;

// Compares the address before casting, so a dead handle is never dereferenced. A font deleted
// while still selected fails here too, although its contexts go on using it.
GdiFont* font_from(HGDIOBJ h)
{
    return g_live_fonts.count(h) ? static_cast<GdiFont*>(h) : nullptr;
}

GdiDC* dc_from(HDC h)
{
    return g_live_dcs.count(h) ? reinterpret_cast<GdiDC*>(h) : nullptr;
}

// The size goes before the face, because closing a face frees the sizes made on it. No context may
// still hold the font.
void destroy_font(GdiFont* f)
{
    if (f->size)
        FT_Done_Size(f->size);
    if (f->face)
        release_face(f->face);
    g_all_fonts.erase(f);
    g_live_fonts.erase(f);
    delete f;
}

// Finds the font file for a face name through the alias table and fontconfig.
bool match_font_file(const LOGFONTA& lf, std::string& path, int& index, const FaceAlias*& alias)
{
    // One byte longer than the field and zeroed, so a name that fills the whole field still ends.
    char name[LF_FACESIZE + 1] = {};
    std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
    alias = find_alias(name);
    std::string family;
    if (alias) {
        family = alias->family;
    } else {
        cp932_to_utf8(name, family);  // an undecodable name asks for the default face
        if (family.empty())
            family = "IPAGothic";
    }

    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Asking for Japanese steers fontconfig to a font that covers it when the family itself is
    // missing.
    if (lf.lfCharSet == SHIFTJIS_CHARSET || alias)
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    const bool want_bold = lf.lfWeight >= FW_SEMIBOLD;
    FcPatternAddInteger(pattern, FC_WEIGHT, want_bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Glyphs are scaled from outlines and strikes are ignored at load time, so bitmap-only fonts
    // are of no use.
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Fontconfig answers with the nearest font, not necessarily the one named, which is why
    // create_font checks weight and slant itself.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* file = nullptr;
    int idx = 0;
    // The file name belongs to `match` and has to be copied before that pattern is destroyed.
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &idx);
    }
    FcPatternDestroy(match);
    index = idx;
    return ok;
}

// Builds the complete font first and registers it last, so a handle is never visible half made.
// destroy_font frees the result.
GdiFont* create_font(const LOGFONTA& in)
{
    if (!ensure_libraries())
        return nullptr;
    auto f = std::make_unique<GdiFont>();
    f->lf = in;
    // A name that fills the field is cut to leave room for its terminator; GetObjectA returns this
    // copy.
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';

    std::string path;
    int index = 0;
    const FaceAlias* alias = nullptr;
    if (!match_font_file(f->lf, path, index, alias))
        return nullptr;
    f->face = acquire_face(path, index);
    if (!f->face)
        return nullptr;
    FT_Face face = f->face;
    if (FT_New_Size(face, &f->size) != 0) {
        f->size = nullptr;
        release_face(face);
        return nullptr;
    }

    // A face that gives no units per em would otherwise cause a division by zero below.
    const double upem = face->units_per_EM ? face->units_per_EM : 2048;
    // Null when there is no such table; FreeType can also mark a missing one with version 0xFFFF,
    // so both are tested before its values are used.
    TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // What the face lacks is synthesised, as GDI does.
    const bool face_bold = (face->style_flags & FT_STYLE_FLAG_BOLD) ||
                           (os2 && os2->version != 0xFFFF && os2->usWeightClass >= FW_SEMIBOLD);
    // Emboldening applies only when the matched face is not already bold, so the effect is not
    // doubled.
    f->synth_bold = f->lf.lfWeight >= FW_SEMIBOLD && !face_bold;
    f->synth_italic = f->lf.lfItalic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    TT_HoriHeader* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    FaceMetrics m{};
    // The alias wins, so that a substitute keeps the replaced face's proportions. Next come the
    // Windows ascent and descent, then the horizontal header, then FreeType's own values; the last
    // two store the descent as a negative number.
    if (alias) {
        m = alias->metrics;
    } else if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        m = {os2->usWinAscent / upem, os2->usWinDescent / upem};
    } else if (hhea && hhea->Ascender - hhea->Descender > 0) {
        m = {hhea->Ascender / upem, -hhea->Descender / upem};
    } else {
        m = {face->ascender / upem, -face->descender / upem};
    }
    if (m.ascent + m.descent <= 0)
        m = kMsFaceMetrics;

    // GDI's sizing: a positive height is the cell, a negative one the em.
    LONG height = f->lf.lfHeight;
    if (height == 0)
        height = 16;
    double em;
    LONG ascent, descent;
    if (height > 0) {
        // With an ascent of 0.9 and a descent of 0.3, a height of 20 gives an em of 16.67 and an
        // ascent of 15. The descent is what remains, 5, so rounding cannot change the requested
        // cell.
        em = height / (m.ascent + m.descent);
        ascent = static_cast<LONG>(std::lround(m.ascent * em));
        descent = height - ascent;
    } else {
        if (height == INT32_MIN)
            return nullptr;
        // Here the cell grows around the em: -20 with the same 0.9 and 0.3 gives an ascent of 18,
        // a descent of 6 and a cell of 24.
        em = -height;
        ascent = static_cast<LONG>(std::lround(m.ascent * em));
        descent = static_cast<LONG>(std::lround(m.descent * em));
    }
    if (em <= 0 || em > 4096)
        return nullptr;  // no font is that big; FreeType would overflow its fixed point

    // A width asks for an average character width instead of the natural one.
    double avg_em = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth / upem : 0.5;
    double em_x = em;
    LONG width = f->lf.lfWidth < 0 ? -f->lf.lfWidth : f->lf.lfWidth;
    // Stretches only the horizontal scale: a width of 10 with an average of 0.5 em needs a
    // horizontal em of 20. Zero or a width above 4096 leaves the natural proportions.
    if (width > 0 && width <= 4096)
        em_x = width / avg_em;

    // FT_Set_Char_Size changes the face's active size; without this line it would rescale another
    // font that shares the face.
    FT_Activate_Size(f->size);
    // Sizes are in 1/64 units, and at 72 dpi a point is a pixel: an em of 20 is passed as 1280.
    if (FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(em_x * 64)),
                         static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0) {
        FT_Done_Size(f->size);
        f->size = nullptr;
        release_face(face);
        f->face = nullptr;
        return nullptr;
    }

    TEXTMETRICA& tm = f->tm;
    tm.tmHeight = ascent + descent;
    tm.tmAscent = ascent;
    tm.tmDescent = descent;
    // The part of the cell beyond the em: a cell of 20 with an em of 16.67 reports 3. It is held
    // at zero when the em is the taller of the two.
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - static_cast<LONG>(std::lround(em)));
    tm.tmExternalLeading = 0;
    // Uses the stretched em, so a requested width of 10 is reported as 10.
    tm.tmAveCharWidth = static_cast<LONG>(std::lround(avg_em * em_x));
    double max_adv = hhea ? hhea->advance_Width_Max / upem : 1.0;
    tm.tmMaxCharWidth = static_cast<LONG>(std::lround(max_adv * em_x));
    tm.tmWeight = f->lf.lfWeight == FW_DONTCARE ? FW_NORMAL : f->lf.lfWeight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = f->lf.lfItalic ? 0xFF : 0;
    tm.tmUnderlined = f->lf.lfUnderline ? 0xFF : 0;
    tm.tmStruckOut = f->lf.lfStrikeOut ? 0xFF : 0;
    bool fixed = alias ? alias->fixed_pitch : FT_IS_FIXED_WIDTH(face);
    BYTE family = alias ? FF_MODERN : static_cast<BYTE>(f->lf.lfPitchAndFamily & 0xF0);
    // Despite its name, TMPF_FIXED_PITCH is set for variable pitch fonts and clear for fixed ones.
    tm.tmPitchAndFamily = static_cast<BYTE>(family | TMPF_VECTOR | TMPF_TRUETYPE | (fixed ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = f->lf.lfCharSet == DEFAULT_CHARSET ? SHIFTJIS_CHARSET : f->lf.lfCharSet;

    GdiFont* raw = f.release();
    // Ownership has left the unique_ptr; from here the handle is valid for font_from.
    g_live_fonts.insert(raw);
    g_all_fonts.insert(raw);
    return raw;
}

// Created on first use and then shared. It is registered like other fonts, so its handle can be
// selected, while the stock mark keeps DeleteObject from freeing it. A failed attempt is repeated
// on the next call.
GdiFont* stock_font()
{
    if (!g_stock_font) {
        LOGFONTA lf{};
        lf.lfHeight = 16;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        std::strcpy(lf.lfFaceName, "System");
        g_stock_font = create_font(lf);
        if (g_stock_font)
            g_stock_font->stock = true;
    }
    return g_stock_font;
}

// Can still be null when the stock font could not be made, so callers check the result.
GdiFont* selected_font(GdiDC* dc)
{
    return dc->font ? dc->font : stock_font();
}

// Renders one glyph into GDI's layout. `format` is GGO_BITMAP or one of the
// grey formats, with GGO_UNHINTED possibly set.
const GlyphImage* render_glyph(GdiFont* f, UINT glyph_index, UINT format, const MAT2* mat)
{
    // The identity in 16.16 fixed point, where 0x10000 is 1.0.
    FT_Matrix matrix = {0x10000, 0, 0, 0x10000};
    bool transformed = false;
    if (mat) {
        // The whole part is signed and the fraction adds upwards: -0.5 is stored as -1 and 0x8000,
        // giving -65536 + 32768 = -32768.
        auto fx = [](FIXED v) { return static_cast<FT_Fixed>(static_cast<int32_t>(v.value) * 65536 + v.fract); };
        matrix.xx = fx(mat->eM11);
        // The off-diagonal names cross over: GDI's eM21 is the share of y in the new x, which
        // FreeType calls xy.
        matrix.xy = fx(mat->eM21);
        matrix.yx = fx(mat->eM12);
        matrix.yy = fx(mat->eM22);
        // An identity matrix counts as no matrix, so such calls can use the cache.
        transformed = matrix.xx != 0x10000 || matrix.xy != 0 || matrix.yx != 0 || matrix.yy != 0x10000;
    }
    // The key does not hold the matrix itself, so transformed glyphs are rendered anew each time
    // and their slots are never matched.
    if (!transformed) {
        for (GlyphImage& g : f->cache)
            if (g.valid && g.key_index == glyph_index && g.key_format == format && !g.key_transformed)
                return &g;
    }

    const bool mono = (format & 0xFF) == GGO_BITMAP;
    // Leaves out embedded bitmaps, so that synthetic styles and the matrix have an outline to work
    // on.
    FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (format & GGO_UNHINTED)
        flags |= FT_LOAD_NO_HINTING;
    FT_Face face = f->face;
    FT_Activate_Size(f->size);
    FT_Matrix full = matrix;
    if (f->synth_italic) {
        FT_Matrix shear = {0x10000, 0x3800, 0, 0x10000};  // about 0.22 em per em
        // FT_Matrix_Multiply writes its product into the second argument, so `shear` holds the
        // combined matrix afterwards.
        FT_Matrix_Multiply(&matrix, &shear);               // shear first, then the caller's matrix
        full = shear;
    }
    const bool any_transform = transformed || f->synth_italic;
    if (any_transform)
        FT_Set_Transform(face, &full, nullptr);
    FT_Error err = FT_Load_Glyph(face, glyph_index, flags);
    // The transform stays on the shared face until cleared, so it is reset before the error check;
    // otherwise it would slant glyphs of other fonts.
    if (any_transform)
        FT_Set_Transform(face, nullptr, nullptr);
    if (err != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (f->synth_bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // 64 units are one pixel: strokes get one pixel wider but no taller, and the advance grows
        // by the same pixel so that letters do not crowd.
        FT_Outline_EmboldenXY(&slot->outline, 64, 0);
        slot->advance.x += 64;
    }
    if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
        return nullptr;

    // A slot is taken only after rendering succeeded, so a failed glyph does not push out a good
    // one.
    GlyphImage& g = f->cache[f->cache_next];
    f->cache_next = (f->cache_next + 1) % 4;
    g.valid = false;
    g.key_index = glyph_index;
    g.key_format = format;
    g.key_transformed = transformed;
    const FT_Bitmap& bm = slot->bitmap;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    // Rounds 1/64 pixels to the nearest whole pixel: 650 units, or 10.16 pixels, become 10.
    g.adv_x = static_cast<int>((slot->advance.x + 32) >> 6);
    g.adv_y = static_cast<int>((slot->advance.y + 32) >> 6);
    g.data.clear();
    g.pitch = 0;
    if (g.width > 0 && g.rows > 0) {
        const int src_pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
        const UINT grey = format & 0xFF;
        if (mono) {
            // Rows of one bit per pixel are padded to 32 bits: a width of 33 takes 8 bytes.
            g.pitch = (g.width + 31) / 32 * 4;
            g.data.assign(static_cast<size_t>(g.pitch) * g.rows, 0);
            const int row_bytes = (g.width + 7) / 8;
            for (int r = 0; r < g.rows; ++r) {
                const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
                // A bitmap that is already one bit deep is copied row by row; a grey one is cut at
                // half coverage and packed with the leftmost pixel in the highest bit.
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                    std::memcpy(&g.data[static_cast<size_t>(r) * g.pitch], src, std::min(row_bytes, src_pitch));
                } else {
                    for (int c = 0; c < g.width; ++c)
                        if (src[c] >= 128)
                            g.data[static_cast<size_t>(r) * g.pitch + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
                }
            }
            // Clear the bits beyond the box in the last byte of each row.
            if (g.width % 8)
                for (int r = 0; r < g.rows; ++r)
                    g.data[static_cast<size_t>(r) * g.pitch + g.width / 8] &=
                        static_cast<uint8_t>(0xFF << (8 - g.width % 8));
        } else {
            // The highest value of the format, not the number of steps: GGO_GRAY8_BITMAP runs from
            // 0 to 64 inclusive.
            const int levels = grey == GGO_GRAY2_BITMAP ? 4 : grey == GGO_GRAY4_BITMAP ? 16 : 64;
            // One byte per pixel, padded to four: a width of 13 takes 16 bytes.
            g.pitch = (g.width + 3) & ~3;
            g.data.assign(static_cast<size_t>(g.pitch) * g.rows, 0);
            for (int r = 0; r < g.rows; ++r) {
                const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
                uint8_t* dst = &g.data[static_cast<size_t>(r) * g.pitch];
                for (int c = 0; c < g.width; ++c) {
                    unsigned v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[c / 8] >> (7 - c % 8)) & 1) * 255u : src[c];
                    // Scales 0..255 to 0..levels with rounding: with 64 levels, 255 becomes 64 and
                    // 128 becomes 32.
                    dst[c] = static_cast<uint8_t>((v * levels + 127) / 255);
                }
            }
        }
    }
    // A glyph without ink is blank, as GDI returns a space.
    if (std::all_of(g.data.begin(), g.data.end(), [](uint8_t b) { return b == 0; })) {
        // Origin and advance are kept, so a space still moves the pen.
        g.data.clear();
        g.pitch = 0;
        g.width = g.rows = 0;
    }
    g.valid = true;
    return &g;
}

// False means the code stands for no character or the index lies outside the face. A character the
// face merely lacks succeeds with index 0 and shows the missing-glyph picture.
bool glyph_index_of(GdiFont* f, UINT code, bool is_index, UINT& index)
{
    if (is_index) {
        if (code >= static_cast<UINT>(f->face->num_glyphs))
            return false;
        index = code;
        return true;
    }
    char32_t cp = code_to_unicode(code);
    if (cp == kNoChar)
        return false;
    index = FT_Get_Char_Index(f->face, cp);  // 0, the missing glyph, when the face lacks it
    return true;
}

}  // namespace

namespace shim::gdi {
unsigned long FacesOpened() { return g_faces_opened; }
}  // namespace shim::gdi

// ---------------------------------------------------------------------------

HFONT CreateFontIndirectA(const LOGFONTA* lplf)
{
    if (!lplf)
        return nullptr;
    std::lock_guard lock(g_gdi_lock);
    return reinterpret_cast<HFONT>(create_font(*lplf));
}

// Packs its arguments and delegates without locking, because CreateFontIndirectA takes the lock.
HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                  DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName)
{
    LOGFONTA lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = static_cast<BYTE>(bItalic != 0);
    lf.lfUnderline = static_cast<BYTE>(bUnderline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    if (pszFaceName) {
        // Longer names are cut to fit; the zeroed structure supplies the terminator.
        size_t n = strnlen(pszFaceName, LF_FACESIZE - 1);
        std::memcpy(lf.lfFaceName, pszFaceName, n);
    }
    return CreateFontIndirectA(&lf);
}

BOOL DeleteObject(HGDIOBJ ho)
{
    std::lock_guard lock(g_gdi_lock);
    GdiFont* f = font_from(ho);
    if (!f)
        return FALSE;
    if (f->stock)
        return TRUE;  // stock objects are never deleted
    if (f->selections > 0) {
        // Still selected: the handle is retired now, the object goes with its
        // last context.
        f->deleted = true;
        // font_from refuses the handle from now on, so a second delete returns FALSE, while
        // contexts still reach the object by pointer. free_dc or SelectObject destroys it when the
        // count reaches zero.
        g_live_fonts.erase(f);
        return TRUE;
    }
    destroy_font(f);
    return TRUE;
}

// Both supported identifiers give the same shared font.
HGDIOBJ GetStockObject(int i)
{
    if (i != SYSTEM_FONT && i != DEFAULT_GUI_FONT)
        return nullptr;
    std::lock_guard lock(g_gdi_lock);
    if (!ensure_libraries())
        return nullptr;
    return stock_font();
}

// A null buffer asks for the size. A buffer that is too small gets nothing, not a partial copy.
// The data is the caller's request, not the substituted family.
int GetObjectA(HGDIOBJ h, int c, LPVOID pv)
{
    std::lock_guard lock(g_gdi_lock);
    GdiFont* f = font_from(h);
    if (!f)
        return 0;
    if (!pv)
        return static_cast<int>(sizeof(LOGFONTA));
    if (c < static_cast<int>(sizeof(LOGFONTA)))
        return 0;
    std::memcpy(pv, &f->lf, sizeof(LOGFONTA));
    return static_cast<int>(sizeof(LOGFONTA));
}

// Makes a new context on each call, even for the same window, to be given back through ReleaseDC
// or DeleteDC. It has no pixels, so TextOutA on it returns FALSE.
HDC GetDC(HWND hWnd)
{
    std::lock_guard lock(g_gdi_lock);
    GdiDC* dc = new GdiDC;
    dc->wnd = hWnd;
    g_live_dcs.insert(dc);
    return reinterpret_cast<HDC>(dc);
}

HDC CreateCompatibleDC(HDC)
{
    return GetDC(nullptr);
}

// Also gives up the context's hold on its font, destroying one whose deletion was waiting for
// that. The stock font appears as null here and is not counted.
static BOOL free_dc(HDC hdc)
{
    std::lock_guard lock(g_gdi_lock);
    GdiDC* dc = dc_from(hdc);
    if (!dc)
        return FALSE;
    if (GdiFont* f = dc->font) {
        if (--f->selections == 0 && f->deleted)
            destroy_font(f);
    }
    g_live_dcs.erase(dc);
    delete dc;
    return TRUE;
}

// The caller keeps ownership of the pixels, which must outlive the context.
HDC shim::gdi::CreatePixelDC(void* bits, int pitch, int width, int height, PixelLayout layout)
{
    if (!bits || width <= 0 || height <= 0)
        return nullptr;
    // GetDC takes the lock itself, so it has to run before the lock is taken here.
    HDC h = GetDC(nullptr);
    std::lock_guard lock(g_gdi_lock);
    GdiDC* dc = dc_from(h);
    dc->bits = static_cast<uint8_t*>(bits);
    dc->pitch = pitch;
    dc->width = width;
    dc->height = height;
    dc->layout = layout;
    return h;
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    std::lock_guard lock(g_gdi_lock);
    GdiDC* dc = dc_from(hdc);
    if (!dc)
        return CLR_INVALID;
    const COLORREF previous = dc->textColor;
    // Drops the top byte, leaving just the three colour channels that mix_pixel reads.
    dc->textColor = color & 0x00FFFFFF;
    return previous;
}

int SetBkMode(HDC hdc, int mode)
{
    std::lock_guard lock(g_gdi_lock);
    GdiDC* dc = dc_from(hdc);
    // An unknown mode is refused and the current one kept; zero signals the failure.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    std::lock_guard lock(g_gdi_lock);
    GdiDC* dc = dc_from(hdc);
    if (!dc)
        return CLR_INVALID;
    const COLORREF previous = dc->bkColor;
    dc->bkColor = color & 0x00FFFFFF;
    return previous;
}

namespace {

// Mixes `color` (0x00BBGGRR) into the pixel at (x, y) by coverage 0..64.
void mix_pixel(GdiDC* dc, int x, int y, COLORREF color, unsigned coverage)
{
    // Clips pixel by pixel, so text may start or end outside the bitmap.
    if (x < 0 || y < 0 || x >= dc->width || y >= dc->height || coverage == 0)
        return;
    // Listed in the order the bytes lie in memory, so the 24-bit and 32-bit cases can index
    // straight through.
    const unsigned want[3] = {(color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF};  // B, G, R
    uint8_t* p = dc->bits + static_cast<ptrdiff_t>(y) * dc->pitch;
    unsigned have[3];
    uint16_t word = 0;
    switch (dc->layout) {
    case shim::gdi::PixelLayout::Xrgb32:
    case shim::gdi::PixelLayout::Rgb24: {
        p += static_cast<ptrdiff_t>(x) * (dc->layout == shim::gdi::PixelLayout::Xrgb32 ? 4 : 3);
        for (int c = 0; c < 3; ++c)
            have[c] = p[c];
        break;
    }
    case shim::gdi::PixelLayout::Rgb565:
    case shim::gdi::PixelLayout::Rgb555: {
        p += static_cast<ptrdiff_t>(x) * 2;
        word = static_cast<uint16_t>(p[0] | p[1] << 8);
        const bool six = dc->layout == shim::gdi::PixelLayout::Rgb565;
        const unsigned b = word & 31, g = six ? (word >> 5) & 63 : (word >> 5) & 31, r = (word >> (six ? 11 : 10)) & 31;
        // Repeating the top bits in the low ones spreads five bits over the full range: 31 becomes
        // 255 and 16 becomes 132.
        have[0] = b << 3 | b >> 2;
        have[1] = six ? (g << 2 | g >> 4) : (g << 3 | g >> 2);
        have[2] = r << 3 | r >> 2;
        break;
    }
    }
    unsigned out[3];
    // Adding 32 rounds to nearest. At coverage 64 the old pixel drops out and the wanted colour is
    // stored exactly.
    for (int c = 0; c < 3; ++c)
        out[c] = (have[c] * (64 - coverage) + want[c] * coverage + 32) / 64;
    switch (dc->layout) {
    case shim::gdi::PixelLayout::Xrgb32:
    case shim::gdi::PixelLayout::Rgb24:
        // The fourth byte of a 32-bit pixel is left as it was.
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>(out[c]);
        break;
    case shim::gdi::PixelLayout::Rgb565:
        word = static_cast<uint16_t>((out[2] >> 3) << 11 | (out[1] >> 2) << 5 | out[0] >> 3);
        p[0] = static_cast<uint8_t>(word);
        p[1] = static_cast<uint8_t>(word >> 8);
        break;
    case shim::gdi::PixelLayout::Rgb555:
        // The unused top bit of the pixel is carried over.
        word = static_cast<uint16_t>((word & 0x8000) | (out[2] >> 3) << 10 | (out[1] >> 3) << 5 | out[0] >> 3);
        p[0] = static_cast<uint8_t>(word);
        p[1] = static_cast<uint8_t>(word >> 8);
        break;
    }
}

}  // namespace

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count)
{
    std::lock_guard lock(g_gdi_lock);
    GdiDC* dc = dc_from(hdc);
    if (!dc || !dc->bits || !text || count < 0)
        return FALSE;
    GdiFont* f = selected_font(dc);
    if (!f)
        return FALSE;
    // The reference point is the top left of the first cell.
    const int baseline = y + static_cast<int>(f->tm.tmAscent);
    int pen = x;
    for (int i = 0; i < count; ++i) {
        // Goes through uint8_t because a signed char would turn bytes from 0x80 up into huge
        // codes.
        UINT code = static_cast<uint8_t>(text[i]);
        // A lead byte at the very end has no partner and stays a single code, which the table does
        // not map, so it draws nothing.
        if (is_lead_byte(code) && i + 1 < count)
            code = code << 8 | static_cast<uint8_t>(text[++i]);
        UINT index = 0;
        const GlyphImage* g =
            glyph_index_of(f, code, false, index) ? render_glyph(f, index, GGO_GRAY8_BITMAP, nullptr) : nullptr;
        // Such a code is skipped without moving the pen.
        if (!g)
            continue;
        // Fills the cell over the glyph's advance before drawing its ink; coverage 64 replaces the
        // pixels outright.
        if (dc->bkMode == OPAQUE)
            for (int r = 0; r < static_cast<int>(f->tm.tmHeight); ++r)
                for (int c = 0; c < g->adv_x; ++c)
                    mix_pixel(dc, pen + c, y + r, dc->bkColor, 64);
        // The 0..64 levels of this format are just what mix_pixel takes as coverage. A blank glyph
        // has no rows, so its empty data is not indexed.
        for (int r = 0; r < g->rows; ++r)
            for (int c = 0; c < g->width; ++c)
                mix_pixel(dc, pen + g->left + c, baseline - g->top + r, dc->textColor,
                          g->data[static_cast<size_t>(r) * g->pitch + c]);
        pen += g->adv_x;
    }
    return TRUE;
}

int ReleaseDC(HWND, HDC hDC)
{
    return free_dc(hDC) ? 1 : 0;
}

BOOL DeleteDC(HDC hdc)
{
    return free_dc(hdc);
}

// Both handles are checked before anything changes, so a failed call leaves the selection alone.
// The new font is counted before the old one is let go, so selecting the same font again leaves
// its count unchanged.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    std::lock_guard lock(g_gdi_lock);
    GdiDC* dc = dc_from(hdc);
    GdiFont* f = font_from(h);
    if (!dc || !f)
        return nullptr;
    GdiFont* previous = dc->font;
    // A context without a font of its own reports the stock handle, which the caller can pass back
    // later to restore that state.
    HGDIOBJ answer = previous ? static_cast<HGDIOBJ>(previous) : static_cast<HGDIOBJ>(stock_font());
    if (f->stock) {
        // The stock font is stored as null, so it takes no part in the counting.
        dc->font = nullptr;
    } else {
        ++f->selections;
        dc->font = f;
    }
    if (previous && --previous->selections == 0 && previous->deleted) {
        destroy_font(previous);
        answer = stock_font();  // the old handle died with this call; hand back one that lives
    }
    return answer;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* lptm)
{
    std::lock_guard lock(g_gdi_lock);
    GdiDC* dc = dc_from(hdc);
    if (!dc || !lptm)
        return FALSE;
    GdiFont* f = selected_font(dc);
    if (!f)
        return FALSE;
    *lptm = f->tm;
    return TRUE;
}

BOOL GetCharABCWidthsA(HDC hdc, UINT wFirst, UINT wLast, ABC* lpABC)
{
    std::lock_guard lock(g_gdi_lock);
    GdiDC* dc = dc_from(hdc);
    // The last code must not precede the first, which also keeps the index into lpABC within the
    // range asked for.
    if (!dc || !lpABC || wLast < wFirst || wLast - wFirst > 0xFFFF)
        return FALSE;
    GdiFont* f = selected_font(dc);
    if (!f)
        return FALSE;
    for (UINT code = wFirst; code <= wLast; ++code) {
        UINT index = 0;
        const GlyphImage* g = glyph_index_of(f, code, false, index) ? render_glyph(f, index, GGO_BITMAP, nullptr) : nullptr;
        // One unusable code fails the whole call, though entries before it have already been
        // written.
        if (!g)
            return FALSE;
        ABC& abc = lpABC[code - wFirst];
        const bool blank = g->width == 0 || g->rows == 0;
        // The three parts always add up to the advance: left 1, width 8 and advance 10 give 1, 8
        // and 1. A blank glyph reports a width of 1 and takes that pixel from C.
        abc.abcA = g->left;
        abc.abcB = blank ? 1u : static_cast<UINT>(g->width);
        abc.abcC = g->adv_x - abc.abcA - static_cast<int>(abc.abcB);
    }
    return TRUE;
}

// Fills lpgm as soon as the glyph is rendered, even when the buffer then proves too small. A
// caller normally asks for the size first and calls again for the data; without a transform the
// second call can find the picture in the cache.
DWORD GetGlyphOutlineA(HDC hdc, UINT uChar, UINT fuFormat, GLYPHMETRICS* lpgm, DWORD cjBuffer, LPVOID pvBuffer,
                       const MAT2* lpmat2)
{
    std::lock_guard lock(g_gdi_lock);
    GdiDC* dc = dc_from(hdc);
    if (!dc || !lpgm || !lpmat2)
        return GDI_ERROR;
    GdiFont* f = selected_font(dc);
    if (!f)
        return GDI_ERROR;
    // Removes the two modifier flags so that only the requested kind is compared.
    const UINT kind = fuFormat & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
    if (kind != GGO_METRICS && kind != GGO_BITMAP && kind != GGO_GRAY2_BITMAP && kind != GGO_GRAY4_BITMAP &&
        kind != GGO_GRAY8_BITMAP)
        return GDI_ERROR;  // outlines are not offered
    UINT index = 0;
    if (!glyph_index_of(f, uChar, (fuFormat & GGO_GLYPH_INDEX) != 0, index))
        return GDI_ERROR;
    // Metrics alone are those of the 1-bit glyph.
    const UINT render_format = (kind == GGO_METRICS ? GGO_BITMAP : kind) | (fuFormat & GGO_UNHINTED);
    const GlyphImage* g = render_glyph(f, index, render_format, lpmat2);
    if (!g)
        return GDI_ERROR;

    GLYPHMETRICS gm{};
    const bool blank = g->data.empty();
    // A blank glyph reports a box of 1 by 1 while its data size is 0, so the size must be taken
    // from the return value, not worked out from the box.
    gm.gmBlackBoxX = blank ? 1u : static_cast<UINT>(g->width);
    gm.gmBlackBoxY = blank ? 1u : static_cast<UINT>(g->rows);
    gm.gmptGlyphOrigin.x = g->left;
    gm.gmptGlyphOrigin.y = g->top;
    gm.gmCellIncX = static_cast<SHORT>(g->adv_x);
    gm.gmCellIncY = static_cast<SHORT>(g->adv_y);
    *lpgm = gm;
    if (kind == GGO_METRICS)
        return 0;
    const DWORD needed = static_cast<DWORD>(g->data.size());
    if (!pvBuffer || cjBuffer == 0)
        return needed;
    if (cjBuffer < needed)
        return GDI_ERROR;
    if (needed)
        std::memcpy(pvBuffer, g->data.data(), needed);
    return needed;
}

// Returns the name the font was created with, not the substitute's. Counts include the terminator:
// "System" into 4 bytes stores "Sys" and returns 4, and a null buffer asks for the full size, 7.
int GetTextFaceA(HDC hdc, int c, LPSTR lpName)
{
    std::lock_guard lock(g_gdi_lock);
    GdiDC* dc = dc_from(hdc);
    if (!dc)
        return 0;
    GdiFont* f = selected_font(dc);
    if (!f)
        return 0;
    const int len = static_cast<int>(strnlen(f->lf.lfFaceName, LF_FACESIZE - 1));
    if (!lpName)
        return len + 1;
    if (c <= 0)
        return 0;
    const int n = std::min(len, c - 1);
    std::memcpy(lpName, f->lf.lfFaceName, static_cast<size_t>(n));
    lpName[n] = '\0';
    return n + 1;
}
