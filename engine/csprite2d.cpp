// 2D sprites: texture coordinates per stage and the shapes they draw.
#include "engine/csprite2d.h"

#include "engine/cmatrix.h"
#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "engine/sin_table.h"
#include "platform/engine_lock.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"
#include "platform/log.h"

#include <algorithm>
#include <new>

namespace {

// Without a texture manager the inset is 0, so coordinates then run to the exact edges of the
// source rectangle.
float texel_offset() { return g_pTextureMgr ? g_pTextureMgr->texelOffset : 0.0f; }

// A vertex at (x, y, z) with the colour and stage pair (u, v) of every stage.
Vertex2D vertex(float x, float y, float z, uint32_t colour, const CSprite2D::StageUV& uv, bool right,
                bool bottom)
{
    Vertex2D v{};
    v.x = x;
    v.y = y;
    v.z = z;
    // Positions are already in screen space; with rhw equal at every corner the texture is
    // interpolated linearly, so tilted shapes are flattened without perspective.
    v.rhw = 1.0f;
    v.diffuse = colour;
    // Walks the coordinate fields as one float array, which needs Vertex2D to keep u and v of the
    // four stages adjacent and in order from tu0. Stage 2, for example, is written to pairs[4] and
    // pairs[5].
    float* pairs = &v.tu0;
    for (uint32_t s = 0; s < kSpriteStages; ++s) {
        pairs[s * 2] = right ? uv.uR[s] : uv.uL[s];
        pairs[s * 2 + 1] = bottom ? uv.vB[s] : uv.vT[s];
    }
    return v;
}

// Two triangles over four corners: top-left, top-right, bottom-right, then
// bottom-right, bottom-left, top-left.
void push_quad(CSprite2D* sprite, const float (&x)[4], const float (&y)[4], const float (&z)[4],
               uint32_t colour, const CSprite2D::StageUV& uv)
{
    const Vertex2D tl = vertex(x[0], y[0], z[0], colour, uv, false, false);
    const Vertex2D tr = vertex(x[1], y[1], z[1], colour, uv, true, false);
    const Vertex2D br = vertex(x[2], y[2], z[2], colour, uv, true, true);
    const Vertex2D bl = vertex(x[3], y[3], z[3], colour, uv, false, true);
    const Vertex2D quad[6] = {tl, tr, br, br, bl, tl};
    // The second argument of Push counts triangles, not vertices: six vertices make 2.
    sprite->Push(quad, 2);
}

// Corner offsets from the centre, in the order of push_quad.
constexpr float kCornerX[4] = {-1, 1, 1, -1};
// Multiplied by half the width and height. Corner 2 of a 64 x 32 quad lies at (32, 16) from the
// centre.
constexpr float kCornerY[4] = {-1, -1, 1, 1};

}  // namespace

// A full turn is 65536. Each boundary is computed from i rather than by adding up steps, so
// rounding does not accumulate and the last boundary closes the circle: 3 segments give 0, 21845,
// 43690 and 65536. The segment count must not be 0; the ring and cylinder functions return before
// calling this when it is 0 or less.
int32_t SegmentAngle(int32_t i, int32_t segments)
{
    // Widened to 64 bits because i * 65536 no longer fits in 32 bits from i = 32768 on.
    return static_cast<int32_t>(static_cast<int64_t>(i) * 65536 / segments);
}

// Gives back the reference that SpriteAttach took for each occupied stage.
CSprite2D::~CSprite2D()
{
    HtmlLogRed("CSprite2D Destruct");
    HtmlLogBreak();
    for (CTexture*& t : textures) {
        if (t)
            t->Release();
        t = nullptr;
    }
}

// Reads one rectangle per stage, so src must hold an entry for each textured stage below the
// clamped stage count. A null src is allowed and leaves all coordinates 0.
CSprite2D::StageUV SpriteSourceUV(CTexture* const (&textures)[kSpriteStages], const SpriteRect* src,
                                  uint32_t stageCount, float vScale)
{
    CSprite2D::StageUV uv{};
    const float texel = texel_offset();
    stageCount = std::min(stageCount, kSpriteStages);
    for (uint32_t s = 0; s < stageCount; ++s) {
        CTexture* t = textures[s];
        if (!t || !src)
            continue;
        const SpriteRect& r = src[s];
        // The inset moves both edges inwards: x = 10, w = 20 and an offset of 0.5 give pixels 10.5
        // to 29.5, which PixelToU then converts for this stage's texture.
        uv.uL[s] = t->PixelToU(r.x + texel);
        uv.uR[s] = t->PixelToU(r.x + r.w - texel);
        // The scale is applied after the inset and so enlarges it too. With y = 0, h = 64, an
        // offset of 0.5 and vScale 2, the pixels run from 1 to 127.
        uv.vT[s] = t->PixelToV((r.y + texel) * vScale);
        uv.vB[s] = t->PixelToV((r.y + r.h - texel) * vScale);
    }
    return uv;
}

void SpriteBindStages(CDeviceObject* object, CTexture* const (&textures)[kSpriteStages])
{
    // The stage cache learns what is bound here, so a later cached bind of
    // another texture on these stages is not skipped.
    for (uint32_t stage = 0; stage < kSpriteStages; ++stage) {
        // Empty stages are passed on and recorded as null, so all four cache entries are rewritten
        // at each bind.
        object->SetTexture(stage, textures[stage]);
        g_StageTextures[stage] = textures[stage];
    }
}

void SpriteAttach(CTexture* (&textures)[kSpriteStages], uint32_t stage, CTexture* texture)
{
    if (stage >= kSpriteStages)
        return;
    // The stage owns its own reference, separate from the caller's. Passing null gives up the old
    // texture and leaves the stage empty.
    if (textures[stage])
        textures[stage]->Release();
    textures[stage] = texture;
    if (texture)
        texture->AddRef();
}

CSprite2D::StageUV CSprite2D::SourceUV(const SpriteRect* src, uint32_t stageCount, float vScale) const
{
    return SpriteSourceUV(textures, src, stageCount, vScale);
}

void CSprite2D::Render()
{
    // Binding comes first so that this sprite's textures are set when the base class draws.
    SpriteBindStages(this, textures);
    CPrimitive2D::Render();
}

// Attach before calling the draw operations: they convert pixels to coordinates with the textures
// attached at that moment, while Render binds those attached later. A swap in between leaves the
// pushed vertices with coordinates computed for the old texture.
void CSprite2D::AttachTexture(uint32_t stage, CTexture* texture)
{
    SpriteAttach(textures, stage, texture);
}

void CSprite2D::Draw(const SpriteRect& dst, float z, const SpriteRect* src, uint32_t colour,
                     uint32_t stageCount)
{
    // The coordinates are fixed here, when the quad is pushed; the textures themselves are bound
    // in Render.
    const StageUV uv = SourceUV(src, stageCount, 1.0f);
    const float x[4] = {dst.x, dst.x + dst.w, dst.x + dst.w, dst.x};
    const float y[4] = {dst.y, dst.y, dst.y + dst.h, dst.y + dst.h};
    const float zs[4] = {z, z, z, z};
    push_quad(this, x, y, zs, colour, uv);
}

void CSprite2D::DrawRotate(const SpriteRect& dst, float z, const SpriteRect* src, uint32_t colour,
                           int32_t angle, uint32_t stageCount, float offsetX, float offsetY)
{
    const StageUV uv = SourceUV(src, stageCount, 1.0f);
    const float x0 = dst.x, y0 = dst.y, x1 = dst.x + dst.w, y1 = dst.y + dst.h;
    // The offset moves the pivot, not the rectangle: at angle 0 the quad lands exactly on dst
    // whatever the offset is.
    const float cx = (x1 + x0) * 0.5f + offsetX, cy = (y1 + y0) * 0.5f + offsetY;
    const float s = SinOfAngle(angle), c = CosOfAngle(angle);
    const float px[4] = {x0, x1, x1, x0}, py[4] = {y0, y0, y1, y1};
    float x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        // With y pointing down, a positive angle turns clockwise. At a quarter turn (16384) s is 1
        // and c is 0, so a corner 10 to the right of the pivot moves to 10 below it.
        x[i] = cx + c * (px[i] - cx) - s * (py[i] - cy);
        y[i] = cy + s * (px[i] - cx) + c * (py[i] - cy);
    }
    const float zs[4] = {z, z, z, z};
    push_quad(this, x, y, zs, colour, uv);
}

void CSprite2D::DrawRotateXYZ(const SpriteRect& dst, float z, const SpriteRect* src, uint32_t colour,
                              int32_t angleX, int32_t angleY, int32_t angleZ, uint32_t stageCount)
{
    const StageUV uv = SourceUV(src, stageCount, 1.0f);
    CMatrix m;
    m.RotationFromAngles(angleX, angleY, angleZ);
    const float cx = dst.x + dst.w * 0.5f, cy = dst.y + dst.h * 0.5f;
    float x[4], y[4], zs[4];
    for (int i = 0; i < 4; ++i) {
        const float dx = kCornerX[i] * dst.w * 0.5f, dy = kCornerY[i] * dst.h * 0.5f;
        // Offsets are row vectors, so matrix row 0 says where the x axis goes and row 1 the y
        // axis. Row 2 is not needed because the unturned quad has no depth of its own; the tilt
        // shows up in zs.
        x[i] = cx + dx * m.At(0, 0) + dy * m.At(1, 0);
        y[i] = cy + dx * m.At(0, 1) + dy * m.At(1, 1);
        zs[i] = z + dx * m.At(0, 2) + dy * m.At(1, 2);
    }
    push_quad(this, x, y, zs, colour, uv);
}

void CSprite2D::DrawMatrix(const CMatrix* matrix, const SpriteRect* src, uint32_t colour,
                           uint32_t stageCount)
{
    // The source rectangle is required here because it also gives the size of the quad, unlike in
    // the other quad operations, where a null src merely zeroes the coordinates.
    if (!matrix || !src)
        return;
    const StageUV uv = SourceUV(src, stageCount, 1.0f);
    const CMatrix& m = *matrix;
    float x[4], y[4], zs[4];
    for (int i = 0; i < 4; ++i) {
        const float dx = kCornerX[i] * src[0].w * 0.5f, dy = kCornerY[i] * src[0].h * 0.5f;
        // The quad is centred on the origin and row 3 moves it into place. A 64 x 32 source with
        // an unrotated matrix and row 3 at (100, 50, 0) covers (68, 34) to (132, 66). Column 3 is
        // not read, so a projection in the matrix has no effect.
        x[i] = dx * m.At(0, 0) + dy * m.At(1, 0) + m.At(3, 0);
        y[i] = dx * m.At(0, 1) + dy * m.At(1, 1) + m.At(3, 1);
        zs[i] = dx * m.At(0, 2) + dy * m.At(1, 2) + m.At(3, 2);
    }
    push_quad(this, x, y, zs, colour, uv);
}

// ---- rings: segment i from angle t0 to t1, radius2 on the texture's left
// edge, radius1 on its right; the segment's first angle at the bottom.

namespace {

struct RingPoint {
    float x, y, z;
};

// Builds one quad per segment and leaves the placing to point, which maps an angle and a radius to
// a position; the flat and the tilted ring share the rest.
template <typename PointOf>
void push_ring(CSprite2D* sprite, const SpriteRect* src, float radius1, float radius2,
               uint32_t colour1, uint32_t colour2, int32_t segments, float vScale,
               uint32_t stageCount, PointOf point)
{
    // Also keeps SegmentAngle from dividing by 0.
    if (segments <= 0)
        return;
    for (int32_t i = 0; i < segments; ++i) {
        // The coordinates are the same for each segment, so the whole source rectangle repeats
        // around the ring instead of being stretched over it.
        const CSprite2D::StageUV uv = sprite->SourceUV(src, stageCount, vScale);
        const int32_t t0 = SegmentAngle(i, segments), t1 = SegmentAngle(i + 1, segments);
        auto v = [&](int32_t t, float r, uint32_t colour, bool right, bool bottom) {
            const RingPoint p = point(t, r);
            return vertex(p.x, p.y, p.z, colour, uv, right, bottom);
        };
        const Vertex2D a = v(t0, radius2, colour2, false, true);
        const Vertex2D b = v(t1, radius2, colour2, false, false);
        const Vertex2D c = v(t1, radius1, colour1, true, false);
        const Vertex2D d = v(t0, radius1, colour1, true, true);
        const Vertex2D tris[6] = {a, b, c, c, d, a};
        sprite->Push(tris, 2);
    }
}

}  // namespace

void CSprite2D::DrawRing(float cx, float cy, float z, const SpriteRect* src, float radius1,
                         float radius2, uint32_t colour1, uint32_t colour2, int32_t segments,
                         float vScale, uint32_t stageCount)
{
    DrawRingRotate(cx, cy, z, src, radius1, radius2, colour1, colour2, segments, 0, vScale,
                   stageCount);
}

void CSprite2D::DrawRingRotate(float cx, float cy, float z, const SpriteRect* src, float radius1,
                               float radius2, uint32_t colour1, uint32_t colour2, int32_t segments,
                               int32_t startAngle, float vScale, uint32_t stageCount)
{
    push_ring(this, src, radius1, radius2, colour1, colour2, segments, vScale, stageCount,
              [&](int32_t t, float r) {
                  // Added as unsigned because signed overflow is undefined. Wrapping does no harm:
                  // 65536 divides 2^32, so the wrapped angle has the same direction.
                  const int32_t a = static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(startAngle));
                  // Angle 0 is straight above the centre and angles grow clockwise: 16384 gives
                  // (cx + r, cy).
                  return RingPoint{cx + r * SinOfAngle(a), cy - r * CosOfAngle(a), z};
              });
}

void CSprite2D::DrawRingRotateXYZ(float cx, float cy, float z, const SpriteRect* src, float radius1,
                                  float radius2, uint32_t colour1, uint32_t colour2, int32_t segments,
                                  int32_t angleX, int32_t angleY, int32_t angleZ, float vScale,
                                  uint32_t stageCount)
{
    CMatrix m;
    m.RotationFromAngles(angleX, angleY, angleZ);
    push_ring(this, src, radius1, radius2, colour1, colour2, segments, vScale, stageCount,
              [&](int32_t t, float r) {
                  // The point is taken relative to the centre and moved to (cx, cy, z) after the
                  // rotation, so the ring turns about its own centre.
                  const float px = r * SinOfAngle(t), py = -r * CosOfAngle(t);
                  return RingPoint{cx + px * m.At(0, 0) + py * m.At(1, 0),
                                   cy + px * m.At(0, 1) + py * m.At(1, 1),
                                   z + px * m.At(0, 2) + py * m.At(1, 2)};
              });
}

// ---- bands: the side of a cylinder around the depth axis.

void CSprite2D::DrawCylinder(float cx, float cy, float z, const SpriteRect* src, float radius,
                             float height, uint32_t colour, int32_t segments, float vScale,
                             uint32_t stageCount)
{
    DrawCylinderRotate(cx, cy, z, src, radius, height, colour, segments, 0, vScale, stageCount);
}

void CSprite2D::DrawCylinderRotate(float cx, float cy, float z, const SpriteRect* src, float radius,
                                   float height, uint32_t colour, int32_t segments,
                                   int32_t startAngle, float vScale, uint32_t stageCount)
{
    if (segments <= 0)
        return;
    // The height runs along z, half to each side: z = 0.5 and height = 0.2 give 0.4 to 0.6.
    const float zNear = z - height * 0.5f, zFar = z + height * 0.5f;
    for (int32_t i = 0; i < segments; ++i) {
        const StageUV uv = SourceUV(src, stageCount, vScale);
        // Wraps as unsigned like the start angle in DrawRingRotate.
        const int32_t t0 = static_cast<int32_t>(static_cast<uint32_t>(SegmentAngle(i, segments)) + static_cast<uint32_t>(startAngle));
        const int32_t t1 = static_cast<int32_t>(static_cast<uint32_t>(SegmentAngle(i + 1, segments)) + static_cast<uint32_t>(startAngle));
        const float x0 = cx + radius * SinOfAngle(t0), y0 = cy - radius * CosOfAngle(t0);
        const float x1 = cx + radius * SinOfAngle(t1), y1 = cy - radius * CosOfAngle(t1);
        // The near edge takes the right side of the source and the first angle its top;
        // DrawCylinderRotateXYZ assigns both the other way round.
        const Vertex2D a = vertex(x0, y0, zNear, colour, uv, true, false);
        const Vertex2D b = vertex(x0, y0, zFar, colour, uv, false, false);
        const Vertex2D c = vertex(x1, y1, zFar, colour, uv, false, true);
        const Vertex2D d = vertex(x1, y1, zNear, colour, uv, true, true);
        const Vertex2D tris[6] = {a, b, c, c, d, a};
        Push(tris, 2);
    }
}

void CSprite2D::DrawCylinderRotateXYZ(float cx, float cy, float z, const SpriteRect* src,
                                      float radius, float height, uint32_t colour, int32_t segments,
                                      int32_t angleX, int32_t angleY, int32_t angleZ, float vScale,
                                      uint32_t stageCount)
{
    if (segments <= 0)
        return;
    CMatrix m;
    m.RotationFromAngles(angleX, angleY, angleZ);
    // Unlike the flat shapes, these points have a depth offset pz before the rotation, so matrix
    // row 2 takes part as well.
    auto point = [&](int32_t t, float pz, const StageUV& uv, bool right, bool bottom) {
        const float px = radius * SinOfAngle(t), py = -radius * CosOfAngle(t);
        return vertex(cx + px * m.At(0, 0) + py * m.At(1, 0) + pz * m.At(2, 0),
                      cy + px * m.At(0, 1) + py * m.At(1, 1) + pz * m.At(2, 1),
                      z + px * m.At(0, 2) + py * m.At(1, 2) + pz * m.At(2, 2), colour, uv, right,
                      bottom);
    };
    // Relative to the centre; point adds z after rotating.
    const float lo = -height * 0.5f, hi = height * 0.5f;
    for (int32_t i = 0; i < segments; ++i) {
        const StageUV uv = SourceUV(src, stageCount, vScale);
        const int32_t t0 = SegmentAngle(i, segments), t1 = SegmentAngle(i + 1, segments);
        const Vertex2D a = point(t0, lo, uv, false, true);
        const Vertex2D b = point(t1, lo, uv, false, false);
        const Vertex2D c = point(t1, hi, uv, true, false);
        const Vertex2D d = point(t0, hi, uv, true, true);
        const Vertex2D tris[6] = {a, b, c, c, d, a};
        Push(tris, 2);
    }
}

// ---- triangles and strips

void CSprite2D::DrawTriangleRotate(const Vertex2D& a, const Vertex2D& b, const Vertex2D& c,
                                   int32_t angle, uint32_t stageCount)
{
    DrawTriangleRotateXYZ(a, b, c, 0, 0, angle, stageCount);
}

void CSprite2D::DrawTriangleRotateXYZ(const Vertex2D& a, const Vertex2D& b, const Vertex2D& c,
                                      int32_t angleX, int32_t angleY, int32_t angleZ,
                                      uint32_t /*stageCount*/)
{
    CMatrix m;
    m.RotationFromAngles(angleX, angleY, angleZ);
    // The pivot is the average of the three corners: (0, 0), (30, 0) and (0, 30) turn about (10,
    // 10).
    const float gx = (a.x + b.x + c.x) / 3.0f, gy = (a.y + b.y + c.y) / 3.0f;
    Vertex2D out[3];
    const Vertex2D* in[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        const Vertex2D& v = *in[i];
        const float dx = v.x - gx, dy = v.y - gy;
        Vertex2D o{};
        o.x = gx + dx * m.At(0, 0) + dy * m.At(1, 0);
        o.y = gy + dx * m.At(0, 1) + dy * m.At(1, 1);
        // Depth is not averaged: each corner keeps its own z, and the rotation adds the depth
        // gained from its x and y offsets.
        o.z = v.z + dx * m.At(0, 2) + dy * m.At(1, 2);
        o.rhw = 1.0f;
        o.diffuse = v.diffuse;
        // The pixel coordinates are converted as given, without the texel inset. With no texture
        // on stage 0 they stay 0, as do those of stages 1 to 3.
        if (textures[0]) {
            o.tu0 = textures[0]->PixelToU(v.tu0);
            o.tv0 = textures[0]->PixelToV(v.tv0);
        }
        out[i] = o;
    }
    Push(out, 1);
}

void CSprite2D::DrawStrip(const float* xs, const float* ys, const float* zs,
                          const float* halfWidths, const int32_t* angles, const uint32_t* colours,
                          int32_t count, const SpriteRect& src)
{
    // A strip needs two points or more; this also keeps count - 1 from being 0 in the division
    // below.
    if (count - 1 <= 0)
        return;
    const StageUV uv = SourceUV(&src, 1, 1.0f);
    auto side = [&](int32_t i, bool right) {
        const float hw = halfWidths[i];
        // A vector of length hw at right angles to the point's direction. At angle 0 the strip
        // runs to the right, and hw = 5 puts the right side 5 below the point and the left side 5
        // above.
        const float dx = -hw * SinOfAngle(angles[i]), dy = hw * CosOfAngle(angles[i]);
        const float sign = right ? 1.0f : -1.0f;
        Vertex2D v = vertex(xs[i] + sign * dx, ys[i] + sign * dy, zs[i], colours[i], uv, right, false);
        // Overrides the v set by vertex, spreading the source's height evenly over the points by
        // index, not by distance. Five points over v from 0 to 1 get 0, 0.25, 0.5, 0.75 and 1.
        v.tv0 = static_cast<float>(i) * (uv.vB[0] - uv.vT[0]) / static_cast<float>(count - 1) + uv.vT[0];
        return v;
    };
    // Neighbouring quads compute their common side from the same point, so they meet without a gap
    // even where the angle or width changes.
    for (int32_t i = 0; i + 1 < count; ++i) {
        const Vertex2D l0 = side(i, false), r0 = side(i, true);
        const Vertex2D l1 = side(i + 1, false), r1 = side(i + 1, true);
        const Vertex2D tris[6] = {l0, r0, l1, l1, r1, r0};
        Push(tris, 2);
    }
}

CSprite2D* CSprite2DMgr::Create(uint32_t vertexCount, uint32_t vertexType, bool sorted)
{
    CSprite2D* p = nullptr;
    {
        // The lock covers the allocation and construction and is released before the logging and
        // the second creation step.
        EngineLockGuard lock;
        p = new (std::nothrow) CSprite2D(this);
    }
    HtmlLogBlue("CSprite2D::Create");
    // Creation has two steps, and either may fail: the allocation yields null instead of throwing,
    // and the inherited Create reports false. A sprite that fails the second step is given up
    // through Release, so the caller gets either a ready sprite or null.
    if (!p || !p->Create(vertexCount, vertexType, sorted)) {
        HtmlLogRed("Failed!");
        HtmlLogBreak();
        if (p)
            p->Release();
        return nullptr;
    }
    HtmlLogGreen("Success!");
    HtmlLogBreak();
    return p;
}
