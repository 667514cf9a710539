// CSprite3D: a 3D triangle list whose vertices carry texture coordinates for
// up to four stages and which binds its own four textures when drawn. Quads,
// rings and bands lie in the plane of an orienting style's right and up axes
// (bands around its front axis); strips run through given points. The
// sprite's own style places the list in the world. CSprite3DMgr creates them
// (g_pSprite3DMgr).
#pragma once

#include "engine/cprimitive3d.h"
#include "engine/csprite2d.h"

#include <cstdint>

class CTexture;

class CSprite3D : public CPrimitive3D {
public:
    explicit CSprite3D(CBaseMgr* manager) : CPrimitive3D(manager) {}
    ~CSprite3D() override;

    void Render() override;
    bool Create(uint32_t vertexCount, uint32_t vertexType) override;

    virtual void AttachTexture(uint32_t stage, CTexture* texture);
    virtual void Draw(const CStyle* style, float x, float y, float z, float w, float h, const SpriteRect* src,
                      uint32_t colour, uint32_t stageCount);
    virtual void DrawRing(const CStyle* style, float x, float y, float z, const SpriteRect* src, float radius1,
                          float radius2, uint32_t colour1, uint32_t colour2, int32_t segments, float vScale,
                          uint32_t stageCount);
    virtual void DrawCylinder(const CStyle* style, float x, float y, float z, const SpriteRect* src, float radius,
                              float height, uint32_t colour, int32_t segments, float vScale, uint32_t stageCount);
    virtual void DrawStripXY(const float* xs, const float* ys, const float* zs, const float* halfWidths,
                             const int32_t* angles, const uint32_t* colours, int32_t count, const SpriteRect& src);
    virtual void DrawStripYZ(const float* xs, const float* ys, const float* zs, const float* halfWidths,
                             const int32_t* angles, const uint32_t* colours, int32_t count, const SpriteRect& src);
    virtual void DrawStripXZ(const float* xs, const float* ys, const float* zs, const float* halfWidths,
                             const int32_t* angles, const uint32_t* colours, int32_t count, const SpriteRect& src);

    CTexture* textures[kSpriteStages] = {};

private:
    enum class StripPlane { XY, YZ, XZ };
    void DrawStrip(StripPlane plane, const float* xs, const float* ys, const float* zs, const float* halfWidths,
                   const int32_t* angles, const uint32_t* colours, int32_t count, const SpriteRect& src);
};

class CSprite3DMgr : public CPrimitive3DBaseMgr {
public:
    using CPrimitive3DBaseMgr::CPrimitive3DBaseMgr;
    virtual CSprite3D* Create(uint32_t vertexCount, uint32_t vertexType);
};
