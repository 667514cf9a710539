// 3D triangle and point lists: vertices collected in system memory, drawn
// from one dynamic vertex buffer that a device reset refills from the copy.
#include "engine/cprimitive3d.h"

#include "platform/engine_lock.h"
#include "platform/game3d.h"
#include "platform/log.h"
#include "platform/window_proc.h"

#include <cstring>
#include <new>

namespace {

// Vertices go from the caller into a system-memory store and from there into a dynamic Direct3D 9
// buffer. Create sizes both; after that the order is Begin to empty the store, Push to append, End
// to copy the store into the buffer and Render to draw. Render takes its count from the store, not
// from what was uploaded, so vertices pushed after End need another End before they are drawn. The
// store survives a lost device and the buffer does not, which is why a reset can rebuild the
// picture by running End again.
constexpr uint32_t kSizes[5] = {16, 24, 32, 40, 48};
// Both tables are indexed by vertex type. Each step up adds one texture coordinate pair: 8 bytes
// in the size and 0x100 in the FVF, on top of position and diffuse colour (12 + 4 = 16 bytes,
// 0x42).
constexpr uint32_t kFvfs[5] = {0x42, 0x142, 0x242, 0x342, 0x442};

}  // namespace

// ---- CPrimitive3DBase ----

CPrimitive3DBase::~CPrimitive3DBase()
{
    if (vertexBuffer) {
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }
    EngineLockGuard lock;
    delete[] vertexStore;
    vertexStore = nullptr;
}

// Direct3D 9 refuses to reset a device while default-pool resources such as dynamic buffers are
// alive, so the buffer goes here. The null pointer makes Upload and Render do nothing until
// OnResetDevice succeeds.
void CPrimitive3DBase::OnLostDevice()
{
    if (vertexBuffer) {
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }
}

void CPrimitive3DBase::OnResetDevice()
{
    // Without a store, creation never completed, so there is neither a valid size nor any content
    // to restore.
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

// The type indexes the tables unchecked, so callers must keep it within 0 to 4:
// CPrimitive3D::Create rejects larger values and CPoint3D::Create passes 0.
bool CPrimitive3DBase::CreateStore(const char* title, uint32_t count, uint32_t type)
{
    HtmlLogBlue("%s", title);
    HtmlLogPrint("描画用頂点バッファ生成 : ");
    const uint32_t size = kSizes[type];
    fvf = kFvfs[type];
    HRESULT hr = D3DERR_INVALIDCALL;
    vertexBuffer = nullptr;
    // The product is formed in 64 bits so that a huge count cannot wrap past the limit. A zero or
    // oversized count leaves hr at D3DERR_INVALIDCALL and takes the same failure path as a refused
    // buffer.
    if (count > 0 && static_cast<uint64_t>(count) * size <= 0x10000000u)
        hr = CreateDynamicVertexBuffer(count * size, fvf, &vertexBuffer);
    if (hr != D3D_OK) {
        HtmlLogRed("頂点バッファの生成に失敗 [ %s ]", GetErrorText(hr));
        HtmlLogBreak();
        return false;
    }
    HtmlLogPrint("頂点保存用バッファ生成 { ");
    HtmlLogBreak();
    HtmlLogPrint("　　");
    {
        EngineLockGuard lock;
        vertexStore = new (std::nothrow) uint8_t[static_cast<size_t>(count) * size]();
    }
    HtmlLogPrint(" } ");
    if (!vertexStore) {
        HtmlLogRed("頂点用メモリの確保に失敗");
        HtmlLogBreak();
        return false;
    }
    // The sizes are recorded only once both allocations have succeeded. For 100 vertices of type 2
    // that gives vertexSize 32 and bufferBytes 3200.
    vertexType = type;
    vertexSize = size;
    bufferBytes = count * size;
    vertexCapacity = count;
    storedVertices = storeUsed = 0;
    HtmlLogPrint(" VERTEX COUNT [ %4d ] : VERTEX SIZE [ %3dBYTE ] : ", static_cast<int>(count), static_cast<int>(size));
    HtmlLogGreen("Success!");
    HtmlLogBreak();
    return true;
}

void CPrimitive3DBase::Append(const Vertex3D* vertices, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(vertexStore + storeUsed, vertices + i, vertexSize);
        storeUsed += vertexSize;
        storedVertices += 1;
    }
}

// D3DLOCK_DISCARD throws away the old contents, so the whole store is copied each time rather than
// just the newest vertices. The lock may cover more than is written: only storeUsed bytes are
// copied.
void CPrimitive3DBase::Upload(uint32_t lockBytes)
{
    if (!vertexBuffer || !vertexStore)
        return;
    void* data = nullptr;
    if (vertexBuffer->Lock(0, lockBytes, &data, D3DLOCK_DISCARD) != D3D_OK || !data)
        return;
    std::memcpy(data, vertexStore, storeUsed);
    vertexBuffer->Unlock();
}

void CPrimitive3DBase::Draw(D3DPRIMITIVETYPE type, uint32_t primitives, const CMatrix& world)
{
    IDirect3DDevice9* device = GetDevice();
    Game3D::SetVertexProcessing(0, 0);
    device->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(world.Get()));
    device->SetFVF(fvf);
    device->SetStreamSource(0, vertexBuffer, 0, vertexSize);
    device->DrawPrimitive(type, 0, primitives);
    g_DrawnPrimitives3D += primitives;
}

// ---- CPrimitive3D ----

CPrimitive3D::~CPrimitive3D()
{
    HtmlLogRed("CPrimitive3D Destruct [%s]", name);
    HtmlLogBreak();
}

bool CPrimitive3D::Create(uint32_t count, uint32_t type)
{
    if (type > 4) {
        HtmlLogBlue("CPrimitive3D::Create");
        HtmlLogRed("頂点バッファの生成に失敗 [ %s ]", GetErrorText(D3DERR_INVALIDCALL));
        HtmlLogBreak();
        return false;
    }
    return CreateStore("CPrimitive3D::Create", count, type);
}

// Here count is in triangles, three vertices each. When the store fills up, the triangles already
// appended stay and the first rejected one is still counted: with capacity 7, pushing three
// triangles stores 6 vertices, leaves pushedVertices at 9 and returns false.
bool CPrimitive3D::Push(const Vertex3D* triangles, uint32_t count)
{
    if (!vertexStore || !triangles)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        pushedVertices += 3;
        if (storedVertices + 3 > vertexCapacity)
            return false;
        Append(triangles + 3 * i, 3);
    }
    return true;
}

// Unlike the point list's Begin, this also restarts pushedVertices, so GetPushedCount covers the
// pushes since the last Begin.
void CPrimitive3D::Begin()
{
    storedVertices = storeUsed = pushedVertices = 0;
}

void CPrimitive3D::End()
{
    Upload(storeUsed);
}

void CPrimitive3D::Render()
{
    if (storedVertices == 0 || !vertexBuffer)
        return;
    Draw(D3DPT_TRIANGLELIST, storedVertices / 3, world);
}

// ---- CPoint3D ----

CPoint3D::~CPoint3D()
{
    HtmlLogRed("CPoint3D Destruct [%s]", name);
    HtmlLogBreak();
}

bool CPoint3D::Create(uint32_t count)
{
    return CreateStore("CPoint3D::Create", count, 0);
}

bool CPoint3D::Push(const Vertex3D* points, uint32_t count)
{
    if (!vertexStore || !points)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        pushedVertices += 1;
        if (storedVertices + 1 >= vertexCapacity)
            return false;
        Append(points + i, 1);
    }
    return true;
}

void CPoint3D::Begin()
{
    ClearStore();
}

void CPoint3D::End()
{
    Upload(bufferBytes);
}

void CPoint3D::Render()
{
    if (storedVertices == 0 || !vertexBuffer)
        return;
    Draw(D3DPT_POINTLIST, storedVertices, world);
}

// ---- managers ----

CPrimitive3D* CPrimitive3DMgr::Create(uint32_t count, uint32_t type)
{
    return CreateDrawable<CPrimitive3D>(this, "CPrimitive3D::Create", count, type);
}

CPoint3D* CPoint3DMgr::Create(uint32_t count)
{
    return CreateDrawable<CPoint3D>(this, "CPoint3D::Create", count);
}
