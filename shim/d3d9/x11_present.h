// Boxes of a frame put into an X11 window by the program itself. On a
// software rasterizer, showing a changed box through OpenGL means drawing it
// into the window's back buffer (a flipped copy, a textured quad for the
// rasterizer) and then sending that to the X server; reading the box back
// from the frame (a plain copy of its bytes) and sending it ourselves skips
// the drawing. The X libraries are looked up at run time in the process
// (SDL's X11 driver has them loaded), so nothing links them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;

namespace shim::d3d9 {

struct X11Box {
    int x, y, w, h;  // canvas pixels, y down
};

class X11Window {
public:
    // Null when the window is no X11 window, a library or function is
    // missing, or the window's pixels are not 32-bit words with red, green
    // and blue in bytes 2, 1, 0 (depth 24): then nothing here can be used.
    static std::unique_ptr<X11Window> Open(SDL_Window* window);
    ~X11Window();
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    // The most rows a caller's canvas need hold: a window is put a band of
    // rows at a time (1 MB of canvas at 1920 pixels across, against 8 MB for
    // a whole 1920 x 1080 window).
    static constexpr int kBandRows = 128;
    // ww x wh words, rows top first, each pixel 0x??RRGGBB (the top byte is
    // not shown), into which the boxes to put are written; made again for
    // another size. Waits until the server has taken what the last Put sent.
    // Null when no image of that size can be made.
    uint32_t* Canvas(int ww, int wh);
    // The boxes of the canvas into the window at the same places, `top` rows
    // lower (the window's row of the canvas's first). False after an X
    // error (reported once on stderr): the caller stops using this window
    // and shows the frame another way.
    bool Put(const std::vector<X11Box>& boxes, int top = 0);
    // The window's pixels as the X server holds them, 0x00RRGGBB, rows top
    // first. False when they cannot be read.
    bool Read(std::vector<uint32_t>& rgb, int& ww, int& wh);
    // Whether the canvas lies in memory shared with the server (MIT-SHM).
    bool Shared() const;

    struct Impl;

private:
    explicit X11Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace shim::d3d9
