// The device through the engine's own start: Game3D::Init and the engine
// start sequence create the device, textures come from a PNG file, from
// memory and as a render target; a frame drawn into the target and the back
// buffer is presented; the device is lost and recovered through
// Game3D::Present, and the frame drawn after recovery equals the one before.
// Runs on the in-memory device and, when a context can be made, on OpenGL.
#include "test_paths.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/game_main.h"
#include "app/sys_file.h"
#include "d3d9_shim.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/game_quad.h"
#include "platform/startup.h"
#include "shim_hooks.h"

#include <sys/stat.h>
#include <unistd.h>

namespace sd = shim::d3d9;

namespace {

constexpr int kW = 64, kH = 32;

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};

void quad(float x0, float y0, float x1, float y1)
{
    const Vertex v[4] = {{x0, y0, 0, 1, 0xFFFFFFFF, 0, 0},
                         {x1, y0, 0, 1, 0xFFFFFFFF, 1, 0},
                         {x1, y1, 0, 1, 0xFFFFFFFF, 1, 1},
                         {x0, y1, 0, 1, 0xFFFFFFFF, 0, 1}};
    g_pDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    ASSERT_EQ(g_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
}

// Writes a picture as a PNG file through D3DX and answers its bytes.
std::vector<uint8_t> png_of(const std::string& path, const std::vector<uint32_t>& argb, UINT w, UINT h)
{
    IDirect3DSurface9* s = nullptr;
    EXPECT_EQ(g_pDevice->CreateOffscreenPlainSurface(w, h, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &s, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    s->LockRect(&lr, nullptr, 0);
    for (UINT y = 0; y < h; ++y) std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &argb[y * w], w * 4);
    s->UnlockRect();
    EXPECT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, s, nullptr, nullptr), D3D_OK);
    s->Release();
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

const std::vector<uint32_t> kFilePicture = {
    0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00,
    0xFF0000FF, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF0000FF, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFFFF};
const std::vector<uint32_t> kMemoryPicture = {0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFF808080};

class Game3DRun : public ::testing::TestWithParam<sd::Backend> {
protected:
    void SetUp() override
    {
        sd::SetBackend(GetParam());
        sd::ResetProfile();
        std::memset(&g_AdapterInfo, 0, sizeof g_AdapterInfo);
        sys_file.mode16 = 0;
        sys_file.preset = 0;
        g_hWnd = nullptr;
        g_ScreenWidth = g_WindowWidth = g_VirtualWidth = kW;
        g_ScreenHeight = g_WindowHeight = g_VirtualHeight = kH;
        g_Windowed = true;
        g_SubsystemFlags = 0;
        CloseSearchSlots();
        SetFileBasePath("");
        ASSERT_TRUE(Game3D::Init());
        if (!Game3D::Start()) {
            Game3D::Release();
            if (GetParam() == sd::Backend::GL) GTEST_SKIP() << "no OpenGL 3.3 context here";
            FAIL() << "no device";
        }
        ASSERT_TRUE(CreateSurfaceMgr());
        ASSERT_TRUE(CreateTextureMgr());
        sd::KeepFrontImage(g_pDevice, true);
    }
    void TearDown() override
    {
        for (CTexture* t : {fileTex, memTex, target}) ReleaseTexture(t);
        Game::Release();
        ReleaseEngineManagers();
        Game3D::Release();
        sd::ClearBackendChoice();
        sd::ResetProfile();
        for (const char* name : {"/game3d_file.png", "/game3d_mem.png"})
            ::remove((picturesDir_ + name).c_str());
        ::rmdir(picturesDir_.c_str());
    }

    void MakeTextures()
    {
        // A folder of this process's own: the back ends' cases run side by
        // side under ctest and would overwrite each other's pictures.
        const std::string& dir = picturesDir_;
        ::mkdir(dir.c_str(), 0777);
        png_of(dir + "/game3d_file.png", kFilePicture, 4, 4);
        const std::vector<uint8_t> mem = png_of(dir + "/game3d_mem.png", kMemoryPicture, 2, 2);
        fileTex = CreateTextureFromFile((dir + "/game3d_file.png").c_str(), FORMAT_KIND_TEXTURE32, 0);
        ASSERT_NE(fileTex, nullptr);
        // The same file again, in other letter case, is the same texture.
        std::string upper = dir + "/GAME3D_FILE.PNG";
        CTexture* again = CreateTextureFromFile(upper.c_str(), FORMAT_KIND_TEXTURE32, 0);
        EXPECT_EQ(again, fileTex);
        EXPECT_EQ(fileTex->refCount, 2u);
        ReleaseTexture(again);
        memTex = CreateTextureFromMemory(mem.data(), static_cast<uint32_t>(mem.size()), FORMAT_KIND_TEXTURE32, 0, false);
        ASSERT_NE(memTex, nullptr);
        target = g_pTextureMgr->CreateRenderTarget(16, 16, FORMAT_KIND_TEXTURE32);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(fileTex->Width(), 4u);
        EXPECT_EQ(memTex->ImageWidth(), 2u);
        EXPECT_EQ(target->pool, D3DPOOL_DEFAULT);
        EXPECT_STREQ(target->name, "RENDER_TARGET [16x16] A8R8G8B8");
    }

    // One frame: the file picture doubled into the render target, the target
    // and the memory picture onto the back buffer, presented.
    std::vector<uint32_t> DrawFrame()
    {
        Game3D::SetTextureFilter(false);
        Game3D::SetBlendMode(BLEND_OPAQUE);
        EXPECT_TRUE(Game3D::SetRenderTarget(target));
        g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        Game3D::SetStageTexture(0, fileTex);
        quad(-0.5f, -0.5f, 7.5f, 7.5f);
        EXPECT_TRUE(Game3D::SetRenderTarget(nullptr));
        g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        Game3D::SetStageTexture(0, target);
        quad(-0.5f, -0.5f, 15.5f, 15.5f);
        Game3D::SetStageTexture(0, memTex);
        quad(31.5f, -0.5f, 39.5f, 7.5f);
        Game3D::SetStageTexture(0, nullptr);
        Game3D::Present();
        std::vector<uint32_t> front;
        UINT w = 0, h = 0;
        EXPECT_TRUE(sd::ReadFrontImage(g_pDevice, front, w, h));
        EXPECT_EQ(w, static_cast<UINT>(kW));
        EXPECT_EQ(h, static_cast<UINT>(kH));
        return front;
    }

    uint32_t Expected(int x, int y) const
    {
        if (GetParam() == sd::Backend::Null) return 0xFF000000;  // draws are recorded, not drawn
        if (x < 8 && y < 8) return kFilePicture[(y / 2) * 4 + x / 2];
        if (x < 16 && y < 16) return 0xFF0000FF;
        if (x >= 32 && x < 40 && y < 8) return kMemoryPicture[(y / 4) * 2 + (x - 32) / 4];
        return 0xFF000000;
    }

    const std::string picturesDir_ = std::string(TAV_BINARY_DIR) + "/game3d_" + std::to_string(::getpid());
    CTexture* fileTex = nullptr;
    CTexture* memTex = nullptr;
    CTexture* target = nullptr;
};

}  // namespace

TEST_P(Game3DRun, FrameAfterRecoveryEqualsFrameBefore)
{
    MakeTextures();
    if (HasFatalFailure()) return;
    // The engine's default state reached the device.
    DWORD v = 0;
    g_pDevice->GetRenderState(D3DRS_CULLMODE, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DCULL_NONE));
    g_pDevice->GetSamplerState(3, D3DSAMP_MAXANISOTROPY, &v);
    EXPECT_EQ(v, 16u);
    EXPECT_EQ(g_AdapterInfo.formats.depthFormats[0], static_cast<uint32_t>(D3DFMT_D16));

    const std::vector<uint32_t> before = DrawFrame();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_EQ(before[y * kW + x], Expected(x, y)) << x << "," << y;
    if (GetParam() == sd::Backend::Null) {
        const auto& draws = sd::Draws(g_pDevice);
        ASSERT_EQ(draws.size(), 3u);
        IDirect3DTexture9* t = nullptr;
        fileTex->GetTexture(&t);
        EXPECT_EQ(draws[0].textures[0], t);
        t->Release();
        EXPECT_EQ(draws[0].viewport.Width, 16u);  // inside the render target
        EXPECT_EQ(draws[2].viewport.Width, static_cast<DWORD>(kW));
        sd::ClearRecords(g_pDevice);
    }

    // Lost: the first present waits, the second resets the device.
    sd::SimulateDeviceLoss(g_pDevice, 1);
    Game3D::Present();
    EXPECT_EQ(g_pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    Game3D::Present();
    EXPECT_EQ(g_pDevice->TestCooperativeLevel(), D3D_OK);
    // Alive again: the render target, made anew, the engine's back-buffer
    // reference and the quad vertex buffer that every reset makes.
    EXPECT_EQ(sd::LiveDefaultPoolObjects(g_pDevice).size(), 3u);
    EXPECT_NE(g_pQuadVB, nullptr);
    for (CTexture* t : g_StageTextures) EXPECT_EQ(t, nullptr);
    ASSERT_NE(target->texture, nullptr);
    EXPECT_EQ(target->Width(), 16u);
    EXPECT_NE(g_pBackBuffer, nullptr);

    const std::vector<uint32_t> after = DrawFrame();
    EXPECT_EQ(after, before);
}

TEST_P(Game3DRun, ResetRefusedWhileADefaultPoolObjectLivesThenRecovers)
{
    MakeTextures();
    if (HasFatalFailure()) return;
    const std::vector<uint32_t> before = DrawFrame();
    IDirect3DTexture9* forgotten = nullptr;
    ASSERT_EQ(g_pDevice->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &forgotten,
                                       nullptr),
              D3D_OK);
    const size_t boxes = shim_message_boxes().size();
    sd::SimulateDeviceLoss(g_pDevice, 0);
    Game3D::Present();
    EXPECT_EQ(g_pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(shim_message_boxes().size(), boxes + 1);
    EXPECT_EQ(shim_message_boxes().back().text, "デバイスの復帰に失敗");
    forgotten->Release();
    Game3D::Present();
    EXPECT_EQ(g_pDevice->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(DrawFrame(), before);
}

INSTANTIATE_TEST_SUITE_P(Backends, Game3DRun, ::testing::Values(sd::Backend::Null, sd::Backend::GL),
                         [](const ::testing::TestParamInfo<sd::Backend>& info) {
                             return info.param == sd::Backend::Null ? std::string("Memory") : std::string("OpenGL");
                         });
