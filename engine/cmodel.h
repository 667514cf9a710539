// Models: CModelMgr (the manager that carries models across a lost device),
// CModel (one model loaded from an X file: its frame tree, meshes and
// animation sets behind one interface for posing, drawing and the per-mesh
// and per-material setters) and CoreModelEx (loading a model, then its
// textures, through the manager in g_pModelMgr).
#pragma once

#include "engine/cbaselist.h"
#include "engine/cdeviceobject.h"
#include "engine/cdeviceobjectmgr.h"
#include "engine/cframe.h"
#include "engine/cmatrix.h"
#include "engine/cstyle.h"
#include "platform/game3d.h"

#include <cstdint>

class CBaseMesh;
class CShader;
class CTexture;

class CModelMgr : public CDeviceObjectMgr {
public:
    using CDeviceObjectMgr::CDeviceObjectMgr;
};

class CModel : public CDeviceObject, public CStyle {
public:
    explicit CModel(CModelMgr* manager);
    ~CModel() override;

    void OnLostDevice() override;
    void OnResetDevice() override;
    virtual CFrame* GetRootFrame();
    // The tables hold what the root frame's tree holds; the count given is
    // what the loader met, which may be more.
    virtual void BuildFrameTable(uint32_t count);
    virtual void BuildMeshTable(uint32_t count);
    // Takes over the references of the listed sets.
    virtual void SetAnimationSets(CBaseList* sets);
    virtual void BindAnimations();
    virtual void AddFrame(CFrame* frame);
    // True for an index outside the table.
    virtual bool IsSkinned(uint32_t mesh);
    virtual uint32_t GetAnimationLength(uint32_t set);
    virtual uint32_t GetAnimationCount() { return animationCount; }
    virtual int32_t FindFrame(const char* text);
    virtual int32_t FindMesh(const char* text);
    virtual int32_t FindAnimation(const char* text);
    virtual uint32_t GetMeshCount() { return meshCount; }
    virtual uint32_t GetFrameCount() { return frameCount; }
    virtual CBaseMesh** GetMeshTable() { return meshes; }
    // Mesh index 0 to count - 1 chooses one mesh, any other every mesh.
    // Material index 1 to count - 1 chooses one material, any other (0
    // included) every material of the chosen meshes.
    virtual void SetMaterialUseRenderStates(uint8_t value, int32_t mesh, int32_t material);
    // A new generated effect per chosen mesh: mode 0 plain unlit, 1
    // reflection unlit, 2 plain lit, 3 reflection lit, 4 screen lit, 5 toon;
    // other modes only the vertex group.
    virtual void SetShaderMode(uint32_t mode, int32_t mesh);
    virtual void SetShader(CShader* shader, int32_t mesh, uint32_t mask);
    // The material index goes to the mesh (0 to count - 1 chooses one).
    virtual void SetMaterialTexture(uint32_t stage, CTexture* texture, int32_t mesh, int32_t material);
    virtual void SetMaterialTextureNoRef(uint32_t stage, CTexture* texture, int32_t mesh, int32_t material);
    virtual void SetMaterialAlpha(float alpha, int32_t mesh, int32_t material);
    virtual void SetMaterialDiffuse(float r, float g, float b, float a, int32_t mesh, int32_t material);
    virtual void SetMaterialParameters(const float diffuse[4], const float uv[4], uint32_t flags, int32_t mesh,
                                       int32_t material);
    virtual void SetVertexExtrusion(float value, int32_t mesh);
    virtual void SetSlideTextureU(float value, int32_t mesh);
    virtual void SetSlideTextureV(float value, int32_t mesh);
    virtual void SetAddPos(const float add[4], int32_t mesh);
    virtual void SetEditParameters(const float add[4], const float uv[4], uint32_t a, uint32_t b, int32_t mesh);
    virtual void SetSubsetMaterial(uint32_t subset, int32_t material, int32_t mesh);
    virtual void SetEditMatrix(const CMatrix* matrix);
    virtual void SetMorphWeight(float value, int32_t mesh);
    // Both indexes must lie inside their tables; false otherwise.
    virtual bool SetMorphTarget(int32_t mesh, CModel* other, int32_t otherMesh);
    virtual void UpdateMatrix(const CMatrix* world);
    virtual void Animate(float timeA, float timeB, uint32_t mode);
    // Triangles drawn, also added to g_DrawnPrimitives3D.
    virtual uint32_t Render();
    virtual void SetStyle(const CStyle* style);
    virtual void GetStyle(CStyle* style);
    // A negative mesh index chooses every mesh, a too large one none.
    virtual void SetHideFlags(uint8_t value, uint8_t mask, int32_t mesh);
    virtual uint8_t GetHideFlags(int32_t mesh);
    virtual void SetMaterialStageState(uint32_t stage, uint32_t index, uint32_t value, int32_t mesh, int32_t material);
    virtual void SetMaterialSamplerState(uint32_t stage, uint32_t index, uint32_t value, int32_t mesh,
                                         int32_t material);
    virtual void SetMaterialBlendMode(uint32_t mode, int32_t mesh, int32_t material);
    virtual void SetMaterialLinearFilter(uint8_t on, int32_t mesh, int32_t material);
    virtual void SetMaterialAlphaTest(uint8_t on, int32_t mesh, int32_t material);
    virtual void SetMaterialZEnable(uint8_t on, int32_t mesh, int32_t material);
    virtual void SetMaterialZWrite(uint8_t on, int32_t mesh, int32_t material);
    // A mesh (g_TagBaseMesh) or frame (g_TagFrame) with one added reference.
    virtual bool GetChild(int32_t index, const void* tag, CBaseObject** out);
    virtual bool GetChildByName(const char* text, const void* tag, CBaseObject** out);

    CMatrix editMatrix;
    uint32_t frameCount = 0;
    CFrame** frames = nullptr;
    uint32_t meshCount = 0;
    CBaseMesh** meshes = nullptr;
    uint32_t animationCount = 0;
    CAnimationSet** animationSets = nullptr;
    CBaseList topFrames;

private:
    template <typename F>
    void ForMeshes(int32_t index, F&& f);
    template <typename F>
    void ForMaterials(int32_t mesh, int32_t material, F&& f);
};

// Loading models through g_pModelMgr. The vertex shader version goes to
// every mesh, the format kind and colour key to every texture. Each call
// loads a new model (null when the load fails) holding one reference for
// the caller; textures are shared through the texture manager.
namespace CoreModelEx {

CModel* CreateFromMemory(const void* data, uint32_t size, uint16_t vsMajor, uint16_t vsMinor, FormatKind kind,
                         uint32_t colorKey);
CModel* CreateFromFile(const char* file, uint16_t vsMajor, uint16_t vsMinor, FormatKind kind, uint32_t colorKey);

}  // namespace CoreModelEx
