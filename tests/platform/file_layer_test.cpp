// The engine file layer: LZSS, CRC-32, PACK lookup, the search order, file
// objects, and hostile archives and LZSS files.
#include "platform/file_layer.h"
#include "platform/lzss.h"
#include "tools/lib/pack_writer.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// Builds an LZSS file by hand: the four magic bytes, the decoded size, then the stream exactly as
// given. Nothing checks that the size fits the stream, so the tests can also build files that lie
// about it.
bytes_t lzss_file(uint32_t decoded, std::initializer_list<uint8_t> stream)
{
    bytes_t out = {'L', 'Z', 'S', 'S'};
    put_u32(out, decoded);
    out.insert(out.end(), stream);
    return out;
}

// Mixed data: runs, text, noise, long repeats.
bytes_t mixed_data(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    bytes_t d;
    // A round may add nothing or overshoot, so the loop runs on the size reached and the resize
    // below cuts the excess. The order of the two rng() calls in the run case is up to the
    // compiler, so no test may rely on exact bytes.
    while (d.size() < size) {
        switch (rng() % 4) {
        case 0: d.insert(d.end(), rng() % 40, static_cast<uint8_t>(rng())); break;
        case 1: for (const char* p = "the quick brown fox "; *p; ++p) d.push_back(static_cast<uint8_t>(*p)); break;
        case 2: for (int k = rng() % 30; k > 0; --k) d.push_back(static_cast<uint8_t>(rng())); break;
        default:
            if (d.size() > 100) {
                // The start is at least 50 bytes before the end: with 101 bytes, from is at most
                // 50 and the last read is index 99. Indexing, unlike an iterator, survives the
                // vector growing during the copy.
                size_t from = rng() % (d.size() - 50);
                for (int k = 0; k < 50; ++k)
                    d.push_back(d[from + k]);
            }
        }
    }
    d.resize(size);
    return d;
}

// The search slots and the base path are global, so they are reset before and after a test.
// Declare it after TempDir and ChangeDir: it is then destroyed first, closing the archives before
// either of those goes.
struct LayerReset {
    LayerReset()
    {
        CloseSearchSlots();
        SetFileBasePath("");
    }
    ~LayerReset()
    {
        CloseSearchSlots();
        SetFileBasePath("");
    }
};

// An empty result can mean a miss or an empty file; pass ok to tell them apart. The bytes are
// copied out because the loaded block is freed here, also after a failed load.
bytes_t load(const char* name, bool* ok = nullptr)
{
    void* data = nullptr;
    uint32_t size = 0;
    bool r = LoadFileData(name, &data, &size);
    if (ok)
        *ok = r;
    bytes_t out;
    if (r)
        out.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    FreeAllocated(data);
    return out;
}

}  // namespace

TEST(Lzss, DecodesTheReferenceVectors)
{
    // In the first case flag bit 0 marks 0x41 as a literal, and the two-byte reference gives the
    // other four bytes. Only one byte has been written by then, so the copy has to read its own
    // output. In the third case the declared size of 2 ends the output inside such a copy.
    struct {
        const char* what;
        bytes_t file;
        bool ok;
        bytes_t want;
    } cases[] = {
        {"literal then overlapping reference", lzss_file(5, {0x01, 0x41, 0xF0, 0xF1}), true, bytes_t(5, 0x41)},
        {"reference to never-written ring", lzss_file(4, {0x00, 0x00, 0x01}), true, bytes_t(4, 0)},
        {"stops inside a reference", lzss_file(2, {0x01, 0x41, 0xF0, 0xFF}), true, {0x41, 0x41}},
        {"zero size", lzss_file(0, {}), true, {}},
        {"stream ends early", lzss_file(9, {0x01, 0x41, 0xF0, 0xF1}), false, {}},
        {"reference cut in half", lzss_file(6, {0x02, 0x41, 0x42}), false, {}},
        {"header only", {'L', 'Z', 'S', 'S', 5, 0}, false, {}},
        {"wrong magic", {'L', 'Z', 'S', 'X', 1, 0, 0, 0, 0xFF, 0x41}, false, {}},
    };
    for (const auto& c : cases) {
        // DecodeLzss is given no output capacity, so the buffer must hold the declared size even
        // where failure is expected: 9 bytes at most there, within the 32 spare. The 0xEE fill
        // keeps untouched bytes from passing as decoded zeros.
        bytes_t out(c.want.size() + 32, 0xEE);
        EXPECT_EQ(DecodeLzss(c.file.data(), static_cast<uint32_t>(c.file.size()), out.data()), c.ok) << c.what;
        if (c.ok) {
            EXPECT_TRUE(std::equal(c.want.begin(), c.want.end(), out.begin())) << c.what;
        }
    }
}

TEST(Lzss, EncoderRoundTripsAndCompresses)
{
    for (size_t size : {0u, 1u, 2u, 3u, 17u, 4095u, 4096u, 4097u, 100000u}) {
        bytes_t data = mixed_data(size, static_cast<uint32_t>(size));
        bytes_t file = lzss_encode_file(data);
        // For size 0 this vector is empty and its pointer may be null, so the decoder must write
        // nothing.
        bytes_t out(size);
        ASSERT_TRUE(DecodeLzss(file.data(), static_cast<uint32_t>(file.size()), out.data())) << size;
        EXPECT_EQ(out, data) << size;
    }
    // With references of at most 18 bytes, 50000 zeros need about 2778 of them: 5556 bytes, 348
    // flag bytes and the 8-byte header, some 5900 in all. The limit leaves a little room above
    // that.
    bytes_t zeros(50000, 0);
    EXPECT_LT(lzss_encode_file(zeros).size(), 7000u);
}

TEST(Lzss, DecodeIfLzssReplacesOrRefuses)
{
    bytes_t data = mixed_data(3000, 7);
    bytes_t file = lzss_encode_file(data);
    // The block has to come from the layer's own allocator, because DecodeIfLzss frees it and puts
    // another in its place.
    void* block = AllocZeroed(static_cast<uint32_t>(file.size()));
    std::memcpy(block, file.data(), file.size());
    uint32_t size = static_cast<uint32_t>(file.size());
    ASSERT_TRUE(DecodeIfLzss(&block, &size));
    ASSERT_EQ(size, 3000u);
    EXPECT_EQ(std::memcmp(block, data.data(), size), 0);
    // Not LZSS (even if coded some other way): unchanged.
    void* same = block;
    // True means the data is usable, not that anything was decoded.
    EXPECT_TRUE(DecodeIfLzss(&block, &size));
    EXPECT_EQ(block, same);
    FreeAllocated(block);

    // A header claiming 4 GB from a few bytes is refused without allocating it;
    // a truncated stream fails; both blocks are freed and the data is null.
    for (bytes_t bad : {lzss_file(0xFFFFFFF0u, {0xFF, 1, 2, 3}), bytes_t{'L', 'Z', 'S', 'S', 9},
                        bytes_t(file.begin(), file.begin() + 40)}) {
        // The third input keeps the 8-byte header and 32 bytes of stream, far too little for the
        // 3000 bytes it declares.
        block = AllocZeroed(static_cast<uint32_t>(bad.size()));
        std::memcpy(block, bad.data(), bad.size());
        size = static_cast<uint32_t>(bad.size());
        EXPECT_FALSE(DecodeIfLzss(&block, &size));
        EXPECT_EQ(block, nullptr);
        EXPECT_EQ(size, 0u);
    }
}

TEST(FileLayer, Crc32AndPathForms)
{
    // This is the standard check value of CRC-32 for these nine digits.
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("", 0), 0u);
    char out[16];
    // "表" (0x95 0x5C) keeps its trail byte; a lone lead byte at the end is kept.
    EXPECT_TRUE(UpperPathSjis(out, sizeof out, "a/b\x95\x5cz\x95"));
    // Taking two bytes for every lead byte would step over the terminator at the final 0x95.
    EXPECT_STREQ(out, "A\\B\x95\x5cZ\x95");
    EXPECT_TRUE(CopyPathSjis(out, sizeof out, "a/b\x82\x61"));
    EXPECT_STREQ(out, "a\\b\x82\x61");
    // Four characters need five bytes with the terminator. The copy fails and leaves an empty
    // string, not a shortened path that could name another file.
    EXPECT_FALSE(CopyPathSjis(out, 4, "abcd"));
    EXPECT_STREQ(out, "");
}

TEST(FileLayer, PackArchiveFindsEntriesByFoldedName)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    LayerReset reset;
    bytes_t big = mixed_data(100000, 3);
    std::vector<pack_item> items = {
        {"tex/a.bin", lzss_encode_file(big)},
        {"B.TXT", {'b', 'e', 'e'}},
    };
    // Entry i holds i bytes of value i, so a lookup that lands on the wrong entry shows in both
    // length and content.
    for (int i = 0; i < 40; ++i)
        items.push_back({"filler/" + std::to_string(i), bytes_t(i, static_cast<uint8_t>(i))});
    bytes_t pack;
    std::string error;
    ASSERT_TRUE(pack_write(items, pack, error)) << error;
    dir.write("game.pak", pack);

    ASSERT_TRUE(OpenPackFile("game.pak"));
    // The entry is stored compressed, so a match also shows that loading decodes LZSS data taken
    // from an archive.
    EXPECT_EQ(load("TEX\\A.BIN"), big);
    EXPECT_EQ(load("tex/a.bin"), big);
    EXPECT_EQ(load("b.txt"), bytes_t({'b', 'e', 'e'}));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(load(("FILLER\\" + std::to_string(i)).c_str()), bytes_t(i, static_cast<uint8_t>(i))) << i;
    bool ok = true;
    EXPECT_TRUE(load("missing.bin", &ok).empty());
    EXPECT_FALSE(ok);

    char path[MAX_PATH];
    ASSERT_TRUE(ResolveFilePath(path, "b.txt"));
    EXPECT_STREQ(path, "b.txt");  // the entry's name, not a file on disk

    // A file object on an entry reads only its range, cut at its end.
    FileObject* f = OpenFileObject("B.txt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->inArchive, 1u);
    char buf[16] = {};
    // The entry has three bytes, so the reads give 2, then 1, then 0. The last one aims at the
    // start of buf and must leave "bee" as it is.
    EXPECT_EQ(ReadFileObject(f, 2, buf), 2u);
    EXPECT_EQ(ReadFileObject(f, 10, buf + 2), 1u);
    EXPECT_EQ(ReadFileObject(f, 10, buf), 0u);
    EXPECT_STREQ(buf, "bee");
    CloseFileObject(f);
}

TEST(FileLayer, PlainFilesComeFirstAndAMissIsOneFalse)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    LayerReset reset;
    dir.write("Data/Plain.bin", "plain");
    // Decoding applies to plain files as well as archive entries.
    dir.write("Data/packed.lz", lzss_encode_file({'x', 'y', 'z', 'x', 'y', 'z', 'x', 'y', 'z'}));
    EXPECT_EQ(load("DATA\\PLAIN.BIN"), bytes_t({'p', 'l', 'a', 'i', 'n'}));
    EXPECT_EQ(load("data/packed.lz"), bytes_t({'x', 'y', 'z', 'x', 'y', 'z', 'x', 'y', 'z'}));
    bool ok = true;
    load("data/none.bin", &ok);
    EXPECT_FALSE(ok);

    SetFileBasePath("data");
    // The separator is added to the base path, so names can be appended to it directly.
    EXPECT_STREQ(g_FileBasePath, "data\\");
    EXPECT_EQ(load("plain.bin"), bytes_t({'p', 'l', 'a', 'i', 'n'}));
    char path[MAX_PATH];
    ASSERT_TRUE(ResolveFilePath(path, "plain.bin"));
    EXPECT_STREQ(path, "data\\plain.bin");

    FileObject* f = OpenFileObject("plain.bin");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->inArchive, 0u);
    EXPECT_EQ(f->size, 5u);
    // The file object keeps the full path in folded form, upper case with backslashes, while
    // ResolveFilePath above kept the case it was given.
    EXPECT_STREQ(f->path, "DATA\\PLAIN.BIN");
    char buf[8] = {};
    EXPECT_EQ(ReadFileObject(f, 8, buf), 5u);
    CloseFileObject(f);
    EXPECT_EQ(OpenFileObject("none.bin"), nullptr);

    // A name too long for the 260-byte paths is a miss, not an overflow.
    std::string longname(400, 'a');
    EXPECT_FALSE(ResolveFilePath(path, longname.c_str()));
}

TEST(FileLayer, HostileArchivesAreRefused)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    LayerReset reset;
    auto header = [](uint32_t count) {
        bytes_t b = {'P', 'A', 'C', 'K'};
        put_u32(b, count);
        return b;
    };
    // A directory count that does not fit in the file.
    bytes_t huge = header(0x04000000u);
    huge.resize(200);
    dir.write("huge.pak", huge);
    EXPECT_FALSE(OpenPackFile("huge.pak"));
    dir.write("short.pak", bytes_t{'P', 'A', 'C'});
    EXPECT_FALSE(OpenPackFile("short.pak"));
    // The count is zero, so the directory fits and only the magic can be the reason for refusal.
    dir.write("magic.pak", bytes_t{'K', 'C', 'A', 'P', 0, 0, 0, 0});
    EXPECT_FALSE(OpenPackFile("magic.pak"));

    // An entry whose data runs past the end of the archive.
    std::vector<pack_item> items = {{"a.bin", bytes_t(100, 1)}};
    bytes_t pack;
    std::string error;
    ASSERT_TRUE(pack_write(items, pack, error));
    // Past the 8-byte header, the first entry's size field lies at offset 76. Raising it from 100
    // to 5000 leaves the directory itself valid, so the archive still opens and the refusal comes
    // when the entry is used, by either route.
    store_u32le(pack.data() + 8 + 76, 5000);  // size
    dir.write("past.pak", pack);
    ASSERT_TRUE(OpenPackFile("past.pak"));
    bool ok = true;
    load("a.bin", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(OpenFileObject("a.bin"), nullptr);
}

TEST(FileLayer, WriterRefusesCrcCollisionsAndBadNames)
{
    bytes_t out;
    std::string error;
    // Names differing only by case or separator fold to one CRC.
    EXPECT_FALSE(pack_write({{"a/b.txt", {}}, {"A\\B.TXT", {}}}, out, error));
    // The message is checked too, so that a refusal for some other reason does not pass.
    EXPECT_NE(error.find("same name CRC"), std::string::npos);
    EXPECT_FALSE(pack_write({{"", {}}}, out, error));
    // The items carry no data, so only the name, empty above and 300 characters here, can cause
    // the refusal.
    EXPECT_FALSE(pack_write({{std::string(300, 'x'), {}}}, out, error));
}
