// CSprite2D: a 2D triangle list whose vertices carry texture coordinates for
// up to four stages and which binds its own four textures when drawn; its
// draw operations turn quads, rings, bands, triangles and strips into
// triangles. CSprite2DMgr creates them (g_pSprite2DMgr).
#pragma once

#include "engine/cprimitive2d.h"

#include <cstdint>

class CMatrix;
class CTexture;

// A source rectangle in pixels of a texture's source image.
struct SpriteRect {
    float x, y, w, h;
};

constexpr uint32_t kSpriteStages = 4;

class CSprite2D : public CPrimitive2D {
public:
    explicit CSprite2D(CBaseMgr* manager) : CPrimitive2D(manager) {}
    ~CSprite2D() override;

    void Render() override;

    virtual void AttachTexture(uint32_t stage, CTexture* texture);
    virtual void Draw(const SpriteRect& dst, float z, const SpriteRect* src, uint32_t colour,
                      uint32_t stageCount);
    virtual void DrawRotate(const SpriteRect& dst, float z, const SpriteRect* src, uint32_t colour,
                            int32_t angle, uint32_t stageCount, float offsetX, float offsetY);
    virtual void DrawRotateXYZ(const SpriteRect& dst, float z, const SpriteRect* src, uint32_t colour,
                               int32_t angleX, int32_t angleY, int32_t angleZ, uint32_t stageCount);
    virtual void DrawMatrix(const CMatrix* matrix, const SpriteRect* src, uint32_t colour,
                            uint32_t stageCount);
    virtual void DrawRing(float cx, float cy, float z, const SpriteRect* src, float radius1,
                          float radius2, uint32_t colour1, uint32_t colour2, int32_t segments,
                          float vScale, uint32_t stageCount);
    virtual void DrawRingRotate(float cx, float cy, float z, const SpriteRect* src, float radius1,
                                float radius2, uint32_t colour1, uint32_t colour2, int32_t segments,
                                int32_t startAngle, float vScale, uint32_t stageCount);
    virtual void DrawRingRotateXYZ(float cx, float cy, float z, const SpriteRect* src, float radius1,
                                   float radius2, uint32_t colour1, uint32_t colour2,
                                   int32_t segments, int32_t angleX, int32_t angleY, int32_t angleZ,
                                   float vScale, uint32_t stageCount);
    virtual void DrawCylinder(float cx, float cy, float z, const SpriteRect* src, float radius,
                              float height, uint32_t colour, int32_t segments, float vScale,
                              uint32_t stageCount);
    virtual void DrawCylinderRotate(float cx, float cy, float z, const SpriteRect* src, float radius,
                                    float height, uint32_t colour, int32_t segments,
                                    int32_t startAngle, float vScale, uint32_t stageCount);
    virtual void DrawCylinderRotateXYZ(float cx, float cy, float z, const SpriteRect* src,
                                       float radius, float height, uint32_t colour,
                                       int32_t segments, int32_t angleX, int32_t angleY,
                                       int32_t angleZ, float vScale, uint32_t stageCount);
    // The stage count is not read: stage 0 only, its tu0/tv0 taken as pixels.
    virtual void DrawTriangleRotate(const Vertex2D& a, const Vertex2D& b, const Vertex2D& c,
                                    int32_t angle, uint32_t stageCount);
    virtual void DrawTriangleRotateXYZ(const Vertex2D& a, const Vertex2D& b, const Vertex2D& c,
                                       int32_t angleX, int32_t angleY, int32_t angleZ,
                                       uint32_t stageCount);
    virtual void DrawStrip(const float* xs, const float* ys, const float* zs,
                           const float* halfWidths, const int32_t* angles, const uint32_t* colours,
                           int32_t count, const SpriteRect& src);

    CTexture* textures[kSpriteStages] = {};

    // The texture coordinates of a source rectangle per stage: u left and
    // right, v top and bottom (0 for stages without texture or past the
    // stage count, which is clamped to 4).
    struct StageUV {
        float uL[kSpriteStages], uR[kSpriteStages], vT[kSpriteStages], vB[kSpriteStages];
    };
    StageUV SourceUV(const SpriteRect* src, uint32_t stageCount, float vScale) const;
};

// The stage coordinates of source rectangles for a sprite's four stage
// textures (the rule both the 2D and the 3D sprites draw with): the texel
// offset inset on every side, v scaled by vScale, 0 for stages without
// texture or past the stage count (clamped to 4).
CSprite2D::StageUV SpriteSourceUV(CTexture* const (&textures)[kSpriteStages], const SpriteRect* src,
                                  uint32_t stageCount, float vScale);

// Binds the four stage textures and tells the stage cache what is bound.
void SpriteBindStages(CDeviceObject* object, CTexture* const (&textures)[kSpriteStages]);

// Replaces the texture of one stage (stages past 3 are ignored): the old one
// loses its reference, the new one gains one.
void SpriteAttach(CTexture* (&textures)[kSpriteStages], uint32_t stage, CTexture* texture);

// Boundary angle i of a circle cut into `segments` parts: i * 65536 /
// segments, exact for every segment count.
int32_t SegmentAngle(int32_t i, int32_t segments);

class CSprite2DMgr : public CPrimitive2DBaseMgr {
public:
    using CPrimitive2DBaseMgr::CPrimitive2DBaseMgr;
    virtual CSprite2D* Create(uint32_t vertexCount, uint32_t vertexType, bool sorted);
};
