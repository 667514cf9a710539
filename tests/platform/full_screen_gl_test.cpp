// The display switch on the OpenGL device, on the stand-in's 1920 x 1080
// desktop: the 1280 x 720 window with its menu bar goes to full screen and
// back, twice. In full screen the whole picture is scaled into the screen,
// from its top row to its bottom one; with the menu bar down the picture
// lies below the bar, whole and of its own shape; back in the window it sits
// below the bar one to one. The picture: a red band over its top 20 rows, a
// green band over its bottom 20, blue between.
#include "app/game_main.h"
#include "app/sys_file.h"
#include "d3d9_shim.h"
#include "engine/csurfacemgr.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/startup.h"
#include "platform/window_proc.h"
#include "shim_hooks.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace sd = shim::d3d9;

constexpr int kPicW = 1280, kPicH = 720, kPicBand = 20;
constexpr uint32_t kBandRed = 0xFFFF0000u, kBandGreen = 0xFF00FF00u, kBandBlue = 0xFF0000FFu;

struct ShownWindow {
    std::vector<uint32_t> argb;
    UINT w = 0, h = 0;
    uint32_t at(int x, int y) const { return argb[size_t(y) * w + size_t(x)] & 0xFFFFFFu; }
    // The first and last places of a line whose pixel is this colour: the
    // row at y (across) or the column at x (down).
    std::pair<int, int> run_of(bool across, int at_line, uint32_t argb_colour) const
    {
        int first = -1, last = -1;
        for (int i = 0; i < int(across ? w : h); ++i)
            if ((across ? at(i, at_line) : at(at_line, i)) == (argb_colour & 0xFFFFFFu)) {
                first = first < 0 ? i : first;
                last = i;
            }
        return {first, last};
    }
    std::pair<int, int> columns_of(int y, uint32_t argb_colour) const { return run_of(true, y, argb_colour); }
    std::pair<int, int> rows_of(int x, uint32_t argb_colour) const { return run_of(false, x, argb_colour); }
};

class FullScreenGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_test_window_class("full screen gl test");
        sd::SetBackend(sd::Backend::GL);
        sd::ResetProfile();
        std::snprintf(g_MenuName, sizeof g_MenuName, "MENU_SYS");
        g_hMenu = LoadMenuA(nullptr, g_MenuName);
        ASSERT_NE(g_hMenu, nullptr);
        const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        g_hWnd = CreateWindowExA(0, "full screen gl test", "t", style, 0, 0, kPicW + 6, kPicH + 29 + 20, nullptr, g_hMenu,
                                 nullptr, nullptr);
        ASSERT_NE(g_hWnd, nullptr);
        ShowWindow(g_hWnd, SW_SHOW);
        std::memset(&g_AdapterInfo, 0, sizeof g_AdapterInfo);
        sys_file.mode16 = 0;
        sys_file.preset = 0;
        sys_file.window_mode = 1;
        sys_file.screen_width = kPicW;
        sys_file.screen_height = kPicH;
        g_ScreenWidth = g_WindowWidth = g_VirtualWidth = kPicW;
        g_ScreenHeight = g_WindowHeight = g_VirtualHeight = kPicH;
        g_Windowed = true;
        g_AppFullScreen = 0;
        g_MenuBarShown = 0;
        g_SubsystemFlags = 0;
        CloseSearchSlots();
        SetFileBasePath("");
        ASSERT_TRUE(Game3D::Init());
        if (!Game3D::Start()) {
            Game3D::Release();
            GTEST_SKIP() << "no OpenGL 3.3 context here";
        }
        ASSERT_TRUE(CreateSurfaceMgr());
        ASSERT_TRUE(CreateTextureMgr());
    }
    void TearDown() override
    {
        ReleaseEngineManagers();
        Game3D::Release();
        sd::ClearBackendChoice();
        sd::ResetProfile();
        ChangeDisplaySettingsA(nullptr, 0);
        g_MenuBarShown = 0;
        if (g_hWnd)
            DestroyWindow(g_hWnd);
        g_hWnd = nullptr;
        g_hMenu = nullptr;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // The banded picture presented; the window as it shows it.
    ShownWindow present()
    {
        const D3DRECT top{0, 0, kPicW, kPicBand}, bottom{0, kPicH - kPicBand, kPicW, kPicH};
        EXPECT_EQ(g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBandBlue, 1.0f, 0), D3D_OK);
        EXPECT_EQ(g_pDevice->Clear(1, &top, D3DCLEAR_TARGET, kBandRed, 1.0f, 0), D3D_OK);
        EXPECT_EQ(g_pDevice->Clear(1, &bottom, D3DCLEAR_TARGET, kBandGreen, 1.0f, 0), D3D_OK);
        Game3D::Present();
        ShownWindow s;
        EXPECT_TRUE(sd::ReadWindowImage(g_pDevice, s.argb, s.w, s.h));
        return s;
    }
    // The switch as the menu command gives it on a fixed-size preset: the
    // menu attached again, then ToggleFullScreen.
    void display_switch_to(bool windowed)
    {
        SetScreenMode(g_Windowed);
        ToggleFullScreen();
        EXPECT_EQ(g_Windowed, windowed);
    }
    // The bands down the middle column: red from `top` for `band` rows, green
    // over the last `band` rows ending at `bottom`.
    void expect_bands(const ShownWindow& s, int top, int bottom, int band, const char* what)
    {
        const int x = int(s.w) / 2;
        const auto red = s.rows_of(x, kBandRed), green = s.rows_of(x, kBandGreen);
        EXPECT_NEAR(red.first, top, 1) << what;
        EXPECT_NEAR(red.second, top + band - 1, 1) << what;
        EXPECT_NEAR(green.first, bottom - band + 1, 1) << what;
        EXPECT_NEAR(green.second, bottom, 1) << what;
        EXPECT_EQ(s.at(0, (top + bottom) / 2), kBandBlue & 0xFFFFFFu) << what << ": the picture's left edge";
        EXPECT_EQ(s.at(int(s.w) - 1, (top + bottom) / 2), kBandBlue & 0xFFFFFFu) << what << ": its right edge";
    }
};

}  // namespace

TEST_F(FullScreenGl, TheWholePictureIsScaledIntoTheScreenAndTheSwitchComesBack)
{
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const ShownWindow window = present();
        ASSERT_EQ(window.w, UINT(kPicW));
        ASSERT_EQ(window.h, UINT(kPicH + 20));
        expect_bands(window, 20, 20 + kPicH - 1, kPicBand, "the window, below its bar");

        display_switch_to(false);
        const ShownWindow full = present();
        ASSERT_EQ(full.w, 1920u);
        ASSERT_EQ(full.h, 1080u);
        expect_bands(full, 0, 1079, 30, "full screen at 1.5 times");

        // The bar comes down: the picture goes below it, whole, its shape
        // kept (bars at its sides), not squeezed into the rows left.
        g_MenuBarShown = 1;
        SetMenu(g_hWnd, g_hMenu);
        const ShownWindow bar = present();
        ASSERT_EQ(bar.h, 1080u);
        const auto red = bar.rows_of(int(bar.w) / 2, kBandRed), green = bar.rows_of(int(bar.w) / 2, kBandGreen);
        EXPECT_GE(red.first, 20) << "the picture's top rows are below the bar";
        EXPECT_GT(red.second, red.first);
        EXPECT_GE(green.second, 1070) << "its bottom rows are still shown";
        EXPECT_LE(green.second, 1079);
        const auto blue = bar.columns_of((red.first + green.second) / 2, kBandBlue);
        ASSERT_GT(blue.first, 0) << "a bar at the picture's left";
        ASSERT_LT(blue.second, int(bar.w) - 1) << "and at its right";
        const double across = blue.second - blue.first + 1, down = green.second - red.first + 1;
        EXPECT_NEAR(across / down, double(kPicW) / kPicH, 0.01) << across << " x " << down;
        EXPECT_NEAR(red.second - red.first + 1, kPicBand * down / kPicH, 2.0) << "the bands scaled as the picture";
        RECT client{};
        ASSERT_TRUE(GetClientRect(g_hWnd, &client));
        EXPECT_EQ(client.bottom, kPicH - 20) << "the client area lies below the bar";
        SetMenu(g_hWnd, nullptr);
        g_MenuBarShown = 0;

        display_switch_to(true);
    }
}
