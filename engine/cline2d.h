// CLine2D: a screen-space line list. Each end goes through the 2D point
// transform (snapping, perspective, scaling, screen mapping), then the line
// is clipped to the rectangle edge by edge.
#pragma once

#include "engine/cprimitive2d.h"

class CLine2D : public CPrimitive2DBase {
public:
    explicit CLine2D(CBaseMgr* manager) : CPrimitive2DBase(manager) {}
    ~CLine2D() override;

    // Pairs of vertices, `count` lines. A list made for C vertices holds
    // (C - 1) / 2 lines; a clipped-away line stores nothing and fails nothing.
    bool Push(const Vertex2D* lines, uint32_t count) override;
    void Begin() override;
    void End() override;
    void Render() override;
    // 0 (the line is dropped) or 2 vertices into out.
    virtual uint32_t ClipLine(Vertex2D* out, const Vertex2D* line);
    virtual uint32_t ClipLeft(const Vertex2D* in, Vertex2D* out, uint32_t count);
    virtual uint32_t ClipTop(const Vertex2D* in, Vertex2D* out, uint32_t count);
    virtual uint32_t ClipRight(const Vertex2D* in, Vertex2D* out, uint32_t count);
    virtual uint32_t ClipBottom(const Vertex2D* in, Vertex2D* out, uint32_t count);
    virtual void TransformLine(Vertex2D* out, const Vertex2D* in);
    virtual bool Create(uint32_t count);
};

class CLine2DMgr : public CPrimitive2DBaseMgr {
public:
    using CPrimitive2DBaseMgr::CPrimitive2DBaseMgr;
    virtual CLine2D* Create(uint32_t count);
};
