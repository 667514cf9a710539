// The X-file fuzz target: any bytes as an X file through the shim's reader
// with the engine's templates registered; every object is walked, named,
// typed and locked, every mesh loaded and its skin blended. Seeds: the
// sample models, text and binary; the xzip target's are their compressed
// twins.
#include "tools/lib/fuzz_targets.h"
#include "tools/lib/xfile_writer.h"

#include <cstring>

#include <d3dx9mesh.h>

namespace {

// Takes one mesh object through loading, material names, skin blending and normals, and releases
// all it received. The object d stays with the caller. A failed load ends the work at once.
void load_mesh(ID3DXFileData* d)
{
    ID3DXBuffer *adjacency = nullptr, *materials = nullptr, *effects = nullptr;
    DWORD count = 0;
    ID3DXSkinInfo* skin = nullptr;
    ID3DXMesh* mesh = nullptr;
    if (D3DXLoadSkinMeshFromXof(d, D3DXMESH_SYSTEMMEM, nullptr, &adjacency, &materials, &effects, &count, &skin,
                                &mesh) != S_OK)
        return;
    // With no materials the buffer is not touched, and the loop below does not run.
    const auto* records = count ? static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()) : nullptr;
    for (DWORD i = 0; i < count; ++i)
        if (records[i].pTextureFilename) {
            // strlen reads up to the terminator, so a name without one shows up as a read out of
            // bounds.
            volatile size_t n = std::strlen(records[i].pTextureFilename);
            (void)n;
        }
    if (skin) {
        DWORD influences = 0, combos = 0;
        ID3DXBuffer* table = nullptr;
        ID3DXMesh* blended = nullptr;
        // The skin is converted for a palette of 32 matrices. The table and the blended mesh are
        // released only on success, since only then were they handed out.
        if (skin->ConvertToIndexedBlendedMesh(mesh, 0, 32, nullptr, nullptr, nullptr, nullptr, &influences, &combos,
                                              &table, &blended) == S_OK) {
            table->Release();
            blended->Release();
        }
        skin->Release();
    }
    ID3DXMesh* normals = nullptr;
    // Computing normals needs a vertex format that has room for them, so the mesh is cloned with
    // that flag added to its own format.
    if (mesh->CloneMeshFVF(0, mesh->GetFVF() | D3DFVF_NORMAL, nullptr, &normals) == S_OK) {
        D3DXComputeNormals(normals, nullptr);
        normals->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr);
        normals->Release();
    }
    mesh->Release();
    adjacency->Release();
    materials->Release();
    effects->Release();
}

// Visits one object and then its children, depth first. Each child is released here after its
// visit; d belongs to the caller.
void walk(ID3DXFileData* d, int depth)
{
    char name[64];
    // Goes in as the buffer's capacity. The result is ignored, so an object without a usable name
    // is still walked.
    SIZE_T n = sizeof name;
    d->GetName(name, &n);
    GUID type{};
    if (d->GetType(&type) == S_OK && type == TID_D3DRMMesh)
        load_mesh(d);
    SIZE_T size = 0;
    LPCVOID data = nullptr;
    // Unlock is paired only with a successful Lock. Reading the last byte tests the reported size,
    // and empty data is not read.
    if (d->Lock(&size, &data) == S_OK) {
        if (size) {
            volatile uint8_t sink = static_cast<const uint8_t*>(data)[size - 1];
            (void)sink;
        }
        d->Unlock();
    }
    // A reference's children are its target's, walked where it stands.
    if (d->IsReference() || depth > 300)
        return;
    // An object at depth 301 is still visited but not entered, which bounds the recursion. The
    // count starts at zero, so a failed query means no children.
    SIZE_T count = 0;
    d->GetChildren(&count);
    for (SIZE_T i = 0; i < count; ++i) {
        ID3DXFileData* c = nullptr;
        if (d->GetChild(i, &c) == S_OK) {
            walk(c, depth + 1);
            c->Release();
        }
    }
}

int run_xfile(const uint8_t* data, size_t size)
{
    ID3DXFile* file = nullptr;
    if (D3DXFileCreate(&file) != S_OK)
        return 0;
    // Templates describe the layout of the objects, so they are registered before the data is
    // opened.
    file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES);
    file->RegisterTemplates(XSKINEXP_TEMPLATES, XSKINEXP_TEMPLATE_BYTES);
    // Only points at the fuzzer's buffer, which stays valid for the whole run.
    D3DXF_FILELOADMEMORY mem{data, size};
    ID3DXFileEnumObject* e = nullptr;
    if (file->CreateEnumObject(&mem, D3DXF_FILELOAD_FROMMEMORY, &e) == S_OK) {
        SIZE_T count = 0;
        e->GetChildren(&count);
        for (SIZE_T i = 0; i < count; ++i) {
            ID3DXFileData* d = nullptr;
            if (e->GetChild(i, &d) == S_OK) {
                walk(d, 0);
                d->Release();
            }
        }
        e->Release();
    }
    file->Release();
    return 0;
}

std::vector<bytes_t> seeds_xfile()
{
    std::vector<bytes_t> out;
    std::string error;
    for (const xsample& s : xfile_samples())
        for (xformat f : {xformat::text, xformat::binary}) {
            // Each sample is written as text and as binary; a form the writer refuses is left out.
            bytes_t b;
            if (xfile_write(s.doc, f, s.name == "anim.x" ? 64 : 32, b, error))
                out.push_back(std::move(b));
        }
    return out;
}

// The compressed twins: one block, and blocks small enough that each
// unpacks with the one before as its dictionary.
std::vector<bytes_t> seeds_xzip()
{
    std::vector<bytes_t> out;
    std::string error;
    // Each plain seed is packed with both block sizes. A 1000-byte file gives one block at 32768
    // and four at 256, the last with 232 bytes.
    for (const bytes_t& plain : seeds_xfile())
        for (uint32_t block : {32768u, 256u}) {
            bytes_t b;
            if (xfile_compress(plain, b, error, block))
                out.push_back(std::move(b));
        }
    return out;
}

}  // namespace

const fuzz_target* fuzz_target_xfile()
{
    static const fuzz_target t{"xfile", run_xfile, seeds_xfile};
    return &t;
}

const fuzz_target* fuzz_target_xzip()
{
    // Shares the run function with xfile: the reader gets the compressed bytes as they are, and
    // only the seeds differ.
    static const fuzz_target t{"xzip", run_xfile, seeds_xzip};
    return &t;
}
