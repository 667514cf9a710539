// Screen-space drawables: CPrimitive2DBase (the dynamic vertex buffer, its
// system-memory copy for resets, the clipping rectangle and the scaling and
// perspective transforms), CPrimitive2D (a triangle list that transforms,
// clips and optionally depth-sorts what is pushed), CPoint2D (a point list),
// and their managers.
#pragma once

#include "engine/cdeviceobject.h"
#include "engine/cdeviceobjectmgr.h"

#include <cstdint>

// The vertex callers push (52 bytes); the buffer keeps its first vertexSize bytes.
struct Vertex2D {
    float x, y, z, rhw;
    uint32_t diffuse;
    float tu0, tv0, tu1, tv1, tu2, tv2, tu3, tv3;
};
static_assert(sizeof(Vertex2D) == 52);

// a + (b - a) t for every float; each colour channel in float, truncated.
void LerpVertex2D(const Vertex2D& a, const Vertex2D& b, Vertex2D& out, float t);

class CPrimitive2DBase : public CDeviceObject {
public:
    explicit CPrimitive2DBase(CBaseMgr* manager);
    ~CPrimitive2DBase() override;

    void OnLostDevice() override;
    void OnResetDevice() override;

    virtual bool Push(const Vertex2D* vertices, uint32_t count) = 0;
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual void Render() = 0;
    virtual uint32_t GetPushedCount() { return pushedVertices; }
    virtual void SetClipRect(const int32_t* rect);
    virtual void SetPerspective(bool enable, float centreX, float centreY, float depth);
    virtual void SetScaling(bool enable, float centreX, float centreY, float factor);

    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    // Sorted triangle lists: the first record of each of the 8191 depth
    // buckets, as record number + 1 (0: empty).
    uint32_t* sortBuckets = nullptr;
    uint8_t* vertexStore = nullptr;
    uint32_t vertexType = 0;
    uint32_t fvf = 0;
    uint32_t bufferBytes = 0;
    uint32_t vertexSize = 0;
    uint32_t vertexCapacity = 0;
    uint32_t storedVertices = 0;
    uint32_t storeUsed = 0;
    uint32_t pushedVertices = 0;
    uint8_t sortByDepth = 0;
    uint8_t perspectiveOn = 0;
    uint8_t scalingOn = 0;
    uint8_t clipOn = 0;
    float perspectiveCentreX = 0, perspectiveCentreY = 0, perspectiveDepth = 0;
    float scalingCentreX = 0, scalingCentreY = 0, scalingFactor = 0;
    float clipRect[4] = {};

protected:
    // Vertex processing as the device's capabilities choose it.
    void SetVertexProcessing();
    bool CreateBuffer(uint32_t bytes);
    // The point transform: pixel snapping, perspective, scaling, screen mapping.
    void TransformVertex(Vertex2D& v) const;
    // The point and line lists' Begin and End: the store emptied (the pushed
    // count goes on); the store copied into the whole buffer.
    void ClearStore();
    void UploadWhole();
};

class CPrimitive2D : public CPrimitive2DBase {
public:
    explicit CPrimitive2D(CBaseMgr* manager) : CPrimitive2DBase(manager) {}
    ~CPrimitive2D() override;

    bool Push(const Vertex2D* triangles, uint32_t count) override;
    void Begin() override;
    void End() override;
    void Render() override;
    virtual uint32_t ClipTriangle(Vertex2D* out, const Vertex2D* triangle);
    virtual uint32_t ClipLeft(const Vertex2D* in, Vertex2D* out, uint32_t count);
    virtual uint32_t ClipTop(const Vertex2D* in, Vertex2D* out, uint32_t count);
    virtual uint32_t ClipRight(const Vertex2D* in, Vertex2D* out, uint32_t count);
    virtual uint32_t ClipBottom(const Vertex2D* in, Vertex2D* out, uint32_t count);
    virtual void TransformTriangle(Vertex2D* out, const Vertex2D* in);
    virtual bool Create(uint32_t count, uint32_t type, bool sort);
    virtual bool Resize(uint32_t count);

    static constexpr uint32_t kBuckets = 8191;
    static constexpr uint32_t kSortRecord = 160;  // three packed vertices, then the link at 156
};

class CPoint2D : public CPrimitive2DBase {
public:
    explicit CPoint2D(CBaseMgr* manager) : CPrimitive2DBase(manager) {}
    ~CPoint2D() override;

    bool Push(const Vertex2D* points, uint32_t count) override;
    void Begin() override;
    void End() override;
    void Render() override;
    virtual void TransformPoint(Vertex2D* out, const Vertex2D* in);
    virtual bool Create(uint32_t count);
};

class CPrimitive2DBaseMgr : public CDeviceObjectMgr {
public:
    using CDeviceObjectMgr::CDeviceObjectMgr;
    virtual void SetClipRect(const int32_t* rect);
    virtual void SetScaling(bool enable, float centreX, float centreY, float factor);
    virtual void SetPerspective(bool enable, float centreX, float centreY, float depth);
};

class CPrimitive2DMgr : public CPrimitive2DBaseMgr {
public:
    using CPrimitive2DBaseMgr::CPrimitive2DBaseMgr;
    virtual CPrimitive2D* Create(uint32_t count, uint32_t type, bool sort);
};

class CPoint2DMgr : public CPrimitive2DBaseMgr {
public:
    using CPrimitive2DBaseMgr::CPrimitive2DBaseMgr;
    virtual CPoint2D* Create(uint32_t count);
};
