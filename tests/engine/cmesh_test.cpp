// Meshes on the in-memory device: the vertex layouts, normal smoothing
// (whole triangles only, zero-area triangles add nothing), static meshes from
// the cube sample (subsets, bounds, culling, hidden meshes and siblings,
// collision), a failed attribute table, the morph target and a reset, the fog
// values, the collision store, and skinned meshes (palettes, combinations,
// bones without frames, combinations naming no material, unused palette
// slots).
#include "engine/cbasemesh.h"
#include "engine/cbonemesh.h"
#include "engine/cmaterial.h"
#include "engine/cmesh.h"
#include "engine/cshader.h"
#include "platform/collision.h"
#include "platform/core_shader_fx.h"
#include "platform/game3d_fixture.h"
#include "xmesh_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace sd = shim::d3d9;
using xmesh_test::LoadedMesh;

namespace {

// Starts the in-memory device afresh for each test and puts the frustum planes and fog distances,
// which are globals, back to known values, so that no test draws with what another left behind.
class MeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game3d_test::start());
        // Planes of all zeros cull nothing, and the tests that count drawn triangles depend on
        // that. The culling test sets one plane by hand and zeroes them again in the same way.
        std::memset(g_FrustumPlanes, 0, sizeof g_FrustumPlanes);
        g_FogNear = 10;
        g_FogFar = 110;
    }
    void TearDown() override
    {
        // Shaders go before the device stops, the reverse of the order in which they came to
        // exist. A test may leave shaders behind, since shader_for gives back its own reference
        // and no more.
        CoreShaderFx::DeleteAll();
        game3d_test::stop();
    }
};

// A mesh with the given materials (as the loader hangs them), created from
// the loaded D3DX mesh.
template <typename Mesh>
Mesh* make_mesh(const LoadedMesh& loaded, uint32_t materials)
{
    auto* m = new Mesh(2, 0);
    // The materials must hang on the mesh before Create, because the subsets find them by the
    // order of the children: child 0 becomes materials[0], child 1 materials[1]. The mesh takes
    // over the reference from new, so nothing here releases a material.
    for (uint32_t i = 0; i < materials; ++i) {
        auto* material = new CMaterial();
        material->SetName(i == 0 ? "First" : "Second");
        m->AddChild(material);
    }
    // A fatal ASSERT returns without a value and would not compile in a function that returns a
    // pointer. A failed Create is therefore reported and the mesh still handed back; the caller
    // owns it either way and releases it.
    EXPECT_TRUE(m->Create(loaded.mesh, loaded.skin, loaded.Adjacency()));
    return m;
}

// A plain D3DX mesh (position and normal) of the given corners.
ID3DXMesh* raw_mesh(const std::vector<std::array<float, 3>>& positions, const std::vector<uint16_t>& indices)
{
    ID3DXMesh* mesh = nullptr;
    // The face count is the index count divided by three. Without D3DXMESH_32BIT in the options
    // the index buffer holds 16-bit indices, which is why uint16_t values can be copied straight
    // in below.
    EXPECT_EQ(D3DXCreateMeshFVF(static_cast<DWORD>(indices.size() / 3), static_cast<DWORD>(positions.size()),
                                D3DXMESH_SYSTEMMEM, D3DFVF_XYZ | D3DFVF_NORMAL, nullptr, &mesh),
              S_OK);
    float* v = nullptr;
    mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
    for (const auto& p : positions) {
        // A vertex of this format is six floats: 12 bytes of position, then 12 of normal, which
        // are zeroed. Stepping v by 6 floats therefore moves 24 bytes to the next vertex.
        std::memcpy(v, p.data(), 12);
        std::memset(v + 3, 0, 12);
        v += 6;
    }
    mesh->UnlockVertexBuffer();
    void* i = nullptr;
    mesh->LockIndexBuffer(0, &i);
    // This copies every index given, while the buffer was sized for whole faces, so callers must
    // pass a multiple of three.
    std::memcpy(i, indices.data(), indices.size() * 2);
    mesh->UnlockIndexBuffer();
    // The caller owns the one reference and has to release it.
    return mesh;
}

// Call this after Create, since the shader is chosen by the mesh's influence and bone counts. The
// mesh keeps its own reference from SetShader, so the local one can go back at once; the returned
// pointer is borrowed and lives as long as the mesh holds the shader.
CShader* shader_for(CBaseMesh& mesh, uint32_t flags)
{
    uint32_t mask = 0;
    CShader* s = CoreShaderFx::Create(flags, mesh.GetInfluenceCount(), mesh.GetBoneCount(), &mask);
    EXPECT_NE(s, nullptr);
    mesh.SetShader(s, mask);
    CoreShaderFx::Release(s);
    return s;
}

TEST(MeshLayout, KindsHaveTheirStridesAndTheUnbuiltKindNone)
{
    // Bytes per vertex, by kind. Entries 1, 5, 6 and 7 are each 24 bytes above entries 0, 2, 3 and
    // 4 (60 - 36, 68 - 44, 72 - 48, 76 - 52), the room of two more vectors of three floats. The
    // last kind has no layout and answers 0.
    const uint32_t strides[9] = {36, 60, 44, 48, 52, 68, 72, 76, 0};
    for (uint32_t kind = 0; kind < 9; ++kind)
        EXPECT_EQ(VertexKindStride(kind), strides[kind]) << kind;
    D3DVERTEXELEMENT9 e[9];
    ASSERT_TRUE(VertexKindElements(VERTEX_MORPH_BLEND3, e));
    EXPECT_EQ(e[4].Usage, D3DDECLUSAGE_BLENDWEIGHT);
    EXPECT_EQ(e[4].Type, D3DDECLTYPE_FLOAT3);
    // Three float weights take 12 bytes, so indices at 60 put the weights at 48, behind four
    // vectors of three floats in elements 0 to 3. A wrong offset here would feed the shader
    // another field's bytes.
    EXPECT_EQ(e[5].Offset, 60);
    EXPECT_EQ(e[5].Usage, D3DDECLUSAGE_BLENDINDICES);
    // Stream 0xFF is Direct3D's end marker. With eight real elements before it, this layout fills
    // the array of nine completely; a longer one would need a larger array at the callers.
    EXPECT_EQ(e[8].Stream, 0xFF);
    EXPECT_FALSE(VertexKindElements(VERTEX_NONE, e));
}

TEST(MeshFog, EqualDistancesGiveNoFog)
{
    float f[2];
    // The pair is a scale and an offset for the distance: -1 / (110 - 10) = -0.01 and 110 / (110 -
    // 10) = 1.1. At distance 10 that gives 1.1 - 0.1 = 1, no fog, and at 110 it gives 1.1 - 1.1 =
    // 0, full fog.
    FogParameters(10, 110, f);
    EXPECT_FLOAT_EQ(f[0], -0.01f);
    EXPECT_FLOAT_EQ(f[1], 1.1f);
    FogParameters(50, 50, f);
    EXPECT_EQ(f[0], 0.0f);  // no division by zero: the factor is 1 everywhere
    EXPECT_EQ(f[1], 1.0f);
}

TEST(MeshCollisionBuffer, CapacityAndClear)
{
    const float p[3] = {1, 2, 3};
    // Capacity 0 is allowed and refuses the first Add, so a mesh without room for hits needs no
    // special case.
    CCollisionBuffer none(0);
    EXPECT_FALSE(none.Add(p, p, p, p));
    CCollisionBuffer two(2);
    EXPECT_TRUE(two.Add(p, p, p, p));
    EXPECT_TRUE(two.Add(p, p, p, p));
    EXPECT_FALSE(two.Add(p, p, p, p));
    float out[3] = {};
    // Outputs passed as null are skipped, so a caller can ask for one of the four vectors. The 3
    // checked below is the z of p.
    EXPECT_TRUE(two.Get(1, nullptr, out, nullptr, nullptr));
    EXPECT_EQ(out[2], 3.0f);
    two.Clear();
    EXPECT_EQ(two.GetCount(), 0u);
    // Index 0 is below the capacity of 2 but no longer below the count, so it is the count that
    // limits Get. Hits from before a Clear cannot be read again.
    EXPECT_FALSE(two.Get(0, out, nullptr, nullptr, nullptr));
}

// The index buffer holds exactly its count: a count that is no multiple of
// three must not make the smoothing read past it (the sanitizer watches).
TEST_F(MeshTest, NormalsComeFromWholeTrianglesAndZeroAreaAddsNothing)
{
    struct Case {
        const char* what;
        std::vector<uint16_t> indices;
        std::vector<std::array<float, 3>> expected;  // per vertex
    };
    const std::array<float, 3> up{0, 0, 1}, zero{0, 0, 0};
    // In the flat square, triangle 0, 1, 2 has the edges (1,0,0) and (1,1,0), whose cross product
    // is (0,0,1). Vertex 4 belongs to no whole triangle and stays zero. Seven indices make 7 / 3 =
    // 2 triangles, so the stray 4 is left out. Triangle 4, 4, 0 has two equal corners and a zero
    // cross product, which leaves vertex 0 pointing up and vertex 4 at zero.
    const Case cases[] = {
        {"flat square", {0, 1, 2, 0, 2, 3}, {up, up, up, up, zero}},
        {"a stray index after the triangles", {0, 1, 2, 0, 2, 3, 4}, {up, up, up, up, zero}},
        {"a zero-area triangle", {0, 1, 2, 0, 2, 3, 4, 4, 0}, {up, up, up, up, zero}},
        {"a triangle on one point", {4, 4, 4}, {zero, zero, zero, zero, zero}},
    };
    for (const Case& c : cases) {
        CMesh mesh(2, 0);
        // The buffers are hung on the mesh directly, without Create, so that UpdateNormals meets
        // exactly these five vertices and this index count.
        mesh.vertexBuffer = new CVertexBuffer(5);
        mesh.indexBuffer = new CMeshIndex(static_cast<uint32_t>(c.indices.size()));
        const float corners[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 0}};
        for (int v = 0; v < 5; ++v) {
            std::memcpy(mesh.vertexBuffer->vertices[v].position, corners[v], 12);
            // The morph target gets the same corners, so one expected list serves both the normals
            // and the target normals.
            std::memcpy(mesh.vertexBuffer->vertices[v].targetPosition, corners[v], 12);
        }
        std::memcpy(mesh.indexBuffer->indices, c.indices.data(), c.indices.size() * 2);
        mesh.UpdateNormals();
        for (int v = 0; v < 5; ++v)
            for (int k = 0; k < 3; ++k) {
                // Dividing a zero sum by its length would give NaN, which is near no number and
                // fails here. The zero vectors expected for unused corners therefore also check
                // that such a sum is not normalised.
                EXPECT_NEAR(mesh.vertexBuffer->vertices[v].normal[k], c.expected[v][k], 1e-6) << c.what << " " << v;
                EXPECT_NEAR(mesh.vertexBuffer->vertices[v].targetNormal[k], c.expected[v][k], 1e-6) << c.what;
            }
    }
}

TEST_F(MeshTest, TheCubeBuildsItsSubsetsBoundsAndStore)
{
    LoadedMesh loaded("cube.x");
    ASSERT_NE(loaded.mesh, nullptr);
    CMesh* mesh = make_mesh<CMesh>(loaded, 2);
    EXPECT_EQ(mesh->vertexKind, VERTEX_PLAIN);
    EXPECT_EQ(mesh->attributeCount, 2u);
    EXPECT_EQ(mesh->GetMaterialCount(), 2u);
    // Each of the six faces has four corners of its own, 6 * 4 = 24, so that corners shared in
    // space can differ in normal. Two triangles a face make 12 * 3 = 36 indices.
    EXPECT_EQ(mesh->vertexBuffer->GetVertexCount(), 24u);
    EXPECT_EQ(mesh->indexBuffer->GetIndexCount(), 36u);
    EXPECT_EQ(mesh->collision->capacity, 3u);
    EXPECT_NE(mesh->vertexBuffer->d3dBuffer, nullptr);
    EXPECT_NE(mesh->vertexBuffer->declaration, nullptr);
    EXPECT_NE(mesh->indexBuffer->d3dBuffer, nullptr);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(mesh->boxMin[k], -1.0f);
        EXPECT_FLOAT_EQ(mesh->boxMax[k], 1.0f);
    }
    // The file has no vertex colours: white. Smoothing keeps the normals unit.
    for (uint32_t v = 0; v < 24; ++v) {
        const MeshVertex& x = mesh->vertexBuffer->vertices[v];
        EXPECT_EQ(x.color, 0xFFFFFFFFu);
        EXPECT_NEAR(x.normal[0] * x.normal[0] + x.normal[1] * x.normal[1] + x.normal[2] * x.normal[2], 1.0, 1e-5);
    }
    CMaterial* m = nullptr;
    // Index 0 exists, but under the material tag; asking for a frame there fails. Index 2 is one
    // past the two materials.
    EXPECT_FALSE(mesh->GetChild(0, g_TagFrame, &m));
    EXPECT_FALSE(mesh->GetChild(2, g_TagMaterial, &m));
    // Letter case does not count in the lookup: the material was named "Second".
    ASSERT_TRUE(mesh->GetChildByName("SECOND", g_TagMaterial, &m));
    EXPECT_EQ(m, mesh->materials[1]);
    // One reference belongs to the mesh and one was handed out by the lookup, so the caller has to
    // release what it found.
    EXPECT_EQ(m->refCount, 2u);
    m->Release();
    EXPECT_EQ(mesh->FindMaterial("nothing"), -1);
    mesh->Release();
}

TEST_F(MeshTest, AFlatMeshKeepsABoxOfWidth)
{
    // All three corners lie at x = 0, so the plain bounds would have no width on that axis. The
    // box is opened by 0.001 to each side instead.
    ID3DXMesh* raw = raw_mesh({{0, 0, 0}, {0, 1, 0}, {0, 1, 1}}, {0, 1, 2});
    CMesh mesh(2, 0);
    mesh.AddChild(new CMaterial());
    ASSERT_TRUE(mesh.Create(raw, nullptr, nullptr));
    EXPECT_FLOAT_EQ(mesh.boxMin[0], -0.001f);
    EXPECT_FLOAT_EQ(mesh.boxMax[0], 0.001f);
    raw->Release();
}

// A D3DX mesh whose attribute table cannot be read.
struct NoTableMesh : ID3DXMesh {
    // Borrowed: the LoadedMesh of the test owns it and has to outlive this wrapper.
    ID3DXMesh* inner;
    explicit NoTableMesh(ID3DXMesh* m) : inner(m) {}
    // The wrapper lives on the stack, so references are not counted. A real count that reached
    // zero would delete an object that was never allocated.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetDevice(IDirect3DDevice9** d) override { return inner->GetDevice(d); }
    DWORD GetNumFaces() override { return inner->GetNumFaces(); }
    DWORD GetNumVertices() override { return inner->GetNumVertices(); }
    DWORD GetFVF() override { return inner->GetFVF(); }
    DWORD GetOptions() override { return inner->GetOptions(); }
    DWORD GetNumBytesPerVertex() override { return inner->GetNumBytesPerVertex(); }
    HRESULT CloneMeshFVF(DWORD o, DWORD f, IDirect3DDevice9* d, ID3DXMesh** c) override
    {
        // A clone is made by the inner mesh and can read its attribute table as usual. The failure
        // shows when the table is asked of this object itself.
        return inner->CloneMeshFVF(o, f, d, c);
    }
    HRESULT LockVertexBuffer(DWORD f, LPVOID* d) override { return inner->LockVertexBuffer(f, d); }
    HRESULT UnlockVertexBuffer() override { return inner->UnlockVertexBuffer(); }
    HRESULT LockIndexBuffer(DWORD f, LPVOID* d) override { return inner->LockIndexBuffer(f, d); }
    HRESULT UnlockIndexBuffer() override { return inner->UnlockIndexBuffer(); }
    HRESULT LockAttributeBuffer(DWORD f, DWORD** d) override { return inner->LockAttributeBuffer(f, d); }
    HRESULT UnlockAttributeBuffer() override { return inner->UnlockAttributeBuffer(); }
    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* t, DWORD* n) override
    {
        // The usual pair of calls asks for the count with a null table and then for the entries.
        // The first succeeds and the second fails, so Create meets the error after it already
        // knows how many subsets to expect.
        return t ? D3DERR_INVALIDCALL : inner->GetAttributeTable(t, n);
    }
    HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* t, DWORD n) override { return inner->SetAttributeTable(t, n); }
    HRESULT GenerateAdjacency(FLOAT e, DWORD* a) override { return inner->GenerateAdjacency(e, a); }
    HRESULT OptimizeInplace(DWORD f, const DWORD* ai, DWORD* ao, DWORD* r, ID3DXBuffer** v) override
    {
        return inner->OptimizeInplace(f, ai, ao, r, v);
    }
};

TEST_F(MeshTest, AnUnreadableAttributeTableFailsTheMesh)
{
    LoadedMesh loaded("cube.x");
    NoTableMesh broken(loaded.mesh);
    CMesh mesh(2, 0);
    mesh.AddChild(new CMaterial());
    EXPECT_FALSE(mesh.Create(&broken, nullptr, nullptr));
    // A failed Create leaves no half-built mesh: the vertex buffer is still null.
    EXPECT_EQ(mesh.vertexBuffer, nullptr);
}

TEST_F(MeshTest, HiddenMeshesHideTheirSiblingCulledOnesDoNot)
{
    LoadedMesh loaded("cube.x");
    CMesh* first = make_mesh<CMesh>(loaded, 2);
    CMesh* second = make_mesh<CMesh>(loaded, 2);
    first->nextSibling = second;
    shader_for(*first, ShaderFlags::VertexPlain | ShaderFlags::UvPlain | ShaderFlags::Unlit);
    shader_for(*second, ShaderFlags::VertexPlain | ShaderFlags::UvPlain | ShaderFlags::Unlit);
    CMatrix world;
    world.Identity();
    first->UpdateMatrix(&world, &world);
    // Render answers the triangles of the mesh and the siblings after it: 12 + 12 = 24.
    EXPECT_EQ(first->Render(), 24u);
    // Second subset hidden, then a subset index past the table.
    second->SetSubsetMaterial(1, -1);
    second->SetSubsetMaterial(2, 0);
    // The material index -1 takes the second cube's subset of 6 triangles out of the draw, giving
    // 12 + 6 = 18. The other call names subset 2 of a table of two and changes nothing.
    EXPECT_EQ(first->Render(), 18u);
    // Culled: the plane x >= 1000 has the cubes behind it.
    g_FrustumPlanes[0][0] = 1;
    // The plane's value at a point is x - 1000. The cubes end at x = 1, which gives -999, so both
    // are behind it and the total is 0.
    g_FrustumPlanes[0][3] = -1000;
    EXPECT_EQ(first->Render(), 0u);
    std::memset(g_FrustumPlanes, 0, sizeof g_FrustumPlanes);
    // The second argument is the mask of the bits to change, and the answer is the new flags.
    EXPECT_EQ(first->SetHideFlags(1, 1), 1);
    // The second mesh is neither hidden nor culled here and would add 6 triangles. The 0 shows
    // that a hidden mesh ends the walk before its sibling.
    EXPECT_EQ(first->Render(), 0u);
    first->SetHideFlags(0, 1);
    EXPECT_EQ(first->Render(), 18u);
    // The link was set by hand, so it is cut by hand before the releases; the two meshes are then
    // let go separately.
    first->nextSibling = nullptr;
    first->Release();
    second->Release();
}

TEST_F(MeshTest, MaterialForwardersChooseOneOrAll)
{
    LoadedMesh loaded("cube.x");
    CMesh* mesh = make_mesh<CMesh>(loaded, 2);
    // The cases run in order on one mesh and build on each other. Index -1 and index 2, past the
    // table, set both materials. Index 0 then changes the first to 0.125 and leaves the second at
    // 0.25, and index 1 changes the second to 0.0625 and leaves the first.
    struct Case {
        int32_t index;
        float value, first, second;
    } cases[] = {{-1, 0.5f, 0.5f, 0.5f}, {2, 0.25f, 0.25f, 0.25f}, {0, 0.125f, 0.125f, 0.25f},
                 {1, 0.0625f, 0.125f, 0.0625f}};
    for (const Case& c : cases) {
        mesh->SetMaterialAlpha(c.value, c.index);
        EXPECT_FLOAT_EQ(mesh->materials[0]->material.Diffuse.a, c.first) << c.index;
        EXPECT_FLOAT_EQ(mesh->materials[1]->material.Diffuse.a, c.second) << c.index;
    }
    mesh->Release();
}

TEST_F(MeshTest, MorphTargetsNeedEqualCountsAndABuiltMesh)
{
    LoadedMesh cube("cube.x");
    LoadedMesh other("mesh_only.x");
    CMesh* a = make_mesh<CMesh>(cube, 2);
    CMesh* b = make_mesh<CMesh>(cube, 2);
    CMesh* small = make_mesh<CMesh>(other, 1);
    CMesh unbuilt(2, 0);
    // The target's vertices go into a's own, one for one, so a different vertex count has no
    // partner for each vertex. A refused target must leave the kind as it was, or the mesh would
    // draw with a layout it has no data for.
    EXPECT_FALSE(a->SetMorphTarget(small));
    EXPECT_EQ(a->vertexKind, VERTEX_PLAIN);
    EXPECT_FALSE(unbuilt.SetMorphTarget(a));
    EXPECT_FALSE(a->SetMorphTarget(&unbuilt));
    EXPECT_EQ(unbuilt.vertexKind, VERTEX_NONE);
    // Both meshes come from the same cube, so the 7 marks b's vertex; without it a copy of a's own
    // positions would pass the check below.
    b->vertexBuffer->vertices[0].position[0] = 7;
    ASSERT_TRUE(a->SetMorphTarget(b));
    EXPECT_EQ(a->vertexKind, VERTEX_MORPH);
    EXPECT_TRUE(a->IsMorph());
    EXPECT_EQ(a->vertexBuffer->vertices[0].targetPosition[0], 7.0f);
    EXPECT_EQ(a->vertexBuffer->kind, VERTEX_MORPH);
    // A lost device drops the device buffers; the reset makes them again
    // with the last kind.
    a->OnLostDevice();
    EXPECT_EQ(a->vertexBuffer->d3dBuffer, nullptr);
    EXPECT_EQ(a->indexBuffer->d3dBuffer, nullptr);
    a->OnResetDevice();
    EXPECT_NE(a->vertexBuffer->d3dBuffer, nullptr);
    // A remake as plain would also give a buffer, but one whose layout does not fit a morph
    // shader.
    EXPECT_EQ(a->vertexBuffer->kind, VERTEX_MORPH);
    a->Release();
    b->Release();
    small->Release();
}

TEST_F(MeshTest, LinesHitTheCubeWithinTheSegment)
{
    LoadedMesh loaded("cube.x");
    CMesh* mesh = make_mesh<CMesh>(loaded, 2);
    CMatrix world;
    world.Identity();
    world.At(3, 0) = 10;  // the cube around x = 10
    mesh->UpdateMatrix(&world, &world);
    const float start[3] = {10.2f, 0.3f, -5}, end[3] = {10.2f, 0.3f, 5};
    // The line runs along z at x = 10.2, which is x = 0.2 in the cube's own space (10.2 - 10). It
    // enters at z = -1 and leaves at z = 1, hence two hits.
    ASSERT_EQ(mesh->CollideLine(start, end, 0, true), 2u);
    float local[3], where[3], localNormal[3], worldNormal[3];
    std::vector<float> zs;
    for (uint32_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(mesh->GetCollision(i, local, where, localNormal, worldNormal));
        EXPECT_NEAR(local[0], 0.2f, 1e-5);
        EXPECT_NEAR(where[0], 10.2f, 1e-5);
        EXPECT_NEAR(std::fabs(localNormal[2]), 1.0f, 1e-5);
        zs.push_back(where[2]);
    }
    // The order of the hits is left open: one depth is 1 or -1 and the two add up to 0, so one is
    // on each face.
    EXPECT_NEAR(std::fabs(zs[0]), 1.0f, 1e-5);
    EXPECT_NEAR(zs[0] + zs[1], 0.0f, 1e-5);
    // This segment stops 0.01 before the near face at z = -1. An endless ray in the same direction
    // would hit, so the length has to count.
    const float shortEnd[3] = {10.2f, 0.3f, -1.01f};
    EXPECT_EQ(mesh->CollideLine(start, shortEnd, 0, false), 0u);
    mesh->Release();
}

TEST_F(MeshTest, SkinsTakeAPaletteOfAtMost32Bones)
{
    // Three bones fit the palette as they are. Forty do not, so the palette is capped at 32 and
    // the mesh is split into at least two combinations. GetBoneCount answers the palette's size,
    // whereas the boneCount field holds all the skin's bones.
    struct Case {
        const char* sample;
        uint32_t palette, kind, minCombinations;
    } cases[] = {{"skinned.x", 3, VERTEX_BLEND2, 1}, {"bones40.x", 32, VERTEX_BLEND1, 2}};
    for (const Case& c : cases) {
        LoadedMesh loaded(c.sample);
        ASSERT_NE(loaded.skin, nullptr) << c.sample;
        CBoneMesh* mesh = make_mesh<CBoneMesh>(loaded, 1);
        EXPECT_EQ(mesh->GetBoneCount(), c.palette) << c.sample;
        EXPECT_EQ(mesh->vertexKind, c.kind) << c.sample;
        EXPECT_GE(mesh->combinationCount, c.minCombinations) << c.sample;
        EXPECT_EQ(mesh->boneCount, loaded.skin->GetNumBones());
        EXPECT_TRUE(mesh->IsSkinned());
        mesh->Release();
    }
}

TEST_F(MeshTest, BonesWithoutFramesAndStrayCombinationsDrawSafely)
{
    LoadedMesh loaded("skinned.x");
    CBoneMesh* mesh = make_mesh<CBoneMesh>(loaded, 1);
    shader_for(*mesh, ShaderFlags::VertexSkinned | ShaderFlags::UvPlain | ShaderFlags::Lights4);
    ASSERT_TRUE(mesh->paramMask & EffectParamMask::Bones);
    // One frame named as a bone (letter case aside); the other two have none.
    CFrame bone1;
    bone1.SetName("BONE1");
    bone1.worldMatrix.Identity();
    bone1.worldMatrix.At(3, 0) = 5;
    CBaseFrame* frames[] = {&bone1};
    // The answer is 3, the number of bones in the skin, though just one of them has a frame. It is
    // no count of matches.
    EXPECT_EQ(mesh->LinkBones(frames, 1), 3u);
    CMatrix world;
    world.Identity();
    mesh->UpdateMatrix(&world, &world);
    // This points into the mesh's own buffer, so the edits below change what the next Render
    // reads.
    auto* combos = static_cast<D3DXBONECOMBINATION*>(mesh->combinations->GetBufferPointer());
    // Slot 2 unused: it keeps what it held.
    const DWORD kept = combos[0].BoneId[2];
    combos[0].BoneId[2] = 0xFFFFFFFFu;
    // The palette is global and is written by the draw. The 42 would be lost if the marker
    // 0xFFFFFFFF were used as a bone number or the slot filled all the same.
    g_BonePalette[2].m[0][0] = 42;
    const uint32_t faces = combos[0].FaceCount;
    EXPECT_EQ(mesh->Render(), faces);
    EXPECT_EQ(g_BonePalette[2].m[0][0], 42.0f);
    // The slot of Bone1 holds its offset times the frame's world matrix;
    // Bone0 (no frame) holds its offset alone.
    for (uint32_t s = 0; s < 2; ++s) {
        // D3DX decides which bone sits in which slot, so the slot is turned into a bone through
        // BoneId before the comparison.
        const DWORD b = combos[0].BoneId[s];
        const D3DXMATRIX* offset = loaded.skin->GetBoneOffsetMatrix(b);
        // Bone1's frame has no rotation and moves by 5 in x, so offset times world adds 5 to the x
        // of the offset's translation row and leaves the rest.
        const float shift = std::strcmp(loaded.skin->GetBoneName(b), "Bone1") == 0 ? 5.0f : 0.0f;
        EXPECT_FLOAT_EQ(g_BonePalette[s].m[3][0], offset->m[3][0] + shift) << s;
    }
    combos[0].BoneId[2] = kept;
    // A combination naming no material draws nothing.
    combos[0].AttribId = 5;
    EXPECT_EQ(mesh->Render(), 0u);
    EXPECT_EQ(mesh->SetHideFlags(2, 2), 2);
    EXPECT_EQ(mesh->Render(), 0u);
    mesh->Release();
}

}  // namespace
