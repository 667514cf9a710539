// Sample X files for the mesh and model tests: a sample's bytes, and the
// first Mesh object of a file loaded through D3DX with its materials and
// skin.
#pragma once

#include "tools/lib/xfile_writer.h"

#include <gtest/gtest.h>

#include <d3dx9mesh.h>
#include <d3dx9xof.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace xmesh_test {

inline const xsample& sample(const std::string& name)
{
    static const std::vector<xsample> all = xfile_samples();
    for (const xsample& s : all)
        if (s.name == name)
            return s;
    throw std::runtime_error("no sample " + name);
}

inline bytes_t bytes_of(const std::string& name, xformat format = xformat::text)
{
    bytes_t out;
    std::string error;
    EXPECT_TRUE(xfile_write(sample(name).doc, format, 32, out, error)) << error;
    return out;
}

// The first Mesh object of an X file (depth first), the file and its
// enumeration kept open while it is used; `data` is null when the file
// holds none.
struct MeshData {
    ID3DXFile* file = nullptr;
    ID3DXFileEnumObject* e = nullptr;
    ID3DXFileData* data = nullptr;

    explicit MeshData(const bytes_t& bytes)
    {
        EXPECT_EQ(D3DXFileCreate(&file), S_OK);
        file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES);
        file->RegisterTemplates(XSKINEXP_TEMPLATES, XSKINEXP_TEMPLATE_BYTES);
        D3DXF_FILELOADMEMORY mem{bytes.data(), bytes.size()};
        EXPECT_EQ(file->CreateEnumObject(&mem, D3DXF_FILELOAD_FROMMEMORY, &e), S_OK) << shim::xfile::LastError();
        if (!e)
            return;
        SIZE_T n = 0;
        e->GetChildren(&n);
        for (SIZE_T i = 0; i < n && !data; ++i) {
            ID3DXFileData* d = nullptr;
            e->GetChild(i, &d);
            data = find(d);
            d->Release();
        }
    }
    explicit MeshData(const std::string& text) : MeshData(bytes_t(text.begin(), text.end())) {}
    MeshData(const MeshData&) = delete;
    MeshData& operator=(const MeshData&) = delete;
    ~MeshData()
    {
        if (data)
            data->Release();
        if (e)
            e->Release();
        if (file)
            file->Release();
    }
    static ID3DXFileData* find(ID3DXFileData* d)
    {
        GUID t{};
        if (!d->IsReference() && d->GetType(&t) == S_OK && t == TID_D3DRMMesh) {
            d->AddRef();
            return d;
        }
        SIZE_T n = 0;
        d->GetChildren(&n);
        for (SIZE_T i = 0; i < n; ++i) {
            ID3DXFileData* c = nullptr;
            if (d->GetChild(i, &c) != S_OK)
                continue;
            ID3DXFileData* hit = d->IsReference() ? nullptr : find(c);
            c->Release();
            if (hit)
                return hit;
        }
        return nullptr;
    }
};

// A Mesh object loaded with D3DX with its materials and skin; `hr` is what
// the load answered (a damaged mesh leaves `mesh` null).
struct MeshLoad {
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    ID3DXBuffer* materials = nullptr;
    ID3DXBuffer* effects = nullptr;
    ID3DXSkinInfo* skin = nullptr;
    DWORD materialCount = 0;
    HRESULT hr = E_FAIL;

    explicit MeshLoad(ID3DXFileData* d)
    {
        if (d)
            hr = D3DXLoadSkinMeshFromXof(d, D3DXMESH_SYSTEMMEM, nullptr, &adjacency, &materials, &effects,
                                         &materialCount, &skin, &mesh);
    }
    MeshLoad(const MeshLoad&) = delete;
    MeshLoad& operator=(const MeshLoad&) = delete;
    ~MeshLoad()
    {
        for (ID3DXBuffer* b : {adjacency, materials, effects})
            if (b)
                b->Release();
        if (skin)
            skin->Release();
        if (mesh)
            mesh->Release();
    }
    const DWORD* Adjacency() const
    {
        return adjacency ? static_cast<const DWORD*>(adjacency->GetBufferPointer()) : nullptr;
    }
    const D3DXMATERIAL& material(DWORD i) const
    {
        return static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer())[i];
    }
};

// The first Mesh object of an X file (depth first), loaded with D3DX; the
// load must succeed.
struct LoadedMesh : MeshData, MeshLoad {
    explicit LoadedMesh(const bytes_t& bytes) : MeshData(bytes), MeshLoad(data)
    {
        if (data) {
            EXPECT_EQ(hr, S_OK);
        }
    }
    explicit LoadedMesh(const std::string& sampleName) : LoadedMesh(bytes_of(sampleName)) {}
};

}  // namespace xmesh_test
