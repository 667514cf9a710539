// LAG archives: the search, every pixel format through the writer, the DDS
// image, conversions, dithering, and hostile archives.
#include "engine/lag_loader.h"
#include "platform/file_layer.h"
#include "tools/lib/lag_writer.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// Alternates eight equal bytes with eight random ones: bytes 32 to 39 are all 2, bytes 40 to 47
// are noise. The data thus has both runs and irregular parts, and the fixed seed makes it the same
// on each run.
bytes_t random_bgra(uint32_t w, uint32_t h, uint32_t seed)
{
    std::mt19937 rng(seed);
    bytes_t b(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = (i % 16 < 8) ? static_cast<uint8_t>(i / 16) : static_cast<uint8_t>(rng());
    return b;
}

// A writer failure is recorded as a test failure but does not stop the caller, which goes on with
// whatever was written.
bytes_t archive(const std::vector<lag_item>& items)
{
    bytes_t out;
    std::string error;
    EXPECT_TRUE(lag_write(items, out, error)) << error;
    return out;
}

// Takes B, G, R, A bytes and converts them to the entry's own format, so tests can compare all
// formats against one source picture.
lag_item item(const std::string& name, uint32_t w, uint32_t h, uint32_t format, const bytes_t& bgra)
{
    lag_item it;
    it.name = name;
    it.width = w;
    it.height = h;
    it.format = format;
    it.pixels = lag_pixels_from_bgra(bgra, w, h, format);
    return it;
}

}  // namespace

// The sides 23 and 17 are odd, so an assumption about even or power-of-two rows would show.
// Entries are written as "pic" and looked up as "PIC", which also checks that the search ignores
// letter case.
TEST(LagLoader, EveryFormatRoundTripsThroughTheWriter)
{
    const uint32_t w = 23, h = 17;
    bytes_t bgra = random_bgra(w, h, 5);
    std::vector<lag_item> items;
    for (uint32_t f = 0; f < 8; ++f)
        items.push_back(item("pic" + std::to_string(f), w, h, f, bgra));
    bytes_t lag = archive(items);
    for (uint32_t f = 0; f < 8; ++f) {
        bytes_t got;
        uint32_t gw = 0, gh = 0;
        std::string error;
        ASSERT_TRUE(lag_decode(lag.data(), lag.size(), ("PIC" + std::to_string(f)).c_str(), got, gw, gh, &error))
            << f << " " << error;
        ASSERT_EQ(gw, w);
        ASSERT_EQ(gh, h);
        // Formats 0 and 4 are the ones where f & 3 is 0 and precision is lost: 100 becomes 5 in
        // four bits and comes back as 85. The other six must return each byte unchanged.
        for (size_t i = 0; i < bgra.size(); ++i) {
            // 4-bit channels keep what 4 bits can: c * 15 / 255 * 255 / 15.
            uint32_t want = (f & 3) == 0 ? bgra[i] * 15u / 255u * 255u / 15u : bgra[i];
            ASSERT_EQ(got[i], want) << "format " << f << " byte " << i;
        }
    }
}

TEST(LagLoader, LoadsThroughTheFileLayerIntoADdsImage)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    bytes_t two = {1, 2, 3, 4, 5, 6, 7, 8};
    lag_item it;
    it.name = "Face";
    it.width = 2;
    it.height = 1;
    it.format = 1;
    it.pixels = two;
    // The wanted entry is second, so the search has to step over a complete entry of another size
    // and format first.
    bytes_t lag = archive({item("other", 3, 3, 5, random_bgra(3, 3, 1)), it});
    lag[0] = 'l';
    lag[1] = 'a';
    lag[2] = 'g';  // the letters in any case
    dir.write("Data/Faces.LAG", lag);

    CLagLoader loader;
    // Load returns null on success and a message on failure. The path differs from the stored one
    // in letter case and slash direction, which the file layer has to resolve.
    ASSERT_EQ(loader.Load("data\\faces.lag", "FACE"), nullptr);
    // 4 bytes of magic, 124 of DDS header and 2 x 1 pixels of 4 bytes: 136.
    ASSERT_EQ(loader.GetDataSize(), 136u);
    const uint8_t* d = loader.GetBuffer();
    EXPECT_EQ(std::memcmp(d, "DDS ", 4), 0);
    EXPECT_EQ(load_u32le(d + 4), 124u);
    // In the DDS header this is the set of flags for caps, height, width and pixel format. Height
    // comes before width, at offsets 12 and 16. The masks checked below place red in bits 16 to 23
    // and alpha on top, matching the B, G, R, A byte order of the pixels.
    EXPECT_EQ(load_u32le(d + 8), 0x1007u);
    EXPECT_EQ(load_u32le(d + 12), 1u);
    EXPECT_EQ(load_u32le(d + 16), 2u);
    EXPECT_EQ(load_u32le(d + 76), 32u);
    EXPECT_EQ(load_u32le(d + 80), 0x41u);
    EXPECT_EQ(load_u32le(d + 88), 32u);
    EXPECT_EQ(load_u32le(d + 92), 0x00FF0000u);
    EXPECT_EQ(load_u32le(d + 104), 0xFF000000u);
    EXPECT_EQ(std::memcmp(d + 128, two.data(), 8), 0);
    uint8_t* data = nullptr;
    uint32_t pitch = 0;
    loader.GetData(&data, &pitch);
    EXPECT_EQ(pitch, 8u);

    // A missing entry and a missing file give the same message, so callers cannot tell the two
    // apart.
    struct {
        const char* path;
        const char* name;
    } misses[] = {{"data/faces.lag", "nobody"}, {"data/none.lag", "face"}};
    for (const auto& m : misses)
        EXPECT_STREQ(CLagLoader().Load(m.path, m.name), "Can't Load LAG File") << m.name;
    // The fourth byte of the magic is fixed, although the three letters before it may be in any
    // case.
    lag[3] = 'X';
    dir.write("bad.lag", lag);
    EXPECT_STREQ(CLagLoader().Load("bad.lag", "face"), "Can't Load LAG File");
}

TEST(LagLoader, ConversionsAndDithering)
{
    CLagLoader l;
    uint8_t out[16];
    uint16_t word = 0xF00F;
    // Each four-bit channel is spread over the full byte range, so F becomes 255 and 0 stays 0.
    l.ConvertPixels(1, 1, 0, &word, 1, out);
    EXPECT_EQ(load_u32le(out), 0xFF0000FFu);  // bytes 255, 0, 0, 255

    // Values above 1.0 wrap and are not clamped: 1.1 * 255 is 280.5, cut to 280, and 280 - 256
    // leaves 24. In four bits 1.1 * 15 gives 16, whose low four bits are 0.
    float px[4] = {1.0f, 1.1f, 0.0f, 0.5f};
    l.ConvertPixels(1, 1, 3, px, 1, out);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 24);  // 280.5 truncated, low 8 bits
    EXPECT_EQ(out[3], 127);
    l.ConvertPixels(1, 1, 3, px, 0, out);
    uint16_t w4 = load_u16le(out);
    EXPECT_EQ((w4 >> 12) & 15, 15);  // blue 1.0
    EXPECT_EQ((w4 >> 8) & 15, 0);    // green 1.1 -> 16 -> 0
    // Converting a float that does not fit the integer type is undefined in C++, so the loader
    // must deal with such values itself. Only the first channel is compared: -1.0 scales to
    // -65535, whose low 16 bits are 1.
    float odd[4] = {-1.0f, std::numeric_limits<float>::infinity(), std::nanf(""), 3e38f};
    l.ConvertPixels(1, 1, 3, odd, 2, out);  // defined results, no undefined conversion
    EXPECT_EQ(load_u16le(out), static_cast<uint16_t>(-65535));

    EXPECT_EQ(l.Dither8(0, 0, 0), 0u);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            // The cells are found by their matrix value, not by fixed coordinates. At full
            // intensity a cell of 7 keeps 255 and a cell of 6 drops to 254.
            uint32_t m = DitherMatrix8[y][x];
            if (m == 7) {
                EXPECT_EQ(l.Dither8(255, x, y), 255u);
            }
            if (m == 6) {
                EXPECT_EQ(l.Dither8(255, x, y), 254u);
            }
            EXPECT_LE(l.Dither16(255, x, y), 255u);
        }
}

TEST(LagLoader, SurfaceCopies)
{
    bytes_t bgra = {10, 20, 30, 255, 200, 100, 50, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    lag_item it;
    it.name = "p";
    it.width = 2;
    it.height = 2;
    it.format = 1;
    it.pixels = bgra;
    bytes_t lag = archive({it});
    CLagLoader l;
    ASSERT_EQ(l.LoadFromMemory(lag.data(), lag.size(), "p"), nullptr);
    // The surface is three pixels wide but the picture only two, so its second row must start at
    // wide[3].
    uint32_t wide[3 * 2] = {};
    ASSERT_TRUE(l.CopyToSurface(wide, 12 + 2, 21));  // pitch rounded down to 12
    // The bytes 10, 20, 30, 255 read as one little-endian word.
    EXPECT_EQ(wide[0], 0xFF1E140Au);
    EXPECT_EQ(wide[1], 0x003264C8u);
    EXPECT_EQ(wide[3], 0x04030201u);
    uint16_t narrow[2] = {};
    // The first two arguments are the target position and the next two the source position: source
    // pixel (0, 0) lands in narrow[1].
    ASSERT_TRUE(l.CopyRectToSurface(1, 0, 0, 0, 1, 1, narrow, 4, 23));
    // Dithering goes by the source position (0, 0), not by the target column 1. The channels are
    // then cut to 5, 6 and 5 bits.
    uint32_t r = l.Dither8(30, 0, 0) >> 3, g = l.Dither8(20, 0, 0) >> 2, b = l.Dither8(10, 0, 0) >> 3;
    EXPECT_EQ(narrow[1], r << 11 | g << 5 | b);
    EXPECT_FALSE(l.CopyToSurface(wide, 12, 27));
    // Starting at column 1, two columns would run past the picture's width of 2.
    EXPECT_FALSE(l.CopyRectToSurface(0, 0, 1, 1, 2, 1, wide, 12, 21));  // outside the picture
}

TEST(LagLoader, HostileArchives)
{
    bytes_t good = archive({item("a", 4, 4, 5, random_bgra(4, 4, 9))});
    CLagLoader l;
    uint32_t w = 0, h = 0;
    // The table keeps only a raw pointer into this string, so the string has to outlive it.
    static const std::string long_name(300, 'a');
    struct {
        const char* what;
        bytes_t data;
        const char* name;
        bool ok;
    } cases[] = {
        {"empty", {}, "a", false},
        {"magic only", {'L', 'A', 'G', 0}, "a", false},
        {"header cut", bytes_t(good.begin(), good.begin() + 20), "a", false},
        {"stream cut: zeros", bytes_t(good.begin(), good.begin() + 44), "a", true},
        {"name too long", good, long_name.c_str(), false},
    };
    // A cut header is refused, but a cut pixel stream still decodes, with zeros for the rest.
    // Success therefore does not mean that all pixel data was present.
    for (const auto& c : cases) {
        std::vector<uint8_t> out;
        EXPECT_EQ(lag_decode(c.data.data(), c.data.size(), c.name, out, w, h), c.ok) << c.what;
    }

    // A data size past the end makes the search go on right after that
    // header; a huge picture or a format above 7 cannot be loaded.
    bytes_t lag = archive({item("junk", 1, 1, 1, bytes_t(4, 0)), item("b", 1, 1, 1, bytes_t{9, 8, 7, 6})});
    // The first entry starts at offset 8 and its data size lies 28 bytes in. The value is so close
    // to 2^32 that adding it to an offset in 32 bits would wrap round.
    store_u32le(lag.data() + 8 + 28, 0xFFFFFFF0u);
    std::vector<uint8_t> out;
    EXPECT_FALSE(lag_decode(lag.data(), lag.size(), "b", out, w, h));  // the pixels are read as a header
    bytes_t big = archive({item("big", 1, 1, 1, bytes_t(4, 0))});
    store_u32le(big.data() + 8 + 16, 70000);
    store_u32le(big.data() + 8 + 20, 70000);
    EXPECT_STREQ(l.LoadFromMemory(big.data(), big.size(), "big"), "Can't Load LAG File");
    store_u32le(big.data() + 8 + 20, 1);  // 70,000 x 1: the width field keeps its low 16 bits
    ASSERT_EQ(l.LoadFromMemory(big.data(), big.size(), "big"), nullptr);
    // 70000 - 65536 = 4464. The size check sees the full number; only the stored width is
    // shortened.
    EXPECT_EQ(load_u32le(l.GetBuffer() + 16), 4464u);
    store_u32le(big.data() + 8 + 24, 8);
    EXPECT_STREQ(l.LoadFromMemory(big.data(), big.size(), "big"), "Can't Load LAG File");
}

// GetImageSize returns the decoded byte count, or 0 for a picture it refuses. The bound is 4096 *
// 4096 * 4 = 67,108,864 bytes whatever the shape: 4097 x 4096 at four bytes is 16,384 bytes too
// many, while 65536 x 256 fits exactly.
TEST(LagLoader, SizeBoundAdmitsFourThousandSquareAtFourBytesAndNoMore)
{
    struct Case {
        uint32_t w, h, format, size;
    };
    const Case cases[] = {
        {4096, 4096, 1, 4096u * 4096u * 4},  // the largest picture
        {4096, 4096, 5, 4096u * 4096u * 4},
        {4096, 4096, 0, 4096u * 4096u * 2},
        {2048, 2048, 3, 2048u * 2048u * 16},  // wide pixels: the same byte count
        {65536, 256, 1, 65536u * 256u * 4},   // as many pixels, one long row
        {4097, 4096, 1, 0},
        {4096, 4096, 2, 0},  // 128 MB decoded
        {2049, 2048, 3, 0},
        {0x10000, 0x10000, 0, 0},
        {0, 5, 1, 0},
        {3, 3, 8, 0},
    };
    CLagLoader l;
    for (const Case& c : cases)
        EXPECT_EQ(l.GetImageSize(c.w, c.h, c.format), c.size) << c.w << "x" << c.h << " format " << c.format;

    // A 4096 x 4096 entry whose short data leaves zeros loads whole.
    bytes_t lag = archive({item("big", 1, 1, 1, bytes_t(4, 7))});
    // Only the sides in the header grow; the entry still has data for a single pixel. So the first
    // byte is 7 and the last one is 0.
    store_u32le(lag.data() + 8 + 16, 4096);
    store_u32le(lag.data() + 8 + 20, 4096);
    ASSERT_EQ(l.LoadFromMemory(lag.data(), lag.size(), "big"), nullptr);
    EXPECT_EQ(l.GetDataSize(), 4096u * 4096u * 4 + 128);
    EXPECT_EQ(l.GetBuffer()[128], 7);
    EXPECT_EQ(l.GetBuffer()[l.GetDataSize() - 1], 0);
}
