// Fuzz entry points and their seed corpora.
#include "tools/lib/fuzz_targets.h"

#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/mem_tag.h"
#include "app/texfile.h"
#include "app/vg_font.h"
#include "engine/lag_loader.h"
#include "engine/lfd_format.h"
#include "platform/file_layer.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/lag_writer.h"
#include "tools/lib/lfd_writer.h"
#include "tools/lib/pack_writer.h"
#include "tools/lib/texfile_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A scratch folder for the readers that open files, made once per process
// and removed when it ends.
const std::string& scratch()
{
    // Both statics are set up on the first call, and the folder object stays alive until the
    // process ends, so the path can be used by every run. An empty path from the folder object
    // makes the readers work in /tmp instead.
    static const scratch_folder folder("tav_fuzz_");
    static const std::string dir = folder.path().empty() ? "/tmp" : folder.path();
    return dir;
}

// Fills n bytes that are the same for the same n and seed, so the seed corpus can be repeated. In
// each group of seven, three bytes come from i / 5 and four from a multiplicative generator: bytes
// 0 to 2 are 0 and bytes 7 to 9 are 1. The input thus mixes short runs, which a packer can
// shorten, with noise it cannot.
bytes_t pattern_bytes(size_t n, uint32_t seed)
{
    bytes_t b(n);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = (i % 7 < 3) ? static_cast<uint8_t>(i / 5) : static_cast<uint8_t>(x >> 16);
    }
    return b;
}

// ------------------------------------------------------------------ LZSS

int run_lzss(const uint8_t* data, size_t size)
{
    // One mebibyte at most, which also keeps the casts to uint32_t below from losing bits.
    if (size > (1u << 20))
        return 0;
    // The decoder takes the block and its length by address and may exchange both, so it gets a
    // heap copy from the matching allocator, never the fuzzer's own buffer.
    void* block = AllocZeroed(static_cast<uint32_t>(size));
    if (size)
        std::memcpy(block, data, size);
    uint32_t n = static_cast<uint32_t>(size);
    // Reading the last byte shows whether the reported length is really backed by storage;
    // volatile keeps the read from being dropped. The test of n stops n - 1 from wrapping at zero.
    if (DecodeIfLzss(&block, &n) && block && n) {
        volatile uint8_t sink = static_cast<uint8_t*>(block)[n - 1];
        (void)sink;
    }
    // Frees whatever block points to now, which need not be the block allocated above.
    FreeAllocated(block);
    return 0;
}

std::vector<bytes_t> seeds_lzss()
{
    // The seeds cover mixed data, a long run of one byte, an empty file and a short stream written
    // by hand instead of by the encoder.
    return {lzss_encode_file(pattern_bytes(300, 1)), lzss_encode_file(bytes_t(5000, 7)),
            lzss_encode_file({}), bytes_t{'L', 'Z', 'S', 'S', 5, 0, 0, 0, 0x01, 0x41, 0xF0, 0xF1}};
}

// ------------------------------------------------------------------ PACK

int run_pack(const uint8_t* data, size_t size)
{
    std::string path = scratch() + "/fuzz.pak";
    // The archive reader opens files by path, so the input has to go to disk first. Each run
    // overwrites the same file, and a failed write ends the run.
    if (!tool_write_file(path, bytes_t(data, data + size)))
        return 0;
    if (OpenPackFile(path.c_str())) {
        // The first three names match entries of the first seed. The second differs from its
        // stored form tex/b.lz in case and separator, c is an empty entry, and the last is in
        // neither seed.
        for (const char* name : {"a.bin", "TEX\\B.LZ", "c", "missing"}) {
            void* block = nullptr;
            uint32_t n = 0;
            // Each name is read in both ways: as one whole block, which the caller frees, and then
            // as a stream.
            if (LoadFileData(name, &block, &n))
                FreeAllocated(block);
            if (FileObject* f = OpenFileObject(name)) {
                uint8_t buf[64];
                // Any result other than a full 64 bytes ends the loop. With 100 bytes, the second
                // read has only 36 left and is the last.
                while (ReadFileObject(f, sizeof buf, buf) == sizeof buf) {
                }
                CloseFileObject(f);
            }
        }
    }
    // Runs whether or not the open succeeded, so that no archive stays open when the next run
    // rewrites the file.
    CloseSearchSlots();
    return 0;
}

std::vector<bytes_t> seeds_pack()
{
    std::vector<bytes_t> out;
    bytes_t pack;
    std::string error;
    // A seed is added only when the writer succeeds; a failure makes the corpus smaller and
    // nothing more.
    if (pack_write({{"a.bin", pattern_bytes(100, 2)}, {"tex/b.lz", lzss_encode_file(pattern_bytes(400, 3))},
                    {"c", {}}},
                   pack, error))
        out.push_back(pack);
    if (pack_write({{"A.BIN", lzss_encode_file(bytes_t(3000, 1))}}, pack, error))
        out.push_back(pack);
    return out;
}

// ------------------------------------------------------- data archives

int run_filectrl(const uint8_t* data, size_t size)
{
    const std::string& dir = scratch();
    // The folder setting and outside.bin are the same for all inputs, so they are made once per
    // process. The link entry in the seeds points at outside.bin.
    static bool ready = [&] {
        game_folder_set(dir.c_str());
        return tool_write_file(dir + "/outside.bin", pattern_bytes(64, 9));
    }();
    (void)ready;
    tool_write_file(dir + "/F.DAT", bytes_t(data, data + size));
    // The list names the same archive twice, with leading blanks and a trailing word on the second
    // line, so each run also meets repeated labels and the skipping of extra text.
    std::string list = dir + "/F.DAT\r\n  " + dir + "/F.DAT extra\r\n";
    tool_write_file(dir + "/L.DAT", bytes_t(list.begin(), list.end()));
    // The archive table is global and outlives a run, so it is initialised before every list open.
    cls_filectrl_init();
    cls_filectrl_list_open((dir + "/L.DAT").c_str());
    const cls_filectrl_list& l = cls_filectrl[0];
    // The label count comes from the input, so the walk stops at 64 labels to keep a run short.
    // Only the first archive's labels are walked.
    for (uint32_t i = 0; i < l.label_count && i < 64; ++i) {
        std::string name = l.labels[i].name;
        if (name.empty())
            continue;
        cls_filectrl_fileid id;
        if (cls_filectrl_label_get(name.c_str(), &id)) {
            uint32_t n = cls_filectrl_file_size(&id);
            // The size is taken from the input too and is bounded before buf is allocated; larger
            // entries skip this load.
            if (n < (1u << 20)) {
                // An empty entry leaves buf without storage: its null buffer
                // asks the reader for a block of its own, which is ours to free.
                bytes_t buf(n);
                // The result can be null, buf itself or a new block. Only the new block may go to
                // mem_tag_free, because buf owns its own storage.
                void* got = cls_filectrl_fileload_fileid(&id, buf.data(), n);
                if (got && got != buf.data())
                    mem_tag_free(got);
            }
        }
        // The second way in: loading by name leaves the allocation to the loader and the freeing
        // to the caller.
        if (void* block = cls_filectrl_load(name.c_str()))
            mem_tag_free(block);
    }
    return 0;
}

std::vector<bytes_t> seeds_filectrl()
{
    std::vector<bytes_t> out;
    bytes_t arc;
    std::string error;
    arc_item a, b, c, d;
    // Items a and c share a label to test duplicates, b carries a link in place of data, and d has
    // a label of 38 characters. The second archive holds the link alone.
    a.label = "CID_A";
    a.data = pattern_bytes(50, 4);
    b.label = "VID_LINK";
    b.link = "outside.bin";
    c.label = "CID_A";
    c.data = {1, 2, 3};
    d.label = std::string(38, 'D');
    d.data = pattern_bytes(10, 5);
    if (arc_write({a, b, c, d}, arc, error))
        out.push_back(arc);
    if (arc_write({b}, arc, error))
        out.push_back(arc);
    return out;
}

// ------------------------------------------------------ list file tokens

int run_token(const uint8_t* data, size_t size)
{
    // The copy adds the terminating zero that the raw input lacks and the tokenizer's C string
    // needs. A zero byte inside the input ends the walk there.
    std::string text(reinterpret_cast<const char*>(data), size);
    char out[CLS_FILECTRL_LINE_MAX];
    const char* p = text.c_str();
    // Each call returns where the next one starts. The loop ends on null or at the terminator, so
    // it relies on the tokenizer moving forward each time.
    while (p && *p)
        p = cls_filectrl_token(p, out, sizeof out);
    return 0;
}

std::vector<bytes_t> seeds_token()
{
    // Mixes blanks, a tab, a two-byte character and all three line ends: CR LF, LF alone and CR
    // alone.
    std::string s = "  TAV_BASE.DAT words\r\n\tTAV_SE.DAT\n\x82\xa0.DAT x\r";
    return {bytes_t(s.begin(), s.end())};
}

// ------------------------------------------------------ picture container

int run_texfile(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    // Replaces the message box hook once with one that does nothing, so a refused picture cannot
    // halt the run with a dialog.
    static bool quiet = [] {
        file_io.message_box = [](const char*, const char*) {};
        return true;
    }();
    (void)quiet;
    texfile_place place{};
    if (uint8_t* tga = texfile_to_tga(data, static_cast<uint32_t>(size), &place))
        mem_tag_free(tga);
    // The start's check of the same data.
    texfile_picture picture;
    std::string why;
    // The full check runs only on a picture that opened.
    if (picture.open(data, static_cast<uint32_t>(size), nullptr))
        picture.whole(why);
    return 0;
}

// ------------------------------------------------------ font character list

int run_fontlist(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::string why;
    // The verdict is not used to skip the parse, so the parser also meets lists that the check
    // refuses.
    vg_font_list_check(data, static_cast<uint32_t>(size), why);
    // One entry for each 16-bit value. It is static to avoid a new allocation per run, and nothing
    // here clears it between runs.
    static std::vector<uint16_t> map(65536);
    vg_font_list_parse(map.data(), data, static_cast<uint32_t>(size), "DID_FONT_FUZZ_TXT");
    return 0;
}

std::vector<bytes_t> seeds_fontlist()
{
    const std::string rows = "\x82\xa0\x82\xa2\x82\xa4\r\n\x88\x9f\x88\xa0\r\n\x81\x40 x\r\n";
    // The second seed drops the final CR LF, leaving a last row without a line end.
    return {bytes_t(rows.begin(), rows.end()), bytes_t(rows.begin(), rows.end() - 2)};
}

std::vector<bytes_t> seeds_texfile()
{
    std::vector<bytes_t> out;
    image_rgba img;
    img.w = 13;
    img.h = 6;
    img.rgba = pattern_bytes(13 * 6 * 4, 6);
    bytes_t file;
    std::string error;
    if (texfile_write(img, 3, 2, true, file, error))
        out.push_back(file);
    if (texfile_write(img, 0, 0, false, file, error))
        out.push_back(file);
    // Found by fuzzing: a picture no column wide and 4098 rows high, at an
    // origin that makes its canvas wider than none.
    img.w = 1;
    img.h = 1;
    img.rgba.assign(4, 9);
    // The word at 0x14 ends at 0x18, so a shorter file could not be read here. That word leads to
    // a table whose first word is the offset of the picture record; the two stores then overwrite
    // its width and height.
    if (texfile_write(img, 3, 0, false, file, error) && file.size() >= 0x18) {
        const uint32_t rec = load_u32le(file.data() + load_u32le(file.data() + 0x14));
        store_u32le(file.data() + rec + 0x1c, 0);
        store_u32le(file.data() + rec + 0x20, 4098);
        out.push_back(file);
    }
    // 256 palette entries of four bytes; the picture has 4 x 3 = 12 one-byte indices.
    bytes_t palette = pattern_bytes(1024, 7);
    if (texfile_write_paletted(4, 3, pattern_bytes(12, 8), palette, file, error))
        out.push_back(file);
    return out;
}

// ------------------------------------------------------------------ LAG

int run_lag(const uint8_t* data, size_t size)
{
    // The same output buffer and sizes serve all three lookups, so a decode also starts from what
    // the previous one left.
    std::vector<uint8_t> bgra;
    uint32_t w = 0, h = 0;
    // Pictures are kept small (the size checks run all the same) so that a
    // run spends its time on parsing, not on converting zeros.
    for (const char* name : {"a", "B2", "lzss"})
        lag_decode(data, size, name, bgra, w, h, nullptr, 1u << 18);
    return 0;
}

std::vector<bytes_t> seeds_lag()
{
    std::vector<bytes_t> out;
    std::vector<lag_item> items;
    const char* names[] = {"a", "b2", "LZSS", "x"};
    // The formats are 0, 3 and 6, and f / 3 picks the names a, b2 and LZSS. The run asks for B2
    // and lzss, so the lookup meets names in the other case. Each picture takes 3 x 2 x 4 = 24
    // bytes.
    for (uint32_t f = 0; f < 8; f += 3) {
        lag_item it;
        it.name = names[f / 3];
        it.width = 3;
        it.height = 2;
        it.format = f;
        it.pixels = lag_pixels_from_bgra(pattern_bytes(24, f), 3, 2, f);
        items.push_back(it);
    }
    bytes_t lag;
    std::string error;
    if (lag_write(items, lag, error))
        out.push_back(lag);
    return out;
}

// ------------------------------------------------------------------ LFD

int run_lfd(const uint8_t* data, size_t size)
{
    LfdImage image;
    std::string error;
    // A sheet that parses but breaks these rules must count as a crash, hence the abort. An index
    // past the records makes at() throw, which nothing here catches, so that ends the process as
    // well.
    if (lfd_parse(data, size, image, error)) {
        // What a loaded sheet relies on: every index entry names a record
        // and every record one of the sheets.
        for (uint16_t r : image.glyphIndex)
            if (r != LFD_NO_GLYPH && image.records.at(r).sheet >= image.sheetNames.size())
                std::abort();
    }
    return 0;
}

std::vector<bytes_t> seeds_lfd()
{
    std::vector<bytes_t> out;
    LfdImage image;
    image.fontSize = 20;
    image.sheetWidth = 64;
    image.sheetHeight = 64;
    image.sheetNames = {"sheet_0", "sheet_1"};
    // Three glyphs on each of two sheets, side by side and 12 wide. For i = 4 the sheet is 1, left
    // is 12, right is 24 and the character is E.
    for (uint16_t i = 0; i < 6; ++i) {
        GlyphRecord r{};
        r.sheet = static_cast<uint8_t>(i / 3);
        r.cellWidth = 12;
        r.left = static_cast<uint16_t>((i % 3) * 12);
        r.right = static_cast<uint16_t>(r.left + 12);
        r.bottom = 22;
        image.records.push_back(r);
        image.glyphIndex[lfd_code_to_index(static_cast<uint16_t>('A' + i))] = i;
    }
    bytes_t file;
    std::string error;
    if (lfd_write(image, file, error))
        out.push_back(file);
    // The smallest case: a font with no sheets and no records added.
    LfdImage empty;
    empty.fontSize = 1;
    if (lfd_write(empty, file, error))
        out.push_back(file);
    for (bytes_t& made : lfd_seeds_made())
        out.push_back(std::move(made));
    return out;
}

}  // namespace

// The targets that live with the code they drive: the save record
// (fuzz_save.cpp), the event scripts (fuzz_events.cpp), X files
// (fuzz_xfile.cpp), the master rows, system file, picture codecs and
// sound decoder (fuzz_game_files.cpp), and the files and texts from outside
// the data (fuzz_outside.cpp).
const fuzz_target* fuzz_target_save();
// The list builder dereferences the result of each of these without a test, so they must return a
// target; only the numbered function below may return null.
const fuzz_target* fuzz_target_events();
const fuzz_target* fuzz_target_xfile();
const fuzz_target* fuzz_target_xzip();
const fuzz_target* fuzz_target_para2();
const fuzz_target* fuzz_target_sysfile();
const fuzz_target* fuzz_target_picture();
const fuzz_target* fuzz_target_sound();
// The files and texts from outside the data (fuzz_outside.cpp), by number;
// null past the last.
const fuzz_target* fuzz_target_outside(int n);

// Built on the first call and constant afterwards, so references and pointers into it stay valid
// until the process ends.
const std::vector<fuzz_target>& fuzz_targets()
{
    static const std::vector<fuzz_target> targets = [] {
        std::vector<fuzz_target> t = {
            {"lzss", run_lzss, seeds_lzss},          {"pack", run_pack, seeds_pack},
            {"filectrl", run_filectrl, seeds_filectrl}, {"token", run_token, seeds_token},
            {"texfile", run_texfile, seeds_texfile}, {"lag", run_lag, seeds_lag},
            {"lfd", run_lfd, seeds_lfd},             {"fontlist", run_fontlist, seeds_fontlist},
        };
        for (const fuzz_target* more : {fuzz_target_xfile(), fuzz_target_xzip(), fuzz_target_save(), fuzz_target_events(),
                                        fuzz_target_para2(), fuzz_target_sysfile(), fuzz_target_picture(),
                                        fuzz_target_sound()})
            t.push_back(*more);
        // The numbers must run from 0 without a gap, because the first null ends the loop.
        for (int n = 0; fuzz_target_outside(n); ++n)
            t.push_back(*fuzz_target_outside(n));
        return t;
    }();
    return targets;
}

// Compares the whole name, case included. The first match wins, and an unknown name gives null.
// The pointer refers to the shared list and must not be freed.
const fuzz_target* fuzz_target_named(const std::string& name)
{
    for (const fuzz_target& t : fuzz_targets())
        if (name == t.name)
            return &t;
    return nullptr;
}
