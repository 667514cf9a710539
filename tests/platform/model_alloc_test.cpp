// The mesh hierarchy allocator through the hierarchy loader: frames and
// containers of the sample models, normals added where a mesh has none,
// materials with quarter-diffuse ambient and their textures, the grey
// material of a mesh without any, skin tables, bounds, the failure path,
// and the mesh hierarchy pool giving a root frame back.
#include "platform/model_alloc.h"

#include "engine/ctexture.h"
#include "game3d_fixture.h"
#include "temp_dir.h"
#include "tools/lib/xfile_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Runs the mesh allocator against real hierarchy files: the fixture starts the 3D test device,
// writes the sample models into a temporary folder and makes that the base path, and a test then
// loads a model by name through a CModelAlloc and inspects the frames and containers that come
// back. The loaded tree belongs to the test, which returns it through D3DXFrameDestroy with the
// same allocator, or through the mesh pool, before TearDown stops the device.
class ModelAlloc : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game3d_test::start());
        std::vector<std::string> written;
        std::string error;
        ASSERT_TRUE(xfile_write_samples(dir.path(), written, error)) << error;
        SetFileBasePath((dir.path() + "/").c_str());
    }
    void TearDown() override { game3d_test::stop(); }

    // A failed read or load is recorded without ending the test, and root stays null if the loader
    // sets nothing, so callers assert on the result before using it.
    D3DXFRAME* Load(const std::string& name, CModelAlloc& alloc)
    {
        bytes_t bytes;
        EXPECT_TRUE(tool_read_file(dir.path() + "/" + name, bytes));
        D3DXFRAME* root = nullptr;
        EXPECT_EQ(D3DXLoadMeshHierarchyFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()),
                                                     D3DXMESH_SYSTEMMEM, g_pDevice, &alloc, nullptr, &root,
                                                     nullptr),
                  S_OK);
        return root;
    }
    // Searches depth first: a frame's own container comes before its children's, and those before
    // the next sibling's; a null frame gives null. The downcast holds because the containers come
    // from CModelAlloc.
    static MeshContainer* FirstContainer(D3DXFRAME* f)
    {
        for (; f; f = f->pFrameSibling) {
            if (f->pMeshContainer)
                return static_cast<MeshContainer*>(f->pMeshContainer);
            if (MeshContainer* c = FirstContainer(f->pFrameFirstChild))
                return c;
        }
        return nullptr;
    }

    TempDir dir;
};

TEST_F(ModelAlloc, CubeGetsItsMaterialsTexturesAndBounds)
{
    CModelAlloc alloc;
    D3DXFRAME* root = Load("cube_bin.x", alloc);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(alloc.frameCount, 2u);
    EXPECT_EQ(alloc.containerCount, 1u);
    EXPECT_STREQ(root->Name, "Scene_Root");
    MeshContainer* c = FirstContainer(root);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->Name, "CubeMesh");
    EXPECT_EQ(c->faceCount, 12u);
    // Six sides of four corners each: corners are not shared between sides, while the 12 faces are
    // two triangles a side.
    EXPECT_EQ(c->vertexCount, 24u);
    ASSERT_EQ(c->NumMaterials, 2u);
    // Diffuse (0.8, 0.1, 0.1) gives ambient (0.2, 0.025, 0.025).
    EXPECT_FLOAT_EQ(c->pMaterials[1].MatD3D.Ambient.r, 0.2f);
    EXPECT_FLOAT_EQ(c->pMaterials[1].MatD3D.Ambient.g, 0.025f);
    // "C:\data\tex\checker.png" is looked up as "checker.png".
    ASSERT_NE(c->textures[0], nullptr);
    EXPECT_EQ(c->textures[1], nullptr);
    // The loaded texture is held in textures[0], and the material keeps no file name beside it.
    EXPECT_EQ(c->pMaterials[0].pTextureFilename, nullptr);
    EXPECT_FLOAT_EQ(c->boxMin[0], -1.0f);
    EXPECT_FLOAT_EQ(c->boxMax[2], 1.0f);
    // The box runs from -1 to 1, so a corner lies sqrt(1 + 1 + 1) from the centre.
    EXPECT_FLOAT_EQ(c->sphereRadius, std::sqrt(3.0f));
    CTexture* texture = c->textures[0];
    // This extra reference keeps the texture alive through the destroy, so its count can still be
    // read; the container must give back exactly one.
    texture->AddRef();
    const uint32_t held = texture->refCount;
    ASSERT_EQ(D3DXFrameDestroy(root, &alloc), S_OK);
    EXPECT_EQ(texture->refCount, held - 1);
    texture->Release();
}

TEST_F(ModelAlloc, AMeshWithoutNormalsOrMaterialsGetsThemMade)
{
    CModelAlloc alloc;
    D3DXFRAME* root = Load("mesh_only.x", alloc);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name, nullptr);
    MeshContainer* c = FirstContainer(root);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->MeshData.pMesh->GetFVF() & D3DFVF_NORMAL);
    ASSERT_EQ(c->NumMaterials, 1u);
    EXPECT_EQ(c->pMaterials[0].MatD3D.Diffuse.r, 0.5f);
    EXPECT_EQ(c->pMaterials[0].MatD3D.Diffuse.a, 0.0f);
    EXPECT_EQ(c->pMaterials[0].MatD3D.Specular.g, 0.5f);
    EXPECT_EQ(c->textures[0], nullptr);
    // The square lies in z = 0, its faces wound towards -z.
    void* v = nullptr;
    ASSERT_EQ(c->MeshData.pMesh->LockVertexBuffer(0, &v), S_OK);
    // Three position floats come first, then the normal, so index 5 is the normal's z; either sign
    // passes.
    EXPECT_FLOAT_EQ(std::fabs(static_cast<const float*>(v)[5]), 1.0f);
    c->MeshData.pMesh->UnlockVertexBuffer();
    D3DXFrameDestroy(root, &alloc);
}

TEST_F(ModelAlloc, SkinnedMeshesKeepTheirSourceAndBoneOffsets)
{
    CModelAlloc alloc;
    D3DXFRAME* root = Load("skinned.x", alloc);
    ASSERT_NE(root, nullptr);
    MeshContainer* c = FirstContainer(root);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->pSkinInfo, nullptr);
    ASSERT_NE(c->sourceMesh, nullptr);
    EXPECT_NE(c->sourceMesh, c->MeshData.pMesh);
    EXPECT_EQ(c->boneCount, 3u);
    // _42 is the y translation: the offset moves vertices down by 2 into the third bone's space.
    EXPECT_EQ(c->boneOffsets[2]._42, -2.0f);
    EXPECT_EQ(c->boneMatrixPointers[1], nullptr);
    D3DXFrameDestroy(root, &alloc);
}

TEST_F(ModelAlloc, ARefusedMeshAnswersItsFailure)
{
    CModelAlloc alloc;
    // The patch type alone must cause the refusal, and the output pointer must stay null.
    D3DXMESHDATA patch{D3DXMESHTYPE_PATCHMESH, nullptr};
    D3DXMESHCONTAINER* c = nullptr;
    EXPECT_EQ(alloc.CreateMeshContainer("p", &patch, nullptr, nullptr, 0, nullptr, nullptr, &c), E_FAIL);
    EXPECT_EQ(c, nullptr);
    D3DXFRAME* f = nullptr;
    ASSERT_EQ(alloc.CreateFrame(nullptr, &f), S_OK);
    EXPECT_EQ(f->Name, nullptr);
    // A new frame starts with a usable matrix; a merely zeroed one would have 0 here.
    EXPECT_EQ(f->TransformationMatrix._44, 1.0f);
    alloc.DestroyFrame(f);
}

TEST_F(ModelAlloc, MeshPoolReleaseGivesTheRootFrameBack)
{
    CModelAlloc alloc;
    D3DXFRAME* root = Load("anim.x", alloc);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(MeshPool::Init());
    // The slot is filled by hand as if two users shared the model: the first release only lowers
    // the count from 2 to 1, the second reaches 0 and clears the slot. The pool takes over the
    // root here, so the test must not destroy it as well.
    g_MeshPool[3].used = 1;
    g_MeshPool[3].refCount = 2;
    g_MeshPool[3].rootFrame = root;
    EXPECT_TRUE(MeshPool::Release(3));
    EXPECT_EQ(g_MeshPool[3].rootFrame, root);
    EXPECT_TRUE(MeshPool::Release(3));
    EXPECT_EQ(g_MeshPool[3].rootFrame, nullptr);
    EXPECT_EQ(g_MeshPool[3].used, 0);
    MeshPool::Free();
}

}  // namespace
