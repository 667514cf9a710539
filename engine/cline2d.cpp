// 2D line lists: transformed like 2D points, clipped edge by edge, drawn as
// one line list per Render.
#include "engine/cline2d.h"

#include "engine/cprimitive3d.h"  // CreateDrawable
#include "platform/engine_lock.h"
#include "platform/game3d.h"
#include "platform/log.h"
#include "platform/window_proc.h"

#include <cstring>
#include <new>

namespace {

// One edge clip of the first two vertices: `outside` tells which side of
// the edge is cut, `coordinate` reads x or y.
template <typename Outside, typename Coordinate>
uint32_t clip_edge(const Vertex2D* in, Vertex2D* out, float edge, Outside outside, Coordinate coordinate)
{
    const Vertex2D& a = in[0];
    const Vertex2D& b = in[1];
    // A vertex lying exactly on the edge counts as inside, because the callers' tests are strict
    // comparisons.
    const bool aOut = outside(a), bOut = outside(b);
    if (!aOut && !bOut) {
        out[0] = a;
        out[1] = b;
        return 2;
    }
    // The cut lies at the fraction t from a to b: for edge 0, x = -10 and x = 30 give t = 10 / 40
    // = 0.25. Equal coordinates can get here only when both ends are outside, and t = 0 then
    // avoids dividing by zero.
    const float ca = coordinate(a), cb = coordinate(b);
    const float t = cb != ca ? (edge - ca) / (cb - ca) : 0.0f;
    Vertex2D cut;
    LerpVertex2D(a, b, cut, t);
    // With both ends outside, both become the same cut point, and the count is still 2.
    out[0] = aOut ? cut : a;
    out[1] = bOut ? cut : b;
    return 2;
}

}  // namespace

CLine2D::~CLine2D()
{
    HtmlLogRed("CLine2D Destruct");
    HtmlLogBreak();
}

// The count is in vertices, so each line needs two.
bool CLine2D::Create(uint32_t count)
{
    HtmlLogBlue("CLine2D::Create");
    HtmlLogPrint("描画用頂点バッファ生成 : ");
    fvf = 0x44;
    // The product is formed in 64 bits so that a huge count cannot wrap around and pass the limit,
    // which admits at most 13421772 vertices. CreateBuffer runs last, only with a size that
    // passed.
    if (count == 0 || static_cast<uint64_t>(count) * 20 > 0x10000000u || !CreateBuffer(count * 20))
        return false;
    HtmlLogPrint("頂点保存用バッファ生成 { ");
    HtmlLogBreak();
    HtmlLogPrint("　　");
    {
        EngineLockGuard lock;
        // The nothrow form returns null on failure, which is logged below instead of raising an
        // exception.
        vertexStore = new (std::nothrow) uint8_t[static_cast<size_t>(count) * 20]();
    }
    HtmlLogPrint(" } ");
    if (!vertexStore) {
        HtmlLogRed("頂点用メモリの確保に失敗");
        HtmlLogBreak();
        return false;
    }
    vertexType = 0;
    vertexSize = 20;
    bufferBytes = count * 20;
    vertexCapacity = count;
    storedVertices = storeUsed = 0;
    HtmlLogPrint(" VERTEX COUNT [ %4d ] : VERTEX SIZE [ %3dBYTE ] : ", static_cast<int>(count), 20);
    HtmlLogGreen("Success!");
    HtmlLogBreak();
    return true;
}

// The vertices are copied before being transformed in place, so the caller's line stays unchanged.
void CLine2D::TransformLine(Vertex2D* out, const Vertex2D* in)
{
    out[0] = in[0];
    out[1] = in[1];
    TransformVertex(out[0]);
    TransformVertex(out[1]);
}

// The count parameter is ignored in all four edge clips because a line has exactly two vertices.
uint32_t CLine2D::ClipLeft(const Vertex2D* in, Vertex2D* out, uint32_t)
{
    const float e = clipRect[0];
    return clip_edge(in, out, e, [e](const Vertex2D& v) { return v.x < e; }, [](const Vertex2D& v) { return v.x; });
}

uint32_t CLine2D::ClipTop(const Vertex2D* in, Vertex2D* out, uint32_t)
{
    const float e = clipRect[1];
    return clip_edge(in, out, e, [e](const Vertex2D& v) { return v.y < e; }, [](const Vertex2D& v) { return v.y; });
}

uint32_t CLine2D::ClipRight(const Vertex2D* in, Vertex2D* out, uint32_t)
{
    const float e = clipRect[2];
    return clip_edge(in, out, e, [e](const Vertex2D& v) { return v.x > e; }, [](const Vertex2D& v) { return v.x; });
}

uint32_t CLine2D::ClipBottom(const Vertex2D* in, Vertex2D* out, uint32_t)
{
    const float e = clipRect[3];
    return clip_edge(in, out, e, [e](const Vertex2D& v) { return v.y > e; }, [](const Vertex2D& v) { return v.y; });
}

uint32_t CLine2D::ClipLine(Vertex2D* out, const Vertex2D* line)
{
    if (!clipOn) {
        out[0] = line[0];
        out[1] = line[1];
        return 2;
    }
    const float left = clipRect[0], top = clipRect[1], right = clipRect[2], bottom = clipRect[3];
    const Vertex2D& a = line[0];
    const Vertex2D& b = line[1];
    // A line with both ends beyond the same edge is dropped here, since the edge clips never
    // return 0 and would turn it into a doubled point.
    if ((a.x < left && b.x < left) || (a.x > right && b.x > right) || (a.y < top && b.y < top) ||
        (a.y > bottom && b.y > bottom))
        return 0;
    Vertex2D work[2];
    // The passes alternate between the two buffers, and their even number leaves the result in
    // out. With x limits 0 and 100, a line from (-50, 50) to (150, 50) becomes (0, 50) after the
    // left clip and ends at (100, 50) after the right one.
    ClipLeft(line, work, 2);
    ClipRight(work, out, 2);
    ClipTop(out, work, 2);
    ClipBottom(work, out, 2);
    // A line passing beside a corner without entering comes out as one point
    // twice, where its extension meets the last edge it crossed outside.
    return 2;
}

// Here the count is in lines, with the vertices of line i at 2 * i and 2 * i + 1. Lines copied
// before a false return stay in the store.
bool CLine2D::Push(const Vertex2D* lines, uint32_t count)
{
    if (!vertexStore || !lines)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        Vertex2D moved[2], clipped[2];
        TransformLine(moved, lines + 2 * i);
        const uint32_t n = ClipLine(clipped, moved);
        // Counted before the room test, so the total includes the line that is turned away.
        pushedVertices += n;
        if (storedVertices + n >= vertexCapacity)
            return false;
        for (uint32_t k = 0; k < n; ++k) {
            std::memcpy(vertexStore + storeUsed, &clipped[k], vertexSize);
            storeUsed += vertexSize;
            storedVertices += 1;
        }
    }
    return true;
}

// Begin starts a new batch: Push then fills the store in memory, and End must upload it before
// Render draws from the device buffer.
void CLine2D::Begin()
{
    ClearStore();
}

void CLine2D::End()
{
    UploadWhole();
}

void CLine2D::Render()
{
    if (storedVertices == 0 || !vertexBuffer)
        return;
    IDirect3DDevice9* device = GetDevice();
    SetVertexProcessing();
    device->SetFVF(fvf);
    device->SetStreamSource(0, vertexBuffer, 0, vertexSize);
    // ClipLine yields 0 or 2 vertices, so the stored number is even and pairs never mix two lines:
    // 6 vertices make 3 lines.
    const uint32_t lines = storedVertices / 2;
    device->DrawPrimitive(D3DPT_LINELIST, 0, lines);
    g_DrawnPrimitives2D += lines;
}

CLine2D* CLine2DMgr::Create(uint32_t count)
{
    return CreateDrawable<CLine2D>(this, "CLine2D::Create", count);
}
