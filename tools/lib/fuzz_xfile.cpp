// The X-file fuzz target: any bytes as an X file through the shim's reader
// with the engine's templates registered; every object is walked, named,
// typed and locked. Seeds: the sample models, text and binary.
#include "tools/lib/fuzz_targets.h"
#include "tools/lib/xfile_writer.h"

#include <d3dx9xof.h>

namespace {

void walk(ID3DXFileData* d, int depth)
{
    char name[64];
    SIZE_T n = sizeof name;
    d->GetName(name, &n);
    GUID type{};
    d->GetType(&type);
    SIZE_T size = 0;
    LPCVOID data = nullptr;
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
    file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES);
    file->RegisterTemplates(XSKINEXP_TEMPLATES, XSKINEXP_TEMPLATE_BYTES);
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
            bytes_t b;
            if (xfile_write(s.doc, f, s.name == "anim.x" ? 64 : 32, b, error))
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
