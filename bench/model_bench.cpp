// X-file reading: a generated model of 100,000 vertices (a grid of quads
// with normals and texture coordinates) parsed from text and from binary,
// in bytes per second. The goals: text at least 20 MB/s, binary at least
// five times text. And the GL frame of a skinned model of 20,000 triangles.
#include "bench_folder.h"
#include "bench_text_engine.h"

#include "d3d9_shim.h"
#include "engine/cmodel.h"
#include "tools/lib/model_scene.h"
#include "tools/lib/tool_io.h"
#include "tools/lib/xfile_writer.h"

#include <benchmark/benchmark.h>

#include <d3dx9xof.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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

// One GL frame of a skinned model of 20,000 triangles (a column of 50 x 200
// quads on a chain of 20 bones, two influences a vertex): Animate,
// UpdateMatrix and Render, with the clear and the present (argument 1), or
// the pose alone (argument 0). CPU time per frame; the goal is under 4 ms.
void BM_SkinnedModelFrame(benchmark::State& state)
{
    if (!bench_engine_scene_open(state))
        return;
    std::string error;
    // As the game's own start: the device keeps no copy of each draw.
    shim::d3d9::SetRecording(g_pDevice, false);
    const bench_temp_folder folder("model");
    const std::string& dir = folder.path();
    const std::string path = dir + "/column.x";
    bytes_t bytes;
    model_scene scene;
    const bool ready = xfile_write(xfile_skinned_column(50, 201, 20).doc, xformat::binary, 32, bytes, error) &&
                       (tool_write_file(path, bytes) || (error = "cannot write " + path, false)) && model_open(error) &&
                       model_make_file(scene, path, 0, 2, error);
    uint32_t triangles = 0;
    if (!ready) {
        state.SkipWithError(error.c_str());
    } else {
        model_draw(scene);  // the back end builds its programs at the first draw
        float time = 0;
        CModel* model = scene.items[0].model;
        CMatrix world;
        world.Identity();
        for (auto _ : state) {
            scene.items[0].time = time;
            time = time >= 1600 ? 0 : time + 16;
            if (state.range(0) == 0) {
                model->Animate(time, time, 0);
                model->UpdateMatrix(&world);
            } else {
                triangles = model_draw(scene);
            }
        }
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    model_free(scene);
    model_close();
    bench_engine_scene_close();
    std::remove(path.c_str());
    ::rmdir(dir.c_str());
}
BENCHMARK(BM_SkinnedModelFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
