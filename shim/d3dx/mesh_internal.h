// Shim-internal: the CPU mesh and buffer behind ID3DXMesh and ID3DXBuffer,
// shared by the mesh, skin and hierarchy code.
#pragma once

#include <d3dx9mesh.h>

#include "win32/ref_counted.h"

#include <cstring>
#include <string>
#include <vector>

namespace shim::mesh {

// A buffer of bytes (ID3DXBuffer) that needs nothing of the effect code.
class Bytes final : public RefCounted<ID3DXBuffer> {
public:
    explicit Bytes(size_t size) : bytes_(size, 0) {}
    LPVOID GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

private:
    ~Bytes() override = default;
    std::vector<uint8_t> bytes_;
};

// Where each field of a vertex format lies; -1 where it has none.
struct Layout {
    int stride = 0;
    int weights = 0;  // blend weights (floats) after the position
    int indices = -1; // the packed bone indices (the last beta)
    int normal = -1;
    int psize = -1;
    int diffuse = -1;
    int specular = -1;
    int tex = -1;
    int texCount = 0;
    bool valid = false;
};
Layout LayoutOf(DWORD fvf);

class Mesh final : public RefCounted<ID3DXMesh> {
public:
    Mesh(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, IDirect3DDevice9* device);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    DWORD GetNumFaces() override { return static_cast<DWORD>(attributes.size()); }
    DWORD GetNumVertices() override { return vertexCount; }
    DWORD GetFVF() override { return fvf; }
    DWORD GetOptions() override { return options; }
    DWORD GetNumBytesPerVertex() override { return static_cast<DWORD>(layout.stride); }
    HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** clone) override;
    HRESULT LockVertexBuffer(DWORD, LPVOID* data) override;
    HRESULT UnlockVertexBuffer() override { return S_OK; }
    HRESULT LockIndexBuffer(DWORD, LPVOID* data) override;
    HRESULT UnlockIndexBuffer() override { return S_OK; }
    HRESULT LockAttributeBuffer(DWORD, DWORD** data) override;
    HRESULT UnlockAttributeBuffer() override { return S_OK; }
    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* count) override;
    HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD count) override;
    HRESULT GenerateAdjacency(FLOAT epsilon, DWORD* adjacency) override;
    HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                            ID3DXBuffer** vertexRemap) override;

    bool wide() const { return (options & D3DXMESH_32BIT) != 0; }
    DWORD Index(size_t i) const
    {
        if (wide()) {
            uint32_t v;
            std::memcpy(&v, indices.data() + i * 4, 4);
            return v;
        }
        uint16_t v;
        std::memcpy(&v, indices.data() + i * 2, 2);
        return v;
    }
    void SetIndex(size_t i, DWORD v)
    {
        if (wide()) {
            const uint32_t w = v;
            std::memcpy(indices.data() + i * 4, &w, 4);
        } else {
            const uint16_t w = static_cast<uint16_t>(v);
            std::memcpy(indices.data() + i * 2, &w, 2);
        }
    }
    uint8_t* Vertex(size_t i) { return vertices.data() + i * static_cast<size_t>(layout.stride); }

    IDirect3DDevice9* device;
    DWORD options;
    DWORD fvf;
    Layout layout;
    DWORD vertexCount;
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
    std::vector<DWORD> attributes;
    std::vector<D3DXATTRIBUTERANGE> table;

private:
    ~Mesh() override;
};

// The most vertices indices of a mesh with these options can reach.
inline DWORD MaxVertices(DWORD options) { return (options & D3DXMESH_32BIT) ? 0xFFFFFFFEu : 0xFFFFu; }

// Copies the fields both layouts have from one vertex to another; fields
// only the destination has are zero, a new diffuse colour white.
void ConvertVertex(const Layout& from, const uint8_t* src, const Layout& to, uint8_t* dst);

// Adjacency of triangles whose corners are given by `point` (a vertex's
// representative: vertices at equal positions share one).
void AdjacencyFromPoints(const Mesh& mesh, const std::vector<DWORD>& point, DWORD* adjacency);

struct BoneData {
    std::string name;
    D3DXMATRIX offset;
    std::vector<DWORD> vertices;
    std::vector<float> weights;
};

// A skin over `vertexCount` vertices of format `fvf`.
ID3DXSkinInfo* MakeSkin(std::vector<BoneData> bones, DWORD vertexCount, DWORD fvf);

}  // namespace shim::mesh
