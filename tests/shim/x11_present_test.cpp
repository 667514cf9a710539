// A window on an X server (an Xvfb of the test's own): changed boxes and
// whole unscaled windows put into the window by the device itself give the
// window, pixel for pixel, what drawing them through OpenGL gives, and what
// the whole frame composed again gives, with and without the menu bar and
// across a change of the window's size; an X error from a put is survived
// and reported, never the end of the program.
#include <windows.h>

#include <d3d9.h>

#include "d3d9/x11_present.h"
#include "d3d9_shim.h"
#include "gl_device.h"
#include "win32/sdl_window_link.h"
#include "shim_hooks.h"
#include "test_window.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace sd = shim::d3d9;

namespace {

constexpr const char* kInXvfb = "TAV_TEST_IN_XVFB";

// Runs the current test again in a child process on an Xvfb display of its
// own and reports its outcome; false in the child, which runs the test's
// body.
bool RanInXvfb()
{
    if (std::getenv(kInXvfb)) return false;
    int ready[2];
    if (::pipe(ready) != 0) {
        ADD_FAILURE() << "no pipe";
        return true;
    }
    const pid_t server = ::fork();
    if (server == 0) {
        ::close(ready[0]);
        const std::string fd = std::to_string(ready[1]);
        ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    // Xvfb picks a free display and writes its number once it takes clients.
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 20000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    int status = -1;
    if (!number.empty()) {
        const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter = std::string("--gtest_filter=") + t->test_suite_name() + "." + t->name();
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("DISPLAY", (":" + number).c_str(), 1);
            ::setenv("SDL_VIDEODRIVER", "x11", 1);
            ::setenv(kInXvfb, "1", 1);
            ::execl("/proc/self/exe", "x11_present_test", filter.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::waitpid(child, &status, 0);
    }
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    EXPECT_FALSE(number.empty()) << "Xvfb did not start";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the test on the X display failed (see above)";
    return true;
}

#define IN_XVFB()                                                              \
    do {                                                                       \
        if (!std::getenv(kInXvfb) && ::access("/usr/bin/Xvfb", X_OK) != 0)     \
            GTEST_SKIP() << "no Xvfb";                                         \
        if (RanInXvfb()) return;                                               \
    } while (0)

LRESULT plain_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

void drain()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};

constexpr int kW = 320, kH = 240;


// The window as the X server shows it after each frame of a run, and how
// many boxes the device put into it itself at each.
struct Shown {
    std::vector<std::vector<uint32_t>> frames;
    std::vector<uint64_t> put;
    std::vector<int> heights;  // the window's, in pixels
};

// Frames that change in boxes (a quad of noise moving, a quad changing
// colour), the window made larger for two frames (the picture scaled into
// it, then at its own size with black around it) and back, each frame's
// window read from the server and checked against the frame composed again
// whole.
Shown RunFrames(bool menu, bool x11, bool shm = true)
{
    Shown out;
    if (x11) ::unsetenv("TAV_D3D9_NO_X11_PUT");
    else ::setenv("TAV_D3D9_NO_X11_PUT", "1", 1);
    if (shm) ::unsetenv("TAV_D3D9_X11_NO_SHM");
    else ::setenv("TAV_D3D9_X11_NO_SHM", "1", 1);
    static bool registered = false;
    if (!registered) {
        EXPECT_TRUE(register_test_window_class("x11 present test", plain_proc));
        registered = true;
    }
    HMENU bar = menu ? LoadMenuA(nullptr, "MENU_SYS") : nullptr;
    sd::SetBackend(sd::Backend::GL);
    // The frame's own size inside the caption and borders (and the bar).
    const RECT outer{0, 0, kW + 6, kH + 29 + (menu ? GetSystemMetrics(SM_CYMENU) : 0)};
    HWND hwnd = CreateWindowExA(0, "x11 present test", "boxes", WS_POPUP | WS_CAPTION, 0, 0, outer.right,
                                outer.bottom, nullptr, bar, nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    drain();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    IDirect3DDevice9* dev = open_window_device(d3d, hwnd, kW, kH);
    EXPECT_NE(dev, nullptr);
    if (!dev) return out;
    sd::SetFrameTracking(dev, true);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // Noise in every channel: a swapped channel or a row off shows.
    constexpr int kT = 64;
    std::vector<uint32_t> noise(kT * kT);
    uint32_t seed = 12345;
    for (uint32_t& n : noise) n = (seed = seed * 1664525u + 1013904223u) | 0xFF000000u;
    IDirect3DTexture9* tex = nullptr;
    EXPECT_EQ(dev->CreateTexture(kT, kT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    tex->LockRect(0, &lr, nullptr, 0);
    for (int y = 0; y < kT; ++y) std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &noise[y * kT], kT * 4);
    tex->UnlockRect(0);
    auto quad = [&](float x0, float y0, float x1, float y1, D3DCOLOR c) {
        const Vertex v[4] = {{x0, y0, 0, 1, c, 0, 0}, {x1, y0, 0, 1, c, 1, 0}, {x1, y1, 0, 1, c, 1, 1},
                             {x0, y1, 0, 1, c, 0, 1}};
        EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK);
    };
    SDL_Window* sdl = shim_sdl_window_of(hwnd);
    std::unique_ptr<sd::X11Window> reader = sd::X11Window::Open(sdl);
    EXPECT_NE(reader, nullptr) << "the window can be read from the X server";
    uint64_t put = 0;
    for (int i = 0; i < 12 && reader; ++i) {
        if (i == 5 || i == 7) {
            // Larger for two frames, then back to the frame's own size.
            const int more = i == 5 ? 40 : 0;
            SetWindowPos(hwnd, nullptr, 0, 0, outer.right + more, outer.bottom + more, SWP_NOMOVE | SWP_NOZORDER);
            drain();
        }
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040u, 1.0f, 0);
        dev->BeginScene();
        dev->SetTexture(0, tex);
        const float x = 10.0f + static_cast<float>(i % 4) * 37.0f, y = 20.0f + static_cast<float>(i % 3) * 29.0f;
        quad(x, y, x + kT, y + kT, 0xFFFFFFFFu);
        dev->SetTexture(0, nullptr);
        quad(200, 150, 260, 190, i % 2 ? 0xFFE02020u : 0xFF20E060u);
        quad(280, 10, 300, 30, 0xFFFFFF00u);  // the same every frame
        dev->EndScene();
        // Frame 6 is shown at its own size in the larger window, black around it.
        const RECT own{0, 0, kW, kH};
        EXPECT_EQ(dev->Present(nullptr, i == 6 ? &own : nullptr, nullptr, nullptr), D3D_OK);
        drain();
        std::vector<uint32_t> window, composed;
        int ww = 0, wh = 0;
        UINT cw = 0, ch = 0;
        EXPECT_TRUE(reader->Read(window, ww, wh)) << "frame " << i;
        EXPECT_TRUE(sd::ReadWindowImage(dev, composed, cw, ch)) << "frame " << i;
        EXPECT_EQ(static_cast<UINT>(ww), cw) << "frame " << i;
        EXPECT_EQ(static_cast<UINT>(wh), ch) << "frame " << i;
        if (i == 0) {
            EXPECT_EQ(wh > kH, menu) << "the menu bar sits above the frame";
        }
        for (uint32_t& p : composed) p &= 0xFFFFFFu;
        size_t off = 0;
        while (off < window.size() && off < composed.size() && window[off] == composed[off]) ++off;
        EXPECT_TRUE(window == composed) << "frame " << i
                                        << ": the window differs from the whole frame composed again at ("
                                        << (ww ? off % ww : 0) << ", " << (ww ? off / ww : 0) << ")";
        // Reading the composed picture back draws into the window's OpenGL
        // buffer alone: the window itself is left as it was.
        std::vector<uint32_t> again;
        reader->Read(again, ww, wh);
        EXPECT_TRUE(again == window) << "frame " << i << ": reading the composed picture changed the window";
        out.frames.push_back(std::move(window));
        out.put.push_back(sd::WindowBoxesPut(dev) - put);
        out.heights.push_back(wh);
        put = sd::WindowBoxesPut(dev);
    }
    reader.reset();
    tex->Release();
    EXPECT_EQ(dev->Release(), 0u);
    d3d->Release();
    sd::ClearBackendChoice();
    DestroyWindow(hwnd);
    drain();
    ::unsetenv("TAV_D3D9_NO_X11_PUT");
    ::unsetenv("TAV_D3D9_X11_NO_SHM");
    return out;
}

}  // namespace

TEST(X11Present, BoxesPutIntoTheWindowShowWhatOpenGLShows)
{
    IN_XVFB();
    for (const bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "with the menu bar" : "without a menu bar");
        const Shown gl = RunFrames(menu, false);
        const Shown x11 = RunFrames(menu, true);
        const Shown plain = RunFrames(menu, true, false);  // through the connection, without MIT-SHM
        ASSERT_EQ(gl.frames.size(), 12u);
        ASSERT_EQ(x11.frames.size(), 12u);
        ASSERT_EQ(plain.frames.size(), 12u);
        for (size_t i = 0; i < gl.frames.size(); ++i) {
            // Frames 0, 6 and 7 (the first, the picture at its own size in
            // the larger window, the old size again) are composed whole and
            // put as one box a band of rows; 5 (the picture scaled in the
            // larger window) is drawn; the others put their changed boxes
            // (the noise's crosses a band's edge in some).
            const bool drawn = i == 5, whole = i == 0 || i == 6 || i == 7;
            const int bands = (x11.heights[i] + sd::X11Window::kBandRows - 1) / sd::X11Window::kBandRows;
            ASSERT_GT(bands, 1) << "the window spans bands";
            EXPECT_EQ(gl.put[i], 0u) << "frame " << i;
            if (drawn) EXPECT_EQ(x11.put[i], 0u) << "frame " << i;
            else if (whole) EXPECT_EQ(x11.put[i], uint64_t(bands)) << "frame " << i << ": composed in the X window's canvas";
            else EXPECT_GT(x11.put[i], 0u) << "frame " << i << ": its boxes were put into the window straight";
            EXPECT_TRUE(gl.frames[i] == x11.frames[i]) << "frame " << i << " differs between the two ways";
            EXPECT_TRUE(plain.frames[i] == x11.frames[i]) << "frame " << i << " differs without MIT-SHM";
            EXPECT_EQ(plain.put[i], x11.put[i]) << "frame " << i;
        }
    }
}

// A put into a window that is gone is an X error: reported, the window then
// refuses further puts (the device shows frames through OpenGL), and the
// program goes on.
TEST(X11Present, AnXErrorFromAPutIsSurvived)
{
    IN_XVFB();
    ASSERT_TRUE(register_test_window_class("x11 put test", plain_proc));
    HWND hwnd = CreateWindowExA(0, "x11 put test", "put", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    drain();
    std::unique_ptr<sd::X11Window> x = sd::X11Window::Open(shim_sdl_window_of(hwnd));
    ASSERT_NE(x, nullptr);
    uint32_t* canvas = x->Canvas(64, 48);
    ASSERT_NE(canvas, nullptr);
    for (int i = 0; i < 64 * 48; ++i) canvas[i] = 0x00123456u + static_cast<uint32_t>(i) * 977u;
    EXPECT_TRUE(x->Put({{0, 0, 64, 48}}));
    std::vector<uint32_t> read;
    int ww = 0, wh = 0;
    ASSERT_TRUE(x->Read(read, ww, wh));
    ASSERT_EQ(ww, 64);
    ASSERT_EQ(wh, 48);
    for (int i = 0; i < 64 * 48; ++i)
        ASSERT_EQ(read[i], (0x00123456u + static_cast<uint32_t>(i) * 977u) & 0xFFFFFFu) << "pixel " << i;
    EXPECT_TRUE(x->Shared()) << "Xvfb takes the canvas through shared memory";
    DestroyWindow(hwnd);
    drain();
    EXPECT_FALSE(x->Put({{0, 0, 8, 8}})) << "the window is gone";
    EXPECT_EQ(x->Canvas(64, 48), nullptr) << "refused from then on";
    x.reset();
}

// A still frame presented again leaves the window as it is, but not its menu
// bar: a greyed item, or the item under the pointer, shows at the next
// present, read back from the X server, and the window is again what the
// whole frame composed gives.
TEST(X11Present, AStillFrameShowsTheMenuBarAsItChanges)
{
    IN_XVFB();
    ASSERT_TRUE(register_test_window_class("x11 bar test", plain_proc));
    HMENU bar = LoadMenuA(nullptr, "MENU_SYS");
    ASSERT_NE(bar, nullptr);
    sd::SetBackend(sd::Backend::GL);
    HWND hwnd = CreateWindowExA(0, "x11 bar test", "bar", WS_POPUP | WS_CAPTION, 0, 0, kW + 6,
                                kH + 29 + GetSystemMetrics(SM_CYMENU), nullptr, bar, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    drain();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    IDirect3DDevice9* dev = open_window_device(d3d, hwnd, kW, kH);
    ASSERT_NE(dev, nullptr);
    sd::SetFrameTracking(dev, true);
    std::unique_ptr<sd::X11Window> reader = sd::X11Window::Open(shim_sdl_window_of(hwnd));
    ASSERT_NE(reader, nullptr);
    const int rows = GetSystemMetrics(SM_CYMENU);
    // The window as the X server shows it after a present, checked against
    // the whole frame composed again; its bar's rows.
    auto shown_bar = [&](const char* what) {
        EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK) << what;
        drain();
        std::vector<uint32_t> window, composed;
        int ww = 0, wh = 0;
        UINT cw = 0, ch = 0;
        EXPECT_TRUE(reader->Read(window, ww, wh)) << what;
        EXPECT_TRUE(sd::ReadWindowImage(dev, composed, cw, ch)) << what;
        for (uint32_t& p : composed) p &= 0xFFFFFFu;
        EXPECT_TRUE(window == composed) << what << ": the window differs from the whole frame composed again";
        return std::vector<uint32_t>(window.begin(), window.begin() + std::min<ptrdiff_t>(window.size(), ww * rows));
    };
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2040A0u, 1.0f, 0);
    const std::vector<uint32_t> plain = shown_bar("the first frame");
    EXPECT_EQ(shown_bar("the same frame again"), plain);
    EnableMenuItem(bar, 0x800d, MF_BYCOMMAND | MF_GRAYED);
    const std::vector<uint32_t> grey = shown_bar("an item greyed");
    EXPECT_NE(grey, plain) << "the greyed item shows";
    EnableMenuItem(bar, 0x800d, MF_BYCOMMAND | MF_ENABLED);
    EXPECT_EQ(shown_bar("the item enabled again"), plain);
    shim_mouse_move_event(12, -rows / 2);
    drain();
    EXPECT_NE(shown_bar("the pointer on the first item"), plain) << "the item under the pointer is lit";
    reader.reset();
    EXPECT_EQ(dev->Release(), 0u);
    d3d->Release();
    sd::ClearBackendChoice();
    DestroyWindow(hwnd);
    drain();
}
