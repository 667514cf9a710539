// World-space drawables: CPrimitive3DBase (the dynamic vertex buffer and its
// system-memory copy for resets), CPrimitive3D (a triangle list) and CPoint3D
// (a point list), drawn with the world matrix of their own CStyle; view and
// projection are whatever the device holds. No transform, clip or sort here.
#pragma once

#include "engine/cdeviceobject.h"
#include "engine/cdeviceobjectmgr.h"
#include "engine/cstyle.h"
#include "platform/engine_lock.h"
#include "platform/log.h"

#include <cstdint>
#include <new>

// The vertex callers push (48 bytes); the buffer keeps its first vertexSize bytes.
struct Vertex3D {
    float x, y, z;
    uint32_t diffuse;
    float tu0, tv0, tu1, tv1, tu2, tv2, tu3, tv3;
};
static_assert(sizeof(Vertex3D) == 48);

class CPrimitive3DBase : public CDeviceObject {
public:
    explicit CPrimitive3DBase(CBaseMgr* manager) : CDeviceObject(manager) {}
    ~CPrimitive3DBase() override;

    void OnLostDevice() override;
    void OnResetDevice() override;

    virtual bool Push(const Vertex3D* vertices, uint32_t count) = 0;
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual void Render() = 0;
    virtual uint32_t GetPushedCount() { return pushedVertices; }

    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    uint8_t* vertexStore = nullptr;
    uint32_t vertexType = 0;
    uint32_t fvf = 0;
    uint32_t bufferBytes = 0;
    uint32_t vertexSize = 0;
    uint32_t vertexCapacity = 0;
    uint32_t storedVertices = 0;
    uint32_t storeUsed = 0;
    uint32_t pushedVertices = 0;

protected:
    // The buffer and the store for count vertices of the type (0 to 4), with
    // the creation log lines under `title`.
    bool CreateStore(const char* title, uint32_t count, uint32_t type);
    // Appends the first vertexSize bytes of each vertex (the caller checks
    // the capacity).
    void Append(const Vertex3D* vertices, uint32_t count);
    // Store emptied (the pushed count goes on); store into the whole buffer.
    void ClearStore() { storedVertices = storeUsed = 0; }
    void Upload(uint32_t lockBytes);
    // One draw of `primitives` from vertex 0 with the world matrix given.
    void Draw(D3DPRIMITIVETYPE type, uint32_t primitives, const CMatrix& world);
};

class CPrimitive3D : public CStyle, public CPrimitive3DBase {
public:
    explicit CPrimitive3D(CBaseMgr* manager) : CPrimitive3DBase(manager) {}
    ~CPrimitive3D() override;

    bool Push(const Vertex3D* triangles, uint32_t count) override;
    void Begin() override;
    void End() override;
    void Render() override;
    virtual bool Create(uint32_t count, uint32_t type);
};

class CPoint3D : public CStyle, public CPrimitive3DBase {
public:
    explicit CPoint3D(CBaseMgr* manager) : CPrimitive3DBase(manager) {}
    ~CPoint3D() override;

    bool Push(const Vertex3D* points, uint32_t count) override;
    void Begin() override;
    void End() override;
    void Render() override;
    virtual bool Create(uint32_t count);
};

class CPrimitive3DBaseMgr : public CDeviceObjectMgr {
public:
    using CDeviceObjectMgr::CDeviceObjectMgr;
};

class CPrimitive3DMgr : public CPrimitive3DBaseMgr {
public:
    using CPrimitive3DBaseMgr::CPrimitive3DBaseMgr;
    virtual CPrimitive3D* Create(uint32_t count, uint32_t type);
};

class CPoint3DMgr : public CPrimitive3DBaseMgr {
public:
    using CPrimitive3DBaseMgr::CPrimitive3DBaseMgr;
    virtual CPoint3D* Create(uint32_t count);
};

// Construct an object on the manager, call its Create, log the outcome;
// the object or null (released) on failure. Shared by the 3D and line managers.
template <typename T, typename... Args>
T* CreateDrawable(CBaseMgr* manager, const char* title, Args... args)
{
    T* p = nullptr;
    {
        EngineLockGuard lock;
        p = new (std::nothrow) T(manager);
    }
    HtmlLogBlue("%s", title);
    if (!p || !p->Create(args...)) {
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
