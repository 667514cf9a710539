// The grid-mesh pool on hand-built records: references, device buffers made
// from the kept geometry, their pool by the device's abilities, and the
// lost and reset walks.
#include "platform/grid_mesh.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "game3d_fixture.h"

namespace {

// A 2 x 2 mesh in record 3: cell 1 has no vertices, the others a triangle.
GridMesh& make_mesh(uint8_t tangentFrame, uint16_t vsMajor)
{
    // The record is filled by hand, with blocks from calloc and malloc that the pool's release
    // code is left to free. A refCount of 2 means that one release must leave the mesh alive.
    GridMesh& m = g_GridMeshes[3];
    m.inUse = 1;
    m.refCount = 2;
    m.gridSize = 2;
    m.tangentFrame = tangentFrame;
    m.vsMajor = vsMajor;
    m.cells = static_cast<GridCell*>(std::calloc(4, sizeof(GridCell)));
    m.tree = static_cast<GridNode*>(std::calloc(1, sizeof(GridNode)));
    // A child node makes the release go below the root; freeing the root alone would leak it.
    m.tree->children[2] = static_cast<GridNode*>(std::calloc(1, sizeof(GridNode)));
    for (int c = 0; c < 4; ++c) {
        if (c == 1) continue;
        GridCell& cell = m.cells[c];
        cell.vertexCount = 3;
        cell.indexCount = 3;
        cell.vertices = static_cast<GridVertex*>(std::calloc(3, sizeof(GridVertex)));
        cell.indices = static_cast<uint16_t*>(std::calloc(3, sizeof(uint16_t)));
        for (uint16_t i = 0; i < 3; ++i) {
            GridVertex& v = cell.vertices[i];
            // The x value names its origin: cell 2, vertex 1 gives 21. A mix-up of cells or a
            // wrong stride shows as another number.
            v.position[0] = static_cast<float>(c * 10 + i);
            v.normal[1] = 1.0f;
            v.tangent[0] = 7.0f;
            v.color = 0xFF102030u + i;
            v.u = 0.5f;
            v.v = 0.25f * i;
            // Indices run 2, 1, 0, so the first one is non-zero and differs from a buffer that was
            // never filled.
            cell.indices[i] = static_cast<uint16_t>(2 - i);
        }
        cell.extra[0] = std::malloc(8);
    }
    return m;
}

// Ties the device and the pool to a scope. The pool is released before the device stops, since its
// buffers belong to that device, and the global mesh count is cleared at both ends so that no test
// inherits it.
struct Pool {
    explicit Pool(const char* profile)
    {
        EXPECT_TRUE(game3d_test::start(64, 32, profile));
        g_GridMeshCount = 0;
        EXPECT_TRUE(InitGridMeshPool());
    }
    ~Pool()
    {
        ReleaseGridMeshPool();
        g_GridMeshCount = 0;
        game3d_test::stop();
    }
};

TEST(GridMesh, RestoreBuildsCellsInThePoolTheDeviceAllows)
{
    // Hardware vertex processing with shader version 1 gives dynamic buffers in the default pool.
    // A mesh asking for version 9, or a device without hardware transform, gets system memory and
    // software processing.
    struct Case {
        const char* profile;
        uint16_t vsMajor;
        D3DPOOL pool;
        DWORD usage;
    };
    const Case cases[] = {
        {"hal", 1, D3DPOOL_DEFAULT, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC},
        {"hal", 9, D3DPOOL_SYSTEMMEM, D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING},
        {"nohwtnl", 1, D3DPOOL_SYSTEMMEM, D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " vs " + std::to_string(c.vsMajor));
        // Built anew in each pass, so each case gets a fresh device with its own profile.
        Pool pool(c.profile);
        GridMesh& m = make_mesh(0, c.vsMajor);
        EXPECT_TRUE(RestoreGridMesh(3));
        EXPECT_EQ(m.cells[1].vertexBuffer, nullptr);
        EXPECT_EQ(m.cells[1].declaration, nullptr);
        GridCell& cell = m.cells[2];
        ASSERT_NE(cell.vertexBuffer, nullptr);
        ASSERT_NE(cell.indexBuffer, nullptr);
        ASSERT_NE(cell.declaration, nullptr);
        D3DVERTEXBUFFER_DESC vd{};
        cell.vertexBuffer->GetDesc(&vd);
        EXPECT_EQ(vd.Pool, c.pool);
        EXPECT_EQ(vd.Usage, c.usage);
        // 36 bytes a vertex: position 12, normal 12, colour 4, u 4 and v 4. The tangent of 7.0 set
        // in make_mesh has no place in this layout.
        EXPECT_EQ(vd.Size, 3u * 36u);
        D3DINDEXBUFFER_DESC id{};
        cell.indexBuffer->GetDesc(&id);
        EXPECT_EQ(id.Pool, c.pool);
        // The index buffer shares the pool and the other flags, but not the software processing
        // flag.
        EXPECT_EQ(id.Usage, c.usage & ~static_cast<DWORD>(D3DUSAGE_SOFTWAREPROCESSING));
        // The short layout: position, normal, colour, u, v.
        void* data = nullptr;
        ASSERT_EQ(cell.vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        // Skips one 36-byte vertex to read the second, so a wrong stride can't pass unnoticed.
        const uint8_t* b = static_cast<const uint8_t*>(data) + 36;
        float f[8];
        uint32_t colour = 0;
        std::memcpy(f, b, 24);
        std::memcpy(&colour, b + 24, 4);
        std::memcpy(f + 6, b + 28, 8);
        cell.vertexBuffer->Unlock();
        EXPECT_EQ(f[0], 21.0f);
        EXPECT_EQ(f[4], 1.0f);
        EXPECT_EQ(colour, 0xFF102031u);
        EXPECT_EQ(f[6], 0.5f);
        EXPECT_EQ(f[7], 0.25f);
        ASSERT_EQ(cell.indexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(static_cast<const uint16_t*>(data)[0], 2);
        cell.indexBuffer->Unlock();
    }
}

TEST(GridMesh, LongLayoutLostAndResetWalks)
{
    Pool pool("hal");
    GridMesh& m = make_mesh(1, 1);
    // Builds the buffers through the walk over the pool instead of a call for record 3.
    GridMesh::OnResetDeviceAll();
    GridCell& cell = m.cells[3];
    ASSERT_NE(cell.vertexBuffer, nullptr);
    D3DVERTEXBUFFER_DESC vd{};
    cell.vertexBuffer->GetDesc(&vd);
    EXPECT_EQ(vd.Size, 3u * 60u);
    void* data = nullptr;
    ASSERT_EQ(cell.vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    // With tangentFrame set, the buffer holds the 60-byte GridVertex records unchanged, 3 * 60 =
    // 180 bytes.
    EXPECT_EQ(std::memcmp(data, cell.vertices, 180), 0);
    cell.vertexBuffer->Unlock();

    IDirect3DVertexDeclaration9* declaration = cell.declaration;
    // Direct3D 9 refuses a reset while default-pool resources exist, so the lost walk must let the
    // buffers go. The geometry kept in the cells is what they are rebuilt from afterwards.
    GridMesh::OnLostDeviceAll();
    EXPECT_EQ(cell.vertexBuffer, nullptr);
    EXPECT_EQ(cell.indexBuffer, nullptr);
    EXPECT_EQ(cell.declaration, declaration);  // kept until the next restore
    Game3D::Reset(true);  // the device reset walks the pool in both halves
    EXPECT_NE(cell.vertexBuffer, nullptr);
    EXPECT_NE(cell.indexBuffer, nullptr);
    EXPECT_EQ(m.cells[1].vertexBuffer, nullptr);
}

TEST(GridMesh, ReleaseWaitsForTheLastReference)
{
    Pool pool("hal");
    GridMesh& m = make_mesh(0, 1);
    RestoreGridMesh(3);
    // The first call takes the count from 2 to 1 and returns false, with the cells untouched; true
    // is returned when the last reference goes.
    EXPECT_FALSE(ReleaseGridMesh(3));
    EXPECT_EQ(m.inUse, 1);
    EXPECT_NE(m.cells, nullptr);
    EXPECT_TRUE(ReleaseGridMesh(3));  // frees cells, tree and buffers (ASan checks)
    EXPECT_EQ(m.inUse, 0);
    EXPECT_EQ(m.cells, nullptr);
    // A record that is already free is refused, so an extra release cannot free its blocks twice.
    // The indexes -1 and 64 get the same answer.
    EXPECT_FALSE(ReleaseGridMesh(3));
    EXPECT_FALSE(ReleaseGridMesh(-1));
    EXPECT_FALSE(ReleaseGridMesh(64));
    EXPECT_TRUE(RestoreGridMesh(3));  // a free record: nothing to do
}

}  // namespace
