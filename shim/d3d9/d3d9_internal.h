// Shim-internal: the classes behind the Direct3D 9 interfaces, shared by the
// two back ends. Every surface keeps its pixels in main memory in its own
// format, rows top first; the OpenGL back end mirrors surfaces into GL
// textures and tracks which side holds the newer picture. A plain texture's
// level lets go of its main-memory pixels once the GPU holds them, and reads
// them back when it is locked (from then on it keeps them).
#pragma once

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "d3d9.h"
#include "d3d9_shim.h"
#include "win32/ref_counted.h"

namespace shim::fx {
struct EffectPass;
}

namespace shim::d3d9 {

// ---- pixel formats ----
// Bytes per pixel of the formats the stand-in stores (0: not storable).
UINT BytesPerPixel(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);
// Whether the format stores alpha; those without it read alpha as 1.
bool HasAlpha(D3DFORMAT format);
// Whether the format's pixels come back the same from 0xAARRGGBB words
// (FromArgb of ToArgb), bits that hold nothing (X) aside.
bool RoundTripsArgb(D3DFORMAT format);
// Conversion to and from 0xAARRGGBB words; formats without alpha read 0xFF.
void ToArgb(D3DFORMAT format, const uint8_t* src, uint32_t* dst, UINT count);
void FromArgb(D3DFORMAT format, const uint32_t* src, uint8_t* dst, UINT count);

// ---- state tables ----
extern const std::array<D3DRENDERSTATETYPE, 103> kRenderStateTypes;
extern const std::array<D3DTEXTURESTAGESTATETYPE, 18> kStageStateTypes;
extern const std::array<D3DSAMPLERSTATETYPE, 13> kSamplerStateTypes;
struct StateSet {
    DWORD render[210];
    DWORD stage[8][33];
    DWORD sampler[16][14];
    bool renderValid[210];
    bool stageValid[33];
    bool samplerValid[14];
};
// Direct3D 9's initial values of every state.
void InitialStates(StateSet& states);
float StateFloat(DWORD bits);

class Device;
class Texture;

// The allocator of pixel stores: every store starts zeroed, and a large one
// comes straight from the system as zero pages, so a surface whose pixels
// only ever live on the GPU costs no clearing and no memory it never touches.
void* PixelStoreAllocate(size_t bytes);
void PixelStoreFree(void* p, size_t bytes) noexcept;
// A pixel store of a fixed size from that allocator. Making, copying and
// freeing it never walks its bytes one by one.
class PixelBytes {
public:
    PixelBytes() = default;
    explicit PixelBytes(size_t n) : data_(n ? static_cast<uint8_t*>(PixelStoreAllocate(n)) : nullptr), size_(n) {}
    PixelBytes(const PixelBytes& other) : PixelBytes(other.size_)
    {
        if (size_) std::memcpy(data_, other.data_, size_);
    }
    PixelBytes(PixelBytes&& other) noexcept { swap(other); }
    PixelBytes& operator=(const PixelBytes& other)
    {
        if (this == &other) return *this;
        if (size_ != other.size_) {
            PixelBytes copy(other);
            swap(copy);
        } else if (size_) {
            std::memcpy(data_, other.data_, size_);
        }
        return *this;
    }
    PixelBytes& operator=(PixelBytes&& other) noexcept
    {
        swap(other);
        return *this;
    }
    ~PixelBytes() { PixelStoreFree(data_, size_); }
    void swap(PixelBytes& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
    }
    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    uint8_t* begin() { return data_; }
    uint8_t* end() { return data_ + size_; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Rows already whole in memory (`step` bytes apart, negative for bottom-up
// rows), handed over as bands without a copy.
class RowsInPlace final : public PictureBands {
public:
    RowsInPlace(const uint8_t* top, ptrdiff_t step, UINT width, UINT height)
        : top_(top), step_(step), width_(width), height_(height) {}
    UINT Width() const override { return width_; }
    UINT Height() const override { return height_; }
    const uint8_t* Rows(UINT y, UINT, ptrdiff_t& step) override
    {
        step = step_;
        return top_ + static_cast<ptrdiff_t>(y) * step_;
    }

private:
    const uint8_t* top_;
    ptrdiff_t step_;
    UINT width_, height_;
};

// Reference counting of resources: the public count (AddRef/Release), and
// bindings held by the device (stages, stream, render target). A resource is
// "live" for the reset rule while its public count is above zero, and freed
// when both are zero.
class ResourceCore {
public:
    Device* device = nullptr;
    ULONG publicRefs = 1;
    ULONG bindRefs = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    DWORD usage = 0;
    std::string tag;
    uint64_t memoryBytes = 0;
};

class Surface final : public IDirect3DSurface9 {
public:
    Surface(Device* device, Texture* container, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
            DWORD usage, bool lockable);
    ~Surface();

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    HRESULT GetDC(HDC* dc) override;
    HRESULT ReleaseDC(HDC dc) override;

    void Bind();
    void Unbind();
    ResourceCore& Core();
    bool IsRenderTarget() const { return (usage & D3DUSAGE_RENDERTARGET) != 0 || isBackBuffer; }

    // Brings the main-memory picture up to date (reads the GPU's back).
    void SyncToMemory();
    // Brings the GPU copy up to date.
    void SyncToGpu();
    // Draws a fill of the whole target left for later (fillPending).
    void FillPendingNow();
    void MarkMemoryWritten();
    void MarkGpuWritten();
    // A write on the GPU whose result is named by `contents` (a key of what
    // drew it since the surface was last filled whole, see
    // Device::TargetWritten): the version is the key, so the same clears
    // and draws again leave the version they left before.
    void MarkGpuWrittenAs(uint64_t contents);
    // The whole picture written at once from bands of rows of words in this
    // surface's own layout, straight to the GPU when main memory need not
    // hold it: no copy of the picture is made on the way. False (nothing
    // done) when it must go through memory.
    bool WriteWholeOnGpu(PictureBands& bands);
    // The pixels are gone (a lost device): zero everywhere, on both sides.
    void Wipe();
    // Whether the main-memory pixels are let go while the GPU holds the
    // picture: a level of a plain texture of the managed or default pool on
    // a back end with a GPU, never read back since, in a format that comes
    // back unchanged from the GPU.
    bool MemoryOptional() const;
    // True while the main-memory pixels are let go.
    bool MemoryDropped() const { return bytes.size() == 0 && pitch != 0 && height != 0; }

    ResourceCore core;  // unused when the surface belongs to a texture
    Texture* container;
    UINT width;
    UINT height;
    D3DFORMAT format;
    D3DPOOL pool;
    DWORD usage;
    bool lockable;
    bool isBackBuffer = false;
    UINT pitch;
    PixelBytes bytes;
    bool locked = false;
    bool lockReadOnly = false;
    HDC dc = nullptr;  // the GDI context handed out, or null

    // GPU mirror (OpenGL back end).
    unsigned glTexture = 0;
    unsigned glFramebuffer = 0;
    // How the GL texture stores its texels: 0 as they are (RGBA8), or a
    // picture whose every texel is grey (R = G = B) as grey and alpha, or
    // one that is white throughout as alpha alone (GLBackend's Packing).
    uint8_t glPacking = 0;
    // A picture whose texels outside [0, glBoxW) x [0, glBoxH) are all zero
    // may keep only that box on the GPU, with a zero rim of one texel, as a
    // rectangle texture of (glBoxW + 2) x (glBoxH + 2) (GLBackend).
    bool glBoxed = false;
    UINT glBoxW = 0, glBoxH = 0;
    uint64_t glDepthSerial = 0;    // a depth surface: its GL depth texture's serial
    uint64_t glAttachedDepth = 0;  // a target: the serial of the depth texture on its framebuffer
    bool memoryNewer = true;
    bool gpuNewer = false;
    bool blank = true;  // nothing was ever written: the pixels are zero
    // A render target filled whole with pendingColor, not drawn yet: the
    // next use of it on the GPU (SyncToGpu, a copy) or a read back draws the
    // fill first, so that it joins the draws into the target that follow it
    // instead of being a batch of its own (its version already names it).
    bool fillPending = false;
    D3DCOLOR pendingColor = 0;
    // The main-memory pixels were read back after being let go: they stay.
    bool keepMemory = false;
    // Written from bands that are KeptForCpu (see PictureBands).
    bool keptForCpu = false;
    // The store holds the pixel `fill` everywhere, as the last fill over the
    // whole surface left it (false: unknown). Every write ends it.
    bool filled = false;
    uint8_t fill[16] = {};
    // Changes with every write; no two pictures of any surfaces share one.
    // A version with the top bit set is a key of the keyed clears and draws
    // that made the picture (MarkGpuWrittenAs): surfaces that share one hold
    // the same pixels; the others come from a counter and are never shared.
    uint64_t version;
    // The picture is a function of the keyed writes since a fill of the
    // whole surface (and `version` is their key); any other write ends it.
    bool contentsKeyed = false;
    // The frame serial of the device's held-back commands that read it.
    uint64_t heldIn = 0;
    // The frame serial of a held-back copy of the back buffer into it; the
    // version the last such copy left and the one it was made over (the
    // same copy again over what it left leaves the same version).
    uint64_t copyHeldIn = 0;
    uint64_t copyLeft = 0, copyBase = 0;
    // The store holds nothing but the pixel px (BytesPerPixel bytes).
    bool HoldsOnly(const uint8_t* px) const;

private:
    // Lets go of the main-memory pixels when they are optional.
    void DropMemory();
};

class Texture final : public IDirect3DTexture9 {
public:
    Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~Texture();

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** out) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT AddDirtyRect(const RECT* rect) override { return D3D_OK; }

    void Bind();
    void Unbind();

    ResourceCore core;
    D3DFORMAT format;
    std::vector<std::unique_ptr<Surface>> levels;
};

class Buffer final : public IDirect3DVertexBuffer9, public IDirect3DIndexBuffer9 {
public:
    Buffer(Device* device, bool index, UINT length, DWORD usage, DWORD fvf, D3DFORMAT format, D3DPOOL pool);
    ~Buffer();

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    D3DRESOURCETYPE GetType() override { return isIndex ? D3DRTYPE_INDEXBUFFER : D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    void Bind();
    void Unbind();

    ResourceCore core;
    bool isIndex;
    DWORD fvf;
    D3DFORMAT format;
    std::vector<uint8_t> bytes;
    int lockCount = 0;
};

class VertexDeclaration final : public RefCounted<IDirect3DVertexDeclaration9> {
public:
    explicit VertexDeclaration(const D3DVERTEXELEMENT9* elements);
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;

    std::vector<D3DVERTEXELEMENT9> elements;  // with the end marker
};

// One draw as the back end sees it: vertices laid out by fvf (or by decl).
struct DrawCall {
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    UINT vertexCount;
    const uint8_t* vertices;
    UINT stride;
    DWORD fvf;
    const VertexDeclaration* decl;
    Surface* target;
    Surface* depth;  // the depth surface, or null
    Surface* textures[8];  // level 0 of each stage's texture, or null
    const StateSet* states;
    D3DVIEWPORT9 viewport;
    const D3DMATRIX* transforms;  // world, view, projection
    // The effect pass the draw runs (null: fixed function), and level 0 of
    // the texture each of its sampler units reads (null: none, reads white).
    const fx::EffectPass* pass;
    Surface* samplers[16];
};
// A fixed-function draw of two triangles of screen positions that make one
// upright rectangle; its edges (x0, y0) to (x1, y1).
bool UprightRectangle(const DrawCall& call, float& x0, float& y0, float& x1, float& y1);
// The pixels of the draw's viewport that lie on its target.
RECT ViewportBox(const DrawCall& call);

class BackendImpl {
public:
    virtual ~BackendImpl() = default;
    virtual bool Open(HWND window, const D3DPRESENT_PARAMETERS& params) = 0;
    virtual bool UsesGpu() const = 0;
    virtual void Upload(Surface& surface) = 0;
    // The whole picture from rows of words in its format (see
    // Surface::WriteWholeOnGpu); only a back end with a GPU is asked.
    virtual void UploadRows(Surface& surface, PictureBands& bands)
    {
        (void)surface;
        (void)bands;
    }
    virtual void Download(Surface& surface) = 0;
    virtual void Forget(Surface& surface) = 0;
    // Clears a rectangle of a render target on the GPU; false when the back
    // end has no GPU and the caller clears the memory.
    virtual bool Clear(Surface& target, const RECT& rect, D3DCOLOR color) = 0;
    // Clears the whole target, whatever the clip.
    virtual bool ClearWhole(Surface& target, D3DCOLOR color)
    {
        return Clear(target, RECT{0, 0, static_cast<LONG>(target.width), static_cast<LONG>(target.height)}, color);
    }
    // The same for a depth surface (z from 0 to 1).
    virtual bool ClearDepth(Surface& depth, const RECT& rect, float z) = 0;
    virtual void Draw(const DrawCall& call) = 0;
    // Copies a rectangle of one surface onto a rectangle of another on the
    // GPU, scaled (linear: filtered); both GPU copies are current. False when
    // the back end has no GPU and the caller copies the memory.
    virtual bool Stretch(Surface& src, const RECT& from, Surface& dst, const RECT& to, bool linear) = 0;
    // `unchanged`: the back buffer holds the picture the last Present showed.
    // `damage` (null: unknown) holds every box of the back buffer that may
    // differ from the picture the last Present showed.
    virtual void Present(Surface& backBuffer, const RECT& src, const RECT& dst, bool unchanged,
                         const std::vector<RECT>* damage) = 0;
    // Every clear and draw from now on is scissored to r as well (null: no more).
    virtual void Clip(const RECT* r) { (void)r; }
    // The draw writes its source colour with alpha 1 everywhere it draws (a
    // blend that then writes the source, opaque or no textures over what it
    // samples, vertex alpha 255): what was under it does not show.
    virtual bool DrawsOpaque(const DrawCall& call)
    {
        (void)call;
        return false;
    }
    // The part of `box` (the pixels the draw can reach) where the draw can
    // change anything: a picture blended over what is there leaves it as it
    // was where it reads clear texels alone.
    virtual RECT InkBox(const DrawCall& call, const RECT& box)
    {
        (void)call;
        return box;
    }
    // Every texel of the rectangle (inside the surface) reads alpha 1, as far
    // as the back end knows.
    virtual bool TexelsOpaque(const Surface& s, const RECT& texels) const
    {
        (void)s, (void)texels;
        return false;
    }
    virtual std::string Renderer() const = 0;
    // The texels the GPU holds of a surface, as bytes red, green, blue,
    // alpha (words 0xAABBGGRR) in rows top first: `width` x `height` of them from its top left (a picture kept as
    // its box holds only the box; the texels past it are zero), at most the
    // `width` x `height` asked for; into `rgba`'s own store when it is of that
    // size. False when the back end holds none.
    virtual bool ReadTexels(Surface& s, PixelBytes& rgba, UINT& width, UINT& height)
    {
        (void)s, (void)rgba, (void)width, (void)height;
        return false;
    }
    // Rows of bytes red, green, blue, alpha (box width apart) written over
    // `box` of a render target's GPU copy.
    virtual void WriteBox(Surface& target, const RECT& box, const uint32_t* rgba) { (void)target, (void)box, (void)rgba; }
    // The window as the last Present showed it (the frame where Present put
    // it, the menu bar), 0xAARRGGBB top row first; false when the back end
    // shows nothing in a window.
    virtual bool WindowImage(std::vector<uint32_t>& argb, int& width, int& height)
    {
        (void)argb, (void)width, (void)height;
        return false;
    }
    // An effect pass is gone: what was built for it is given back.
    virtual void ForgetPass(uint64_t) {}
    // Programs the back end holds (0 when it builds none).
    virtual size_t ProgramCount() const { return 0; }
    virtual uint64_t TargetChanges() const { return 0; }
    virtual uint64_t WindowBoxesPut() const { return 0; }
    virtual uint64_t StretchesOnCpu() const { return 0; }
    virtual uint64_t PicturesCopied() const { return 0; }
};
std::unique_ptr<BackendImpl> MakeNullBackend();
std::unique_ptr<BackendImpl> MakeGLBackend();

// Number of texture coordinate sets and the byte layout of an FVF.
struct FvfLayout {
    UINT stride = 0;
    int position = -1;  // offset
    bool rhw = false;
    int blendWeights = 0;
    int normal = -1;
    int diffuse = -1;
    int specular = -1;
    int texCount = 0;
    int tex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int texSize[8] = {2, 2, 2, 2, 2, 2, 2, 2};
};
FvfLayout DecodeFvf(DWORD fvf);

}  // namespace shim::d3d9
