// Textures, surfaces, vertex and index buffers and vertex declarations of the
// Direct3D 9 stand-in: their pixels and bytes in main memory, locking, and the
// reference counting that the lost-device rule relies on.
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "d3d9/d3d9_device.h"
#include "gdi/gdi_pixels.h"

namespace shim::d3d9 {

// ---- pixel stores ----

namespace {
// From this size on a store is mapped pages of its own (zero until touched).
constexpr size_t kMappedStore = size_t(1) << 20;
}  // namespace

// Hands out zero-filled bytes, from mapped pages or from the heap depending on size, and throws
// std::bad_alloc when either source fails, so a caller never sees null. A request of 1048576 bytes
// is mapped, one of 1048575 comes from calloc.
void* PixelStoreAllocate(size_t bytes)
{
    if (bytes >= kMappedStore) {
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return p;
    }
    // Zero bytes are asked for as one, because calloc may answer a zero-size request with null,
    // which would read as running out of memory on the next line.
    void* p = std::calloc(bytes ? bytes : 1, 1);
    if (!p) throw std::bad_alloc();
    return p;
}

// The size must be the one given to PixelStoreAllocate: it alone decides between munmap and free,
// and a different size could send the pointer to the wrong one.
void PixelStoreFree(void* p, size_t bytes) noexcept
{
    if (!p) return;
    if (bytes >= kMappedStore) ::munmap(p, bytes);
    else std::free(p);
}

// ---- reference counting shared by surfaces, textures and buffers ----

// Drops a public reference. At zero the resource leaves the device's list and
// is freed unless the device still binds it; a resource that is not freeable
// (the back buffer) only counts.
template <typename T>
static ULONG release_public(T* self, ResourceCore& core, bool freeable = true)
{
    // A release too many stops here; the decrement would otherwise wrap the unsigned count to a
    // huge value.
    if (core.publicRefs == 0) return 0;
    ULONG r = --core.publicRefs;
    if (r == 0 && freeable) {
        // The device pointer is copied out first because core lives inside self and is gone after
        // the delete. The device's own reference is dropped last, since the destructor of a
        // surface still calls into the device.
        Device* d = core.device;
        d->Unregister(self);
        if (core.bindRefs == 0) delete self;
        d->Release();
    }
    return r;
}

// Drops a device binding; frees the resource once nothing holds it.
template <typename T>
static void release_binding(T* self, ResourceCore& core, bool freeable = true)
{
    if (core.bindRefs == 0) return;
    // Of the two counts, whichever reaches zero last frees the resource: here when the public
    // count is already zero, in release_public when no binding is left.
    if (--core.bindRefs == 0 && core.publicRefs == 0 && freeable) delete self;
}

static HRESULT device_of(const ResourceCore& core, IDirect3DDevice9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = core.device;
    (*out)->AddRef();
    return D3D_OK;
}

// ---- surfaces ----

namespace {
// One counter serves all surfaces, so a number drawn from it is not handed to a second surface or
// to a later state of the same one.
uint64_t g_lastVersion = 0;
}  // namespace

Surface::Surface(Device* device, Texture* container_, UINT w, UINT h, D3DFORMAT f, D3DPOOL p, DWORD u, bool lock)
    : container(container_), width(w), height(h), format(f), pool(p), usage(u), lockable(lock)
{
    core.device = device;
    core.pool = p;
    core.usage = u;
    // Rows are packed without padding: 64 pixels of 4 bytes give a pitch of 256.
    pitch = w * BytesPerPixel(f);
    bytes = PixelBytes(static_cast<size_t>(pitch) * h);  // zero, untouched until used
    core.memoryBytes = bytes.size();
    version = ++g_lastVersion;
}

Surface::~Surface()
{
    // The device is told while the pixels still exist, as members are destroyed after this body.
    // The surface's own core.device is read, not the container's, so a level does not reach into a
    // texture that is being torn down.
    if (core.device && !isBackBuffer) {
        core.device->BeforeWrite(*this);
        core.device->SurfaceGone(*this);
    }
    // The context draws into this surface's bytes, so it has to go before they do.
    if (dc) ::ReleaseDC(nullptr, dc);
    if (core.device) core.device->backend().Forget(*this);
}

// A texture's level has no life of its own: counts and device are those of the containing texture,
// and a standalone surface uses its own. AddRef, Release, Bind and Unbind make the same choice.
ResourceCore& Surface::Core() { return container ? container->core : core; }

ULONG Surface::AddRef()
{
    if (container) return container->AddRef();
    return ++core.publicRefs;
}

ULONG Surface::Release()
{
    if (container) return container->Release();
    return release_public(this, core, !isBackBuffer);
}

void Surface::Bind()
{
    if (container) container->Bind();
    else ++core.bindRefs;
}

void Surface::Unbind()
{
    if (container) {
        container->Unbind();
        return;
    }
    release_binding(this, core, !isBackBuffer);
}

HRESULT Surface::GetDevice(IDirect3DDevice9** out) { return device_of(Core(), out); }

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Format = format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->MultiSampleQuality = 0;
    desc->Width = width;
    desc->Height = height;
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked_, const RECT* rect, DWORD flags)
{
    // One lock at a time: a second one is refused, also while a GDI context is out, since GetDC
    // sets the same flag.
    if (!locked_ || locked || !Core().device->Lockable(*this)) return D3DERR_INVALIDCALL;
    RECT r{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    if (rect) {
        // The rectangle must be non-empty and lie wholly inside the surface. Right and bottom are
        // exclusive, so they may equal the width and height.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            rect->right > static_cast<LONG>(width) || rect->bottom > static_cast<LONG>(height))
            return D3DERR_INVALIDCALL;
        r = *rect;
    }
    if ((flags & D3DLOCK_DISCARD) && MemoryDropped()) {
        // What it held is thrown away: nothing to read back.
        bytes = PixelBytes(static_cast<size_t>(pitch) * height);
        gpuNewer = false;
    }
    // Memory must be current before the pointer goes out: UnlockRect declares the whole surface
    // newer in memory, including pixels the caller left alone.
    SyncToMemory();
    locked = true;
    lockReadOnly = (flags & D3DLOCK_READONLY) != 0;
    locked_->Pitch = static_cast<INT>(pitch);
    // With 4 bytes per pixel and a pitch of 256, a rectangle starting at left 3, top 2 begins at
    // byte 2 * 256 + 3 * 4 = 524.
    locked_->pBits = bytes.data() + static_cast<size_t>(r.top) * pitch + static_cast<size_t>(r.left) * BytesPerPixel(format);
    return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    // A read-only lock leaves the version and the newer flags as they were, so no upload follows
    // from it.
    if (!lockReadOnly) MarkMemoryWritten();
    return D3D_OK;
}

// A GDI context over the surface's bytes, in the formats Direct3D 9 hands
// out contexts for. The surface stays locked until the context comes back.
HRESULT Surface::GetDC(HDC* dc_)
{
    if (!dc_) return D3DERR_INVALIDCALL;
    *dc_ = nullptr;
    gdi::PixelLayout layout;
    switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8: layout = gdi::PixelLayout::Xrgb32; break;
    case D3DFMT_R8G8B8: layout = gdi::PixelLayout::Rgb24; break;
    case D3DFMT_R5G6B5: layout = gdi::PixelLayout::Rgb565; break;
    case D3DFMT_X1R5G5B5: layout = gdi::PixelLayout::Rgb555; break;
    default: return D3DERR_INVALIDCALL;
    }
    if (locked) return D3DERR_INVALIDCALL;
    SyncToMemory();
    HDC made = gdi::CreatePixelDC(bytes.data(), static_cast<int>(pitch), static_cast<int>(width),
                                  static_cast<int>(height), layout);
    if (!made) return D3DERR_INVALIDCALL;
    // Set only once the context exists; a failed creation leaves the surface unlocked.
    locked = true;
    lockReadOnly = false;
    dc = made;
    *dc_ = made;
    return D3D_OK;
}

HRESULT Surface::ReleaseDC(HDC given)
{
    if (!dc || given != dc) return D3DERR_INVALIDCALL;
    ::ReleaseDC(nullptr, dc);
    dc = nullptr;
    locked = false;
    // Nothing here tells whether GDI drew anything, so the bytes count as written in any case.
    MarkMemoryWritten();
    return D3D_OK;
}

// Brings the bytes up to date with the GPU copy. The device is notified first, then a pending fill
// is carried out, so that the download below already contains it. Dropped bytes are allocated anew
// before the download has to write into them; if the GPU is not newer, as after Wipe, the fresh
// zeros are the contents.
void Surface::SyncToMemory()
{
    if (isBackBuffer) core.device->BeforeBackBufferRead();
    else if (Core().device) Core().device->BeforeRead(*this);
    FillPendingNow();
    const bool dropped = MemoryDropped();
    if (dropped) bytes = PixelBytes(static_cast<size_t>(pitch) * height);
    if (gpuNewer) {
        Core().device->backend().Download(*this);
        gpuNewer = false;
        // What comes next is written over pixels that went through memory.
        contentsKeyed = false;
        // Read back once, it is wanted again: from now on it stays.
        if (dropped) keepMemory = true;
    }
}

void Surface::FillPendingNow()
{
    if (!fillPending) return;
    // Cleared before the backend is called, so a call that leads back here does not fill twice.
    fillPending = false;
    Core().device->backend().ClearWhole(*this, pendingColor);
}

// The counterpart of SyncToMemory. The pending fill goes first so that newer bytes from memory
// land on top of it; uploading first would let the fill erase them. With memoryNewer cleared,
// DropMemory may then give up the bytes.
void Surface::SyncToGpu()
{
    FillPendingNow();
    if (memoryNewer) {
        Core().device->backend().Upload(*this);
        memoryNewer = false;
    }
    DropMemory();
}

void Surface::MarkMemoryWritten()
{
    // The device hears of the write before the version changes, while the surface still carries
    // its old identity.
    if (core.device) core.device->BeforeWrite(*this);
    version = ++g_lastVersion;
    contentsKeyed = false;
    memoryNewer = true;
    gpuNewer = false;
    blank = false;
    filled = false;
}

// Replaces the whole picture on the GPU without passing through the surface's own bytes. When it
// returns false nothing has changed, and the caller has to write the picture another way.
bool Surface::WriteWholeOnGpu(PictureBands& bands)
{
    // Words that come back from the GPU as they went: alpha and all.
    if (locked || format != D3DFMT_A8R8G8B8 || !MemoryOptional() || bands.Width() != width ||
        bands.Height() != height)
        return false;
    if (core.device) core.device->BeforeWrite(*this);
    version = ++g_lastVersion;
    contentsKeyed = false;
    bytes = PixelBytes();
    // A fill still waiting would otherwise run later and wipe out the new picture.
    fillPending = false;
    Core().device->backend().UploadRows(*this, bands);
    memoryNewer = false;
    gpuNewer = true;
    blank = false;
    filled = false;
    return true;
}

void Surface::MarkGpuWritten()
{
    // Without a GPU the bytes in memory are the only copy, so the flags must not claim a newer one
    // elsewhere.
    if (!Core().device->backend().UsesGpu()) return;
    version = ++g_lastVersion;
    contentsKeyed = false;
    gpuNewer = true;
    memoryNewer = false;
    blank = false;
    filled = false;
    DropMemory();
}

void Surface::MarkGpuWrittenAs(uint64_t contents)
{
    MarkGpuWritten();
    if (!Core().device->backend().UsesGpu()) return;
    // The top bit keeps content keys apart from counted versions, which start at 1 and go up by
    // one: contents 5 becomes 0x8000000000000005. Surfaces given the same contents value get equal
    // versions.
    version = contents | 1ull << 63;
    contentsKeyed = true;
}

void Surface::Wipe()
{
    if (core.device) core.device->BeforeWrite(*this);
    version = ++g_lastVersion;
    contentsKeyed = false;
    // The wipe replaces the whole surface, so an earlier fill must not be carried out after it.
    fillPending = false;
    // Fresh zero pages: nothing is walked, nothing stays resident.
    bytes = MemoryOptional() ? PixelBytes() : PixelBytes(static_cast<size_t>(pitch) * height);
    memoryNewer = true;
    gpuNewer = false;
    blank = true;
    filled = false;
}

// Tells whether the bytes may be freed while the GPU holds the picture. That takes a texture level
// that has not been read back after a drop, is neither a target nor dynamic, and has a format that
// comes back from the GPU unchanged.
bool Surface::MemoryOptional() const
{
    if (!container || keepMemory) return false;
    if (pool != D3DPOOL_MANAGED && pool != D3DPOOL_DEFAULT) return false;
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC)) return false;
    Device* device = container->core.device;
    return RoundTripsArgb(format) && device && device->backend().UsesGpu();
}

void Surface::DropMemory()
{
    // Only a picture the GPU holds whole: not while locked or handed to GDI,
    // not one newer in memory, and a blank one costs nothing anyway.
    if (MemoryDropped() || locked || memoryNewer || blank || !MemoryOptional()) return;
    bytes = PixelBytes();
    // Makes the next SyncToMemory download the picture instead of taking the newly allocated zeros
    // for it.
    gpuNewer = true;
}

// Answers from the blank and filled flags without reading the surface's pixels, so false can also
// mean not known. px must point to one whole pixel in this surface's format.
bool Surface::HoldsOnly(const uint8_t* px) const
{
    if (locked || gpuNewer) return false;
    const UINT bpp = BytesPerPixel(format);
    if (blank) return std::all_of(px, px + bpp, [](uint8_t b) { return b == 0; });
    return filled && std::memcmp(fill, px, bpp) == 0;
}

// ---- textures ----

Texture::Texture(Device* device, UINT w, UINT h, UINT levelCount, DWORD u, D3DFORMAT f, D3DPOOL p) : format(f)
{
    core.device = device;
    core.pool = p;
    core.usage = u;
    // Levels in the default pool can be locked only if the texture is dynamic; other pools need no
    // such flag.
    bool lockable = p != D3DPOOL_DEFAULT || (u & D3DUSAGE_DYNAMIC);
    for (UINT i = 0; i < levelCount; ++i) {
        levels.push_back(std::make_unique<Surface>(device, this, w, h, f, p, u, lockable));
        levels.back()->core.device = device;
        core.memoryBytes += levels.back()->bytes.size();
        // Each level halves the one before, rounding down and stopping at 1: 5 x 3 is followed by
        // 2 x 1, then 1 x 1.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
}

Texture::~Texture() = default;

ULONG Texture::AddRef() { return ++core.publicRefs; }

ULONG Texture::Release() { return release_public(this, core); }

void Texture::Bind() { ++core.bindRefs; }

void Texture::Unbind() { release_binding(this, core); }

HRESULT Texture::GetDevice(IDirect3DDevice9** out) { return device_of(core, out); }

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    return levels[level]->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    // The reference is taken on the texture, and the surface's Release gives it back there, so the
    // texture outlives a level the caller still holds.
    AddRef();
    *out = levels[level].get();
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    return levels[level]->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level)
{
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    return levels[level]->UnlockRect();
}

// ---- buffers ----

Buffer::Buffer(Device* device, bool index, UINT length, DWORD u, DWORD fvf_, D3DFORMAT f, D3DPOOL p)
    : isIndex(index), fvf(fvf_), format(f), bytes(length, 0)
{
    core.device = device;
    core.pool = p;
    core.usage = u;
    core.memoryBytes = length;
}

Buffer::~Buffer() = default;

ULONG Buffer::AddRef() { return ++core.publicRefs; }

ULONG Buffer::Release() { return release_public(this, core); }

void Buffer::Bind() { ++core.bindRefs; }

void Buffer::Unbind() { release_binding(this, core); }

HRESULT Buffer::GetDevice(IDirect3DDevice9** out) { return device_of(core, out); }

HRESULT Buffer::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    // Size 0 is not checked further and stands for the rest of the buffer. Comparing with the
    // remainder avoids overflow in offset + size: in 100 bytes, offset 60 leaves 40, so size 50 is
    // refused and 40 passes.
    if (offset > bytes.size() || (size && size > bytes.size() - offset)) return D3DERR_INVALIDCALL;
    if (flags & D3DLOCK_DISCARD) {
        if (!(core.usage & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
    }
    // Unlike surfaces, buffers may be locked again while locked; each Lock needs its own Unlock.
    ++lockCount;
    *data = bytes.data() + offset;
    return D3D_OK;
}

HRESULT Buffer::Unlock()
{
    if (lockCount == 0) return D3DERR_INVALIDCALL;
    --lockCount;
    return D3D_OK;
}

HRESULT Buffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    // A buffer answers only the overload of its own kind, as vertex and index buffers share this
    // class.
    if (!desc || isIndex) return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, core.usage, core.pool, static_cast<UINT>(bytes.size()), fvf};
    return D3D_OK;
}

HRESULT Buffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc || !isIndex) return D3DERR_INVALIDCALL;
    *desc = {format, D3DRTYPE_INDEXBUFFER, core.usage, core.pool, static_cast<UINT>(bytes.size())};
    return D3D_OK;
}

// ---- vertex declarations ----

VertexDeclaration::VertexDeclaration(const D3DVERTEXELEMENT9* e)
{
    // Copies up to and including the end marker, stream 0xFF, and reads no further, as the
    // caller's array may stop there. The loop bound limits the reading when no marker turns up.
    for (int i = 0; i < MAXD3DDECLLENGTH; ++i) {
        elements.push_back(e[i]);
        if (e[i].Stream == 0xFF) break;
    }
    // Guarantees that the stored list ends with a marker, which GetDeclaration copies out and
    // includes in its count.
    if (elements.empty() || elements.back().Stream != 0xFF) elements.push_back(D3DVERTEXELEMENT9 D3DDECL_END());
}

HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count)
{
    if (!count) return D3DERR_INVALIDCALL;
    // The caller's array must hold all elements with the end marker; its room is not passed in.
    // Calling with a null out first yields the count needed.
    if (out) std::memcpy(out, elements.data(), elements.size() * sizeof(D3DVERTEXELEMENT9));
    *count = static_cast<UINT>(elements.size());
    return D3D_OK;
}

}  // namespace shim::d3d9
