// CTextureMgr: the creators of textures, their names, and sharing of
// textures loaded from the same file.
#include "engine/ctexturemgr.h"

#include <cstdio>
#include <cstring>

#include "platform/file_layer.h"
#include "platform/game3d.h"

namespace {

// Runs the texture's own creation; on failure the texture dies and null is
// answered, on success it gets its name.
template <typename Create>
CTexture* make(CTextureMgr* mgr, const char* name, Create create)
{
    auto* t = new CTexture(mgr);
    if (!create(t)) {
        t->Release();
        return nullptr;
    }
    // The name is set after creation succeeds, and a null name skips the step, as for pictures
    // from memory or bands. What is set here is what FindShared compares later.
    if (name) t->SetName(name);
    return t;
}

const char* kind_format_name(uint32_t kind)
{
    return Game3D::GetFormatName(Game3D::GetFormat(static_cast<FormatKind>(kind), D3DFMT_UNKNOWN));
}

}  // namespace

CTexture* CTextureMgr::FindShared(const char* name)
{
    char wanted[MAX_PATH], other[MAX_PATH];
    if (!UpperPathSjis(wanted, sizeof wanted, name)) return nullptr;
    for (CBaseObject* o = head; o; o = o->next) {
        if (UpperPathSjis(other, sizeof other, o->name) && std::strcmp(wanted, other) == 0) {
            // The caller gets a reference of its own and gives it back as it would for a newly
            // made texture. The cast is unchecked, so a listed object whose name matches must be a
            // CTexture.
            o->AddRef();
            return static_cast<CTexture*>(o);
        }
    }
    return nullptr;
}

CTexture* CTextureMgr::CreateOffscreen(uint32_t w, uint32_t h, uint32_t formatKind)
{
    char name[128];
    // This label describes the texture but does not identify it: two requests of the same size and
    // format get equal labels and still make two textures, since FindShared is not asked here.
    std::snprintf(name, sizeof name, "OFFSCREEN [%dx%d] %s", static_cast<int>(w), static_cast<int>(h),
                  kind_format_name(formatKind));
    return make(this, name, [&](CTexture* t) { return t->Create(w, h, formatKind); });
}

CTexture* CTextureMgr::CreateOffscreenEx(uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                         D3DPOOL pool)
{
    char name[128];
    std::snprintf(name, sizeof name, "OFFSCREEN_EX [%dx%d] %s", static_cast<int>(w), static_cast<int>(h),
                  Game3D::GetFormatName(format));
    return make(this, name, [&](CTexture* t) { return t->CreateEx(w, h, levels, usage, format, pool); });
}

CTexture* CTextureMgr::CreateRenderTarget(uint32_t w, uint32_t h, uint32_t formatKind)
{
    char name[128];
    std::snprintf(name, sizeof name, "RENDER_TARGET [%dx%d] %s", static_cast<int>(w), static_cast<int>(h),
                  kind_format_name(formatKind));
    return make(this, name, [&](CTexture* t) { return t->CreateRenderTarget(w, h, formatKind); });
}

CTexture* CTextureMgr::CreateCopy(CTexture* source)
{
    // The test must come before the label, which reads the source's size and format.
    if (!source) return nullptr;
    char name[128];
    std::snprintf(name, sizeof name, "RENDER_TARGET [%dx%d] %s", static_cast<int>(source->width),
                  static_cast<int>(source->height), Game3D::GetFormatName(source->format));
    return make(this, name, [&](CTexture* t) { return t->CreateCopy(source); });
}

CTexture* CTextureMgr::CreateFromLAG(const char* archive, const char* entry, uint32_t formatKind)
{
    char path[MAX_PATH];
    if (!archive || !entry || !ResolveFilePath(path, archive)) return nullptr;
    char name[MAX_PATH];
    // snprintf answers the length it needed, so a name that does not fit is refused instead of
    // cut; cut names of two entries could be equal and share the wrong picture. Archive "A.LAG"
    // with entry "FACE" gives "A.LAG[FACE]".
    if (std::snprintf(name, sizeof name, "%s[%s]", path, entry) >= static_cast<int>(sizeof name)) return nullptr;
    // The key is archive path plus entry. formatKind is no part of it, so a picture already listed
    // comes back in the format it was first made with.
    if (CTexture* shared = FindShared(name)) return shared;
    return make(this, name, [&](CTexture* t) { return t->CreateFromLAG(path, entry, formatKind); });
}

CTexture* CTextureMgr::CreateFromFile(const char* file, uint32_t formatKind, D3DCOLOR colorKey)
{
    char path[MAX_PATH];
    if (!file || !ResolveFilePath(path, file)) return nullptr;
    // The lookup uses the resolved path, so different spellings that resolve to one path share a
    // texture. Neither formatKind nor colorKey is compared.
    if (CTexture* shared = FindShared(path)) return shared;
    return make(this, path, [&](CTexture* t) { return t->CreateFromFile(file, formatKind, colorKey); });
}

CTexture* CTextureMgr::CreateFromMemory(const void* data, uint32_t size, uint32_t formatKind, D3DCOLOR colorKey,
                                        bool defaultPool)
{
    // Without a name there is no key to share by, so each call makes a new texture even for the
    // same data.
    return make(this, nullptr, [&](CTexture* t) { return t->CreateFromMemory(data, size, formatKind, colorKey, defaultPool); });
}

CTexture* CTextureMgr::CreateFromBands(shim::d3d9::PictureBands& bands, uint32_t formatKind)
{
    return make(this, nullptr, [&](CTexture* t) { return t->CreateFromBands(bands, formatKind); });
}
