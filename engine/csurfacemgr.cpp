// CSurfaceMgr: the surface creators and the names they give.
#include "engine/csurfacemgr.h"

#include <cstdio>

#include "platform/file_layer.h"
#include "platform/game3d.h"

namespace {

// Runs one creation on a new surface. A failed surface is dropped through Release(), as it is
// reference counted, and the caller gets null. The name is set only after success, so a failure is
// logged without it.
template <typename Create>
CSurface* make(CSurfaceMgr* mgr, const char* name, Create create)
{
    auto* s = new CSurface(mgr);
    if (!create(s)) {
        s->Release();
        return nullptr;
    }
    s->SetName(name);
    return s;
}

const char* kind_format_name(uint32_t kind)
{
    return Game3D::GetFormatName(Game3D::GetFormat(static_cast<FormatKind>(kind), D3DFMT_UNKNOWN));
}

}  // namespace

CSurface* CSurfaceMgr::CreateOffscreen(uint32_t w, uint32_t h, uint32_t kind)
{
    char name[128];
    // Gives names such as "OFFSCREEN [256x128] " followed by the format's name; snprintf cuts a
    // longer text to fit the buffer.
    std::snprintf(name, sizeof name, "OFFSCREEN [%dx%d] %s", static_cast<int>(w), static_cast<int>(h), kind_format_name(kind));
    return make(this, name, [&](CSurface* s) { return s->Create(w, h, kind); });
}

CSurface* CSurfaceMgr::CreateVram(uint32_t w, uint32_t h, uint32_t kind)
{
    char name[128];
    std::snprintf(name, sizeof name, "OFFSCREEN [%dx%d] %s", static_cast<int>(w), static_cast<int>(h), kind_format_name(kind));
    return make(this, name, [&](CSurface* s) { return s->CreateVram(w, h, kind); });
}

CSurface* CSurfaceMgr::CreateFromFile(const char* file, uint32_t kind)
{
    char path[MAX_PATH];
    // A missing or unresolved file gives null before a surface is made.
    if (!file || !ResolveFilePath(path, file)) return nullptr;
    // The resolved path serves both as the file to load and as the surface's name.
    return make(this, path, [&](CSurface* s) { return s->CreateFromFile(path, kind); });
}

CSurface* CSurfaceMgr::CreateRenderTarget(uint32_t w, uint32_t h, uint32_t kind)
{
    char name[128];
    // The prefix tells render targets from plain surfaces of equal size and format, for example in
    // the destructor's log line.
    std::snprintf(name, sizeof name, "RENDER_TARGET [%dx%d] %s", static_cast<int>(w), static_cast<int>(h),
                  kind_format_name(kind));
    return make(this, name, [&](CSurface* s) { return s->CreateRenderTarget(w, h, kind); });
}

CSurface* CSurfaceMgr::CreateDepthStencil(uint32_t w, uint32_t h, uint32_t kind)
{
    char name[128];
    std::snprintf(name, sizeof name, "DEPTH_STENCIL [%dx%d] %s", static_cast<int>(w), static_cast<int>(h),
                  kind_format_name(kind));
    return make(this, name, [&](CSurface* s) { return s->CreateDepthStencil(w, h, kind); });
}
