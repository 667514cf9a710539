// CSheet: a picture larger than one texture, cut into 256 x 256 tiles (one
// offscreen texture each) and drawn as screen quads through the Game class,
// placed, scaled or turned together. CSheetMgr creates sheets from a file,
// memory or a LAG archive entry and shares the ones made from the same file
// or entry (g_pSheetMgr).
#pragma once

#include "engine/cbasemgr.h"
#include "engine/cdeviceobject.h"
#include "platform/game_quad.h"

#include <cstdint>

class CTexture;

constexpr int32_t SHEET_TILE_SIZE = 256;

struct SheetTile {
    int32_t x, y;           // place in the picture (multiples of 256)
    int32_t width, height;  // part covered by the picture: 256, less at the right and bottom edges
    CTexture* texture;      // one reference; null when the tile's texture could not be made
    // Corners top-left, top-right, bottom-right, bottom-left; SetVertices
    // writes x, y and the colour, DrawTiles the rest.
    QuadVertex corners[4];
};

class CSheet : public CDeviceObject {
public:
    explicit CSheet(CBaseMgr* manager) : CDeviceObject(manager) {}
    ~CSheet() override;

    void OnLostDevice() override {}
    void OnResetDevice() override {}

    virtual void SetVertices(float x, float y, uint32_t colour);
    virtual void DrawTiles();
    // Cuts the image file in memory into tiles. False when the data is not
    // a picture or when a tile's texture or pixels cannot be made (no
    // picture with holes is reported as loaded).
    virtual bool Load(const void* data, uint32_t size, uint32_t formatKind, D3DCOLOR colourKey);
    virtual bool CreateFromFile(const char* path, uint32_t formatKind, D3DCOLOR colourKey);
    virtual bool CreateFromMemory(const void* data, uint32_t size, uint32_t formatKind, D3DCOLOR colourKey);
    virtual bool CreateFromLAG(const char* archive, const char* entry, uint32_t formatKind);
    virtual int32_t GetWidth() { return width; }
    virtual int32_t GetHeight() { return height; }
    virtual void Draw(float x, float y, uint32_t colour);
    // Scaled about the picture's centre moved by (cx, cy).
    virtual void DrawScale(float x, float y, float scale, uint32_t colour, float cx, float cy);
    // Turned about (x + cx, y + cy); a positive angle turns clockwise.
    virtual void DrawRotate(float x, float y, int32_t angle, uint32_t colour, float cx, float cy);
    virtual void DrawRotateScale(float x, float y, int32_t angle, float scale, uint32_t colour, float cx, float cy);

    SheetTile** tiles = nullptr;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t width = 0;
    int32_t height = 0;

private:
    void FreeTiles();
    // Every corner (X, Y) becomes move(X, Y).
    template <typename Move>
    void MoveCorners(Move move);
};

class CSheetMgr : public CBaseMgr {
public:
    using CBaseMgr::CBaseMgr;

    // The listed sheet of that name (letter case aside) with one more
    // reference; null when none.
    virtual CSheet* Find(const char* name);
    virtual CSheet* CreateFromFile(const char* path, uint32_t formatKind, D3DCOLOR colourKey);
    // Never shared: the sheet stays unnamed.
    virtual CSheet* CreateFromMemory(const void* data, uint32_t size, uint32_t formatKind, D3DCOLOR colourKey);
    // Shared under "full path[entry]".
    virtual CSheet* CreateFromLAG(const char* archive, const char* entry, uint32_t formatKind);
};
