// The menu bar of a captioned window on the OpenGL device: Present puts the
// frame below the bar's 20 rows and draws the bar over them, a greyed item
// is drawn grey, a click on an item posts WM_COMMAND with its id and a
// click on a greyed one posts nothing.
#include <windows.h>

#include <d3d9.h>

#include "d3d9_shim.h"
#include "gl_device.h"
#include "shim_hooks.h"
#include "win32/dialog_model.h"
#include "win32/dlg_template.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace sd = shim::d3d9;

namespace {

std::vector<UINT> g_commands;

LRESULT command_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == WM_COMMAND)
        g_commands.push_back(LOWORD(wparam));
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

constexpr int kW = 320, kH = 240, kBar = 20;

class MenuBarGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            ASSERT_TRUE(register_test_window_class("menu bar test", command_proc));
            registered = true;
        }
        g_commands.clear();
        menu_ = LoadMenuA(nullptr, "MENU_SYS");
        ASSERT_NE(menu_, nullptr);
        // The back end first: a window made for the in-memory device has no OpenGL.
        sd::SetBackend(sd::Backend::GL);
        hwnd_ = CreateWindowExA(0, "menu bar test", "bar", WS_POPUP | WS_CAPTION, 0, 0, kW + 6,
                                kH + 29 + GetSystemMetrics(SM_CYMENU), nullptr, menu_, nullptr, nullptr);
        ASSERT_NE(hwnd_, nullptr);
        ShowWindow(hwnd_, SW_SHOW);
        drain();
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d_, nullptr);
        device_ = open_window_device(d3d_, hwnd_, kW, kH);
        if (!device_)
            GTEST_SKIP() << "no OpenGL 3.3 context here";
    }
    void TearDown() override
    {
        if (device_)
            device_->Release();
        if (d3d_)
            d3d_->Release();
        sd::ClearBackendChoice();
        if (IsWindow(hwnd_))
            DestroyWindow(hwnd_);
        drain();
    }
    void drain()
    {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
    }
    // A red frame presented; the window as shown.
    std::vector<uint32_t> present(UINT& w, UINT& h)
    {
        std::vector<uint32_t> image;
        EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_TRUE(sd::ReadWindowImage(device_, image, w, h));
        return image;
    }
    // The middle x of the bar's item with this id.
    int item_x(UINT id)
    {
        const shim::dlg::MenuDesc* desc = shim::dlg::find_menu("MENU_SYS");
        int first = -1, last = -1;
        for (int x = 0; x < kW; ++x) {
            const int i = shim::dlg::menu_item_at(menu_, x);
            if (i >= 0 && desc->items[i].id == static_cast<int>(id)) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        EXPECT_GE(first, 0) << "item 0x" << std::hex << id << " is on the bar";
        return (first + last) / 2;
    }
    // The darkest grey level among the pixels of an item's caption.
    static int darkest(const std::vector<uint32_t>& image, UINT w, int x0, int x1)
    {
        int low = 255;
        for (int y = 2; y < kBar - 2; ++y)
            for (int x = std::max(0, x0); x < std::min<int>(w, x1); ++x)
                low = std::min(low, int(image[size_t(y) * w + x] & 0xFF));
        return low;
    }
    void click_bar(int x)
    {
        // Client positions start below the bar: the bar's rows are above 0.
        shim_mouse_move_event(x, -kBar / 2);
        shim_mouse_button_event(1, true, 1);
        shim_mouse_button_event(1, false, 1);
        drain();
    }

    HMENU menu_ = nullptr;
    HWND hwnd_ = nullptr;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
};

}  // namespace

TEST_F(MenuBarGl, TheFrameSitsBelowTheBarAndAGreyedItemIsDrawnGrey)
{
    UINT w = 0, h = 0;
    const std::vector<uint32_t> shown = present(w, h);
    ASSERT_EQ(w, UINT(kW));
    ASSERT_EQ(h, UINT(kH + kBar));
    // Below the bar, the whole frame, unscaled.
    for (int y : {kBar, kBar + kH / 2, kBar + kH - 1})
        for (int x : {0, kW / 2, kW - 1})
            EXPECT_EQ(shown[size_t(y) * w + x], 0xFFFF0000u) << x << "," << y;
    // The bar: a light strip with the first item's caption dark on it.
    const int end_x = item_x(0x800d);
    EXPECT_EQ(shown[size_t(1) * w + kW - 2] & 0xFFFFFF, 0xFFFFFFu) << "the bar's right end is plain";
    EXPECT_LT(darkest(shown, w, 2, end_x + 12), 64) << "the caption is black";

    EnableMenuItem(menu_, 0x800d, MF_BYCOMMAND | MF_GRAYED);
    const std::vector<uint32_t> grey = present(w, h);
    const int level = darkest(grey, w, 2, end_x + 12);
    EXPECT_GT(level, 100) << "a greyed caption is drawn grey";
    EXPECT_LT(level, 240);
    EXPECT_LT(darkest(grey, w, item_x(0x8009) - 8, item_x(0x8009) + 8), 64) << "the others stay black";
    EnableMenuItem(menu_, 0x800d, MF_BYCOMMAND | MF_ENABLED);
}

TEST_F(MenuBarGl, ClicksPostTheItemsCommandUnlessItIsGreyed)
{
    UINT w = 0, h = 0;
    present(w, h);
    click_bar(item_x(0x8009));
    click_bar(item_x(0x800d));
    EXPECT_EQ(g_commands, (std::vector<UINT>{0x8009, 0x800d}));
    g_commands.clear();
    EnableMenuItem(menu_, 0x800d, MF_BYCOMMAND | MF_GRAYED);
    click_bar(item_x(0x800d));
    EXPECT_TRUE(g_commands.empty()) << "a greyed item ignores clicks";
    // A click below the bar is the program's, not the menu's.
    shim_mouse_move_event(item_x(0x8009), 5);
    shim_mouse_button_event(1, true, 1);
    shim_mouse_button_event(1, false, 1);
    drain();
    EXPECT_TRUE(g_commands.empty());
    EnableMenuItem(menu_, 0x800d, MF_BYCOMMAND | MF_ENABLED);
}

// An item lit under the pointer goes dark once it is clicked: the command it
// runs (a dialog, the display switch) takes the pointer away before the bar
// sees it move again.
TEST_F(MenuBarGl, AClickedItemDoesNotStayLit)
{
    UINT w = 0, h = 0;
    auto bar_rows = [&](const std::vector<uint32_t>& image) {
        return std::vector<uint32_t>(image.begin(), image.begin() + ptrdiff_t(kBar) * ptrdiff_t(w));
    };
    const std::vector<uint32_t> plain = bar_rows(present(w, h));
    shim_mouse_move_event(item_x(0x8009), -kBar / 2);
    drain();
    EXPECT_NE(bar_rows(present(w, h)), plain) << "the item under the pointer is lit";
    shim_mouse_button_event(1, true, 1);
    shim_mouse_button_event(1, false, 1);
    drain();
    EXPECT_EQ(g_commands, (std::vector<UINT>{0x8009}));
    EXPECT_EQ(bar_rows(present(w, h)), plain) << "the clicked item is dark again";
}
