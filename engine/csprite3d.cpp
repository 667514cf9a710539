// 3D sprites: quads, rings and bands oriented by a style, and strips in the
// three coordinate planes.
#include "engine/csprite3d.h"

#include "engine/ctexture.h"
#include "engine/sin_table.h"
#include "platform/log.h"

namespace {

// Fills the texture coordinates of all kSpriteStages stages, even when the caller uses fewer:
// right picks uR over uL, and bottom picks vB over vT. The position and colour are taken as given,
// so callers place the point first.
Vertex3D vertex(float x, float y, float z, uint32_t colour, const CSprite2D::StageUV& uv, bool right, bool bottom)
{
    Vertex3D v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.diffuse = colour;
    // The pairs are written through one pointer, which relies on Vertex3D keeping its tu/tv
    // members side by side in stage order: stage 2 lands in pairs[4] and pairs[5]. Reordering
    // those members breaks the mapping.
    float* pairs = &v.tu0;
    for (uint32_t s = 0; s < kSpriteStages; ++s) {
        pairs[s * 2] = right ? uv.uR[s] : uv.uL[s];
        pairs[s * 2 + 1] = bottom ? uv.vB[s] : uv.vT[s];
    }
    return v;
}

struct Point3 {
    float x, y, z;
};

// (px, py, pz) in the style's axes (its first three rows), then moved by
// (x, y, z); the style's position is not added.
Point3 in_axes(const CMatrix& w, float px, float py, float pz, float x, float y, float z)
{
    // Row-vector form: px runs along row 0, py along row 1 and pz along row 2. With identity rows,
    // (2, 1, 0) moved by (10, 0, 0) gives (12, 1, 0).
    return {px * w.At(0, 0) + py * w.At(1, 0) + pz * w.At(2, 0) + x,
            px * w.At(0, 1) + py * w.At(1, 1) + pz * w.At(2, 1) + y,
            px * w.At(0, 2) + py * w.At(1, 2) + pz * w.At(2, 2) + z};
}

}  // namespace

CSprite3D::~CSprite3D()
{
    HtmlLogRed("CSprite3D Destruct");
    HtmlLogBreak();
    // Gives back one reference per filled slot. A slot whose stage was never attached is still
    // null and is skipped.
    for (CTexture*& t : textures) {
        if (t)
            t->Release();
        t = nullptr;
    }
}

bool CSprite3D::Create(uint32_t vertexCount, uint32_t vertexType)
{
    HtmlLogBlue("CSprite3D::Create");
    HtmlLogPrint(" : ");
    if (!CPrimitive3D::Create(vertexCount, vertexType))
        return false;
    HtmlLogPrint(" : ");
    HtmlLogGreen("Success!");
    HtmlLogBreak();
    return true;
}

void CSprite3D::Render()
{
    // The sprite's own textures must be on the stages before the base class draws the triangles.
    SpriteBindStages(this, textures);
    CPrimitive3D::Render();
}

void CSprite3D::AttachTexture(uint32_t stage, CTexture* texture)
{
    SpriteAttach(textures, stage, texture);
}

// Builds a quad centred on its point, in the style's right and up axes. Unlike DrawRing() and
// DrawCylinder(), it adds the style's position to (x, y, z). A null style draws nothing.
void CSprite3D::Draw(const CStyle* style, float x, float y, float z, float w, float h, const SpriteRect* src,
                     uint32_t colour, uint32_t stageCount)
{
    if (!style)
        return;
    const CMatrix m = style->world;
    const CSprite2D::StageUV uv = SpriteSourceUV(textures, src, stageCount, 1.0f);
    auto corner = [&](float dx, float dy, bool right, bool bottom) {
        // Row 3 of the world matrix is the style's position; in_axes() leaves it out, so it is
        // added to the offset here.
        const Point3 p = in_axes(m, dx, dy, 0.0f, x + m.At(3, 0), y + m.At(3, 1), z + m.At(3, 2));
        return vertex(p.x, p.y, p.z, colour, uv, right, bottom);
    };
    const float hw = w * 0.5f, hh = h * 0.5f;
    // The picture's left edge goes to the +right side of the quad. With w = 4, h = 2 and an
    // identity style, this corner is (2, 1) and c is (-2, -1).
    const Vertex3D a = corner(hw, hh, false, false);
    const Vertex3D b = corner(-hw, hh, true, false);
    const Vertex3D c = corner(-hw, -hh, true, true);
    const Vertex3D d = corner(hw, -hh, false, true);
    // The list has no indices, so four corners become six vertices; the two triangles share the
    // diagonal from a to c.
    const Vertex3D tris[6] = {a, b, c, c, d, a};
    Push(tris, 2);
}

// Approximates the ring by flat quads, two triangles per segment, so 16 segments push 32
// triangles. The source is repeated on each segment: u runs from radius2 to radius1, v along the
// arc. Zero or negative segments draw nothing.
void CSprite3D::DrawRing(const CStyle* style, float x, float y, float z, const SpriteRect* src, float radius1,
                         float radius2, uint32_t colour1, uint32_t colour2, int32_t segments, float vScale,
                         uint32_t stageCount)
{
    if (!style || segments <= 0)
        return;
    const CMatrix& m = style->world;
    const CSprite2D::StageUV uv = SpriteSourceUV(textures, src, stageCount, vScale);
    for (int32_t i = 0; i < segments; ++i) {
        // A segment ends at the very angle where the next one starts, so neighbours meet on the
        // same edge.
        const int32_t t0 = SegmentAngle(i, segments), t1 = SegmentAngle(i + 1, segments);
        auto v = [&](int32_t t, float r, uint32_t colour, bool right, bool bottom) {
            // Angle 0 points along the negative up axis: sine 0 and cosine 1 give (0, -r).
            const Point3 p = in_axes(m, r * SinOfAngle(t), -r * CosOfAngle(t), 0.0f, x, y, z);
            return vertex(p.x, p.y, p.z, colour, uv, right, bottom);
        };
        const Vertex3D a = v(t0, radius2, colour2, false, true);
        const Vertex3D b = v(t1, radius2, colour2, false, false);
        const Vertex3D c = v(t1, radius1, colour1, true, false);
        const Vertex3D d = v(t0, radius1, colour1, true, true);
        const Vertex3D tris[6] = {a, b, c, c, d, a};
        Push(tris, 2);
    }
}

// Builds a band without end caps around the style's front axis, centred on (x, y, z). Here u runs
// across the height, from uL at the high edge to uR at the low one, and v goes round from vT to vB
// in each segment.
void CSprite3D::DrawCylinder(const CStyle* style, float x, float y, float z, const SpriteRect* src, float radius,
                             float height, uint32_t colour, int32_t segments, float vScale, uint32_t stageCount)
{
    if (!style || segments <= 0)
        return;
    const CMatrix& m = style->world;
    const CSprite2D::StageUV uv = SpriteSourceUV(textures, src, stageCount, vScale);
    // Half the height lies on either side of the centre: a height of 6 runs from -3 to 3 along
    // front.
    const float lo = -height * 0.5f, hi = height * 0.5f;
    for (int32_t i = 0; i < segments; ++i) {
        const int32_t t0 = SegmentAngle(i, segments), t1 = SegmentAngle(i + 1, segments);
        auto v = [&](int32_t t, float pz, bool right, bool bottom) {
            const Point3 p = in_axes(m, radius * SinOfAngle(t), -radius * CosOfAngle(t), pz, x, y, z);
            return vertex(p.x, p.y, p.z, colour, uv, right, bottom);
        };
        const Vertex3D a = v(t0, lo, true, false);
        const Vertex3D b = v(t0, hi, false, false);
        const Vertex3D c = v(t1, hi, false, true);
        const Vertex3D d = v(t1, lo, true, true);
        const Vertex3D tris[6] = {a, b, c, c, d, a};
        Push(tris, 2);
    }
}

// Shared body of the three strip calls. It joins count points by count - 1 quads, so each array
// must hold at least count entries. Points are used as given, without a style.
void CSprite3D::DrawStrip(StripPlane plane, const float* xs, const float* ys, const float* zs,
                          const float* halfWidths, const int32_t* angles, const uint32_t* colours, int32_t count,
                          const SpriteRect& src)
{
    // One point makes no quad, and count - 1 is the divisor for v below, so it must not be zero.
    if (count - 1 <= 0)
        return;
    const CSprite2D::StageUV uv = SpriteSourceUV(textures, &src, 1, 1.0f);
    auto side = [&](int32_t i, bool right) {
        const float hw = halfWidths[i];
        // The angle turns the cross-section within the plane. In XY, angle 0 puts the left point
        // at y - hw and the right one at y + hw.
        const float s = hw * SinOfAngle(angles[i]), c = hw * CosOfAngle(angles[i]);
        const float sign = right ? -1.0f : 1.0f;  // the left point takes +sin
        Point3 p{xs[i], ys[i], zs[i]};
        switch (plane) {
        case StripPlane::XY:
            p.x += sign * s;
            p.y -= sign * c;
            break;
        case StripPlane::YZ:
            p.y -= sign * c;
            p.z += sign * s;
            break;
        case StripPlane::XZ:
            p.x += sign * s;
            p.z -= sign * c;
            break;
        }
        Vertex3D v = vertex(p.x, p.y, p.z, colours[i], uv, right, false);
        // Spreads the source's height evenly over the points: with vT 0, vB 1 and five points,
        // point 2 gets 0.5. This replaces the v that vertex() set for stage 0; the other stages
        // keep theirs.
        v.tv0 = static_cast<float>(i) * (uv.vB[0] - uv.vT[0]) / static_cast<float>(count - 1) + uv.vT[0];
        return v;
    };
    // Inner points are worked out for both quads they touch, with equal results, so the quads
    // join.
    for (int32_t i = 0; i + 1 < count; ++i) {
        const Vertex3D l0 = side(i, false), r0 = side(i, true);
        const Vertex3D l1 = side(i + 1, false), r1 = side(i + 1, true);
        const Vertex3D tris[6] = {l0, r0, l1, l1, r1, r0};
        Push(tris, 2);
    }
}

// Widens in x and y; zs passes through unchanged.
void CSprite3D::DrawStripXY(const float* xs, const float* ys, const float* zs, const float* halfWidths,
                            const int32_t* angles, const uint32_t* colours, int32_t count, const SpriteRect& src)
{
    DrawStrip(StripPlane::XY, xs, ys, zs, halfWidths, angles, colours, count, src);
}

// Widens in y and z; xs passes through unchanged.
void CSprite3D::DrawStripYZ(const float* xs, const float* ys, const float* zs, const float* halfWidths,
                            const int32_t* angles, const uint32_t* colours, int32_t count, const SpriteRect& src)
{
    DrawStrip(StripPlane::YZ, xs, ys, zs, halfWidths, angles, colours, count, src);
}

// Widens in x and z; ys passes through unchanged.
void CSprite3D::DrawStripXZ(const float* xs, const float* ys, const float* zs, const float* halfWidths,
                            const int32_t* angles, const uint32_t* colours, int32_t count, const SpriteRect& src)
{
    DrawStrip(StripPlane::XZ, xs, ys, zs, halfWidths, angles, colours, count, src);
}

CSprite3D* CSprite3DMgr::Create(uint32_t vertexCount, uint32_t vertexType)
{
    return CreateDrawable<CSprite3D>(this, "CSprite3D::Create", vertexCount, vertexType);
}
