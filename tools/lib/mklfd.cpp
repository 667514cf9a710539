// The LFD maker: sheets built by the engine on the in-memory device.
#include "tools/lib/mklfd.h"

#include "d3d9_shim.h"
#include "engine/cfont.h"
#include "engine/cfontmgr.h"
#include "engine/cfontsheet.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"
#include "tools/lib/fuzz_targets.h"
#include "tools/lib/lag_writer.h"
#include "tools/lib/lfd_writer.h"

#include <cstdio>
#include <cstring>

namespace sd = shim::d3d9;

namespace {

// The device and managers of one build, torn down in reverse.
struct MemoryEngine {
    // The null defaults matter: the destructor tests or deletes these pointers, so an open that
    // stopped halfway can still be torn down.
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    CTextureMgr* textures = nullptr;
    CFontMgr* fonts = nullptr;
    // The globals that open replaced, kept so that the destructor can put them back for whatever
    // runs next in the process.
    CTextureMgr* previousTextures = nullptr;
    IDirect3DDevice9* previousDevice = nullptr;
    AdapterFormatReport savedFormats{};
    // On failure nothing is undone here. The caller returns and the destructor releases what
    // exists; textures being null tells it that the globals were not swapped yet.
    bool open(std::string& error)
    {
        // Chosen before the first Direct3D call and cleared last in the destructor, so the whole
        // life of the device falls under one backend.
        sd::SetBackend(sd::Backend::Null);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 64;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &dev) != D3D_OK) {
            error = "mklfd: the in-memory device did not start";
            return false;
        }
        // The format list is global state, so it is saved before being cut to one entry. A8R8G8B8
        // is the one format sheet_picture can read back.
        savedFormats = g_AdapterInfo.formats;
        g_AdapterInfo.formats.textureFormatCount = 1;
        g_AdapterInfo.formats.textureFormats[0] = D3DFMT_A8R8G8B8;
        textures = new CTextureMgr(dev);
        fonts = new CFontMgr(dev);
        // The swap comes after both managers exist, so the old pointers are read before anything
        // is overwritten.
        previousTextures = g_pTextureMgr;
        previousDevice = g_pDevice;
        g_pTextureMgr = textures;
        g_pDevice = dev;
        return true;
    }
    // The globals go back first, before the objects they point to are destroyed. Then fonts,
    // textures, device and Direct3D go in the reverse order of their making, as the managers were
    // built on the device.
    ~MemoryEngine()
    {
        if (textures) {
            g_pTextureMgr = previousTextures;
            g_pDevice = previousDevice;
            g_AdapterInfo.formats = savedFormats;
        }
        delete fonts;
        delete textures;
        if (dev)
            dev->Release();
        if (d3d)
            d3d->Release();
        sd::ClearBackendChoice();
    }
};

// Copies a locked sheet into tightly packed RGBA. Returns false for a null sheet, a failed lock or
// another pixel format, and leaves out untouched in those cases.
bool sheet_picture(CTexture* t, image_rgba& out)
{
    void* bits = nullptr;
    uint32_t pitch = 0, w = 0, h = 0;
    D3DFORMAT f = D3DFMT_UNKNOWN;
    if (!t || !t->Lock(nullptr, &bits, &pitch, &w, &h, &f))
        return false;
    const bool argb = f == D3DFMT_A8R8G8B8;
    if (argb) {
        out.w = w;
        out.h = h;
        out.rgba.assign(size_t(w) * h * 4, 0);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t p = 0;
                // Rows are found by pitch, which may be larger than w * 4, while the output has no
                // padding. memcpy reads the pixel without relying on alignment.
                std::memcpy(&p, static_cast<uint8_t*>(bits) + size_t(y) * pitch + size_t(x) * 4, 4);
                uint8_t* o = &out.rgba[(size_t(y) * w + x) * 4];
                // The pixel value holds alpha in its top byte, so 0x80FF4020 becomes the bytes FF,
                // 40, 20, 80.
                o[0] = uint8_t(p >> 16);
                o[1] = uint8_t(p >> 8);
                o[2] = uint8_t(p);
                o[3] = uint8_t(p >> 24);
            }
    }
    // Reached for the wrong format too, so that a successful lock is paired with an unlock.
    t->Unlock();
    return argb;
}

}  // namespace

bool mklfd_build(const mklfd_options& options, mklfd_result& out, std::string& error)
{
    if (options.size < 1 || options.size > 255) {
        error = "mklfd: the font size must be 1 to 255";
        return false;
    }
    // Two digits are enough because a text takes at most 31 sheets; 13 + 2 gives the 15 bytes a
    // sheet name may have.
    if (options.sheetBase.empty() || options.sheetBase.size() > 13) {
        error = "mklfd: the sheet name base must be 1 to 13 bytes (two digits follow)";
        return false;
    }
    // Declared before the font and the sheet, so its destructor runs after the explicit releases
    // at the end of the function. An early return also restores the globals through it.
    MemoryEngine engine;
    if (!engine.open(error))
        return false;
    CFont* font = engine.fonts->Create(options.face.c_str(), static_cast<uint32_t>(options.size), false, false);
    if (!font) {
        error = "mklfd: the font \"" + options.face + "\" could not be made";
        return false;
    }
    CBaseFontSheet* sheet = new CBaseFontSheet(engine.textures);
    const bool built = sheet->Build(options.text.c_str(), font, options.smooth);
    bool ok = built;
    if (!built)
        error = "mklfd: the text does not fit on 31 sheets of the device's largest size";
    // Clears results of an earlier call even when the build failed. The returns above leave out as
    // the caller passed it.
    out = mklfd_result{};
    if (ok) {
        out.image.fontSize = sheet->fontSize;
        out.image.sheetWidth = sheet->sheetWidth;
        out.image.sheetHeight = sheet->sheetHeight;
        // The index table has a fixed number of entries, while the records are copied only up to
        // the glyph count. Both are copies, because the sheet is released below.
        out.image.glyphIndex.assign(sheet->glyphIndex, sheet->glyphIndex + LFD_INDEX_ENTRIES);
        out.image.records.assign(sheet->glyphRecords, sheet->glyphRecords + sheet->glyphCount);
        // Names and pictures are added in pairs, so sheetNames[s] belongs to sheets[s];
        // mklfd_write relies on that. The first sheet that cannot be read ends the loop.
        for (int32_t s = 0; ok && s < sheet->sheetCount; ++s) {
            char name[32];
            // With the base "seed", sheet 0 is named "seed00" and sheet 12 "seed12".
            std::snprintf(name, sizeof name, "%s%02d", options.sheetBase.c_str(), static_cast<int>(s));
            out.image.sheetNames.push_back(name);
            out.sheets.emplace_back();
            if (!sheet_picture(sheet->sheets[s], out.sheets.back())) {
                error = "mklfd: a sheet could not be read back";
                ok = false;
            }
        }
    }
    // Both must be released while the engine's managers and device still exist.
    sheet->Release();
    font->Release();
    // lfd_write is skipped after a failure, which keeps the earlier message in error.
    return ok && lfd_write(out.image, out.lfd, error);
}

bool mklfd_write(const mklfd_result& result, const std::string& lfdPath, const std::string& dir,
                 const std::string& lagPath, std::string& error)
{
    // A LAG path takes priority: dir is then ignored and no PNG is written.
    if (!lagPath.empty()) {
        std::vector<lag_item> items;
        for (size_t s = 0; s < result.sheets.size(); ++s) {
            const image_rgba& img = result.sheets[s];
            bytes_t bgra(img.rgba.size());
            // Swaps red and blue back, since the pictures are RGBA and the packer takes BGRA. The
            // p + 3 bound keeps the loop inside the buffer.
            for (size_t p = 0; p + 3 < bgra.size(); p += 4) {
                bgra[p] = img.rgba[p + 2];
                bgra[p + 1] = img.rgba[p + 1];
                bgra[p + 2] = img.rgba[p];
                bgra[p + 3] = img.rgba[p + 3];
            }
            lag_item item;
            item.name = result.image.sheetNames[s];
            item.width = img.w;
            item.height = img.h;
            // The same number goes into the item and the pixel conversion, so the entry's format
            // matches its bytes. Change it in one place only.
            item.format = 5;
            item.pixels = lag_pixels_from_bgra(bgra, img.w, img.h, item.format);
            items.push_back(std::move(item));
        }
        bytes_t lag;
        if (!lag_write(items, lag, error))
            return false;
        if (!tool_write_file(lagPath, lag)) {
            error = "mklfd: cannot write " + lagPath;
            return false;
        }
    } else {
        for (size_t s = 0; s < result.sheets.size(); ++s) {
            // An empty dir gives a bare name such as "seed00.png", without a leading slash that
            // would point to the root.
            const std::string file = (dir.empty() ? std::string() : dir + "/") + result.image.sheetNames[s] + ".png";
            if (!png_write(file, result.sheets[s], error))
                return false;
        }
    }
    // The LFD is written after its sheets, so a failure above returns before lfdPath is touched.
    // PNG files already written stay on disk.
    if (!tool_write_file(lfdPath, result.lfd)) {
        error = "mklfd: cannot write " + lfdPath;
        return false;
    }
    return true;
}

// Seeds of the lfd fuzz target: LFD files of two small texts in two sizes.
std::vector<bytes_t> lfd_seeds_made()
{
    std::vector<bytes_t> out;
    struct Seed {
        const char* text;
        int size;
    };
    const Seed seeds[] = {{"BA\x82\xa0\x88\x9f", 16}, {"0123456789ABCDEF", 40}};
    for (const Seed& s : seeds) {
        mklfd_options options;
        options.text = s.text;
        options.size = s.size;
        options.sheetBase = "seed";
        mklfd_result result;
        std::string error;
        // A text that cannot be built is left out and its message dropped, so the list may hold
        // fewer files than there are seeds.
        if (mklfd_build(options, result, error))
            out.push_back(result.lfd);
    }
    return out;
}
