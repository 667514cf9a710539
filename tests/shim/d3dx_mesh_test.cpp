// D3DX meshes and skins on the CPU: meshes loaded from the sample X files
// (vertices, faces, materials, adjacency, the split of corners with their
// own normals), damaged meshes refused, normals and bounds, the attribute
// sort, the blended skin's bone combinations, and frame hierarchies built
// and given back through an allocator.
#include "xmesh_fixture.h"
#include "tools/lib/xfile_writer.h"

#include <gtest/gtest.h>

#include <d3dx9mesh.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using xmesh_test::bytes_of;
using xmesh_test::MeshData;
using xmesh_test::MeshLoad;

TEST(D3DXMesh, CubeLoadsAsTrianglesWithMaterialsAndAClosedAdjacency)
{
    MeshData obj(bytes_of("cube.x"));
    ASSERT_NE(obj.data, nullptr);
    MeshLoad l(obj.data);
    ASSERT_EQ(l.hr, S_OK);
    // Six sides of four corners make 24, so no two sides share a vertex and each side can carry
    // its own normal.
    EXPECT_EQ(l.mesh->GetNumVertices(), 24u);
    EXPECT_EQ(l.mesh->GetNumFaces(), 12u);  // six quads as fans
    EXPECT_EQ(l.mesh->GetFVF(), static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    // 12 bytes of position, 12 of normal and 8 of texture coordinate.
    EXPECT_EQ(l.mesh->GetNumBytesPerVertex(), 32u);
    ASSERT_EQ(l.materialCount, 2u);
    ASSERT_NE(l.material(0).pTextureFilename, nullptr);
    EXPECT_STREQ(l.material(0).pTextureFilename, "C:\\data\\tex\\checker.png");
    EXPECT_EQ(l.material(1).pTextureFilename, nullptr);
    EXPECT_FLOAT_EQ(l.material(1).MatD3D.Diffuse.r, 0.8f);
    EXPECT_EQ(l.skin, nullptr);
    // A closed box: every edge has a face across it.
    const auto* adj = static_cast<const DWORD*>(l.adjacency->GetBufferPointer());
    // One entry for each of the 12 x 3 edges. An edge with no neighbour holds 0xFFFFFFFF and would
    // fail here. The sides share no vertex numbers, so their edges cannot be matched by index
    // alone.
    for (DWORD i = 0; i < 36; ++i)
        EXPECT_LT(adj[i], 12u) << i;
    DWORD* attributes = nullptr;
    ASSERT_EQ(l.mesh->LockAttributeBuffer(0, &attributes), S_OK);
    // Each quad gives two triangles and both take its material: the first three quads use material
    // 0, the last three material 1.
    EXPECT_EQ(std::vector<DWORD>(attributes, attributes + 12),
              (std::vector<DWORD>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
    l.mesh->UnlockAttributeBuffer();
}

TEST(D3DXMesh, AttributeSortBuildsOneRangePerMaterialAndKeepsAdjacency)
{
    ID3DXMesh* m = nullptr;
    ASSERT_EQ(D3DXCreateMeshFVF(3, 5, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ, nullptr, &m), S_OK);
    const float pos[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
    void* v = nullptr;
    m->LockVertexBuffer(0, &v);
    std::memcpy(v, pos, sizeof pos);
    m->UnlockVertexBuffer();
    // Faces 0 and 1 split the unit square along its 0-2 diagonal; face 2 meets face 0 on edge 1-2
    // and reaches out to vertex 4.
    const uint16_t idx[9] = {0, 1, 2, 0, 2, 3, 1, 4, 2};
    m->LockIndexBuffer(0, &v);
    std::memcpy(v, idx, sizeof idx);
    m->UnlockIndexBuffer();
    DWORD* attr = nullptr;
    m->LockAttributeBuffer(0, &attr);
    // The attributes are out of order, so the sort has to move faces: face 1 alone has attribute 0
    // and must come first.
    attr[0] = 1, attr[1] = 0, attr[2] = 1;
    m->UnlockAttributeBuffer();
    DWORD adjIn[9], adjOut[9], remap[3];
    // Entry face * 3 + k is the neighbour across the edge from corner k to the next corner, so
    // entry 2 is face 0's edge from corner 2 back to corner 0.
    ASSERT_EQ(m->GenerateAdjacency(0.0f, adjIn), S_OK);
    EXPECT_EQ(adjIn[2], 1u);  // face 0's edge 2-0 meets face 1
    EXPECT_EQ(adjIn[1], 2u);  // face 0's edge 1-2 meets face 2
    ASSERT_EQ(m->OptimizeInplace(D3DXMESHOPT_ATTRSORT, adjIn, adjOut, remap, nullptr), S_OK);
    // Indexed by new face, giving the old one: old face 1 leads, then old faces 0 and 2, which
    // keep their order within attribute 1.
    EXPECT_EQ(std::vector<DWORD>(remap, remap + 3), (std::vector<DWORD>{1, 0, 2}));
    DWORD n = 0;
    // With no table given, the call only reports the number of ranges; the second call fills an
    // array of that size.
    ASSERT_EQ(m->GetAttributeTable(nullptr, &n), S_OK);
    ASSERT_EQ(n, 2u);
    D3DXATTRIBUTERANGE r[2];
    ASSERT_EQ(m->GetAttributeTable(r, &n), S_OK);
    EXPECT_EQ(r[0].AttribId, 0u);
    EXPECT_EQ(r[0].FaceCount, 1u);
    EXPECT_EQ(r[1].AttribId, 1u);
    EXPECT_EQ(r[1].FaceStart, 1u);
    EXPECT_EQ(r[1].FaceCount, 2u);
    // The range runs from the lowest to the highest vertex used. Old faces 0 and 2 use 0, 1, 2 and
    // 4, so it spans five vertices although vertex 3 is not among them.
    EXPECT_EQ(r[1].VertexStart, 0u);
    EXPECT_EQ(r[1].VertexCount, 5u);
    // Old face 0 is now face 1; its neighbours moved with their faces.
    EXPECT_EQ(adjOut[1 * 3 + 2], 0u);
    // Old face 2 kept its place, so this neighbour still reads 2, while the one across the
    // diagonal went from 1 to 0.
    EXPECT_EQ(adjOut[1 * 3 + 1], 2u);
    m->Release();
}

// The first 16 characters are the file header: text form, 32-bit floats. The object text follows
// the newline.
const char* const kHeader = "xof 0303txt 0032\n";

TEST(D3DXMesh, CornersWithTheirOwnNormalsGetTheirOwnVertices)
{
    // Two triangles sharing an edge, a crease along it: vertices 1 and 2
    // carry a different normal in each face.
    MeshData obj(std::string(kHeader) +
                   "Mesh { 4; 0;0;0;, 1;0;0;, 0;1;0;, 1;1;1;; 2; 3;0,1,2;, 3;1,3,2;;\n"
                   " MeshNormals { 2; 0;0;1;, 1;0;0;; 2; 3;0,0,0;, 3;1,1,1;; } }\n");
    ASSERT_NE(obj.data, nullptr);
    MeshLoad l(obj.data);
    ASSERT_EQ(l.hr, S_OK);
    // The four vertices of the file plus one copy each of vertices 1 and 2 for the second face.
    EXPECT_EQ(l.mesh->GetNumVertices(), 6u);
    EXPECT_EQ(l.materialCount, 0u);
    // The crease still joins the two faces.
    const auto* adj = static_cast<const DWORD*>(l.adjacency->GetBufferPointer());
    // Entry 1 is face 0's edge 1-2. Face 1 now uses the copies, so the two faces have no vertex
    // number in common along the edge and must be joined by something else.
    EXPECT_EQ(adj[1], 1u);
    void* v = nullptr;
    l.mesh->LockVertexBuffer(0, &v);
    const auto* f = static_cast<const float*>(v);
    // A vertex is six floats, position then normal, so the normal of vertex 4 starts at float 27.
    // Face 1 begins with vertex 1, whose copy is therefore the first one added, and its normal is
    // (1, 0, 0).
    EXPECT_EQ(f[6 * 4 + 3 + 0], 1.0f);  // the copy of vertex 1 (index 4), normal x
    l.mesh->UnlockVertexBuffer();
}

TEST(D3DXMesh, DamagedMeshesAreRefused)
{
    // Four vertices and two triangles, valid by themselves; the cases built on it go wrong only in
    // the child object they add.
    const std::string quad = "4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,3;;";
    // Every body is well-formed X text whose counts or indices disagree. The first has vertices 0
    // to 2 and a face naming vertex 3; the last weighs vertex 9 of a mesh with four, for a bone
    // whose frame does exist.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"face index past the vertices", "Mesh { 3; 0;0;0;, 1;0;0;, 1;1;0;; 1; 3;0,1,3;; }"},
        {"normals for another number of faces", "Mesh { " + quad + " MeshNormals { 1; 0;0;1;; 1; 3;0,0,0;; } }"},
        {"normal index past the normals", "Mesh { " + quad + " MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,1;; } }"},
        {"texture coordinates for other vertices", "Mesh { " + quad + " MeshTextureCoords { 2; 0;0;, 1;1;; } }"},
        {"material index past the materials",
         "Mesh { " + quad + " MeshMaterialList { 1; 2; 0, 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
        {"fewer materials than the list counts",
         "Mesh { " + quad + " MeshMaterialList { 2; 2; 0, 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
        {"skin weight on a missing vertex",
         "Frame B {} Mesh { " + quad +
             " SkinWeights { \"B\"; 1; 9; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MeshData obj(std::string(kHeader) + c.body);
        // The file itself must parse, so that the refusal below comes from the mesh loader and not
        // from the X file reader.
        ASSERT_NE(obj.data, nullptr);
        MeshLoad l(obj.data);
        EXPECT_EQ(l.hr, D3DXERR_INVALIDDATA);
        EXPECT_EQ(l.mesh, nullptr);
    }
}

TEST(D3DXMesh, NormalsIgnoreDegenerateFacesAndBoundsCoverThePoints)
{
    ID3DXMesh* m = nullptr;
    ASSERT_EQ(D3DXCreateMeshFVF(3, 4, 0, D3DFVF_XYZ | D3DFVF_NORMAL, nullptr, &m), S_OK);
    // Each row gives only the position; the three floats left out are zero, so all normals start
    // as zero.
    const float v[4][6] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}};
    void* p = nullptr;
    m->LockVertexBuffer(0, &p);
    std::memcpy(p, v, sizeof v);
    // Vertices 0, 3 and 1 lie on one line, and the last face repeats a single vertex.
    const uint16_t idx[9] = {0, 1, 2, 0, 3, 1, 2, 2, 2};  // one real face, two of no area
    void* i = nullptr;
    m->LockIndexBuffer(0, &i);
    std::memcpy(i, idx, sizeof idx);
    // Both buffers are still locked, and the normals are read back below through the pointer from
    // the first lock.
    ASSERT_EQ(D3DXComputeNormals(m, nullptr), S_OK);
    const auto* f = static_cast<const float*>(p);
    // Face 0 has edges (2, 0, 0) and (0, 2, 0), whose cross product is (0, 0, 4), so its corners
    // get the unit normal +z. The flat face shares vertices 0 and 1 and must add nothing to them.
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(f[k * 6 + 3], 0.0f);
        EXPECT_FLOAT_EQ(f[k * 6 + 5], 1.0f) << k;
    }
    // Vertex 3 has no face with a direction. Its normal has to stay zero, where dividing by a zero
    // length would give NaN.
    EXPECT_FLOAT_EQ(f[3 * 6 + 5], 0.0f);  // only in faces of no area
    D3DXVECTOR3 lo, hi, centre;
    float radius = 0;
    // The stride of 24 steps over the normal that follows each position.
    ASSERT_EQ(D3DXComputeBoundingBox(static_cast<const D3DXVECTOR3*>(p), 4, 24, &lo, &hi), S_OK);
    EXPECT_EQ(hi.x, 2.0f);
    EXPECT_EQ(hi.y, 2.0f);
    EXPECT_EQ(lo.z, 0.0f);
    ASSERT_EQ(D3DXComputeBoundingSphere(static_cast<const D3DXVECTOR3*>(p), 4, 24, &centre, &radius), S_OK);
    // The centre is the mean of the points, not the middle of the box: x is (0 + 2 + 0 + 1) / 4
    // and y is 2 / 4.
    EXPECT_FLOAT_EQ(centre.x, 0.75f);
    EXPECT_FLOAT_EQ(centre.y, 0.5f);
    // The farthest point is (0, 2, 0), 0.75 away in x and 1.5 in y, about 1.68; (2, 0, 0) is only
    // about 1.35 away.
    EXPECT_FLOAT_EQ(radius, std::sqrt(0.75f * 0.75f + 1.5f * 1.5f));
    m->Release();
}

TEST(D3DXMesh, CloneChangesTheFormatKeepingSharedFields)
{
    MeshData obj(bytes_of("cube.x"));
    MeshLoad l(obj.data);
    ASSERT_EQ(l.hr, S_OK);
    ID3DXMesh* c = nullptr;
    // The colour goes between the normal and the texture coordinate. It adds 4 bytes to the 32 and
    // moves the texture coordinate from byte 24 to byte 28.
    ASSERT_EQ(l.mesh->CloneMeshFVF(D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                   nullptr, &c),
              S_OK);
    EXPECT_EQ(c->GetNumBytesPerVertex(), 36u);
    void *a = nullptr, *b = nullptr;
    l.mesh->LockVertexBuffer(0, &a);
    c->LockVertexBuffer(0, &b);
    for (DWORD v = 0; v < 24; ++v) {
        const auto* s = static_cast<const uint8_t*>(a) + v * 32;
        const auto* d = static_cast<const uint8_t*>(b) + v * 36;
        EXPECT_EQ(std::memcmp(s, d, 24), 0);       // position, normal
        EXPECT_EQ(std::memcmp(s + 24, d + 28, 8), 0);  // texture coordinate
        uint32_t colour;
        std::memcpy(&colour, d + 24, 4);
        // The source has no colour to copy, so the new field is filled with opaque white.
        EXPECT_EQ(colour, 0xFFFFFFFFu);
    }
    c->Release();
}

// Every face in exactly one combination, palettes within their size, the
// blended weights of each vertex summing to 1 over bones that weighed it.
void check_blended(ID3DXSkinInfo* skin, ID3DXMesh* source, DWORD palette, DWORD expectMin)
{
    // A failed ASSERT in this function returns from it alone; the calling test goes on with its
    // next case.
    DWORD influences = 0, count = 0;
    ID3DXBuffer* table = nullptr;
    ID3DXMesh* blended = nullptr;
    // Indexed by face of the blended mesh, giving the source face it came from.
    std::vector<DWORD> faceRemap(source->GetNumFaces());
    ID3DXBuffer* vertexRemap = nullptr;
    ASSERT_EQ(skin->ConvertToIndexedBlendedMesh(source, D3DXMESHOPT_VERTEXCACHE, palette, nullptr, nullptr,
                                                faceRemap.data(), &vertexRemap, &influences, &count, &table,
                                                &blended),
              S_OK);
    EXPECT_GE(count, expectMin);
    EXPECT_LE(influences, 4u);
    EXPECT_EQ(blended->GetNumFaces(), source->GetNumFaces());
    const auto* combos = static_cast<const D3DXBONECOMBINATION*>(table->GetBufferPointer());
    // Bones weighing each source vertex.
    std::vector<std::set<DWORD>> weighed(source->GetNumVertices());
    for (DWORD b = 0; b < skin->GetNumBones(); ++b) {
        // GetBoneInfluence fills both arrays without being told their length, so they are sized
        // from the influence count first.
        std::vector<DWORD> vs(skin->GetNumBoneInfluences(b));
        std::vector<float> ws(vs.size());
        skin->GetBoneInfluence(b, vs.data(), ws.data());
        for (DWORD v : vs)
            weighed[v].insert(b);
    }
    // Gives the source vertex of each blended vertex, which is what lets the new mesh be checked
    // against the weights above.
    const auto* remap = static_cast<const DWORD*>(vertexRemap->GetBufferPointer());
    void* vb = nullptr;
    blended->LockVertexBuffer(0, &vb);
    void* ib = nullptr;
    blended->LockIndexBuffer(0, &ib);
    const auto* idx = static_cast<const uint16_t*>(ib);
    const DWORD stride = blended->GetNumBytesPerVertex();
    std::set<DWORD> seen;
    DWORD next = 0;
    for (DWORD c = 0; c < count; ++c) {
        const D3DXBONECOMBINATION& r = combos[c];
        // The combinations must follow each other without gaps: with 10 faces in the first, the
        // second starts at face 10.
        EXPECT_EQ(r.FaceStart, next);
        next += r.FaceCount;
        std::set<DWORD> palette_bones;
        // BoneId holds one bone number for each palette slot, and 0xFFFFFFFF marks a slot left
        // empty.
        for (DWORD s = 0; s < palette; ++s)
            if (r.BoneId[s] != 0xFFFFFFFFu)
                palette_bones.insert(r.BoneId[s]);
        EXPECT_LE(palette_bones.size(), palette);
        for (DWORD f = r.FaceStart; f < r.FaceStart + r.FaceCount; ++f) {
            // insert reports false for a source face already seen, so a face drawn by two
            // combinations fails here.
            EXPECT_TRUE(seen.insert(faceRemap[f]).second);
            for (int k = 0; k < 3; ++k) {
                const DWORD v = idx[f * 3 + static_cast<DWORD>(k)];
                ASSERT_GE(v, r.VertexStart);
                ASSERT_LT(v, r.VertexStart + r.VertexCount);
                const auto* p = static_cast<const uint8_t*>(vb) + v * stride;
                // After the 12 bytes of position come three stored weights and then, at byte 24,
                // four palette slots of one byte each.
                float w[3];
                uint8_t slot[4];
                std::memcpy(w, p + 12, 12);
                std::memcpy(slot, p + 24, 4);
                // The fourth weight is not stored; it is what the other three leave of 1.
                const float last = 1.0f - w[0] - w[1] - w[2];
                const float all[4] = {w[0], w[1], w[2], last};
                float sum = 0;
                for (int s = 0; s < 4; ++s) {
                    // Slots without weight are skipped, as they need not name a bone. A negative
                    // rest is skipped too, so stored weights of 0.6 and 0.6 add up to 1.2 and fail
                    // the check on the sum.
                    if (all[s] <= 1e-6f)
                        continue;
                    sum += all[s];
                    ASSERT_LT(slot[s], palette);
                    // The vertex names a slot of this combination's palette, not a bone of the
                    // skin, so the same slot can mean another bone in the next combination.
                    const DWORD bone = r.BoneId[slot[s]];
                    EXPECT_TRUE(weighed[remap[v]].count(bone)) << "vertex " << remap[v] << " bone " << bone;
                }
                EXPECT_NEAR(sum, 1.0f, 1e-5f);
            }
        }
    }
    // No face came twice, so an equal count means that none was left out.
    EXPECT_EQ(seen.size(), source->GetNumFaces());
    blended->Release();
    table->Release();
    vertexRemap->Release();
}

TEST(D3DXSkin, SamplesConvertToCombinationsWithinThePalette)
{
    // The least number of combinations is bones over palette, rounded up: 40 / 32 gives 2 and 49 /
    // 4 gives 13. A palette of 3 for three bones is an exact fit, one of 32 leaves slots empty.
    const struct {
        const char* file;
        DWORD bones;
        DWORD palette;
        DWORD minCombinations;
    } cases[] = {
        {"skinned.x", 3, 3, 1},
        {"skinned.x", 3, 32, 1},
        {"bones40.x", 40, 32, 2},
        {"bones49.x", 49, 4, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " palette " + std::to_string(c.palette));
        MeshData obj(bytes_of(c.file));
        ASSERT_NE(obj.data, nullptr);
        MeshLoad l(obj.data);
        ASSERT_EQ(l.hr, S_OK);
        ASSERT_NE(l.skin, nullptr);
        EXPECT_EQ(l.skin->GetNumBones(), c.bones);
        check_blended(l.skin, l.mesh, c.palette, c.minCombinations);
    }
}

TEST(D3DXSkin, BonesKeepNamesOffsetsAndRefuseTooSmallAPalette)
{
    MeshData obj(bytes_of("skinned.x"));
    MeshLoad l(obj.data);
    ASSERT_EQ(l.hr, S_OK);
    ASSERT_NE(l.skin, nullptr);
    EXPECT_STREQ(l.skin->GetBoneName(2), "Bone2");
    EXPECT_EQ(l.skin->GetBoneOffsetMatrix(2)->_42, -2.0f);
    // The bones are numbered 0 to 2, so 3 is the first number past the end and gives null.
    EXPECT_EQ(l.skin->GetBoneName(3), nullptr);
    DWORD most = 0;
    ASSERT_EQ(l.skin->GetMaxVertexInfluences(&most), S_OK);
    EXPECT_EQ(most, 3u);
    // A face of the middle rings needs all three bones.
    DWORD count = 0, influences = 0;
    ID3DXBuffer* table = nullptr;
    ID3DXMesh* blended = nullptr;
    // A face is drawn with one palette, so three bones cannot fit in two slots however the mesh is
    // split. The call must fail rather than drop a weight.
    EXPECT_EQ(l.skin->ConvertToIndexedBlendedMesh(l.mesh, 0, 2, nullptr, nullptr, nullptr, nullptr, &influences,
                                                  &count, &table, &blended),
              D3DXERR_TOOMANYINFLUENCES);
    EXPECT_EQ(blended, nullptr);
}

// An allocator that counts what it has handed out.
class CountingAlloc : public ID3DXAllocateHierarchy {
public:
    // Raised on creation and lowered on destruction, so zero at the end means that everything
    // handed out came back.
    int frames = 0, containers = 0;
    // Counted from 0; the default of -1 never matches, so no call fails.
    int failFrameAt = -1;  // the n-th CreateFrame fails
    // Counts attempts, the failing one included, and unlike frames it never goes down.
    int made = 0;
    std::vector<std::string> names;

    HRESULT CreateFrame(LPCSTR name, D3DXFRAME** out) override
    {
        if (made++ == failFrameAt)
            return E_OUTOFMEMORY;
        // The braces zero the whole struct, so the sibling, child and mesh container links start
        // as null.
        auto* f = new D3DXFRAME{};
        // strdup allocates with malloc, so the name is given back with free while the frame itself
        // goes with delete.
        f->Name = name ? strdup(name) : nullptr;
        f->TransformationMatrix._11 = f->TransformationMatrix._22 = f->TransformationMatrix._33 =
            f->TransformationMatrix._44 = 1;
        names.push_back(name ? name : "(none)");
        ++frames;
        *out = f;
        return S_OK;
    }
    HRESULT CreateMeshContainer(LPCSTR name, const D3DXMESHDATA* data, const D3DXMATERIAL*, const D3DXEFFECTINSTANCE*,
                                DWORD materials, const DWORD*, ID3DXSkinInfo* skin, D3DXMESHCONTAINER** out) override
    {
        auto* c = new D3DXMESHCONTAINER{};
        c->Name = name ? strdup(name) : nullptr;
        // This copies only the mesh pointer. The reference added next keeps the mesh alive for as
        // long as the container holds it.
        c->MeshData = *data;
        data->pMesh->AddRef();
        c->NumMaterials = materials;
        c->pSkinInfo = skin;
        if (skin)
            skin->AddRef();
        names.push_back(std::string("mesh ") + (name ? name : "(none)"));
        ++containers;
        *out = c;
        return S_OK;
    }
    HRESULT DestroyFrame(D3DXFRAME* f) override
    {
        std::free(f->Name);
        delete f;
        --frames;
        return S_OK;
    }
    HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* c) override
    {
        // Undoes CreateMeshContainer step by step: the name, the mesh reference, and the skin
        // reference if one was taken.
        std::free(c->Name);
        c->MeshData.pMesh->Release();
        if (c->pSkinInfo)
            c->pSkinInfo->Release();
        delete c;
        --containers;
        return S_OK;
    }
};

TEST(D3DXHierarchy, FramesAndMeshesGoThroughTheAllocatorAndComeBack)
{
    const struct {
        const char* file;
        // Names in the order of the allocator's calls, a frame before the mesh it holds. A mesh
        // outside any frame gets an unnamed frame made for it.
        std::vector<std::string> names;
    } cases[] = {
        {"cube.x", {"Scene_Root", "Body", "mesh CubeMesh"}},
        {"mesh_only.x", {"(none)", "mesh (none)"}},
        {"anim.x", {"Root", "Arm", "mesh ArmBox", "Hand"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const bytes_t bytes = bytes_of(c.file);
        CountingAlloc alloc;
        D3DXFRAME* root = nullptr;
        ASSERT_EQ(D3DXLoadMeshHierarchyFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()),
                                                     D3DXMESH_SYSTEMMEM, nullptr, &alloc, nullptr, &root, nullptr),
                  S_OK);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(alloc.names, c.names);
        ASSERT_EQ(D3DXFrameDestroy(root, &alloc), S_OK);
        EXPECT_EQ(alloc.frames, 0);
        EXPECT_EQ(alloc.containers, 0);
    }
    // The Body frame's transform is read.
    const bytes_t cube = bytes_of("cube.x");
    CountingAlloc alloc;
    D3DXFRAME* root = nullptr;
    ASSERT_EQ(D3DXLoadMeshHierarchyFromXInMemory(cube.data(), static_cast<DWORD>(cube.size()), 0, nullptr, &alloc,
                                                 nullptr, &root, nullptr),
              S_OK);
    EXPECT_EQ(root->pFrameFirstChild->TransformationMatrix._42, 0.5f);
    D3DXFrameDestroy(root, &alloc);
}

TEST(D3DXHierarchy, AnAllocatorFailureGivesBackEverythingBuilt)
{
    const bytes_t bytes = bytes_of("bones40.x");
    // The first frame, early ones, and the 41st: the file has to ask for more frames than its 40
    // bones for the last case to fail at all.
    for (int at : {0, 1, 5, 40}) {
        SCOPED_TRACE(at);
        CountingAlloc alloc;
        alloc.failFrameAt = at;
        D3DXFRAME* root = nullptr;
        EXPECT_EQ(D3DXLoadMeshHierarchyFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()), 0, nullptr,
                                                     &alloc, nullptr, &root, nullptr),
                  E_OUTOFMEMORY);
        EXPECT_EQ(root, nullptr);
        // No root was handed out, so the caller has nothing to destroy; the loader itself must
        // have returned each frame and container before it failed.
        EXPECT_EQ(alloc.frames, 0);
        EXPECT_EQ(alloc.containers, 0);
    }
}

}  // namespace
