// Putting boxes of a frame into an X11 window without OpenGL (x11_present.h).
#include "d3d9/x11_present.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace shim::d3d9 {

// From d3d9_shim.h, which this file cannot include beside Xlib's names.
bool EnvSwitch(const char* name);

namespace {

// The Xlib and MIT-SHM functions used here, found in the libraries the
// process has loaded for SDL.
struct XFunctions {
    void* x11 = nullptr;
    void* xext = nullptr;
    Status (*GetWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
    GC (*CreateGC)(Display*, Drawable, unsigned long, XGCValues*) = nullptr;
    int (*FreeGC)(Display*, GC) = nullptr;
    int (*Sync)(Display*, Bool) = nullptr;
    XErrorHandler (*SetErrorHandler)(XErrorHandler) = nullptr;
    unsigned long (*NextSerial)(Display*) = nullptr;
    XImage* (*CreateImage)(Display*, Visual*, unsigned int, int, int, char*, unsigned int, unsigned int, int,
                           int) = nullptr;
    int (*PutImage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int) = nullptr;
    XImage* (*GetImage)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;
    Bool (*ShmQueryExtension)(Display*) = nullptr;
    XImage* (*ShmCreateImage)(Display*, Visual*, unsigned int, int, char*, XShmSegmentInfo*, unsigned int,
                              unsigned int) = nullptr;
    Bool (*ShmAttach)(Display*, XShmSegmentInfo*) = nullptr;
    Bool (*ShmDetach)(Display*, XShmSegmentInfo*) = nullptr;
    Bool (*ShmPutImage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int,
                        Bool) = nullptr;

    // Looks `name` up and casts the untyped address to the declared type of `f`, so a member's
    // signature must match the library's exactly: the compiler cannot check it. A null `lib` or an
    // unknown name leaves `f` null and gives false.
    template <typename F>
    static bool Find(void* lib, const char* name, F& f)
    {
        f = lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
        return f != nullptr;
    }
    // Fails only when libX11 or one of its functions is missing; without libXext, or with a part
    // of it missing, it still returns true.
    bool Load()
    {
        x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!x11) return false;
        const bool core = Find(x11, "XGetWindowAttributes", GetWindowAttributes) &&
                          Find(x11, "XCreateGC", CreateGC) && Find(x11, "XFreeGC", FreeGC) &&
                          Find(x11, "XSync", Sync) && Find(x11, "XSetErrorHandler", SetErrorHandler) &&
                          Find(x11, "XNextRequest", NextSerial) && Find(x11, "XCreateImage", CreateImage) &&
                          Find(x11, "XPutImage", PutImage) && Find(x11, "XGetImage", GetImage);
        if (!core) return false;
        // Without MIT-SHM the pixels go through the connection (XPutImage).
        xext = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL);
        // The chain stops at the first name not found, so later pointers may stay null. Clearing
        // ShmQueryExtension marks the whole group as absent: Open tests that one pointer before it
        // turns shared memory on.
        if (!Find(xext, "XShmQueryExtension", ShmQueryExtension) || !Find(xext, "XShmCreateImage", ShmCreateImage) ||
            !Find(xext, "XShmAttach", ShmAttach) || !Find(xext, "XShmDetach", ShmDetach) ||
            !Find(xext, "XShmPutImage", ShmPutImage))
            ShmQueryExtension = nullptr;
        return true;
    }
    ~XFunctions()
    {
        // Each dlclose gives back only the reference Load took. libXext goes first because it
        // depends on libX11.
        if (xext) dlclose(xext);
        if (x11) dlclose(x11);
    }
};

// X errors come in asynchronously, and the handler SDL leaves in place ends
// the program. Around our own requests and the round trip that collects
// their answers, errors of those requests are counted here; any other error
// goes on to the handler that was there before.
struct ErrorGuard {
    // Static because an X error handler is a plain function that gets no pointer of ours. They
    // hold the state of one guard, so guards must not overlap: a second one would reset the count
    // and take Handle itself as `previous`.
    static inline unsigned long first = 0;
    static inline int errors = 0;
    static inline XErrorHandler previous = nullptr;
    const XFunctions& x;
    Display* display;
    XErrorHandler replaced;
    bool settled = false;
    ErrorGuard(const XFunctions& fns, Display* d) : x(fns), display(d)
    {
        // The serial the next request will get, read before any of ours is sent. With `first` at
        // 120, an error for request 119 goes to the previous handler, while one for 120 or later
        // is counted.
        first = x.NextSerial(display);
        errors = 0;
        replaced = x.SetErrorHandler(&ErrorGuard::Handle);
        previous = replaced;
    }
    // Waits for the server's answers to everything sent; true when none of
    // ours was an error.
    bool Settle()
    {
        x.Sync(display, False);
        settled = true;
        return errors == 0;
    }
    ~ErrorGuard()
    {
        // Without this round trip an error still on its way would arrive after the old handler is
        // back, and end the program there.
        if (!settled) x.Sync(display, False);
        x.SetErrorHandler(replaced);
    }
    static int Handle(Display* d, XErrorEvent* e)
    {
        if (e->serial >= first) {
            ++errors;
            return 0;
        }
        return previous ? previous(d, e) : 0;
    }
};

}  // namespace

// The display and window belong to SDL and are not closed here; the gc, the image and its pixels
// are owned. The destructor still talks to the display, so the X11Window has to go before SDL
// closes it. `x` is declared first and so destroyed last, after the destructor has used its
// functions.
struct X11Window::Impl {
    XFunctions x;
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    bool shm = false;  // the server has MIT-SHM (and attaching has not failed)
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool attached = false;
    std::vector<uint32_t> pixels;  // the canvas without MIT-SHM
    int width = 0, height = 0;
    bool broken = false;

    ~Impl()
    {
        DropImage();
        if (gc) x.FreeGC(display, gc);
    }

    // Undoes an image at whatever stage it was left, so the Make functions can simply return false
    // and leave the clearing to Canvas. The guard's destructor waits for the server to handle the
    // detach before our own mapping goes.
    void DropImage()
    {
        if (!image) return;
        if (attached) {
            ErrorGuard guard(x, display);
            x.ShmDetach(display, &segment);
            attached = false;
        }
        if (segment.shmaddr) shmdt(segment.shmaddr);
        segment = {};
        image->data = nullptr;  // the pixels are ours (or the segment's), not Xlib's to free
        XDestroyImage(image);
        image = nullptr;
        pixels.clear();
        pixels.shrink_to_fit();
        width = height = 0;
    }
    // Creates the image header first, then a segment of the size it asks for, then has the server
    // attach it. A canvas of 1920 x 128 takes 7680 bytes a row, 983040 in all. On false a
    // half-made image may remain for DropImage.
    bool MakeShared(int ww, int wh)
    {
        image = x.ShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                                 static_cast<unsigned>(ww), static_cast<unsigned>(wh));
        if (!image) return false;
        if (!Fits(ww)) return false;
        const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(wh);
        segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (segment.shmid < 0) return false;
        void* at = shmat(segment.shmid, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1)) {
            shmctl(segment.shmid, IPC_RMID, nullptr);
            return false;
        }
        segment.shmaddr = image->data = static_cast<char*>(at);
        // The server only reads the canvas, so it needs no write access to the segment.
        segment.readOnly = True;
        bool ok = false;
        {
            ErrorGuard guard(x, display);
            // ShmAttach merely sends the request; a server that cannot reach the segment answers
            // with an X error later, which only Settle brings to light.
            ok = x.ShmAttach(display, &segment) && guard.Settle();
        }
        // Gone from the system once both sides have let go of it.
        shmctl(segment.shmid, IPC_RMID, nullptr);
        attached = ok;
        return ok;
    }
    // The image points straight into `pixels` without copying it, so the vector must not be
    // resized while the image lives.
    bool MakePlain(int ww, int wh)
    {
        pixels.assign(static_cast<size_t>(ww) * static_cast<size_t>(wh), 0);
        image = x.CreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                              reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(ww),
                              static_cast<unsigned>(wh), 32, ww * 4);
        return image && Fits(ww);
    }
    // Words of 0x??RRGGBB, rows ww words apart, as the canvas promises.
    bool Fits(int ww) const
    {
        // Depth 24 alone does not settle the layout: a server may pack such pixels in 3 bytes or
        // in the other byte order. Callers step through the canvas by ww words a row, so a padded
        // row would shift the picture too.
        return image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->bytes_per_line == ww * 4 &&
               image->red_mask == 0xFF0000u && image->green_mask == 0xFF00u && image->blue_mask == 0xFFu;
    }
};

X11Window::X11Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

X11Window::~X11Window() = default;

std::unique_ptr<X11Window> X11Window::Open(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads this version to learn which layout of the struct it may fill, so
    // it has to be set before the call.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto impl = std::make_unique<Impl>();
    if (!impl->x.Load()) return nullptr;
    impl->display = info.info.x11.display;
    impl->window = info.info.x11.window;
    if (!impl->display || !impl->window) return nullptr;
    XWindowAttributes attributes{};
    {
        ErrorGuard guard(impl->x, impl->display);
        const bool known = impl->x.GetWindowAttributes(impl->display, impl->window, &attributes) && attributes.visual;
        // Settle comes first in the condition so that the answers are collected even when the call
        // itself reported failure.
        if (!guard.Settle() || !known) return nullptr;
    }
    const Visual* v = attributes.visual;
    if (attributes.depth != 24 || v->red_mask != 0xFF0000u || v->green_mask != 0xFF00u || v->blue_mask != 0xFFu)
        return nullptr;
    impl->visual = attributes.visual;
    impl->depth = attributes.depth;
    {
        ErrorGuard guard(impl->x, impl->display);
        impl->gc = impl->x.CreateGC(impl->display, impl->window, 0, nullptr);
        // XCreateGC hands back a gc before the server has seen the request, so a non-null result
        // alone does not show that it worked.
        if (!guard.Settle()) return nullptr;  // Impl lets go of the gc
    }
    if (!impl->gc) return nullptr;
    impl->shm = impl->x.ShmQueryExtension && impl->x.ShmQueryExtension(impl->display) &&
                !EnvSwitch("TAV_D3D9_X11_NO_SHM");
    return std::unique_ptr<X11Window>(new X11Window(std::move(impl)));
}

bool X11Window::Shared() const { return impl_->attached; }

// The pointer holds until a call with another size, which frees the old canvas before making the
// new one. Asking for the same size again returns the same memory, with the last contents still in
// it.
uint32_t* X11Window::Canvas(int ww, int wh)
{
    Impl& m = *impl_;
    if (m.broken || ww <= 0 || wh <= 0) return nullptr;
    if (m.image && ww == m.width && wh == m.height) return reinterpret_cast<uint32_t*>(m.image->data);
    m.DropImage();
    if (m.shm && !m.MakeShared(ww, wh)) {
        // A server that cannot reach our memory (another machine) gets the
        // pixels through the connection from now on.
        m.DropImage();
        m.shm = false;
    }
    // Reached with no image either because shared memory is off or because it has just failed, so
    // one call can fall through from one kind to the other.
    if (!m.image && !m.MakePlain(ww, wh)) {
        m.DropImage();
        return nullptr;
    }
    // Set only once the image is complete. DropImage puts both back to 0, and sizes of 0 are
    // refused above, so a failed canvas never matches a later request.
    m.width = ww;
    m.height = wh;
    return reinterpret_cast<uint32_t*>(m.image->data);
}

bool X11Window::Put(const std::vector<X11Box>& boxes, int top)
{
    Impl& m = *impl_;
    if (m.broken || !m.image) return false;
    bool ok = false;
    {
        ErrorGuard guard(m.x, m.display);
        for (const X11Box& b : boxes) {
            // A negative size would turn into a huge unsigned one in the cast below.
            if (b.w <= 0 || b.h <= 0) continue;
            const auto w = static_cast<unsigned>(b.w), h = static_cast<unsigned>(b.h);
            // Source and target differ only by `top`: a box at canvas row 10 with `top` 128 lands
            // on window row 138. The False asks for no completion event, since Settle does the
            // waiting.
            if (m.attached) m.x.ShmPutImage(m.display, m.window, m.gc, m.image, b.x, b.y, b.x, b.y + top, w, h, False);
            else m.x.PutImage(m.display, m.window, m.gc, m.image, b.x, b.y, b.x, b.y + top, w, h);
        }
        // The server has read the shared canvas once its answer is in: the
        // next frame may write it.
        ok = guard.Settle();
    }
    if (!ok) {
        std::fprintf(stderr, "d3d9 (OpenGL): putting pixels into the X window failed; showing frames through OpenGL\n");
        // Lasting: from here on Canvas returns null and Put returns false, which is also what
        // keeps the message to a single line.
        m.broken = true;
    }
    return ok;
}

bool X11Window::Read(std::vector<uint32_t>& rgb, int& ww, int& wh)
{
    Impl& m = *impl_;
    XImage* got = nullptr;
    {
        ErrorGuard guard(m.x, m.display);
        XWindowAttributes attributes{};
        if (!m.x.GetWindowAttributes(m.display, m.window, &attributes) || !guard.Settle()) return false;
        ww = attributes.width;
        wh = attributes.height;
        got = m.x.GetImage(m.display, m.window, 0, 0, static_cast<unsigned>(ww), static_cast<unsigned>(wh), AllPlanes,
                           ZPixmap);
        // Settled a second time because the first call covered only the attributes, and the
        // guard's destructor no longer waits once `settled` is true.
        if (!guard.Settle() && got) {
            XDestroyImage(got);
            got = nullptr;
        }
    }
    if (!got) return false;
    const bool words = got->bits_per_pixel == 32 && got->byte_order == LSBFirst;
    if (words) {
        rgb.resize(static_cast<size_t>(ww) * static_cast<size_t>(wh));
        for (int y = 0; y < wh; ++y) {
            const char* row = got->data + static_cast<ptrdiff_t>(y) * got->bytes_per_line;
            for (int i = 0; i < ww; ++i) {
                uint32_t p;
                std::memcpy(&p, row + static_cast<ptrdiff_t>(i) * 4, 4);
                // The top byte of a depth 24 pixel carries no colour and may hold anything, so it
                // is cleared to make pixels comparable.
                rgb[static_cast<size_t>(y) * ww + i] = p & 0xFFFFFFu;
            }
        }
    }
    XDestroyImage(got);
    return words;
}

}  // namespace shim::d3d9
