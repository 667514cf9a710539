// The picture container: round trips through the writer at an origin, the
// canvas rules, run-length rows, palettes, and hostile containers.
#include "app/file_io.h"
#include "app/mem_tag.h"
#include "app/texfile.h"
#include "tools/lib/texfile_writer.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// Fills pixel by pixel: i / 4 is the pixel number, and three pixels in seven take a value that
// stays the same for 40 bytes while the other four are random, so the rows offer both repeats and
// literals to pack. The fixed seed makes a failure repeatable.
image_rgba random_image(uint32_t w, uint32_t h, uint32_t seed)
{
    std::mt19937 rng(seed);
    image_rgba img;
    img.w = w;
    img.h = h;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < img.rgba.size(); ++i)
        img.rgba[i] = (i / 4 % 7 < 3) ? static_cast<uint8_t>(i / 40) : static_cast<uint8_t>(rng());
    return img;
}

// Owns the block that texfile_to_tga returns and frees it at the end of the scope. The default
// copy would share the pointer and free it twice, so pass it by reference, as expect_placed does.
// W, H and px read through block unchecked; assert that it is not null before using them.
struct Tga {
    uint8_t* block = nullptr;
    ~Tga() { mem_tag_free(block); }
    uint32_t W() const { return load_u16le(block + 12); }
    uint32_t H() const { return load_u16le(block + 14); }
    const uint8_t* px(uint32_t x, uint32_t y) const { return block + TGA_HEADER_SIZE + (y * W() + x) * 4; }
};

// The picture's pixels sit at (ox, oy) of the canvas; everything else is 0.
void expect_placed(const Tga& t, const image_rgba& img, uint32_t ox, uint32_t oy, bool alpha)
{
    // The ASSERTs below leave this helper at the first wrong pixel, not the calling test, which
    // goes on with its remaining checks.
    for (uint32_t y = 0; y < t.H(); ++y)
        for (uint32_t x = 0; x < t.W(); ++x) {
            const uint8_t* p = t.px(x, y);
            // The coordinates are unsigned, so x >= ox must be tested before x - ox, which would
            // otherwise wrap to a huge number left of the picture.
            bool inside = x >= ox && y >= oy && x - ox < img.w && y - oy < img.h;
            if (!inside) {
                // An opaque row is stored rounded up to four pixels, and what the padding holds is
                // not tested. A picture 37 wide may write columns 37 to 39 after its origin; from
                // column 40 on the canvas must be zero again.
                if (!alpha && x >= ox && y >= oy && x - ox < ((img.w + 3) & ~3u) && y - oy < img.h)
                    continue;  // the 4-aligned padding of an opaque picture
                ASSERT_EQ(load_u32le(p), 0u) << x << "," << y;
                continue;
            }
            // The source rows are packed at the true width without padding, in RGBA order, while
            // the canvas holds BGRA. That is why bytes 0 and 2 are compared crosswise below. An
            // opaque picture must come out with alpha 255 whatever alpha the source had.
            const uint8_t* s = &img.rgba[((y - oy) * img.w + (x - ox)) * 4];
            ASSERT_EQ(p[0], s[2]) << x << "," << y;
            ASSERT_EQ(p[1], s[1]) << x << "," << y;
            ASSERT_EQ(p[2], s[0]) << x << "," << y;
            ASSERT_EQ(p[3], alpha ? s[3] : 255) << x << "," << y;
        }
}

// Where the writer puts the image record, and a word of a file.
constexpr uint32_t kRecord = 0x20;
// Reads little-endian and does not check the range, so the file must reach at least at + 4.
uint32_t u32_at(const bytes_t& b, uint32_t at) { return load_u32le(b.data() + at); }

// The seed is w + h, so the same size gives the same pixels on each call. A failed write is
// reported with EXPECT because ASSERT cannot be used in a function that returns a value; the
// caller then still gets the file as it stands.
bytes_t written(uint32_t w, uint32_t h, uint32_t ox, uint32_t oy, bool alpha)
{
    bytes_t file;
    std::string error;
    EXPECT_TRUE(texfile_write(random_image(w, h, w + h), ox, oy, alpha, file, error)) << error;
    return file;
}

// Where the plane of `id` starts in the file.
uint32_t plane_at(const bytes_t& f, uint32_t id)
{
    // The record keeps parallel tables of four words: plane ids at 0x38, offsets at 0x48 and sizes
    // at 0x58. The slot where the id is found selects the offset, which counts from the record and
    // not from the start of the file.
    for (uint32_t i = 0; i < 4; ++i)
        if (u32_at(f, kRecord + 0x38 + 4 * i) == id)
            return kRecord + u32_at(f, kRecord + 0x48 + 4 * i);
    // An id that is not in the table fails the test, but the caller carries on with offset 0.
    ADD_FAILURE() << "no plane " << id;
    return 0;
}

// The file with the run-length plane of `id` of an image h rows high broken
// in image row `row`: a literal of 129 bytes in a row of fewer.
bytes_t broken(bytes_t f, uint32_t id, uint32_t row, uint32_t h)
{
    // The file came in by value, so the damage stays in this copy.
    const uint32_t plane = plane_at(f, id);
    // A run-length plane starts with a two-byte compression word and one two-byte count for each
    // row; the packed rows follow. With h = 9 the first packed row starts 2 + 18 = 20 bytes into
    // the plane.
    uint32_t at = plane + 2 + 2 * h;
    for (uint32_t y = 0; y < row; ++y)  // the row counts are big-endian
        at += f[plane + 2 + 2 * y] << 8 | f[plane + 3 + 2 * y];
    // Replaces the row's first header byte and leaves its count alone. The rows before it stay
    // intact, so a decoder gets that far before it meets the damage.
    f[at] = 128;
    return f;
}

}  // namespace

TEST(Texfile, PngPixelsRoundTripAtTheOrigin)
{
    TempDir dir;
    image_rgba src = random_image(100, 60, 1);
    std::string error;
    ASSERT_TRUE(png_write(dir / "a.png", src, error)) << error;
    image_rgba png;
    ASSERT_TRUE(png_read(dir / "a.png", png, error)) << error;
    // Settles that the PNG step lost nothing, so a difference found later comes from the
    // container.
    ASSERT_EQ(png.rgba, src.rgba);

    bytes_t file;
    ASSERT_TRUE(texfile_write(png, 10, 20, true, file, error)) << error;
    EXPECT_EQ(texfile_check(file.data(), static_cast<uint32_t>(file.size())), 1);
    texfile_place place{};
    Tga t;
    t.block = texfile_to_tga(file.data(), static_cast<uint32_t>(file.size()), &place);
    ASSERT_NE(t.block, nullptr);
    // The canvas must hold origin plus size, rounded up to a power of two: 10 + 100 = 110 and 20 +
    // 60 = 80 both become 128.
    EXPECT_EQ(t.W(), 128u);
    EXPECT_EQ(t.H(), 128u);
    // Image type 2 is uncompressed true colour, with 32 bits a pixel, and descriptor 0x20 puts the
    // first row at the top. Tga::px relies on that row order.
    EXPECT_EQ(t.block[2], 2);
    EXPECT_EQ(t.block[16], 32);
    EXPECT_EQ(t.block[17], 0x20);
    // The signature follows the 18-byte header, the 128 x 128 pixels of four bytes and the
    // footer's two four-byte offsets.
    EXPECT_EQ(std::memcmp(t.block + 18 + 4 * 128 * 128 + 8, "TRUEVISION-TARGA", 16), 0);
    expect_placed(t, png, 10, 20, true);
    // Format 5: the placement moves into the canvas, the copy keeps it.
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 0);
    // x2 and y2 carry the origin given to the writer, while x and y are zero because the pixels
    // already sit at that origin within the canvas.
    EXPECT_EQ(place.x2, 10);
    EXPECT_EQ(place.y2, 20);
    EXPECT_EQ(place.w, 100);
    EXPECT_EQ(place.h, 60);
}

TEST(Texfile, OddWidthsAndOpaquePictures)
{
    // W and H are the expected canvas, each the power of two that holds origin plus size. 37 at x
    // 3 needs 40 columns and gets 64; 2 rows at y 8188 end at 8190 and get 8192.
    struct {
        uint32_t w, h, ox, oy;
        bool alpha;
        uint32_t W, H;
    } cases[] = {
        {37, 5, 3, 5, true, 64, 16},
        {4, 1, 0, 0, true, 4, 1},
        {7, 3, 0, 0, true, 8, 4},
        {1, 1, 0, 0, false, 1, 1},  // the 4-aligned row is cut to the canvas
        {7, 2, 0, 0, false, 8, 2},
        {64, 33, 0, 31, false, 64, 64},
        {1, 1, 8191, 0, true, 8192, 1},  // the widest canvas
        {3, 2, 5, 8188, false, 8, 8192},
    };
    for (const auto& c : cases) {
        image_rgba img = random_image(c.w, c.h, c.w);
        bytes_t file;
        std::string error;
        ASSERT_TRUE(texfile_write(img, c.ox, c.oy, c.alpha, file, error)) << error;
        texfile_place place{};
        Tga t;
        t.block = texfile_to_tga(file.data(), static_cast<uint32_t>(file.size()), &place);
        ASSERT_NE(t.block, nullptr) << c.w;
        EXPECT_EQ(t.W(), c.W) << c.w;
        EXPECT_EQ(t.H(), c.H) << c.w;
        expect_placed(t, img, c.ox, c.oy, c.alpha);
        EXPECT_EQ(place.w, static_cast<int32_t>(c.w));  // the picture's own width, not its padded rows
        EXPECT_EQ(place.h, static_cast<int32_t>(c.h));
        // An opaque picture reports its origin in x and y although its pixels are also placed in
        // the canvas, which expect_placed has just checked.
        if (!c.alpha) {
            EXPECT_EQ(place.x, static_cast<int32_t>(c.ox));  // format 4 keeps its placement
            EXPECT_EQ(place.y, static_cast<int32_t>(c.oy));
        }
    }
}

TEST(Texfile, RunLengthRowsAndRawPlanes)
{
    // Header 128 copies 129 literal bytes; 129 repeats 128 times; 255 twice.
    bytes_t plane = {0, 1};
    // A header n up to 128 is followed by n + 1 literal bytes; a larger one repeats the next byte
    // 257 - n times. So 129 gives 128 copies, 253 gives four and 255 gives two.
    bytes_t row = {128};
    for (int i = 0; i < 129; ++i)
        row.push_back(static_cast<uint8_t>(i));
    row.insert(row.end(), {129, 7, 255, 9});
    // The row is 1 + 129 + 4 = 134 bytes long, stored high byte first as 0, 134.
    plane.push_back(static_cast<uint8_t>(row.size() >> 8));
    plane.push_back(static_cast<uint8_t>(row.size()));
    plane.insert(plane.end(), row.begin(), row.end());
    // One byte more than the row yields, 129 + 128 + 2 = 259. The 0xEE filling shows whether the
    // decoder clears what the row leaves over.
    std::vector<uint8_t> out(260, 0xEE);
    EXPECT_EQ(texfile_plane_decode(out.data(), 1, 0, plane.data(), static_cast<uint32_t>(plane.size()), 260, 1,
                                   260, 1, 0, 0),
              1);
    for (int i = 0; i < 129; ++i)
        EXPECT_EQ(out[i], i);
    for (int i = 129; i < 257; ++i)
        EXPECT_EQ(out[i], 7);
    EXPECT_EQ(out[257], 9);
    EXPECT_EQ(out[258], 9);
    // A run of zeros over a canvas that held another picture reads zero, and
    // the other channels of a four-byte canvas keep what they held.
    const bytes_t zeros_then_fives = {0, 1, 0, 4, 253, 0, 255, 5};  // four 0s, two 5s
    std::vector<uint8_t> cells(6 * 4, 0xEE);
    // The second and third arguments are the distance between output bytes and the channel: with 4
    // and 1, the six values land at bytes 1, 5, 9 and so on.
    EXPECT_EQ(texfile_plane_decode(cells.data(), 4, 1, zeros_then_fives.data(),
                                   static_cast<uint32_t>(zeros_then_fives.size()), 6, 1, 6, 1, 0, 0),
              1);
    for (int x = 0; x < 6; ++x)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(cells[x * 4 + c], c != 1 ? 0xEE : x < 4 ? 0 : 5) << x << " " << c;
    // Belongs to the first decode above: the row ended at byte 258, and the last canvas byte must
    // have been cleared.
    EXPECT_EQ(out[259], 0);

    // A raw plane of 12 bytes: 12 / 3 rows = 4 bytes a row, placed at (1, 1)
    // of a 6 x 5 canvas; the last row is cut short by the end of the plane.
    bytes_t raw = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::vector<uint8_t> canvas(30, 0xEE);
    std::vector<uint8_t> want = {0, 0, 0, 0, 0, 0,  //
                                 0, 1, 2, 3, 4, 0,  //
                                 0, 5, 6, 7, 8, 0,  //
                                 0, 9, 10, 0, 0, 0,  //
                                 0, 0, 0, 0, 0, 0};
    // The row length comes from the whole plane, its two-byte word included, although just ten
    // bytes of data follow. Rows one and two take four bytes each and the third gets the two that
    // remain, 9 and 10, with zeros after them.
    EXPECT_EQ(texfile_plane_decode(canvas.data(), 1, 0, raw.data(), 12, 6, 5, 4, 3, 1, 1), 1);
    EXPECT_EQ(canvas, want);

    struct {
        const char* what;
        bytes_t plane;
    } bad[] = {
        {"unknown word", {0, 2, 0, 0}},
        {"row counts do not add up", {0, 1, 0, 5, 0, 1, 2}},
        {"row overruns its count", {0, 1, 0, 2, 5, 1}},
        {"literal past the count", {0, 1, 0, 2, 3, 1}},
        {"too short", {0}},
    };
    for (const auto& c : bad) {
        std::vector<uint8_t> o(16, 0xEE);
        EXPECT_EQ(texfile_plane_decode(o.data(), 1, 0, c.plane.data(), static_cast<uint32_t>(c.plane.size()), 4,
                                       4, 4, 4, 0, 0),
                  -1)
            << c.what;
    }
    // Without a canvas to write to the result is 0, distinct from both success (1) and a damaged
    // plane (-1).
    EXPECT_EQ(texfile_plane_decode(nullptr, 1, 0, raw.data(), 12, 6, 5, 4, 3, 1, 1), 0);
}

TEST(Texfile, PalettedPicturesAndTransparentEntries)
{
    std::vector<uint8_t> palette(1024, 0);
    for (int i = 0; i < 256; ++i) {
        // The first byte of each entry equals its number, so the first byte of a canvas pixel
        // tells which entry was used.
        palette[4 * i] = static_cast<uint8_t>(i);
        palette[4 * i + 1] = 2;
        palette[4 * i + 2] = 3;
        palette[4 * i + 3] = i == 5 ? 0 : 255;
    }
    std::vector<uint8_t> index = {1, 5, 9, 200, 0, 0, 5, 255};
    bytes_t file;
    std::string error;
    ASSERT_TRUE(texfile_write_paletted(4, 2, index, palette, file, error)) << error;
    texfile_place place{};
    Tga t;
    t.block = texfile_to_tga(file.data(), static_cast<uint32_t>(file.size()), &place);
    ASSERT_NE(t.block, nullptr);
    ASSERT_EQ(t.W(), 4u);
    ASSERT_EQ(t.H(), 2u);
    for (uint32_t i = 0; i < 8; ++i) {
        const uint8_t* p = t.px(i % 4, i / 4);
        // Entry 5 has alpha 0 but the colour 5, 2, 3. Its pixels must be zero in all four bytes,
        // so the colour may not survive under the transparency.
        if (index[i] == 5)
            EXPECT_EQ(load_u32le(p), 0u) << i;
        else
            EXPECT_EQ(p[0], index[i]) << i;
    }
    EXPECT_EQ(place.x, 0);
}

TEST(Texfile, HostileContainersAreRefused)
{
    image_rgba img = random_image(8, 8, 3);
    bytes_t good;
    std::string error;
    ASSERT_TRUE(texfile_write(img, 0, 0, true, good, error));
    const uint32_t rec = kRecord;
    // Each call patches a fresh copy of the good file, so a case carries one damaged word and its
    // refusal can be put down to that word.
    auto patched = [&](uint32_t at, uint32_t v) {
        bytes_t b = good;
        store_u32le(b.data() + at, v);
        return b;
    };
    struct {
        const char* what;
        bytes_t data;
    } cases[] = {
        {"record pointer past the end", patched(0x14, 0xFFFFFF00u)},
        {"record past the end", patched(0x18, static_cast<uint32_t>(good.size()) - 8)},
        {"kind 2", patched(rec + 4, 2)},
        {"plane past the end", patched(rec + 0x48 + 4, 0x7FFFFFFFu)},
        {"plane size past the end", patched(rec + 0x58, 0x7FFFFFFFu)},
        {"wider than the canvas", patched(rec + 0x1c, 8193)},
        {"taller than the canvas", patched(rec + 0x20, 8193)},
        {"origin beyond the canvas", patched(rec + 0x24, 0xFFFFFFF0u)},
        {"truncated", bytes_t(good.begin(), good.begin() + 0x40)},
        {"header only", bytes_t(good.begin(), good.begin() + 12)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texfile_to_tga(c.data.data(), static_cast<uint32_t>(c.data.size()), nullptr), nullptr) << c.what;

    // Static because the lambda below captures nothing and can name a local variable only if it
    // has static storage.
    static std::vector<std::string> boxes;
    file_io_services saved = file_io;
    file_io.message_box = [](const char* text, const char* caption) {
        boxes.push_back(std::string(caption) + ":" + text);
    };
    EXPECT_EQ(texfile_to_tga("PNG", 3, nullptr), nullptr);
    // Puts the services back before the result is compared, since file_io is shared with the other
    // tests.
    file_io = saved;
    EXPECT_EQ(boxes, std::vector<std::string>{"TEST:no texfile err"});

    // Both pictures are one past the limit of 8192: 8100 + 93 and 8191 + 2 each make 8193. The
    // origin counts, not just the picture's size.
    EXPECT_FALSE(texfile_write(random_image(8100, 1, 1), 93, 0, true, good, error));
    EXPECT_FALSE(texfile_write(random_image(1, 2, 1), 0, 8191, true, good, error));
}

TEST(Texfile, AnyBandOfRowsDecodesAsTheWholeCanvasDoes)
{
    // Pictures of each layout (and one whose green plane breaks off in its
    // fifth row), each decoded whole and then band by band, in bands of
    // several heights, bottom band first; rows past the canvas are zero.
    auto interleaved = [&](bytes_t b) {
        // Changes the storage byte alone, so the planar bytes are now read as pixels. The colours
        // mean nothing, which does not matter here: both ways of decoding must agree on them.
        b[kRecord + 0x30] = TEXFILE_INTERLEAVED;
        return b;
    };
    std::vector<uint8_t> palette(1024);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<uint8_t>(i * 7 + (i % 4 == 3 && i % 3 == 0 ? 0 : 1));
    std::vector<uint8_t> index(28 * 7);
    for (size_t i = 0; i < index.size(); ++i)
        index[i] = static_cast<uint8_t>(i * 13);
    bytes_t paletted;
    std::string error;
    ASSERT_TRUE(texfile_write_paletted(28, 7, index, palette, paletted, error)) << error;
    struct {
        const char* what;
        bytes_t file;
    } cases[] = {
        {"colour and alpha at an origin", written(37, 9, 3, 5, true)},
        {"opaque colour at an origin", written(21, 30, 40, 2, false)},
        {"a plane broken off", broken(written(37, 9, 3, 5, true), TEXFILE_PLANE_GREEN, 4, 9)},
        {"paletted", paletted},
        {"interleaved colour", interleaved(written(13, 6, 2, 1, false))},
        {"interleaved palette", interleaved(paletted)},
    };
    static int boxes = 0;
    file_io_services saved = file_io;
    file_io.message_box = [](const char*, const char*) { ++boxes; };
    for (const auto& c : cases) {
        const auto size = static_cast<uint32_t>(c.file.size());
        Tga t;
        texfile_place whole_place{}, band_place{};
        t.block = texfile_to_tga(c.file.data(), size, &whole_place);
        ASSERT_NE(t.block, nullptr) << c.what;
        texfile_picture picture;
        ASSERT_TRUE(picture.open(c.file.data(), size, &band_place)) << c.what;
        // Opening a picture for band decoding must report the same placement as converting it
        // whole.
        EXPECT_EQ(std::memcmp(&whole_place, &band_place, sizeof whole_place), 0) << c.what;
        ASSERT_EQ(picture.width(), t.W()) << c.what;
        ASSERT_EQ(picture.height(), t.H()) << c.what;
        const size_t row_bytes = static_cast<size_t>(t.W()) * 4;
        for (uint32_t band : {1u, 3u, 7u, t.H()}) {
            // Rounds up so that the last band may reach past the canvas. With 16 rows in bands of
            // 3 there are six bands, and the last asks for rows 15 to 17, of which two do not
            // exist.
            const uint32_t bands = (t.H() + band - 1) / band;
            std::vector<uint8_t> out(row_bytes * band);
            // Going from the bottom up shows that a band does not depend on the bands above it
            // having been decoded first. The test before the decrement ends the unsigned count
            // after band 0.
            for (uint32_t b = bands; b-- > 0;) {
                // Refilled before each band, so a byte that rows leaves unwritten cannot pass as
                // one left by the previous band.
                std::fill(out.begin(), out.end(), 0xEE);
                picture.rows(b * band, band, out.data());
                for (uint32_t r = 0; r < band; ++r) {
                    const uint32_t y = b * band + r;
                    const uint8_t* got = out.data() + r * row_bytes;
                    if (y < t.H())
                        ASSERT_EQ(std::memcmp(got, t.px(0, y), row_bytes), 0) << c.what << " band " << band << " row " << y;
                    else
                        ASSERT_EQ(std::count(got, got + row_bytes, 0), static_cast<ptrdiff_t>(row_bytes)) << c.what;
                }
            }
        }
    }
    file_io = saved;
    EXPECT_EQ(boxes, 2);  // the interleaved palette, once for each open
}

TEST(Texfile, WovenRowsAreThePlanesDecodedOneAtATime)
{
    // A colour picture's rows are decoded plane by plane into rows of their
    // own and woven into pixels; the canvas must be what decoding each plane
    // straight into every fourth byte gives, damaged and raw planes too.
    const uint32_t rec = kRecord;
    // Rewrites just the plane's compression word. The row counts and packed bytes behind it are
    // then taken as raw samples, and both decoders must read them alike.
    auto raw = [&](bytes_t f, uint32_t id) {
        const uint32_t plane = plane_at(f, id);
        f[plane] = 0;
        f[plane + 1] = static_cast<uint8_t>(TEXFILE_RAW);
        return f;
    };
    struct {
        const char* what;
        bytes_t file;
        bool alpha;
    } cases[] = {
        {"colour and alpha at an origin", written(37, 9, 3, 5, true), true},
        {"opaque, wide, at an origin", written(70, 6, 60, 1, false), false},
        {"opaque, one pixel", written(1, 1, 0, 0, false), false},
        {"alpha broken off in its third row", broken(written(40, 7, 0, 2, true), TEXFILE_PLANE_ALPHA, 2, 7), true},
        {"green broken off in its first row", broken(written(19, 4, 1, 0, false), TEXFILE_PLANE_GREEN, 0, 4), false},
        {"a raw blue plane", raw(written(33, 5, 2, 3, true), TEXFILE_PLANE_BLUE), true},
        {"a raw red plane, opaque", raw(written(50, 3, 0, 0, false), TEXFILE_PLANE_RED), false},
    };
    for (const auto& c : cases) {
        const auto size = static_cast<uint32_t>(c.file.size());
        texfile_picture picture;
        ASSERT_TRUE(picture.open(c.file.data(), size, nullptr)) << c.what;
        const uint32_t W = picture.width(), H = picture.height();
        // Size and origin are read from the record itself, so the expected canvas does not lean on
        // what the picture object made of them.
        const uint32_t w = u32_at(c.file, rec + 0x1c), h = u32_at(c.file, rec + 0x20);
        const uint32_t ox = u32_at(c.file, rec + 0x24), oy = u32_at(c.file, rec + 0x28);
        std::vector<uint8_t> want(static_cast<size_t>(W) * H * 4, 0);
        // The position in this list is the byte within a canvas pixel: blue, green, red, alpha.
        const uint32_t ids[4] = {TEXFILE_PLANE_BLUE, TEXFILE_PLANE_GREEN, TEXFILE_PLANE_RED, TEXFILE_PLANE_ALPHA};
        for (uint32_t ch = 0; ch < (c.alpha ? 4u : 3u); ++ch) {
            const uint32_t at = plane_at(c.file, ids[ch]);
            uint32_t n = 0;
            for (uint32_t i = 0; i < 4; ++i)
                if (u32_at(c.file, rec + 0x38 + 4 * i) == ids[ch])
                    n = u32_at(c.file, rec + 0x58 + 4 * i);
            // The planes hold padded rows, so the width passed is rounded up to four: 37 becomes
            // 40. The result is ignored because some cases are damaged on purpose, and what was
            // decoded before the break still belongs to the expected canvas.
            texfile_plane_decode(want.data(), 4, ch, c.file.data() + at, n, W, H, (w + 3) & ~3u, h, ox, oy);
        }
        // Opaque pictures have no alpha plane, so 255 is set over the picture and its padding, in
        // damaged rows too. The test against W cuts the padding at the canvas: the one-pixel
        // picture has a padded width of 4 but a canvas of 1.
        if (!c.alpha)
            for (uint32_t y = oy; y < oy + h; ++y)
                for (uint32_t x = ox; x < W && x - ox < ((w + 3) & ~3u); ++x)
                    want[(static_cast<size_t>(y) * W + x) * 4 + 3] = 255;
        std::vector<uint8_t> got(want.size(), 0xEE);
        picture.rows(0, H, got.data());
        EXPECT_EQ(got, want) << c.what;
    }
}

// The start's check of a picture: every plane decodes all its rows and a
// raw plane's row holds the picture's width. A plane whose bytes were
// zeroed reads as raw (its compression word is 0) with rows far shorter.
TEST(Texfile, APictureIsWholeOnlyWhenEveryPlaneFillsItsRows)
{
    // Clears the plane over its full recorded size, compression word and row counts included, but
    // leaves the record's tables as they were.
    auto zeroed = [&](bytes_t f, uint32_t id) {
        const uint32_t plane = plane_at(f, id);
        for (uint32_t i = 0; i < 4; ++i)
            if (u32_at(f, kRecord + 0x38 + 4 * i) == id)
                std::fill(f.begin() + plane, f.begin() + plane + u32_at(f, kRecord + 0x58 + 4 * i), 0);
        return f;
    };
    // Pictures of one colour: their run-length planes are a few bytes a row.
    auto flat = [&](uint32_t w, uint32_t h) {
        image_rgba img;
        img.w = w;
        img.h = h;
        // A raw row's length is the plane's size divided by the height, so the plane must be small
        // for the check to notice. At two packed bytes a row, a 64 x 8 plane is 2 + 16 + 16 = 34
        // bytes, which gives rows of 4 against a width of 64.
        img.rgba.assign(static_cast<size_t>(w) * h * 4, 200);
        bytes_t f;
        std::string why;
        EXPECT_TRUE(texfile_write(img, 0, 0, true, f, why)) << why;
        return f;
    };
    // One byte (or a word) of the image record set, or the record zeroed
    // from its height on.
    auto header = [&](bytes_t f, uint32_t at, uint32_t value, uint32_t bytes) {
        // Writes the low byte first and no more bytes than asked for. Storage at 0x30 and format
        // at 0x31 are neighbours, so a full word there would change both.
        for (uint32_t i = 0; i < bytes; ++i)
            f[kRecord + at + i] = uint8_t(value >> (8 * i));
        return f;
    };
    // Leaves the width but clears the height, storage, format and plane tables together. The
    // expected message names the format, so that check has to come before the one for a picture
    // without pixels.
    auto zeroed_from_height = [&](bytes_t f) {
        std::fill(f.begin() + kRecord + 0x20, f.begin() + kRecord + 0x70, 0);
        return f;
    };
    std::vector<uint8_t> palette(1024, 9), index(16 * 4, 3);
    bytes_t paletted;
    std::string error;
    ASSERT_TRUE(texfile_write_paletted(16, 4, index, palette, paletted, error)) << error;
    const struct {
        const char* what;
        bytes_t file;
        // A part of the expected message. With green broken in row 4, counted from 0, the message
        // says 5 of 9 rows, so the row where decoding stops is counted too.
        const char* says;  // null: whole
    } cases[] = {
        {"colour and alpha", written(37, 9, 3, 5, true), nullptr},
        {"paletted", paletted, nullptr},
        {"green broken off", broken(written(37, 9, 3, 5, true), TEXFILE_PLANE_GREEN, 4, 9), "plane 1 decodes 5 of its 9 rows"},
        {"red zeroed", zeroed(flat(37, 9), TEXFILE_PLANE_RED), "plane 2 is stored raw with"},
        {"alpha zeroed", zeroed(flat(64, 8), TEXFILE_PLANE_ALPHA), "fewer than the picture's width of 64"},
        {"index zeroed", zeroed(paletted, TEXFILE_PLANE_RED), "plane 0 is stored raw with"},
        {"storage 0", header(written(37, 9, 3, 5, true), 0x30, 0, 1), "format 5 is not converted from interleaved"},
        {"storage 7", header(written(37, 9, 3, 5, true), 0x30, 7, 1), "storage 7 is neither interleaved (0) nor planar"},
        {"paletted interleaved", header(paletted, 0x30, 0, 1), "format 2 is not converted from interleaved"},
        {"opaque interleaved, short", header(written(37, 9, 0, 0, false), 0x30, 0, 1), "interleaved pixels of"},
        {"format 0", header(written(37, 9, 3, 5, true), 0x31, 0, 1), "format 0 is none of paletted (2)"},
        {"format 3", header(paletted, 0x31, 3, 1), "format 3 is none of"},
        {"width 0", header(written(37, 9, 3, 5, true), 0x1c, 0, 4), "a picture of 0x9 has no pixel"},
        {"height 0", header(paletted, 0x20, 0, 4), "a picture of 16x0 has no pixel"},
        {"zeroed from its height on", zeroed_from_height(written(37, 9, 3, 5, true)), "format 0 is none of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        texfile_picture picture;
        // Opening must succeed for the damaged files as well; telling them apart is left to
        // whole(). The last argument is the name that its messages begin with.
        ASSERT_TRUE(picture.open(c.file.data(), static_cast<uint32_t>(c.file.size()), nullptr, "CID_X in A.DAT"));
        std::string why;
        EXPECT_EQ(picture.whole(why), c.says == nullptr);
        if (c.says) {
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
            // Searching backwards from position 0 can match only at the start, so this demands the
            // prefix and not just its presence somewhere.
            EXPECT_EQ(why.rfind("CID_X in A.DAT: CLS_TEXFILE: ", 0), 0u) << why;
        }
    }
}

// A picture no column wide (4098 rows high) writes no pixel of its own:
// with an origin its canvas has columns, all zero; without one the canvas
// has none and its rows write nothing.
TEST(Texfile, APictureWithoutAColumnWritesNothing)
{
    for (const bool alpha : {false, true})
        for (const uint32_t ox : {0u, 3u}) {
            SCOPED_TRACE(std::string(alpha ? "alpha" : "opaque") + " at x " + std::to_string(ox));
            bytes_t file = written(4, 2, ox, 0, alpha);
            // The size is patched in afterwards, so the planes still hold the two rows that were
            // written while the record claims 4098.
            store_u32le(file.data() + kRecord + 0x1c, 0);
            store_u32le(file.data() + kRecord + 0x20, 4098);
            texfile_picture picture;
            ASSERT_TRUE(picture.open(file.data(), static_cast<uint32_t>(file.size()), nullptr));
            // An origin of 3 plus no width rounds up to 4 columns; an origin of 0 gives 0, and the
            // band below is then empty.
            EXPECT_EQ(picture.width(), ox ? 4u : 0u);
            std::vector<uint8_t> band(static_cast<size_t>(picture.width()) * 4 * 8, 0xEE);
            picture.rows(0, 8, band.data());
            // Zero is expected for the opaque picture too: without a column of its own, no pixel
            // may receive alpha 255.
            EXPECT_EQ(std::count(band.begin(), band.end(), 0), static_cast<ptrdiff_t>(band.size()));
            Tga t;
            t.block = texfile_to_tga(file.data(), static_cast<uint32_t>(file.size()), nullptr);
            ASSERT_NE(t.block, nullptr);
            EXPECT_EQ(t.W(), picture.width());
        }
}

TEST(Texfile, Pow2RoundUp)
{
    // Zero stays zero and a power of two is kept. Results stop at 8192, so 9000 comes out smaller
    // than it went in, and a caller has to refuse such sizes by itself.
    struct {
        uint32_t in, out;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {33, 64}, {4096, 4096}, {4097, 8192}, {5000, 8192}, {9000, 8192}};
    for (const auto& c : cases)
        EXPECT_EQ(pow2_round_up(c.in), c.out) << c.in;
}
