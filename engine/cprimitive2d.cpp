// 2D primitives and points: vertices collected in system memory during a
// frame, transformed to the back buffer, clipped, optionally bucket-sorted by
// depth, and drawn from one dynamic vertex buffer that a device reset refills
// from the kept copy.
#include "engine/cprimitive2d.h"

#include "platform/engine_lock.h"
#include "platform/game3d.h"
#include "platform/log.h"
#include "platform/startup.h"
#include "platform/window_proc.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The index is the number of texture coordinate pairs. A vertex takes 16 bytes for x, y, z and
// rhw, 4 for the colour and 8 for each pair, so index 2 gives 20 + 16 = 36 bytes. kFvfs must stay
// in step: 0x44 is transformed position plus diffuse, and each pair adds 0x100.
constexpr uint32_t kSizes[5] = {20, 28, 36, 44, 52};
constexpr uint32_t kFvfs[5] = {0x44, 0x144, 0x244, 0x344, 0x444};
constexpr float kInverseDepth = 1.5259022e-5f;  // 1 / 65535 as a float

// The sort link sits after the three packed vertices: the number of the
// next record of the bucket plus one (0 ends the chain).
constexpr uint32_t kLinkOffset = 156;

// The trailing parentheses zero the block, which the sort buckets depend on because a zero head
// means an empty chain. Failure gives null instead of an exception, so callers test the result.
uint8_t* alloc_zeroed(size_t bytes)
{
    EngineLockGuard lock;
    return new (std::nothrow) uint8_t[bytes]();
}

// Takes the pointer by reference and nulls it, so a second call on the same variable does nothing.
// The block must come from alloc_zeroed, since it is deleted as an array of bytes.
void free_block(uint8_t*& block)
{
    EngineLockGuard lock;
    delete[] block;
    block = nullptr;
}

// Scales and offsets to back buffer pixels. Direct3D 9 puts pixel centres at whole coordinates, so
// the half pixel shift lines texels up with pixels: with scale 2 and offset 0, x = 10 becomes
// 19.5.
void map_to_screen(Vertex2D& v)
{
    v.x = v.x * g_ScreenScaleX + g_ScreenOffsetX - 0.5f;
    v.y = v.y * g_ScreenScaleY + g_ScreenOffsetY - 0.5f;
}

}  // namespace

// Blends from a (t = 0) to b (t = 1); the clipper uses it to make the vertex where an edge is
// crossed. It walks the members as float arrays, so x to rhw must stay four adjacent floats and
// the texture coordinates eight adjacent floats from tu0.
void LerpVertex2D(const Vertex2D& a, const Vertex2D& b, Vertex2D& out, float t)
{
    const float* fa = &a.x;
    const float* fb = &b.x;
    float* fo = &out.x;
    for (int i = 0; i < 4; ++i)
        fo[i] = fa[i] + (fb[i] - fa[i]) * t;
    const float* ta = &a.tu0;
    const float* tb = &b.tu0;
    float* to = &out.tu0;
    for (int i = 0; i < 8; ++i)
        to[i] = ta[i] + (tb[i] - ta[i]) * t;
    // Each colour byte is blended by itself so that nothing carries into its neighbour. The result
    // is truncated: 0 and 255 at t = 0.5 give 127.
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>((a.diffuse >> shift) & 0xFF);
        const float cb = static_cast<float>((b.diffuse >> shift) & 0xFF);
        const uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(ca + (cb - ca) * t)) & 0xFF;
        colour |= c << shift;
    }
    out.diffuse = colour;
}

// ---- CPrimitive2DBase ----

CPrimitive2DBase::CPrimitive2DBase(CBaseMgr* manager) : CDeviceObject(manager) {}

// The derived destructors only log; the buffer and both memory blocks are released here.
CPrimitive2DBase::~CPrimitive2DBase()
{
    if (vertexBuffer) {
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }
    // The buckets were allocated as bytes and must be freed as bytes. free_block nulls only this
    // local copy, so the member is cleared separately.
    uint8_t* buckets = reinterpret_cast<uint8_t*>(sortBuckets);
    free_block(buckets);
    sortBuckets = nullptr;
    free_block(vertexStore);
}

// Direct3D 9 cannot reset a device while a dynamic buffer still exists. The vertices in
// vertexStore stay, which lets OnResetDevice fill a new buffer.
void CPrimitive2DBase::OnLostDevice()
{
    if (vertexBuffer) {
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }
}

// Expects OnLostDevice to have run, because the buffer pointer is overwritten without a release.
// An object without a store has nothing to restore.
void CPrimitive2DBase::OnResetDevice()
{
    if (!vertexStore)
        return;
    const HRESULT hr = CreateDynamicVertexBuffer(bufferBytes, fvf, &vertexBuffer);
    if (hr != D3D_OK) {
        HtmlLogRed("頂点バッファのリストアに失敗 [ %s ]", GetErrorText(hr));
        HtmlLogBreak();
        return;
    }
    End();  // the last collected vertices draw again without a new push
}

// The order is left, top, right, bottom, in back buffer pixels, since clipping happens after the
// mapping to the screen. Null turns clipping off. Vertices already stored are not clipped again.
void CPrimitive2DBase::SetClipRect(const int32_t* rect)
{
    if (!rect) {
        clipOn = 0;
        return;
    }
    clipOn = 1;
    for (int i = 0; i < 4; ++i)
        clipRect[i] = static_cast<float>(rect[i]);
}

// Takes effect on vertices pushed afterwards, because the transform is applied in Push and the
// store keeps only its results. The same holds for SetScaling.
void CPrimitive2DBase::SetPerspective(bool enable, float centreX, float centreY, float depth)
{
    perspectiveOn = enable ? 1 : 0;
    perspectiveCentreX = centreX;
    perspectiveCentreY = centreY;
    perspectiveDepth = depth;
}

void CPrimitive2DBase::SetScaling(bool enable, float centreX, float centreY, float factor)
{
    scalingOn = enable ? 1 : 0;
    scalingCentreX = centreX;
    scalingCentreY = centreY;
    scalingFactor = factor;
}

void CPrimitive2DBase::SetVertexProcessing()
{
    Game3D::SetVertexProcessing(0, 0);
}

// fvf must be set before this call, as the buffer is created with it.
bool CPrimitive2DBase::CreateBuffer(uint32_t bytes)
{
    const HRESULT hr = CreateDynamicVertexBuffer(bytes, fvf, &vertexBuffer);
    if (hr == D3D_OK)
        return true;
    HtmlLogRed("頂点バッファの生成に失敗 [ %s ]", GetErrorText(hr));
    HtmlLogBreak();
    return false;
}

void CPrimitive2DBase::TransformVertex(Vertex2D& v) const
{
    // Snaps to a whole pixel before perspective and scaling, while the coordinates are still in
    // the caller's units: 10.6 becomes 11 and 10.4 becomes 10.
    v.x = static_cast<float>(static_cast<int32_t>(v.x + 0.5f));
    v.y = static_cast<float>(static_cast<int32_t>(v.y + 0.5f));
    if (perspectiveOn) {
        // Depth runs from 0 to 65535 and z = 32767 gives k = 1, which leaves the point in place;
        // smaller z moves it away from the centre when perspectiveDepth is positive. With
        // perspectiveDepth 1 and z = 16383, k is 65535 / 49151, about 1.333, so a point 30 pixels
        // from the centre moves to 40.
        const float k = 65535.0f / ((v.z - 32767.0f) * perspectiveDepth + 65535.0f);
        v.x = (v.x - perspectiveCentreX) * k + perspectiveCentreX;
        v.y = (v.y - perspectiveCentreY) * k + perspectiveCentreY;
        const float z = v.z * kInverseDepth / k;
        v.z = z;
        v.rhw = 1.0f / z;
    } else {
        v.z = v.z * kInverseDepth;
    }
    if (scalingOn) {
        v.x = (v.x - scalingCentreX) * scalingFactor + scalingCentreX;
        v.y = (v.y - scalingCentreY) * scalingFactor + scalingCentreY;
    }
    map_to_screen(v);
}

void CPrimitive2DBase::ClearStore()
{
    storedVertices = storeUsed = 0;
}

// Discarding hands back fresh memory with undefined contents, so the whole store is copied at each
// call. Only the first storeUsed bytes are meaningful, and Render draws no further than
// storedVertices.
void CPrimitive2DBase::UploadWhole()
{
    if (!vertexBuffer)
        return;
    void* data = nullptr;
    if (vertexBuffer->Lock(0, bufferBytes, &data, D3DLOCK_DISCARD) != D3D_OK || !data)
        return;
    std::memcpy(data, vertexStore, storeUsed);
    vertexBuffer->Unlock();
}

// ---- CPrimitive2D ----

CPrimitive2D::~CPrimitive2D()
{
    HtmlLogRed("CPrimitive2D Destruct");
    HtmlLogBreak();
}

// Makes the device buffer first, then the system memory copy, and sets the sizes and counters only
// once everything exists. On failure the parts already made stay in the object until its
// destructor or a Resize frees them.
bool CPrimitive2D::Create(uint32_t count, uint32_t type, bool sort)
{
    HtmlLogPrint(" : 描画用頂点バッファ生成 : ");
    if (type > 4) {
        HtmlLogRed("頂点バッファの生成に失敗 [ %s ]", GetErrorText(D3DERR_INVALIDCALL));
        HtmlLogBreak();
        return false;
    }
    const uint32_t size = kSizes[type];
    fvf = kFvfs[type];
    // The product is taken in 64 bits so that a huge count cannot wrap past the limit of
    // 0x10000000 bytes; after this test the 32-bit product is exact.
    if (static_cast<uint64_t>(count) * size > 0x10000000u || !CreateBuffer(count * size))
        return false;
    if (sort) {
        HtmlLogPrint("頂点ソート用バッファ生成 : ");
        // One record holds a whole triangle, hence the division by 3: 300 vertices need 100
        // records. The record size does not depend on the vertex type, so that the link has a
        // fixed place even after three vertices of 52 bytes.
        vertexStore = alloc_zeroed(static_cast<size_t>(count) * kSortRecord / 3);
        if (!vertexStore) {
            HtmlLogRed("頂点ソート用メモリの確保に失敗");
            HtmlLogBreak();
            return false;
        }
        HtmlLogPrint("頂点ソート用リストバッファ生成 : ");
        sortBuckets = reinterpret_cast<uint32_t*>(alloc_zeroed(kBuckets * sizeof(uint32_t)));
        if (!sortBuckets) {
            HtmlLogRed("頂点ソート用リストメモリの確保に失敗");
            HtmlLogBreak();
            return false;
        }
    } else {
        HtmlLogPrint("頂点保存用バッファ生成 : ");
        vertexStore = alloc_zeroed(static_cast<size_t>(count) * size);
        if (!vertexStore) {
            HtmlLogRed("頂点用メモリの確保に失敗");
            HtmlLogBreak();
            return false;
        }
    }
    vertexType = type;
    vertexSize = size;
    bufferBytes = count * size;
    vertexCapacity = count;
    storedVertices = storeUsed = 0;
    sortByDepth = sort ? 1 : 0;
    HtmlLogPrint("VERTEX COUNT [ %4d ] : VERTEX SIZE [ %3dBYTE ] : ", static_cast<int>(count), static_cast<int>(size));
    return true;
}

// Unlike TransformVertex, this neither rounds x and y nor moves them for perspective, which here
// changes only z and rhw. Scaling comes before the screen mapping because its centre is in the
// caller's units.
void CPrimitive2D::TransformTriangle(Vertex2D* out, const Vertex2D* in)
{
    for (int i = 0; i < 3; ++i) {
        Vertex2D v = in[i];
        if (perspectiveOn) {
            // This is the reciprocal of k in TransformVertex, so multiplying by it matches the
            // division there. At z = 32767 it is 1, giving z of about 0.5 and rhw of about 2.
            const float d = ((v.z - 32767.0f) * perspectiveDepth + 65535.0f) * kInverseDepth;
            const float z = v.z * kInverseDepth * d;
            v.z = z;
            v.rhw = 1.0f / z;
        } else {
            v.z = v.z * kInverseDepth;
        }
        if (scalingOn) {
            v.x = (v.x - scalingCentreX) * scalingFactor + scalingCentreX;
            v.y = (v.y - scalingCentreY) * scalingFactor + scalingCentreY;
        }
        map_to_screen(v);
        out[i] = v;
    }
}

namespace {

// One edge pass of the polygon clipper; `outside` tells a vertex beyond the
// edge, `t` the crossing between two vertices.
template <typename Outside, typename Cross>
uint32_t clip_edge(const Vertex2D* in, Vertex2D* out, uint32_t count, Outside outside, Cross cross)
{
    // Walks the closed polygon, keeping inside vertices and adding one where an edge crosses. With
    // a left edge at 0, (-10,0) (10,0) (10,20) becomes (0,0) (10,0) (10,20) (0,10). A count of 0
    // skips the loop, so the modulo never sees zero. The two arrays must differ, as writing can
    // run ahead of reading.
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Vertex2D& cur = in[i];
        const Vertex2D& next = in[(i + 1) % count];
        const bool cur_out = outside(cur), next_out = outside(next);
        if (!cur_out)
            out[n++] = cur;
        // The crossing is computed only when the two ends lie on different sides, so their
        // coordinates differ and the division in `cross` has a nonzero divisor.
        if (cur_out != next_out)
            LerpVertex2D(cur, next, out[n++], cross(cur, next));
    }
    return n;
}

}  // namespace

// A vertex exactly on the edge counts as inside, here and in the other three passes.
uint32_t CPrimitive2D::ClipLeft(const Vertex2D* in, Vertex2D* out, uint32_t count)
{
    const float e = clipRect[0];
    return clip_edge(in, out, count, [e](const Vertex2D& v) { return v.x < e; },
                     [e](const Vertex2D& a, const Vertex2D& b) { return (e - a.x) / (b.x - a.x); });
}

uint32_t CPrimitive2D::ClipTop(const Vertex2D* in, Vertex2D* out, uint32_t count)
{
    const float e = clipRect[1];
    return clip_edge(in, out, count, [e](const Vertex2D& v) { return v.y < e; },
                     [e](const Vertex2D& a, const Vertex2D& b) { return (e - a.y) / (b.y - a.y); });
}

uint32_t CPrimitive2D::ClipRight(const Vertex2D* in, Vertex2D* out, uint32_t count)
{
    const float e = clipRect[2];
    return clip_edge(in, out, count, [e](const Vertex2D& v) { return v.x > e; },
                     [e](const Vertex2D& a, const Vertex2D& b) { return (e - a.x) / (b.x - a.x); });
}

uint32_t CPrimitive2D::ClipBottom(const Vertex2D* in, Vertex2D* out, uint32_t count)
{
    const float e = clipRect[3];
    return clip_edge(in, out, count, [e](const Vertex2D& v) { return v.y > e; },
                     [e](const Vertex2D& a, const Vertex2D& b) { return (e - a.y) / (b.y - a.y); });
}

// Writes a list of separate triangles and returns its vertex count, 0 when nothing is visible. The
// output needs room for 15 vertices: a polygon of 7 corners makes 5 triangles.
uint32_t CPrimitive2D::ClipTriangle(Vertex2D* out, const Vertex2D* t)
{
    if (!clipOn) {
        std::copy(t, t + 3, out);
        return 3;
    }
    const float l = clipRect[0], tp = clipRect[1], r = clipRect[2], b = clipRect[3];
    // A triangle wholly beyond one edge is dropped before any clipping work. One that misses the
    // rectangle diagonally passes this test and is removed by the edge passes.
    if ((t[0].x < l && t[1].x < l && t[2].x < l) || (t[0].x > r && t[1].x > r && t[2].x > r) ||
        (t[0].y < tp && t[1].y < tp && t[2].y < tp) || (t[0].y > b && t[1].y > b && t[2].y > b))
        return 0;
    // Each edge adds at most one vertex: 3 + 4.
    Vertex2D a[8], c[8];
    std::copy(t, t + 3, a);
    // The passes alternate between the two arrays; four of them bring the result back to `a`,
    // which the code below reads. Adding or removing a pass changes where the result ends.
    uint32_t n = ClipLeft(a, c, 3);
    n = ClipRight(c, a, n);
    n = ClipTop(a, c, n);
    n = ClipBottom(c, a, n);
    if (n < 3)
        return 0;
    uint32_t k = 0;
    // Cuts the convex polygon into a fan around its first corner: corners 0 1 2 3 become 0 1 2 and
    // 0 2 3, which keeps the winding.
    for (uint32_t i = 1; i + 1 < n; ++i) {
        out[k++] = a[0];
        out[k++] = a[i];
        out[k++] = a[i + 1];
    }
    return k;
}

// `count` is in triangles, not vertices. Each is transformed, clipped and appended, so the store
// holds finished screen vertices. False for lack of room leaves the earlier triangles stored and
// the rest of the batch unread.
bool CPrimitive2D::Push(const Vertex2D* triangles, uint32_t count)
{
    if (!vertexStore || !triangles)
        return false;  // no buffers (a failed Resize): nothing is stored
    for (uint32_t t = 0; t < count; ++t) {
        Vertex2D moved[3];
        Vertex2D clipped[15];
        TransformTriangle(moved, triangles + 3 * t);
        const uint32_t n = ClipTriangle(clipped, moved);
        // Counted before the capacity test, so pushedVertices can exceed storedVertices and show
        // how much room was wanted.
        pushedVertices += n;
        if (storedVertices + n > vertexCapacity)
            return false;
        if (!sortByDepth) {
            for (uint32_t i = 0; i < n; ++i) {
                // Only the first vertexSize bytes are kept, which drops the texture coordinates
                // the vertex type does not use.
                std::memcpy(vertexStore + storeUsed, &clipped[i], vertexSize);
                storeUsed += vertexSize;
            }
            storedVertices += n;
            continue;
        }
        uint32_t* heads = sortBuckets;
        for (uint32_t i = 0; i + 2 < n; i += 3) {
            // The bucket comes from the average depth of the three corners: an average of 0.5
            // gives 4095.
            const int32_t key =
                static_cast<int32_t>((clipped[i].z + clipped[i + 1].z + clipped[i + 2].z) * 0.33333334f * 8191.0f);
            // The unsigned cast turns a negative key into a huge one, so a single test rejects
            // both ends. Such a triangle is left out and takes no space in the store.
            if (static_cast<uint32_t>(key) >= kBuckets)
                continue;
            uint8_t* record = vertexStore + storeUsed;
            for (int v = 0; v < 3; ++v)
                std::memcpy(record + v * vertexSize, &clipped[i + v], vertexSize);
            // The new record goes to the front of its chain. The first record in an empty bucket
            // stores link 0 and sets the head to 1; if the next record lands there too, it stores
            // 1 and sets the head to 2. Numbers start at 1 so that 0 can mean the end.
            const uint32_t link = heads[key];
            std::memcpy(record + kLinkOffset, &link, 4);
            heads[key] = storeUsed / kSortRecord + 1;
            storeUsed += kSortRecord;
            storedVertices += 3;
        }
    }
    return true;
}

// Call before the first Push of a frame. Clearing the heads is enough to forget the old records,
// since they are reached only through the chains.
void CPrimitive2D::Begin()
{
    storedVertices = storeUsed = pushedVertices = 0;
    if (sortByDepth && sortBuckets)
        std::memset(sortBuckets, 0, kBuckets * sizeof(uint32_t));
}

// Copies the store to the device buffer without changing it, so it can run again after a device
// reset. The early return also avoids a lock size of 0, which Direct3D takes to mean the whole
// buffer.
void CPrimitive2D::End()
{
    if (storedVertices == 0 || !vertexBuffer)
        return;
    void* data = nullptr;
    const UINT bytes = sortByDepth ? bufferBytes : storeUsed;
    if (vertexBuffer->Lock(0, bytes, &data, D3DLOCK_DISCARD) != D3D_OK || !data)
        return;
    uint8_t* out = static_cast<uint8_t*>(data);
    if (!sortByDepth) {
        std::memcpy(out, vertexStore, storeUsed);
    } else {
        const uint32_t* heads = sortBuckets;
        // Goes from the largest depth to the smallest, so nearer triangles are drawn later and
        // cover farther ones. Within a bucket the triangle pushed last comes out first. The links
        // are left behind, making the output tightly packed.
        for (int32_t bucket = kBuckets - 1; bucket >= 0; --bucket)
            for (uint32_t r = heads[bucket]; r != 0;) {
                const uint8_t* record = vertexStore + static_cast<size_t>(r - 1) * kSortRecord;
                std::memcpy(out, record, 3 * vertexSize);
                out += 3 * vertexSize;
                std::memcpy(&r, record + kLinkOffset, 4);
            }
    }
    vertexBuffer->Unlock();
}

// Draws what the last End uploaded; a Push after End raises storedVertices without reaching the
// buffer.
void CPrimitive2D::Render()
{
    if (storedVertices == 0 || !vertexBuffer)
        return;
    IDirect3DDevice9* device = GetDevice();
    SetVertexProcessing();
    device->SetFVF(fvf);
    device->SetStreamSource(0, vertexBuffer, 0, vertexSize);
    const uint32_t triangles = storedVertices / 3;
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
    g_DrawnPrimitives2D += triangles;
}

// Changes the capacity and drops the collected vertices. Whether the object sorts, and its vertex
// format, stay as they were.
bool CPrimitive2D::Resize(uint32_t count)
{
    // Must be read before the capacity and byte count are overwritten below. An object with no
    // capacity yet takes its size from the table, with the index limited to the last entry.
    const uint32_t size = vertexCapacity ? bufferBytes / vertexCapacity : kSizes[std::min<uint32_t>(vertexType, 4)];
    OnLostDevice();
    free_block(vertexStore);
    uint8_t* buckets = reinterpret_cast<uint8_t*>(sortBuckets);
    free_block(buckets);
    sortBuckets = nullptr;
    vertexCapacity = count;
    bufferBytes = count * size;
    storedVertices = storeUsed = 0;
    const HRESULT hr = CreateDynamicVertexBuffer(bufferBytes, fvf, &vertexBuffer);
    if (hr != D3D_OK) {
        HtmlLogBlue("CPrimitive2D::Resize");
        HtmlLogPrint(" : ");
        HtmlLogRed("頂点バッファの生成に失敗 [ %s ]", GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    if (sortByDepth) {
        vertexStore = alloc_zeroed(static_cast<size_t>(count) * kSortRecord / 3);
        sortBuckets = reinterpret_cast<uint32_t*>(alloc_zeroed(kBuckets * sizeof(uint32_t)));
    } else {
        vertexStore = alloc_zeroed(bufferBytes);
    }
    if (!vertexStore || (sortByDepth && !sortBuckets)) {
        // Releasing the device buffer makes End and Render return early, so a failed Resize draws
        // nothing.
        OnLostDevice();
        return false;
    }
    // Resets the counters and bucket heads for the new size. With nothing stored, End then returns
    // without locking.
    Begin();
    End();
    return true;
}

// ---- CPoint2D ----

CPoint2D::~CPoint2D()
{
    HtmlLogRed("CPoint2D Destruct [%s]", name);
    HtmlLogBreak();
}

// Points have one fixed layout, position and colour in 20 bytes, and no depth sorting, so the
// store mirrors the device buffer byte for byte.
bool CPoint2D::Create(uint32_t count)
{
    HtmlLogBlue("CPoint2D::Create");
    HtmlLogPrint("描画用頂点バッファ生成 : ");
    fvf = 0x44;
    if (static_cast<uint64_t>(count) * 20 > 0x10000000u || !CreateBuffer(count * 20))
        return false;
    HtmlLogPrint("頂点保存用バッファ生成 { ");
    HtmlLogBreak();
    HtmlLogPrint("　　");
    vertexStore = alloc_zeroed(static_cast<size_t>(count) * 20);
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

void CPoint2D::TransformPoint(Vertex2D* out, const Vertex2D* in)
{
    Vertex2D v = *in;
    TransformVertex(v);
    *out = v;
}

// A point has no area to cut, so clipping keeps it or skips it whole, and skipped points are not
// counted in pushedVertices. The test uses transformed coordinates, matching the units of the clip
// rectangle.
bool CPoint2D::Push(const Vertex2D* points, uint32_t count)
{
    if (!vertexStore || !points)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        Vertex2D v;
        TransformPoint(&v, points + i);
        if (clipOn && (v.x < clipRect[0] || v.x > clipRect[2] || v.y < clipRect[1] || v.y > clipRect[3]))
            continue;
        pushedVertices += 1;
        if (storedVertices + 1 >= vertexCapacity)
            return false;
        std::memcpy(vertexStore + storeUsed, &v, 20);
        storeUsed += 20;
        storedVertices += 1;
    }
    return true;
}

void CPoint2D::Begin()
{
    ClearStore();
}

void CPoint2D::End()
{
    UploadWhole();
}

void CPoint2D::Render()
{
    if (storedVertices == 0 || !vertexBuffer)
        return;
    IDirect3DDevice9* device = GetDevice();
    SetVertexProcessing();
    device->SetFVF(fvf);
    device->SetStreamSource(0, vertexBuffer, 0, vertexSize);
    device->DrawPrimitive(D3DPT_POINTLIST, 0, storedVertices);
    g_DrawnPrimitives2D += storedVertices;
}

// ---- managers ----

void CPrimitive2DBaseMgr::SetClipRect(const int32_t* rect)
{
    // The cast is unchecked: the list must hold only objects derived from CPrimitive2DBase. The
    // setting reaches the objects listed now and is not remembered for later ones; the two methods
    // below work the same way.
    for (CBaseObject* o = head; o; o = o->next)
        static_cast<CPrimitive2DBase*>(o)->SetClipRect(rect);
}

void CPrimitive2DBaseMgr::SetScaling(bool enable, float centreX, float centreY, float factor)
{
    for (CBaseObject* o = head; o; o = o->next)
        static_cast<CPrimitive2DBase*>(o)->SetScaling(enable, centreX, centreY, factor);
}

void CPrimitive2DBaseMgr::SetPerspective(bool enable, float centreX, float centreY, float depth)
{
    for (CBaseObject* o = head; o; o = o->next)
        static_cast<CPrimitive2DBase*>(o)->SetPerspective(enable, centreX, centreY, depth);
}

CPrimitive2D* CPrimitive2DMgr::Create(uint32_t count, uint32_t type, bool sort)
{
    CPrimitive2D* p = nullptr;
    {
        // The lock covers only the allocation and constructor. Create runs after it is given up,
        // and its memory helpers take the lock themselves.
        EngineLockGuard lock;
        p = new (std::nothrow) CPrimitive2D(this);
    }
    HtmlLogBlue("CPrimitive2D::Create");
    if (!p) {
        HtmlLogRed("Failed!");
        HtmlLogBreak();
        return nullptr;
    }
    if (!p->Create(count, type, sort)) {
        HtmlLogRed("Failed!");
        HtmlLogBreak();
        // The partly built object is released, not returned, so a caller gets either a usable
        // object or null.
        p->Release();
        return nullptr;
    }
    HtmlLogGreen("Success!");
    HtmlLogBreak();
    return p;
}

CPoint2D* CPoint2DMgr::Create(uint32_t count)
{
    CPoint2D* p = nullptr;
    {
        EngineLockGuard lock;
        p = new (std::nothrow) CPoint2D(this);
    }
    if (!p)
        return nullptr;
    if (!p->Create(count)) {
        HtmlLogRed("Failed!");
        HtmlLogBreak();
        p->Release();
        return nullptr;
    }
    return p;
}
