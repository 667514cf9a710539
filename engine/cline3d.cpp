// 3D line lists: no transform and no clipping here; the device draws them
// with the object's world matrix.
#include "engine/cline3d.h"

CLine3D::~CLine3D()
{
    HtmlLogRed("CLine3D Destruct");
    HtmlLogBreak();
}

bool CLine3D::Create(uint32_t count)
{
    return CreateStore("CLine3D::Create", count, 0);
}

bool CLine3D::Push(const Vertex3D* lines, uint32_t count)
{
    if (!vertexStore || !lines)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        pushedVertices += 2;
        if (storedVertices + 2 >= vertexCapacity)
            return false;
        Append(lines + 2 * i, 2);
    }
    return true;
}

void CLine3D::Begin()
{
    ClearStore();
}

void CLine3D::End()
{
    Upload(bufferBytes);
}

void CLine3D::Render()
{
    if (storedVertices == 0 || !vertexBuffer)
        return;
    Draw(D3DPT_LINELIST, storedVertices / 2, world);
}

CLine3D* CLine3DMgr::Create(uint32_t count)
{
    return CreateDrawable<CLine3D>(this, "CLine3D::Create", count);
}
