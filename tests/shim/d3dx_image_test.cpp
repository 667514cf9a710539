// D3DX image functions: PNG and BMP written and read back, hand-made TGA and
// DDS files, colour key, resampling, and refusal of cut or foreign data.
#include "test_paths.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "d3d9_shim.h"
#include "d3dx9.h"

namespace sd = shim::d3d9;

namespace {

// Gives each test a fresh device on the Null backend. Put and Get exchange tightly packed 32-bit
// pixels with a surface, whose rows may be further apart than their width. The tests release the
// surfaces they ask for before TearDown drops the device.
class D3DXImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        sd::SetBackend(sd::Backend::Null);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 8;
        pp.BackBufferHeight = 8;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &dev), D3D_OK);
    }
    void TearDown() override
    {
        // TearDown runs even when the assertion in SetUp fails, and dev may then still be null.
        if (dev) dev->Release();
        d3d->Release();
        sd::ClearBackendChoice();
    }
    // The caller owns the returned surface. EXPECT is used because a fatal assertion cannot stand
    // in a function that returns a value.
    IDirect3DSurface9* Surface(UINT w, UINT h, D3DFORMAT f = D3DFMT_A8R8G8B8)
    {
        IDirect3DSurface9* s = nullptr;
        EXPECT_EQ(dev->CreateOffscreenPlainSurface(w, h, f, D3DPOOL_SYSTEMMEM, &s, nullptr), D3D_OK);
        return s;
    }
    // Copies row by row because Pitch may exceed w * 4. The argb vector needs w * h entries, and
    // the surface must have four bytes per pixel. On a little-endian machine a word 0xAARRGGBB
    // lies in memory as B, G, R, A, the layout of D3DFMT_A8R8G8B8.
    static void Put(IDirect3DSurface9* s, const std::vector<uint32_t>& argb, UINT w, UINT h)
    {
        D3DLOCKED_RECT lr;
        s->LockRect(&lr, nullptr, 0);
        for (UINT y = 0; y < h; ++y) std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &argb[y * w], w * 4);
        s->UnlockRect();
    }
    static std::vector<uint32_t> Get(IDirect3DSurface9* s, UINT w, UINT h)
    {
        std::vector<uint32_t> out(w * h);
        D3DLOCKED_RECT lr;
        s->LockRect(&lr, nullptr, D3DLOCK_READONLY);
        for (UINT y = 0; y < h; ++y) std::memcpy(&out[y * w], static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, w * 4);
        s->UnlockRect();
        return out;
    }
    static std::vector<uint8_t> ReadAll(const std::string& path)
    {
        std::vector<uint8_t> out;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return out;
        // The result of fgetc stays an int until it is compared, so that a 0xFF byte is not taken
        // for EOF.
        int c;
        while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        return out;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
};

// 4x3 picture: distinct colours, one half-transparent pixel.
const std::vector<uint32_t> kPicture = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF102030, 0x80405060,
                                        0xFF708090, 0xFF000000, 0xFFFF00FF, 0xFF123456, 0xFFABCDEF, 0xFF777777};

// Builds a 32-bit TGA of kPicture: an 18-byte header, then the rows. The flags choose run-length
// packets or plain pixels, and whether the first row in the file is the top or the bottom one.
std::vector<uint8_t> MakeTga(bool rle, bool topFirst)
{
    std::vector<uint8_t> t(18, 0);
    t[2] = rle ? 10 : 2;
    t[12] = 4;
    t[14] = 3;
    t[16] = 32;
    t[17] = topFirst ? 0x28 : 0x08;
    for (int row = 0; row < 3; ++row) {
        // For a bottom-up file row 0 takes picture row 2, row 1 takes row 1 and row 2 takes row 0.
        const int y = topFirst ? row : 2 - row;
        // The packet byte holds the pixel count less one, so 3 covers the four pixels of a row;
        // its clear high bit marks them as written out and not repeated.
        if (rle) t.push_back(0x03);  // a raw packet of four pixels
        for (int x = 0; x < 4; ++x) {
            const uint32_t v = kPicture[y * 4 + x];
            // Low byte first: 0x80405060 is written as 60 50 40 80, that is blue, green, red,
            // alpha.
            for (int b = 0; b < 4; ++b) t.push_back(static_cast<uint8_t>(v >> (8 * b)));
        }
    }
    return t;
}

std::vector<uint8_t> MakeDds()
{
    // The four-byte magic and the 124-byte header make 128 bytes; the pixels follow directly.
    std::vector<uint8_t> d(128, 0);
    // Copies the word in the machine's own byte order, which matches the little-endian file only
    // on a little-endian host.
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&d[at], &v, 4); };
    std::memcpy(d.data(), "DDS ", 4);
    put(4, 124);
    put(8, 0x1007);
    // Height comes before width in this header: 3 at offset 12, then 4 at offset 16.
    put(12, 3);
    put(16, 4);
    put(76, 32);
    put(80, 0x41);
    put(88, 32);
    // The channel masks, red, green, blue and alpha, describe the same word layout as kPicture, so
    // the pixels can be appended unchanged and top row first.
    put(92, 0xFF0000);
    put(96, 0xFF00);
    put(100, 0xFF);
    put(104, 0xFF000000);
    for (uint32_t v : kPicture)
        for (int b = 0; b < 4; ++b) d.push_back(static_cast<uint8_t>(v >> (8 * b)));
    return d;
}

}  // namespace

TEST_F(D3DXImage, EveryFormatReadsBackTheSamePicture)
{
    IDirect3DSurface9* src = Surface(4, 3);
    Put(src, kPicture, 4, 3);
    const std::string dir = TAV_BINARY_DIR;
    ASSERT_EQ(D3DXSaveSurfaceToFileA((dir + "/d3dx_pic.png").c_str(), D3DXIFF_PNG, src, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(D3DXSaveSurfaceToFileA((dir + "/d3dx_pic.bmp").c_str(), D3DXIFF_BMP, src, nullptr, nullptr), D3D_OK);
    // DDS is read but not written, so its case below uses bytes made by hand.
    EXPECT_EQ(D3DXSaveSurfaceToFileA((dir + "/d3dx_pic.dds").c_str(), D3DXIFF_DDS, src, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    src->Release();

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        D3DXIMAGE_FILEFORMAT fileFormat;
        D3DFORMAT format;
        bool keepsAlpha;
    };
    // The first two cases read back what was just saved, which tests writer and reader together.
    // The BMP is expected to come back as 24-bit, hence without alpha.
    const Case cases[] = {
        {"png", ReadAll(dir + "/d3dx_pic.png"), D3DXIFF_PNG, D3DFMT_A8R8G8B8, true},
        {"bmp", ReadAll(dir + "/d3dx_pic.bmp"), D3DXIFF_BMP, D3DFMT_R8G8B8, false},
        {"tga", MakeTga(false, false), D3DXIFF_TGA, D3DFMT_A8R8G8B8, true},
        {"tga rle", MakeTga(true, true), D3DXIFF_TGA, D3DFMT_A8R8G8B8, true},
        {"dds", MakeDds(), D3DXIFF_DDS, D3DFMT_A8R8G8B8, true},
    };
    for (const Case& c : cases) {
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(c.bytes.data(), static_cast<UINT>(c.bytes.size()), &info), D3D_OK)
            << c.name;
        EXPECT_EQ(info.Width, 4u);
        EXPECT_EQ(info.Height, 3u);
        EXPECT_EQ(info.ImageFileFormat, c.fileFormat) << c.name;
        EXPECT_EQ(info.Format, c.format) << c.name;
        IDirect3DSurface9* dst = Surface(4, 3);
        ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(dst, nullptr, nullptr, c.bytes.data(), static_cast<UINT>(c.bytes.size()),
                                                  nullptr, D3DX_FILTER_TRIANGLE, 0, nullptr),
                  D3D_OK)
            << c.name;
        const auto got = Get(dst, 4, 3);
        // Where alpha is lost it reads as opaque: the half-transparent 0x80405060 comes back from
        // the BMP as 0xFF405060. The other pixels are opaque already and compare equal either way.
        for (size_t i = 0; i < kPicture.size(); ++i)
            EXPECT_EQ(got[i], c.keepsAlpha ? kPicture[i] : kPicture[i] | 0xFF000000u) << c.name << " pixel " << i;
        dst->Release();
        // Every cut-short copy is refused, never read past its end.
        for (size_t n = 1; n < c.bytes.size(); ++n) {
            // The copy is exactly n bytes long, so a read past the cut leaves its allocation and
            // does not quietly find the rest of the picture.
            std::vector<uint8_t> cut(c.bytes.begin(), c.bytes.begin() + n);
            IDirect3DSurface9* s = Surface(4, 3);
            const HRESULT hr = D3DXLoadSurfaceFromFileInMemory(s, nullptr, nullptr, cut.data(), static_cast<UINT>(n),
                                                               nullptr, D3DX_FILTER_NONE, 0, nullptr);
            s->Release();
            // The closing IEND chunk takes 12 bytes: length, type and checksum, with no body. A
            // cut that falls within it leaves all the pixel data, so either result is accepted;
            // the load itself has still been made.
            if (c.fileFormat == D3DXIFF_PNG && n + 12 >= c.bytes.size()) continue;  // only the end chunk is missing
            EXPECT_EQ(hr, D3DXERR_INVALIDDATA) << c.name << " cut to " << n;
        }
    }
    const char junk[] = "certainly not a picture";
    D3DXIMAGE_INFO info;
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(junk, sizeof junk, &info), D3DXERR_INVALIDDATA);
}

TEST_F(D3DXImage, UnscaledPictureSmallerThanTheSurfaceLeavesTheRestAsItWas)
{
    const auto tga = MakeTga(false, true);  // 4 x 3
    IDirect3DSurface9* s = Surface(6, 5);
    // The fill colour does not occur in kPicture, so a pixel left alone cannot be confused with
    // one that was written.
    Put(s, std::vector<uint32_t>(6 * 5, 0xFF445566u), 6, 5);
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(s, nullptr, nullptr, tga.data(), static_cast<UINT>(tga.size()), nullptr,
                                              D3DX_FILTER_NONE, 0xFFFF00FF, nullptr),
              D3D_OK);
    const auto got = Get(s, 6, 5);
    for (UINT y = 0; y < 5; ++y)
        for (UINT x = 0; x < 6; ++x) {
            // Inside the 4 x 3 corner the keyed pixel (0, 2) must be written as 0; it does not let
            // the surface's earlier colour show through. Outside the corner the fill must remain.
            const uint32_t want = x < 4 && y < 3 ? (kPicture[y * 4 + x] == 0xFFFF00FFu ? 0u : kPicture[y * 4 + x])
                                                 : 0xFF445566u;
            EXPECT_EQ(got[y * 6 + x], want) << x << ", " << y;
        }
    s->Release();
}

TEST_F(D3DXImage, ColourKeySubRectangleAndResampling)
{
    const auto tga = MakeTga(false, true);
    // Colour key: the magenta pixel becomes transparent black.
    IDirect3DSurface9* s = Surface(4, 3);
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(s, nullptr, nullptr, tga.data(), static_cast<UINT>(tga.size()), nullptr,
                                              D3DX_FILTER_NONE, 0xFFFF00FF, nullptr),
              D3D_OK);
    // Index 8 is row 2, column 0 of the four-pixel rows, where kPicture has its magenta.
    EXPECT_EQ(Get(s, 4, 3)[8], 0u);
    s->Release();
    // A sub-rectangle placed into a rectangle of the destination, into a 16-bit surface.
    IDirect3DSurface9* t = Surface(4, 4, D3DFMT_R5G6B5);
    // Right and bottom are exclusive, so both rectangles are 2 x 2 and nothing needs scaling.
    // Source pixel (1, 0) lands at (2, 2).
    const RECT src{1, 0, 3, 2}, dst{2, 2, 4, 4};
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(t, nullptr, &dst, tga.data(), static_cast<UINT>(tga.size()), &src,
                                              D3DX_FILTER_NONE, 0, nullptr),
              D3D_OK);
    D3DLOCKED_RECT lr;
    t->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    uint16_t px;
    // Two rows down and two pixels of two bytes across. Full green in 5-6-5 sets the six middle
    // bits, 0x07E0.
    std::memcpy(&px, static_cast<uint8_t*>(lr.pBits) + 2 * lr.Pitch + 2 * 2, 2);
    EXPECT_EQ(px, 0x07E0);  // green, from (1, 0)
    // Pixel (0, 0) lies outside the destination rectangle. The test relies on a new surface
    // starting as zeros, as it was not filled first.
    std::memcpy(&px, static_cast<uint8_t*>(lr.pBits) + 0 * lr.Pitch + 0 * 2, 2);
    EXPECT_EQ(px, 0);
    t->UnlockRect();
    t->Release();
    // A uniform 300x200 picture stretched to 512x256 stays uniform; a 2x1 one
    // stretched to 4x1 keeps its end colours and blends between them.
    std::vector<uint32_t> flat(300 * 200, 0xFF336699);
    IDirect3DSurface9* big = Surface(512, 256);
    const RECT whole{0, 0, 300, 200};
    // Neither 300 to 512 nor 200 to 256 is a whole factor, so the filter's weights vary along the
    // picture; if they did not add up to one, the flat colour would drift.
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(big, nullptr, nullptr, flat.data(), D3DFMT_A8R8G8B8, 300 * 4, nullptr, &whole,
                                        D3DX_FILTER_TRIANGLE, 0),
              D3D_OK);
    // ASSERT stops at the first wrong pixel instead of reporting up to 131072 of them.
    for (uint32_t v : Get(big, 512, 256)) ASSERT_EQ(v, 0xFF336699u);
    big->Release();
    const uint32_t two[2] = {0xFF000000, 0xFFFFFFFF};
    IDirect3DSurface9* wide = Surface(4, 1);
    const RECT pair{0, 0, 2, 1};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(wide, nullptr, nullptr, two, D3DFMT_A8R8G8B8, 8, nullptr, &pair,
                                        D3DX_FILTER_TRIANGLE, 0),
              D3D_OK);
    const auto w = Get(wide, 4, 1);
    EXPECT_EQ(w[0], 0xFF000000u);
    EXPECT_EQ(w[3], 0xFFFFFFFFu);
    // The two inner pixels must rise from dark to light, judged by their blue byte; their exact
    // values are left open to the filter.
    EXPECT_GT(w[1] & 0xFF, 0u);
    EXPECT_LT(w[1] & 0xFF, w[2] & 0xFF);
    wide->Release();
}

TEST_F(D3DXImage, ATgaReadInPlaceGivesWhatItsWordsGive)
{
    // An uncompressed 32-bit TGA goes into the surface from the file's own
    // rows; the same picture handed over as words must land identically.
    struct Case {
        const char* name;
        bool topFirst;
        uint8_t idLength;
        UINT w, h;
        D3DFORMAT format;
        DWORD filter;
        D3DCOLOR colorKey;
    };
    // The 4 x 3 surfaces match the picture and need no scaling; 8 x 6, 8 x 5 and 7 x 3 do. Row
    // order, id field, colour key and pixel format vary across the cases, so that each is met on
    // the way from the file's rows to the surface.
    const Case cases[] = {
        {"bottom-up, own size", false, 0, 4, 3, D3DFMT_A8R8G8B8, D3DX_FILTER_TRIANGLE, 0},
        {"top first, an id field", true, 5, 4, 3, D3DFMT_A8R8G8B8, D3DX_FILTER_NONE, 0},
        {"keyed, no alpha kept", false, 3, 4, 3, D3DFMT_X8R8G8B8, D3DX_FILTER_NONE, 0xFFFF00FF},
        {"16-bit surface", true, 0, 4, 3, D3DFMT_A4R4G4B4, D3DX_FILTER_TRIANGLE, 0},
        {"stretched", false, 0, 8, 6, D3DFMT_A8R8G8B8, D3DX_FILTER_TRIANGLE, 0},
        {"stretched and keyed", true, 2, 8, 5, D3DFMT_A8R8G8B8, D3DX_DEFAULT, 0xFFFF00FF},
        {"point, into a larger surface", false, 0, 7, 3, D3DFMT_A8R8G8B8, D3DX_FILTER_POINT, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> tga = MakeTga(false, c.topFirst);
        tga[0] = c.idLength;
        // The id field sits between header and pixels. A reader that ignored its length would take
        // the 0xEE bytes for pixels, and lengths of 5, 3 and 2 would also shift the channels. A
        // length of 0 inserts nothing.
        tga.insert(tga.begin() + 18, c.idLength, uint8_t(0xEE));
        const UINT bpp = c.format == D3DFMT_A4R4G4B4 ? 2 : 4;
        // Compares raw bytes because Get assumes four bytes per pixel and one case has two. Row
        // padding is left out, as its content is not part of the picture.
        auto bytes_of = [&](IDirect3DSurface9* s) {
            std::vector<uint8_t> out(c.w * c.h * bpp);
            D3DLOCKED_RECT lr;
            s->LockRect(&lr, nullptr, D3DLOCK_READONLY);
            for (UINT y = 0; y < c.h; ++y)
                std::memcpy(&out[y * c.w * bpp], static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, c.w * bpp);
            s->UnlockRect();
            return out;
        };
        IDirect3DSurface9* from_file = Surface(c.w, c.h, c.format);
        IDirect3DSurface9* from_words = Surface(c.w, c.h, c.format);
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(from_file, nullptr, nullptr, tga.data(), static_cast<UINT>(tga.size()),
                                                  nullptr, c.filter, c.colorKey, &info),
                  D3D_OK)
            << c.name;
        // The info describes the file and not the surface: 4 x 3 and A8R8G8B8 are expected for the
        // stretched and the 16-bit cases as well.
        EXPECT_EQ(info.Width, 4u) << c.name;
        EXPECT_EQ(info.Height, 3u) << c.name;
        EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8) << c.name;
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_TGA) << c.name;
        const RECT whole{0, 0, 4, 3};
        // The words are top row first, with a pitch of 4 * 4 = 16 bytes, whichever way round the
        // TGA was stored.
        ASSERT_EQ(D3DXLoadSurfaceFromMemory(from_words, nullptr, nullptr, kPicture.data(), D3DFMT_A8R8G8B8, 16, nullptr,
                                            &whole, c.filter, c.colorKey),
                  D3D_OK)
            << c.name;
        EXPECT_EQ(bytes_of(from_file), bytes_of(from_words)) << c.name;
        from_file->Release();
        from_words->Release();
    }
}

namespace {

// The bitwise CRC-32 that PNG uses. In the inner loop 0u - (c & 1) is all ones when the low bit is
// set and zero otherwise, so the polynomial is mixed in without a branch.
uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Appends one chunk: length, type, body, checksum, with the numbers high byte first. The length
// counts the body alone, while the checksum covers type and body. An empty body is valid and gives
// 12 bytes.
void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body)
{
    const uint32_t n = static_cast<uint32_t>(body.size());
    for (int s = 24; s >= 0; s -= 8)
        png.push_back(static_cast<uint8_t>(n >> s));
    // Kept as an index and not a pointer, because the inserts below may move the vector's storage.
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    const uint32_t crc = Crc32(png.data() + start, png.size() - start);
    for (int s = 24; s >= 0; s -= 8)
        png.push_back(static_cast<uint8_t>(crc >> s));
}

// A PNG of about a hundred bytes whose header declares side x side pixels
// of 8-bit RGBA; its data is a few bytes of a stored deflate block.
std::vector<uint8_t> HugePng(uint32_t side)
{
    // Signature 8, IHDR 25, IDAT 24 and IEND 12 bytes add up to 69, whatever side is. The
    // checksums are computed properly, so a refusal cannot be put down to a damaged chunk.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    for (int k = 0; k < 2; ++k)
        for (int s = 24; s >= 0; s -= 8)
            ihdr.push_back(static_cast<uint8_t>(side >> s));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", {0x78, 0x01, 0x00, 0x05, 0x00, 0xfa, 0xff, 0, 0, 0, 0, 0});
    PutChunk(png, "IEND", {});
    return png;
}

// The same, grown by a private chunk of `pad` bytes before its data: data
// enough to pass the ratio test for a large declared size.
std::vector<uint8_t> PaddedPng(uint32_t side, size_t pad)
{
    std::vector<uint8_t> png = HugePng(side);
    std::vector<uint8_t> chunk;
    // The lower-case first letter marks the chunk as ancillary, so a PNG reader that does not know
    // it may skip it.
    PutChunk(chunk, "prVt", std::vector<uint8_t>(pad, 0));
    // IHDR has 13 bytes of body and 12 around it, which makes the 25; PNG requires it to stay the
    // first chunk.
    png.insert(png.begin() + 8 + 25, chunk.begin(), chunk.end());  // after the signature and IHDR
    return png;
}

}  // namespace

// A picture's header cannot declare more pixels than its data can code: a
// PNG of a hundred bytes that claims 16384 x 16384 is refused before 1 GiB is
// allocated for it (the peak memory of a child process doing the load stays
// small), and its size is not even reported.
TEST_F(D3DXImage, APictureLargerThanItsDataCanCodeIsRefusedBeforeAllocating)
{
    const std::vector<uint8_t> png = HugePng(16384);
    ASSERT_LT(png.size(), 128u);
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(png.data(), static_cast<UINT>(png.size()), &info),
              D3DXERR_INVALIDDATA);
    // A small one of the same kind is still read for its size.
    const std::vector<uint8_t> small = HugePng(8);
    // Asks for the header's facts only: the five data bytes fall far short of the 8 * (1 + 8 * 4)
    // = 264 that 8 x 8 pixels need.
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(small.data(), static_cast<UINT>(small.size()), &info), D3D_OK);
    EXPECT_EQ(info.Width, 8u);

    // Peak memory is a high-water mark that does not fall again, so the load is measured in a
    // process of its own, where earlier peaks of this one cannot hide it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        IDirect3DSurface9* s = Surface(4, 3);
        const HRESULT hr = D3DXLoadSurfaceFromFileInMemory(s, nullptr, nullptr, png.data(), static_cast<UINT>(png.size()),
                                                           nullptr, D3DX_FILTER_NONE, 0, nullptr);
        ::getrusage(RUSAGE_SELF, &after);
        // Linux gives ru_maxrss in KiB, hence the division. The verdict travels as the exit
        // status, since a failure recorded by the test library in the child would not reach the
        // parent. _exit skips exit handlers and the flushing of stdio buffers copied by fork.
        const long grown_mib = (after.ru_maxrss - before.ru_maxrss) / 1024;
        ::_exit(hr == D3DXERR_INVALIDDATA && grown_mib < 64 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WIFEXITED comes first because a child killed by a signal has no exit status to read.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "refused, with under 64 MiB more memory";
}

// A megabyte could code 16384 x 16384 pixels, and decoding them took a
// minute and more than a gigabyte: a picture has at most the pixels the
// device draws, 4096 x 4096, whatever its data.
TEST_F(D3DXImage, APictureOfMorePixelsThanTheDeviceDrawsIsRefused)
{
    D3DXIMAGE_INFO info{};
    // 16384 x 16384 pixels of four bytes are 1 GiB against 1 MiB of padding, about 1024 to one.
    // The accepted 4096 picture below has nearly the same ratio, 64 MiB to 64 KiB, so it is the
    // pixel count that decides here.
    const std::vector<uint8_t> bomb = PaddedPng(16384, 1 << 20);
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(bomb.data(), static_cast<UINT>(bomb.size()), &info),
              D3DXERR_INVALIDDATA);
    // One more pixel on each side than the limit: 4097 * 4097 is 8193 pixels over 4096 * 4096.
    const std::vector<uint8_t> wide = PaddedPng(4097, 1 << 16);
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(wide.data(), static_cast<UINT>(wide.size()), &info),
              D3DXERR_INVALIDDATA);
    // The limit itself is still allowed. Only the header is asked for, so the few data bytes do
    // not matter.
    const std::vector<uint8_t> largest = PaddedPng(4096, 1 << 16);
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(largest.data(), static_cast<UINT>(largest.size()), &info), D3D_OK);
    EXPECT_EQ(info.Width, 4096u);
}
