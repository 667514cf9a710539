// CLine3D: a line list in its own 3D space, drawn with the world matrix of
// its CStyle part; texture coordinates are accepted and not stored.
#pragma once

#include "engine/cprimitive3d.h"

class CLine3D : public CStyle, public CPrimitive3DBase {
public:
    explicit CLine3D(CBaseMgr* manager) : CPrimitive3DBase(manager) {}
    ~CLine3D() override;

    // Pairs of vertices, `count` lines. A list made for C vertices holds
    // (C - 1) / 2 lines; the vertices of a refused line still count as pushed.
    bool Push(const Vertex3D* lines, uint32_t count) override;
    void Begin() override;
    void End() override;
    void Render() override;
    virtual bool Create(uint32_t count);
};

class CLine3DMgr : public CPrimitive3DBaseMgr {
public:
    using CPrimitive3DBaseMgr::CPrimitive3DBaseMgr;
    virtual CLine3D* Create(uint32_t count);
};
