// X-file reading: a generated model of 100,000 vertices (a grid of quads
// with normals and texture coordinates) parsed from text and from binary,
// in bytes per second. The goals: text at least 20 MB/s, binary at least
// five times text.
#include "tools/lib/xfile_writer.h"

#include <benchmark/benchmark.h>

#include <d3dx9xof.h>

namespace {

xdocument grid_model()
{
    const int side = 317;  // 317 x 317 = 100,489 vertices
    std::vector<xvalue> verts, normals, uvs, faces;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            verts.push_back(xvalue::group({xvalue::real(x * 0.1), xvalue::real(0.01 * ((x * y) % 7)),
                                           xvalue::real(y * 0.1)}));
            normals.push_back(xvalue::group({xvalue::real(0), xvalue::real(1), xvalue::real(0)}));
            uvs.push_back(xvalue::group({xvalue::real(x / double(side)), xvalue::real(y / double(side))}));
        }
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            const int64_t a = y * side + x;
            faces.push_back(xvalue::group({xvalue::integer(4), xvalue::integers({a, a + side, a + side + 1, a + 1})}));
        }
    const auto n = static_cast<int64_t>(verts.size()), f = static_cast<int64_t>(faces.size());
    xobject mesh;
    mesh.type = "Mesh";
    mesh.name = "Grid";
    mesh.members = {xvalue::integer(n), xvalue::list(verts), xvalue::integer(f), xvalue::list(faces)};
    xobject mn;
    mn.type = "MeshNormals";
    mn.members = {xvalue::integer(n), xvalue::list(normals), xvalue::integer(f), xvalue::list(faces)};
    xobject tc;
    tc.type = "MeshTextureCoords";
    tc.members = {xvalue::integer(n), xvalue::list(uvs)};
    mesh.children = {mn, tc};
    xobject frame;
    frame.type = "Frame";
    frame.name = "Root";
    frame.children = {mesh};
    xdocument doc;
    doc.templates = xfile_standard_templates();
    doc.objects = {frame};
    return doc;
}

const bytes_t& model(xformat format)
{
    static const xdocument doc = grid_model();
    static bytes_t text, binary;
    bytes_t& out = format == xformat::text ? text : binary;
    if (out.empty()) {
        std::string error;
        xfile_write(doc, format, 32, out, error);
    }
    return out;
}

void parse(benchmark::State& state, xformat format)
{
    const bytes_t& bytes = model(format);
    ID3DXFile* file = nullptr;
    D3DXFileCreate(&file);
    for (auto _ : state) {
        D3DXF_FILELOADMEMORY mem{bytes.data(), bytes.size()};
        ID3DXFileEnumObject* e = nullptr;
        if (file->CreateEnumObject(&mem, D3DXF_FILELOAD_FROMMEMORY, &e) != S_OK) {
            state.SkipWithError(shim::xfile::LastError());
            break;
        }
        e->Release();
    }
    file->Release();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_XFileParseText(benchmark::State& state) { parse(state, xformat::text); }
void BM_XFileParseBinary(benchmark::State& state) { parse(state, xformat::binary); }
BENCHMARK(BM_XFileParseText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XFileParseBinary)->Unit(benchmark::kMillisecond);

}  // namespace
