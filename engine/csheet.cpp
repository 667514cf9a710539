// Sheets: pictures cut into 256 x 256 tiles, and their manager.
#include "engine/csheet.h"

#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "engine/lag_loader.h"
#include "engine/sin_table.h"
#include "platform/engine_lock.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/log.h"

#include <d3dx9tex.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Splits a picture into a grid of tile textures and draws the grid as one image. The creation
// methods all end in Load, which sizes the grid, makes a texture for each tile and decodes that
// tile's part of the picture into it. A draw first has SetVertices place the corners of every
// tile, then optionally moves them around a pivot, and finally has DrawTiles submit one quad per
// tile. The manager shares sheets made from files and archives by name, handing out a counted
// reference each time.
constexpr const char kReadFailed[] = "ファイルの読み込みに失敗しました";

}  // namespace

CSheet::~CSheet()
{
    FreeTiles();
}

// Copes with a half-built grid, where rows or textures may be null, because Load calls it after a
// failed allocation. It walks the grid by rows and columns, so those must still hold the values
// the grid was allocated with. Clearing tiles makes a second call harmless.
void CSheet::FreeTiles()
{
    if (!tiles)
        return;
    for (int32_t r = 0; r < rows; ++r) {
        if (!tiles[r])
            continue;
        for (int32_t c = 0; c < columns; ++c) {
            if (CTexture*& t = tiles[r][c].texture) {
                // The same lock that Load holds while it has the texture manager create a tile's
                // texture.
                CriticalSectionGuard guard(g_TextureMgrLock);
                t->Release();
                t = nullptr;
            }
        }
    }
    EngineLockGuard lock;
    for (int32_t r = 0; r < rows; ++r)
        delete[] tiles[r];
    delete[] tiles;
    tiles = nullptr;
}

bool CSheet::Load(const void* data, uint32_t size, uint32_t formatKind, D3DCOLOR colourKey)
{
    D3DXIMAGE_INFO info{};
    const HRESULT hr = data ? D3DXGetImageInfoFromFileInMemory(data, size, &info) : D3DERR_INVALIDCALL;
    if (FAILED(hr)) {
        HtmlLogRed("%s [ %s ]", kReadFailed, GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    HtmlLogPrint("[ %u x %u ] : {", info.Width, info.Height);
    HtmlLogBreak();
    // Must come before the new dimensions are stored, since the old grid is freed by the old ones.
    // A picture whose header cannot be read has already returned above, so it leaves the present
    // tiles untouched.
    FreeTiles();
    width = static_cast<int32_t>(info.Width);
    height = static_cast<int32_t>(info.Height);
    // Rounds up so that a partial tile still gets a cell: a 600 x 300 picture gives (600 + 255) /
    // 256 = 3 columns and (300 + 255) / 256 = 2 rows.
    columns = (width + SHEET_TILE_SIZE - 1) / SHEET_TILE_SIZE;
    rows = (height + SHEET_TILE_SIZE - 1) / SHEET_TILE_SIZE;
    {
        EngineLockGuard lock;
        // The trailing parentheses zero the row pointers, so FreeTiles can run safely if a later
        // row fails to allocate.
        tiles = new (std::nothrow) SheetTile*[rows]();
        for (int32_t r = 0; tiles && r < rows; ++r)
            tiles[r] = new (std::nothrow) SheetTile[columns]();
    }
    bool complete = tiles != nullptr;
    for (int32_t r = 0; complete && r < rows; ++r)
        complete = tiles[r] != nullptr;
    if (!complete) {
        HtmlLogRed("タイルの確保に失敗しました");
        HtmlLogBreak();
        FreeTiles();
        columns = rows = width = height = 0;
        return false;
    }
    int number = 0;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c, ++number) {
            SheetTile& tile = tiles[r][c];
            HtmlLogPrint("　");
            {
                CriticalSectionGuard guard(g_TextureMgrLock);
                tile.texture = g_pTextureMgr ? g_pTextureMgr->CreateOffscreen(SHEET_TILE_SIZE, SHEET_TILE_SIZE, formatKind)
                                             : nullptr;
            }
            tile.x = SHEET_TILE_SIZE * c;
            tile.y = SHEET_TILE_SIZE * r;
            // Tiles at the right and bottom edges keep only what remains. In the 600 x 300 picture
            // the last tile starts at (512, 256) and is 88 x 44, though its texture is requested
            // at full tile size.
            tile.width = std::min(width - tile.x, SHEET_TILE_SIZE);
            tile.height = std::min(height - tile.y, SHEET_TILE_SIZE);
            // A tile without texture or pixels leaves a hole: the load fails.
            bool filled = false;
            if (tile.texture) {
                IDirect3DSurface9* surface = nullptr;
                tile.texture->GetWorkSurface(&surface);
                if (surface) {
                    // The source rectangle selects the tile's area of the picture and the target
                    // starts at the texture's corner. Both have the same size, so nothing is
                    // scaled. The whole file is passed in again for every tile.
                    const RECT src{tile.x, tile.y, tile.x + tile.width, tile.y + tile.height};
                    const RECT dst{0, 0, tile.width, tile.height};
                    filled = SUCCEEDED(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, &dst, data, size, &src,
                                                                       D3DX_FILTER_TRIANGLE, colourKey, nullptr));
                    surface->Release();
                }
                tile.texture->UpdateTexture();
            }
            if (!filled) {
                HtmlLogRed("SheetNo.%02d の生成に失敗しました", number);
                HtmlLogBreak();
                complete = false;
                // Carries on so that every failing tile is logged. The grid stays allocated
                // although Load returns false; the next Load or the destructor frees it.
                continue;
            }
            HtmlLogPrint("　SheetNo.%02d : (%4d, %4d) - (%4d, %4d)", number, tile.x, tile.y, tile.width, tile.height);
            HtmlLogBreak();
        }
    }
    return complete;
}

bool CSheet::CreateFromFile(const char* path, uint32_t formatKind, D3DCOLOR colourKey)
{
    HtmlLogBlue("CSheet::CreateFromFile");
    HtmlLogPrint(" : [ %s ] : ", path ? path : "");
    void* data = nullptr;
    uint32_t size = 0;
    if (!path || !LoadFileData(path, &data, &size)) {
        HtmlLogRed("%s", kReadFailed);
        HtmlLogBreak();
        return false;
    }
    // Load keeps no pointer into the file data, so it can be freed straight afterwards on either
    // outcome.
    const bool ok = Load(data, size, formatKind, colourKey);
    {
        EngineLockGuard lock;
        FreeAllocated(data);
    }
    if (ok) {
        HtmlLogGreen("Success!");
        HtmlLogBreak();
    }
    return ok;
}

bool CSheet::CreateFromMemory(const void* data, uint32_t size, uint32_t formatKind, D3DCOLOR colourKey)
{
    HtmlLogBlue("CSheet::CreateFromMemory");
    const bool ok = Load(data, size, formatKind, colourKey);
    if (ok) {
        HtmlLogGreen("Success!");
        HtmlLogBreak();
    }
    return ok;
}

bool CSheet::CreateFromLAG(const char* archive, const char* entry, uint32_t formatKind)
{
    HtmlLogBlue("CSheet::CreateFromLAG");
    HtmlLogPrint(": [ %s / %s ] : ", archive ? archive : "", entry ? entry : "");
    // The loader supplies the buffer that Load reads, so it has to stay in scope until Load has
    // returned. Its Load reports failure as an error text and success as null.
    CLagLoader loader;
    if (const char* error = loader.Load(archive, entry)) {
        HtmlLogRed("%s [ %s ]", kReadFailed, error);
        HtmlLogBreak();
        return false;
    }
    // A colour key of 0 turns colour keying off in D3DX.
    const bool ok = Load(loader.GetBuffer(), loader.GetDataSize(), formatKind, 0);
    if (ok) {
        HtmlLogGreen("Success!");
        HtmlLogBreak();
    }
    return ok;
}

// Recomputes every corner from the tile's position in the picture, so the scaling or rotation of
// an earlier draw never accumulates. Corners run top left, top right, bottom right, bottom left;
// DrawTiles lists its texture coordinates in the same order. With x = 10, a tile at 256 that is 88
// wide spans 266 to 354.
void CSheet::SetVertices(float x, float y, uint32_t colour)
{
    for (int32_t r = 0; tiles && r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            SheetTile& t = tiles[r][c];
            const float px = static_cast<float>(t.x) + x, py = static_cast<float>(t.y) + y;
            const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
            const float xs[4] = {px, px + w, px + w, px}, ys[4] = {py, py, py + h, py + h};
            for (int i = 0; i < 4; ++i) {
                t.corners[i].x = xs[i];
                t.corners[i].y = ys[i];
                t.corners[i].colour = colour;
            }
        }
    }
}

void CSheet::DrawTiles()
{
    if (!tiles)
        return;
    const float texel = g_pTextureMgr ? g_pTextureMgr->texelOffset : 0.0f;
    if (IDirect3DDevice9* device = GetDevice())
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            SheetTile& t = tiles[r][c];
            if (!t.texture)
                continue;
            const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
            // Coordinates count texels of this tile, not fractions of the texture, and are pulled
            // in by the manager's offset at both ends: width 88 and offset 0.5 give 0.5 to 87.5.
            // Stopping at the tile's own width keeps the unfilled rest of an edge texture out of
            // the picture.
            const float us[4] = {texel, w - texel, w - texel, texel}, vs[4] = {texel, texel, h - texel, h - texel};
            QuadVertex quad[4];
            for (int i = 0; i < 4; ++i) {
                quad[i] = QuadVertex{};
                quad[i].x = t.corners[i].x;
                quad[i].y = t.corners[i].y;
                // D3DFVF_XYZRHW positions are already in screen space, so Direct3D applies no
                // transform; an rhw of 1 means no perspective.
                quad[i].rhw = 1.0f;
                quad[i].colour = t.corners[i].colour;
                quad[i].u = us[i];
                quad[i].v = vs[i];
            }
            Game::DrawQuad(quad, &t.texture);
        }
    }
}

// Applies one function to the corners of all tiles, editing x and y in place. Because neighbouring
// tiles get the same mapping, their common edges stay together.
template <typename Move>
void CSheet::MoveCorners(Move move)
{
    for (int32_t r = 0; tiles && r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            for (QuadVertex& v : tiles[r][c].corners)
                move(v.x, v.y);
}

void CSheet::Draw(float x, float y, uint32_t colour)
{
    SetVertices(x, y, colour);
    DrawTiles();
}

void CSheet::DrawScale(float x, float y, float scale, uint32_t colour, float cx, float cy)
{
    SetVertices(x, y, colour);
    // The pivot is the picture's centre shifted by (cx, cy); the halves are integer divisions, so
    // width 601 gives 300. For x = 100, width 600, cx = 0 and scale 2 the pivot is 400, and the
    // edges at 100 and 700 move to -200 and 1000.
    const float px = x + static_cast<float>(width / 2) + cx, py = y + static_cast<float>(height / 2) + cy;
    MoveCorners([&](float& vx, float& vy) {
        vx = (vx - px) * scale + px;
        vy = (vy - py) * scale + py;
    });
    DrawTiles();
}

void CSheet::DrawRotate(float x, float y, int32_t angle, uint32_t colour, float cx, float cy)
{
    DrawRotateScale(x, y, angle, 1.0f, colour, cx, cy);
}

void CSheet::DrawRotateScale(float x, float y, int32_t angle, float scale, uint32_t colour, float cx, float cy)
{
    SetVertices(x, y, colour);
    // Here the pivot is measured from the picture's top left corner, not from its centre as in
    // DrawScale. Turning about the centre takes half the width and height as cx and cy.
    const float px = x + cx, py = y + cy;
    const float sn = SinOfAngle(angle), cs = CosOfAngle(angle);
    MoveCorners([&](float& vx, float& vy) {
        // Both offsets are taken before vx is overwritten, because the new vy needs the old dx.
        // With sine 1 and cosine 0, an offset of (10, 0) becomes (0, 10), which is clockwise on a
        // screen whose y runs down.
        const float dx = vx - px, dy = vy - py;
        vx = (cs * dx - sn * dy) * scale + px;
        vy = (cs * dy + sn * dx) * scale + py;
    });
    DrawTiles();
}

// ---- CSheetMgr ----

CSheet* CSheetMgr::Find(const char* name)
{
    // Both names go through UpperPathSjis before the comparison, so differences in letter case do
    // not matter. A name that cannot be converted matches nothing.
    char wanted[MAX_PATH], other[MAX_PATH];
    if (!name || !*name || !UpperPathSjis(wanted, sizeof wanted, name))
        return nullptr;
    for (CBaseObject* o = head; o; o = o->next) {
        // Unnamed sheets, such as those made from memory, are passed over. A match gains a
        // reference, so the caller must release it just like a newly created sheet.
        if (o->name[0] && UpperPathSjis(other, sizeof other, o->name) && std::strcmp(wanted, other) == 0) {
            o->AddRef();
            return static_cast<CSheet*>(o);
        }
    }
    return nullptr;
}

namespace {

// Shared by the three creation methods, which differ in the load step they pass in. The result is
// a finished sheet that the caller owns, or null with the failed object already released.
template <typename Create>
CSheet* make_sheet(CSheetMgr* mgr, const char* name, Create create)
{
    CSheet* sheet = nullptr;
    {
        EngineLockGuard lock;
        sheet = new (std::nothrow) CSheet(mgr);
    }
    if (!sheet)
        return nullptr;
    if (!create(sheet)) {
        sheet->Release();
        return nullptr;
    }
    // The name is set only after loading succeeds, so Find cannot return a sheet by this name
    // while it is still incomplete.
    if (name)
        sheet->SetName(name);
    return sheet;
}

}  // namespace

CSheet* CSheetMgr::CreateFromFile(const char* path, uint32_t formatKind, D3DCOLOR colourKey)
{
    char full[MAX_PATH];
    if (!path || !ResolveFilePath(full, path))
        return nullptr;
    // The resolved path alone is the key: a sheet found here is returned as it was first loaded,
    // whatever format or colour key this call asks for.
    if (CSheet* shared = Find(full))
        return shared;
    return make_sheet(this, full, [&](CSheet* s) { return s->CreateFromFile(path, formatKind, colourKey); });
}

CSheet* CSheetMgr::CreateFromMemory(const void* data, uint32_t size, uint32_t formatKind, D3DCOLOR colourKey)
{
    return make_sheet(this, nullptr, [&](CSheet* s) { return s->CreateFromMemory(data, size, formatKind, colourKey); });
}

CSheet* CSheetMgr::CreateFromLAG(const char* archive, const char* entry, uint32_t formatKind)
{
    char full[MAX_PATH];
    if (!archive || !entry || !ResolveFilePath(full, archive))
        return nullptr;
    char cacheName[MAX_PATH * 2];
    // The entry name is part of the key, so two pictures from one archive remain separate sheets,
    // for example data.lag[a] and data.lag[b].
    std::snprintf(cacheName, sizeof cacheName, "%s[%s]", full, entry);
    if (CSheet* shared = Find(cacheName))
        return shared;
    return make_sheet(this, cacheName, [&](CSheet* s) { return s->CreateFromLAG(full, entry, formatKind); });
}
