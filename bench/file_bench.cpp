// Game file readers: LZSS decoding, PACK lookups, picture container and LAG
// decoding, and resource label lookups.
#include "bench_folder.h"
#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/mem_tag.h"
#include "app/texfile.h"
#include "engine/lag_loader.h"
#include "platform/file_layer.h"
#include "platform/lzss.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/lag_writer.h"
#include "tools/lib/pack_writer.h"
#include "tools/lib/texfile_writer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

// Mixes flat stretches with noise, so a coder meets both data that repeats and data that does not:
// of each 64 bytes the first 40 hold i / 256 and the other 24 come from a generator with a fixed
// start. Byte 260 is 1, byte 300 is noise.
static bytes_t picture_like(size_t n)
{
    bytes_t b(n);
    uint32_t x = 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = (i % 64 < 40) ? static_cast<uint8_t>(i / 256) : static_cast<uint8_t>(x >> 24);
    }
    return b;
}

static void BM_lzss_decode(benchmark::State& state)
{
    bytes_t data = picture_like(1 << 20);
    bytes_t file = lzss_encode_file(data);
    // Sized to the decoded length, since DecodeLzss writes straight into it.
    bytes_t out(data.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeLzss(file.data(), static_cast<uint32_t>(file.size()), out.data()));
    // Counts decoded bytes, 1 MiB a pass, so the rate is the speed of output and not of packed
    // input.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_lzss_decode);

static void BM_pack_lookup(benchmark::State& state)
{
    std::vector<pack_item> items;
    for (int i = 0; i < 5000; ++i)
        items.push_back({"data/file" + std::to_string(i) + ".bin", {}});
    bytes_t pack;
    std::string error;
    pack_write(items, pack, error);
    // The directory is read in place, 8 bytes into the pack, so pack must stay alive and unchanged
    // through the loop.
    const auto* dir = reinterpret_cast<const PackEntry*>(pack.data() + 8);
    uint32_t offset = 0, size = 0;
    int i = 0;
    for (auto _ : state) {
        // Capitals and backslashes against the lower case and slashes given to pack_write, so the
        // lookup has to bridge both spellings. Building the name is part of the time measured.
        std::string name = "DATA\\FILE" + std::to_string(i++ % 5000) + ".BIN";
        benchmark::DoNotOptimize(FindPackEntry(dir, 5000, name.c_str(), &offset, &size));
    }
}
BENCHMARK(BM_pack_lookup);

static void BM_texfile_to_tga(benchmark::State& state)
{
    image_rgba img;
    img.w = 512;
    img.h = 512;
    img.rgba = picture_like(512 * 512 * 4);
    bytes_t file;
    std::string error;
    texfile_write(img, 0, 0, true, file, error);
    for (auto _ : state) {
        uint8_t* tga = texfile_to_tga(file.data(), static_cast<uint32_t>(file.size()), nullptr);
        benchmark::DoNotOptimize(tga);
        // The returned picture is the caller's to free; doing it in each pass keeps memory level
        // and puts the release into the time measured.
        mem_tag_free(tga);
    }
}
BENCHMARK(BM_texfile_to_tga);

static void BM_lag_decode(benchmark::State& state)
{
    lag_item it;
    it.name = "pic";
    it.width = 512;
    it.height = 512;
    it.format = 5;
    it.pixels = picture_like(512 * 512 * 4);
    bytes_t lag;
    std::string error;
    lag_write({it}, lag, error);
    // Kept outside the loop so that its storage can be used again from one pass to the next.
    std::vector<uint8_t> bgra;
    uint32_t w, h;
    for (auto _ : state)
        benchmark::DoNotOptimize(lag_decode(lag.data(), lag.size(), "pic", bgra, w, h));
}
BENCHMARK(BM_lag_decode);

// Label lookups with 20,000 labels defined.
static void BM_label_find(benchmark::State& state)
{
    const bench_temp_folder folder("labels");
    const char* dir = folder.path().c_str();
    std::vector<arc_item> items(20000);
    for (size_t i = 0; i < items.size(); ++i)
        items[i].label = "CID_PICTURE_" + std::to_string(i);
    bytes_t arc;
    std::string error, list;
    arc_write(items, arc, error);
    tool_write_file(std::string(dir) + "/A.DAT", arc);
    // The list names the archive by the path it was written under, and both files are on disk
    // before the list is opened.
    list_write({std::string(dir) + "/A.DAT"}, list, error);
    tool_write_file(std::string(dir) + "/L.DAT", bytes_t(list.begin(), list.end()));
    cls_filectrl_init();
    cls_filectrl_list_open((std::string(dir) + "/L.DAT").c_str());
    cls_filectrl_fileid id;
    int i = 0;
    for (auto _ : state) {
        // Goes through the labels in order and starts over after 20,000, so no lookup repeats the
        // one before.
        std::string name = "CID_PICTURE_" + std::to_string(i++ % 20000);
        benchmark::DoNotOptimize(cls_filectrl_label_find(name.c_str(), &id));
    }
}
BENCHMARK(BM_label_find);
