// Sheets on the in-memory device: tiling of a picture into 256-pixel tiles,
// the tiles' pixels, the corners each draw places, refusals, and sharing
// through the manager.
#include "engine/csheet.h"

#include "test_paths.h"
#include "d3d9_shim.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "tools/lib/image_io.h"

#include "null_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sd = shim::d3d9;

namespace {

struct Engine : NullDevice {
    CTextureMgr* textures = nullptr;
    CSheetMgr* sheets = nullptr;
    Engine() : NullDevice(64, 64)
    {
        // The format report the texture kinds choose from.
        savedFormats = g_AdapterInfo.formats;
        g_AdapterInfo.formats.textureFormatCount = 1;
        g_AdapterInfo.formats.textureFormats[0] = D3DFMT_A8R8G8B8;
        textures = new CTextureMgr(dev);
        sheets = new CSheetMgr(dev);
        g_pTextureMgr = textures;
        CloseSearchSlots();
        SetFileBasePath("");
    }
    ~Engine()
    {
        g_pTextureMgr = nullptr;
        delete sheets;
        delete textures;
        g_AdapterInfo.formats = savedFormats;
    }
    AdapterFormatReport savedFormats{};
};

// A w x h picture whose every pixel tells its place: red x, green y, blue both.
uint32_t pixel_at(int x, int y)
{
    return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x >> 8) * 16 + (y >> 8));
}

std::string write_picture(const char* name, int w, int h)
{
    image_rgba img;
    img.w = w;
    img.h = h;
    img.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixel_at(x, y);
            uint8_t* o = &img.rgba[(size_t(y) * w + x) * 4];
            o[0] = uint8_t(p >> 16);
            o[1] = uint8_t(p >> 8);
            o[2] = uint8_t(p);
            o[3] = 0xFF;
        }
    const std::string path = std::string(TAV_BINARY_DIR) + "/" + name;
    std::string error;
    EXPECT_TRUE(png_write(path, img, error)) << error;
    return path;
}

std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(CSheet, CutsAPictureIntoTiles)
{
    Engine e;
    const std::string path = write_picture("csheet_600x300.png", 600, 300);
    const std::vector<uint8_t> bytes = read_bytes(path);
    CSheet* sheet = e.sheets->CreateFromMemory(bytes.data(), uint32_t(bytes.size()), FORMAT_KIND_TEXTURE32, 0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetWidth(), 600);
    EXPECT_EQ(sheet->GetHeight(), 300);
    ASSERT_EQ(sheet->columns, 3);
    ASSERT_EQ(sheet->rows, 2);
    const int widths[3] = {256, 256, 88}, heights[2] = {256, 44};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const SheetTile& t = sheet->tiles[r][c];
            EXPECT_EQ(t.x, 256 * c);
            EXPECT_EQ(t.y, 256 * r);
            EXPECT_EQ(t.width, widths[c]);
            EXPECT_EQ(t.height, heights[r]);
            ASSERT_NE(t.texture, nullptr);
            // The tile's pixels are the picture's, unscaled.
            void* bits = nullptr;
            uint32_t pitch = 0, w = 0, h = 0;
            D3DFORMAT f = D3DFMT_UNKNOWN;
            ASSERT_TRUE(t.texture->Lock(nullptr, &bits, &pitch, &w, &h, &f));
            for (int y = 0; y < t.height; y += 7)
                for (int x = 0; x < t.width; x += 5) {
                    uint32_t got = 0;
                    std::memcpy(&got, static_cast<uint8_t*>(bits) + size_t(y) * pitch + size_t(x) * 4, 4);
                    ASSERT_EQ(got | 0xFF000000u, pixel_at(t.x + x, t.y + y)) << r << c << " " << x << "," << y;
                }
            t.texture->Unlock();
        }
    EXPECT_STREQ(sheet->name, "");  // from memory: never shared

    // Corners: Draw's place; scale 1 and angle 0 put them in the same place.
    sheet->SetVertices(10, 20, 0xFF102030);
    const SheetTile& last = sheet->tiles[1][2];
    EXPECT_EQ(last.corners[0].x, 10 + 512);
    EXPECT_EQ(last.corners[0].y, 20 + 256);
    EXPECT_EQ(last.corners[2].x, 10 + 600);
    EXPECT_EQ(last.corners[2].y, 20 + 300);
    EXPECT_EQ(last.corners[3].colour, 0xFF102030u);
    std::vector<float> plain;
    for (const QuadVertex& v : last.corners) {
        plain.push_back(v.x);
        plain.push_back(v.y);
    }
    auto corners = [&] {
        std::vector<float> out;
        for (const QuadVertex& v : last.corners) {
            out.push_back(v.x);
            out.push_back(v.y);
        }
        return out;
    };
    // Draws through the Game quads need the quad buffer; the moved corners
    // are what is checked here (the GL scene draws them).
    sheet->DrawScale(10, 20, 1.0f, 0xFF102030, 0, 0);
    EXPECT_EQ(corners(), plain);
    sheet->DrawRotate(10, 20, 0, 0xFF102030, 0, 0);
    EXPECT_EQ(corners(), plain);
    // Scale 2 about the centre (300, 150) + (10, 20); a quarter turn about (10, 20).
    sheet->DrawScale(10, 20, 2.0f, 0, 0, 0);
    EXPECT_EQ(last.corners[2].x, (610 - 310) * 2 + 310.0f);
    EXPECT_EQ(last.corners[2].y, (320 - 170) * 2 + 170.0f);
    sheet->DrawRotate(10, 20, 16384, 0, 0, 0);
    EXPECT_NEAR(last.corners[0].x, 10 - 256, 1e-3);  // (512, 256) turns to (-256, 512)
    EXPECT_NEAR(last.corners[0].y, 20 + 512, 1e-3);
    sheet->DrawRotateScale(10, 20, 16384, 0.5f, 0, 0, 0);
    EXPECT_NEAR(last.corners[0].x, 10 - 128, 1e-3);
    EXPECT_NEAR(last.corners[0].y, 20 + 256, 1e-3);
    sheet->Release();

    // An exact tile: one of full size; an empty sheet draws nothing.
    const std::string exact = write_picture("csheet_256.png", 256, 256);
    const std::vector<uint8_t> one = read_bytes(exact);
    sheet = e.sheets->CreateFromMemory(one.data(), uint32_t(one.size()), FORMAT_KIND_TEXTURE32, 0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->columns, 1);
    EXPECT_EQ(sheet->rows, 1);
    EXPECT_EQ(sheet->tiles[0][0].width, 256);
    sheet->Release();
    CSheet* empty = new CSheet(e.sheets);
    empty->Draw(0, 0, 0);
    empty->DrawRotateScale(0, 0, 100, 2, 0, 0, 0);
    empty->Release();
}

TEST(CSheet, RefusesWhatItCannotLoad)
{
    Engine e;
    const std::string path = write_picture("csheet_small.png", 300, 20);
    const std::vector<uint8_t> bytes = read_bytes(path);
    const uint8_t junk[16] = {1, 2, 3};
    EXPECT_EQ(e.sheets->CreateFromMemory(junk, sizeof junk, FORMAT_KIND_TEXTURE32, 0), nullptr);
    EXPECT_EQ(e.sheets->CreateFromMemory(nullptr, 0, FORMAT_KIND_TEXTURE32, 0), nullptr);
    EXPECT_EQ(e.sheets->CreateFromFile("no such picture.png", FORMAT_KIND_TEXTURE32, 0), nullptr);
    EXPECT_EQ(e.sheets->CreateFromLAG("no such archive.lag", "x", FORMAT_KIND_TEXTURE32), nullptr);
    // Tiles without textures: a picture with holes is not reported as loaded.
    g_pTextureMgr = nullptr;
    EXPECT_EQ(e.sheets->CreateFromMemory(bytes.data(), uint32_t(bytes.size()), FORMAT_KIND_TEXTURE32, 0), nullptr);
    g_pTextureMgr = e.textures;
    EXPECT_EQ(e.sheets->head, nullptr);
    // The same bytes load once textures can be made.
    CSheet* sheet = e.sheets->CreateFromMemory(bytes.data(), uint32_t(bytes.size()), FORMAT_KIND_TEXTURE32, 0);
    ASSERT_NE(sheet, nullptr);
    // A sheet with a tile that lost its texture skips that tile when drawn.
    sheet->tiles[0][1].texture->Release();
    sheet->tiles[0][1].texture = nullptr;
    sheet->Draw(0, 0, 0xFFFFFFFF);
    sheet->Release();
}

TEST(CSheetMgr, SharesSheetsOfOneFile)
{
    Engine e;
    const std::string path = write_picture("csheet_shared.png", 40, 30);
    CSheet* a = e.sheets->CreateFromFile(path.c_str(), FORMAT_KIND_TEXTURE32, 0);
    ASSERT_NE(a, nullptr);
    CSheet* b = e.sheets->CreateFromFile(path.c_str(), FORMAT_KIND_TEXTURE32, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2u);
    std::string upper = path;
    for (size_t i = upper.rfind('/') + 1; i < upper.size(); ++i)
        upper[i] = char(std::toupper(static_cast<unsigned char>(upper[i])));
    CSheet* found = e.sheets->Find(upper.c_str());
    EXPECT_EQ(found, a);
    EXPECT_EQ(e.sheets->Find("other"), nullptr);
    EXPECT_EQ(e.sheets->Find(""), nullptr);
    found->Release();
    b->Release();
    EXPECT_EQ(e.sheets->head, a);  // still listed after one release of two
    a->Release();
    EXPECT_EQ(e.sheets->head, nullptr);
}
