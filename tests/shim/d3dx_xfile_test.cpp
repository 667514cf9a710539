// X files on the CPU: the sample models read back from text and binary
// (32- and 64-bit floats) as the same object trees and data bytes, the
// packed layouts the model loader locks, references, template registration,
// and refusal of damaged, cut and hostile files.
#include "tools/lib/xfile_writer.h"

#include <gtest/gtest.h>

#include <d3dx9xof.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Owns one ID3DXFile for a test and opens files from memory with it. Passing false leaves out the
// standard and skinning templates, so that only templates from a file or registered by the test
// are known.
struct FileObj {
    ID3DXFile* f = nullptr;
    explicit FileObj(bool templates = true)
    {
        // EXPECT and not ASSERT, since ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(D3DXFileCreate(&f), S_OK);
        if (templates) {
            EXPECT_EQ(f->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES), S_OK);
            EXPECT_EQ(f->RegisterTemplates(XSKINEXP_TEMPLATES, XSKINEXP_TEMPLATE_BYTES), S_OK);
        }
    }
    ~FileObj() { f->Release(); }
    HRESULT Open(const void* data, size_t size, ID3DXFileEnumObject** e) const
    {
        D3DXF_FILELOADMEMORY mem{data, size};
        return f->CreateEnumObject(&mem, D3DXF_FILELOAD_FROMMEMORY, e);
    }
    HRESULT Open(const std::string& text, ID3DXFileEnumObject** e) const { return Open(text.data(), text.size(), e); }
};

// Asks for the length first, then for the text. The length counts the closing NUL, so for "A" it
// is 2 and the string is cut back to one character.
std::string name_of(ID3DXFileData* d)
{
    SIZE_T n = 0;
    EXPECT_EQ(d->GetName(nullptr, &n), S_OK);
    std::string s(n, '\0');
    EXPECT_EQ(d->GetName(s.data(), &n), S_OK);
    // Without the cut the NUL would stay inside the string and comparisons with a literal would
    // fail.
    s.resize(n ? n - 1 : 0);
    return s;
}

// Writes the first 10 of the 16 bytes, 23 characters in all. Types that differ only in the last
// six bytes would look alike in a dump.
std::string guid_text(const GUID& g)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%02X%02X", g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1]);
    return buf;
}

// A dump of a data object: type, name, reference mark, data bytes in hex
// (a STRING member, a pointer, shown as its text), then the children.
void dump(ID3DXFileData* d, int depth, std::string& out)
{
    GUID type{};
    // A reference to a missing object has no type, so a tree that holds one stops here with a
    // failure.
    ASSERT_EQ(d->GetType(&type), S_OK);
    out += std::string(static_cast<size_t>(depth), ' ') + guid_text(type) + " '" + name_of(d) + "'" +
           (d->IsReference() ? " ref" : "");
    SIZE_T size = 0;
    LPCVOID data = nullptr;
    ASSERT_EQ(d->Lock(&size, &data), S_OK);
    const auto* b = static_cast<const uint8_t*>(data);
    // These two types hold the address of their text, which changes from one load to the next. The
    // text is written in its place so that dumps of two loads can be compared.
    if (type == TID_D3DRMTextureFilename || type == DXFILEOBJ_SkinWeights) {
        // The STRING member leads.
        ASSERT_GE(size, sizeof(const char*));
        const char* text;
        // Copied out because packed data gives no promise of alignment for a pointer.
        std::memcpy(&text, b, sizeof text);
        out += " \"" + std::string(text) + "\"";
        b += sizeof text;
        size -= sizeof text;
    }
    // Room for two digits and the NUL.
    char hex[4];
    out += " [";
    for (SIZE_T i = 0; i < size; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", b[i]);
        out += hex;
    }
    out += "]\n";
    d->Unlock();
    // The target is dumped at its own place in the tree. Going on into its children would repeat
    // them here, and a reference to an enclosing object would never end.
    if (d->IsReference())
        return;
    SIZE_T n = 0;
    ASSERT_EQ(d->GetChildren(&n), S_OK);
    for (SIZE_T i = 0; i < n; ++i) {
        ID3DXFileData* c = nullptr;
        ASSERT_EQ(d->GetChild(i, &c), S_OK);
        dump(c, depth + 1, out);
        c->Release();
    }
}

// Dumps all top-level objects one after another. A file that does not open gives an empty string,
// so callers check for that before comparing two dumps, as two failures would be equal.
std::string dump_file(const FileObj& file, const bytes_t& bytes)
{
    ID3DXFileEnumObject* e = nullptr;
    const HRESULT hr = file.Open(bytes.data(), bytes.size(), &e);
    EXPECT_EQ(hr, S_OK) << shim::xfile::LastError();
    if (hr != S_OK)
        return {};
    std::string out;
    SIZE_T n = 0;
    EXPECT_EQ(e->GetChildren(&n), S_OK);
    for (SIZE_T i = 0; i < n; ++i) {
        ID3DXFileData* d = nullptr;
        EXPECT_EQ(e->GetChild(i, &d), S_OK);
        dump(d, 0, out);
        d->Release();
    }
    e->Release();
    return out;
}

// Encodes a sample in the form asked for; bits is the size of the floats in the file, 32 or 64.
bytes_t write(const xdocument& doc, xformat format, int bits)
{
    bytes_t out;
    std::string error;
    EXPECT_TRUE(xfile_write(doc, format, bits, out, error)) << error;
    return out;
}

// The (type, name) outline of a dump: its lines cut before the data.
std::string outline(const std::string& dump_text)
{
    std::string out;
    size_t at = 0;
    while (at < dump_text.size()) {
        // Relies on every line of a dump ending in a newline. Without one, end would be npos and
        // at would wrap round to 0.
        const size_t end = dump_text.find('\n', at);
        std::string line = dump_text.substr(at, end - at);
        // The data starts at the first " [", so a line such as "type 'Body' [0000]" is cut to
        // "type 'Body'". A file name in quotes comes before that point and stays.
        line = line.substr(0, line.find(" ["));
        out += line + "\n";
        at = end + 1;
    }
    return out;
}

// The dump of the 32-bit text form is the measure for the other three. Since dumps hold the data
// bytes, equal dumps also mean that 64-bit floats are handed out narrowed to the same 4 bytes.
TEST(XFile, EverySampleReadsAlikeAsTextAndBinaryAt32And64Bits)
{
    FileObj file;
    for (const xsample& s : xfile_samples()) {
        SCOPED_TRACE(s.name);
        const std::string text = dump_file(file, write(s.doc, xformat::text, 32));
        // An empty dump would equal another empty one, so the comparisons below need this first.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(dump_file(file, write(s.doc, xformat::binary, 32)), text);
        EXPECT_EQ(dump_file(file, write(s.doc, xformat::binary, 64)), text);
        EXPECT_EQ(dump_file(file, write(s.doc, xformat::text, 64)), text);
    }
}

TEST(XFile, CubeTreeHoldsFramesMeshAndMaterials)
{
    FileObj file;
    const std::string d = dump_file(file, write(xfile_samples()[0].doc, xformat::binary, 32));
    const std::string header = guid_text(TID_D3DRMHeader), frame = guid_text(TID_D3DRMFrame),
                      ftm = guid_text(TID_D3DRMFrameTransformMatrix), mesh = guid_text(TID_D3DRMMesh),
                      normals = guid_text(TID_D3DRMMeshNormals), uvs = guid_text(TID_D3DRMMeshTextureCoords),
                      list = guid_text(TID_D3DRMMeshMaterialList), mat = guid_text(TID_D3DRMMaterial),
                      tex = guid_text(TID_D3DRMTextureFilename);
    // The spaces after each newline are the depth in the tree: both materials stand at depth 4,
    // inside the material list, and the file name at depth 5 belongs to the first material.
    EXPECT_EQ(outline(d), header + " ''\n" + frame + " 'Scene_Root'\n " + ftm + " ''\n " + frame + " 'Body'\n  " +
                              ftm + " ''\n  " + mesh + " 'CubeMesh'\n   " + normals + " ''\n   " + uvs + " ''\n   " +
                              list + " ''\n    " + mat + " 'Checker'\n     " + tex +
                              " '' \"C:\\data\\tex\\checker.png\"\n    " + mat + " 'Red'\n");
}

// Finds the first object of a type, depth first.
ID3DXFileData* find(ID3DXFileData* d, const GUID& type)
{
    GUID t{};
    if (d->GetType(&t) == S_OK && t == type) {
        // The object found gets a reference of its own. It outlives the release of the child
        // pointer in the loop below, and the caller must release it.
        d->AddRef();
        return d;
    }
    SIZE_T n = 0;
    d->GetChildren(&n);
    for (SIZE_T i = 0; i < n; ++i) {
        ID3DXFileData* c = nullptr;
        if (d->GetChild(i, &c) != S_OK || d->IsReference())
            continue;
        ID3DXFileData* hit = find(c, type);
        c->Release();
        if (hit)
            return hit;
    }
    return nullptr;
}

TEST(XFile, LockGivesTheLoadersPackedLayouts)
{
    FileObj file;
    // Written with 64-bit floats, so the sizes below also show that the locked data does not
    // follow the float size of the file.
    const bytes_t bytes = write(xfile_samples()[2].doc, xformat::binary, 64);  // anim.x
    ID3DXFileEnumObject* e = nullptr;
    ASSERT_EQ(file.Open(bytes.data(), bytes.size(), &e), S_OK) << shim::xfile::LastError();
    ID3DXFileData* root = nullptr;
    ASSERT_EQ(e->GetChild(0, &root), S_OK);
    ID3DXFileData* ftm = find(root, TID_D3DRMFrameTransformMatrix);
    ASSERT_NE(ftm, nullptr);
    SIZE_T size = 0;
    LPCVOID data = nullptr;
    ASSERT_EQ(ftm->Lock(&size, &data), S_OK);
    // A matrix of 16 floats at 4 bytes each; left as doubles it would be 128.
    EXPECT_EQ(size, 64u);
    ftm->Release();

    ID3DXFileData* set = nullptr;
    // The frame tree is the first top-level object, the animation set the second.
    ASSERT_EQ(e->GetChild(1, &set), S_OK);
    ID3DXFileData* anim = nullptr;
    ASSERT_EQ(set->GetChild(0, &anim), S_OK);
    // The animation's first child is the reference to the frame it moves.
    ID3DXFileData* ref = nullptr;
    ASSERT_EQ(anim->GetChild(0, &ref), S_OK);
    EXPECT_TRUE(ref->IsReference());
    EXPECT_EQ(name_of(ref), "Arm");
    GUID t{};
    ASSERT_EQ(ref->GetType(&t), S_OK);
    EXPECT_TRUE(t == TID_D3DRMFrame);
    ref->Release();
    // Rotation keys: type, count, then (time, 4, w, x, y, z) records of 24 bytes.
    ID3DXFileData* key = nullptr;
    ASSERT_EQ(anim->GetChild(1, &key), S_OK);
    ASSERT_EQ(key->Lock(&size, &data), S_OK);
    // 8 bytes of type and count, then three keys of 4 + 4 + 16 bytes: 80 in all.
    ASSERT_EQ(size, 8u + 3 * 24);
    uint32_t words[2];
    std::memcpy(words, data, 8);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 3u);
    // The third and last key, at byte 56.
    const auto* rec = static_cast<const uint8_t*>(data) + 8 + 2 * 24;
    uint32_t time, count;
    float wxyz[4];
    std::memcpy(&time, rec, 4);
    std::memcpy(&count, rec + 4, 4);
    std::memcpy(wxyz, rec + 8, 16);
    EXPECT_EQ(time, 4800u);
    EXPECT_EQ(count, 4u);
    // w and x are both the cosine of 45 degrees, a quarter turn about x. The order matters: read
    // as x, y, z, w the same numbers would be another rotation.
    EXPECT_FLOAT_EQ(wxyz[0], 0.70710677f);
    EXPECT_FLOAT_EQ(wxyz[1], 0.70710677f);
    key->Release();
    anim->Release();
    set->Release();
    root->Release();
    e->Release();
}

TEST(XFile, NamesReferencesAndLookups)
{
    FileObj file;
    ID3DXFileEnumObject* e = nullptr;
    // An unnamed frame inside a named one, and an animation with one reference that can be
    // resolved and one that cannot. The file opens all the same.
    ASSERT_EQ(file.Open("xof 0303txt 0032\n"
                        "Frame A { Frame { } }\n"
                        "AnimationSet { Animation { {A} {Missing} } }\n",
                        &e),
              S_OK)
        << shim::xfile::LastError();
    ID3DXFileData* a = nullptr;
    ASSERT_EQ(e->GetChild(0, &a), S_OK);
    SIZE_T n = 0;
    ASSERT_EQ(a->GetName(nullptr, &n), S_OK);
    // One letter and the closing NUL.
    EXPECT_EQ(n, 2u);
    char small[1];
    // The size goes in as the room in the buffer. One byte cannot hold "A" with its NUL, so the
    // call is refused rather than the name cut.
    n = sizeof small;
    EXPECT_EQ(a->GetName(small, &n), D3DXFERR_BADVALUE);
    ID3DXFileData* unnamed = nullptr;
    ASSERT_EQ(a->GetChild(0, &unnamed), S_OK);
    EXPECT_EQ(unnamed->GetName(nullptr, &n), S_OK);
    // An object without a name reports the NUL alone, not a length of 0.
    EXPECT_EQ(n, 1u);
    unnamed->Release();
    EXPECT_EQ(a->GetChild(1, &unnamed), D3DXFERR_NOMOREOBJECTS);
    // The variable still held the released child before the call, so null shows that a failed
    // GetChild clears it.
    EXPECT_EQ(unnamed, nullptr);
    a->Release();

    ID3DXFileData* set = nullptr;
    ASSERT_EQ(e->GetChild(1, &set), S_OK);
    ID3DXFileData* anim = nullptr;
    ASSERT_EQ(set->GetChild(0, &anim), S_OK);
    ID3DXFileData* missing = nullptr;
    ASSERT_EQ(anim->GetChild(1, &missing), S_OK);
    // A reference to nothing keeps its name and has no type or data.
    EXPECT_EQ(name_of(missing), "Missing");
    GUID t{};
    EXPECT_EQ(missing->GetType(&t), D3DXFERR_BADDATAREFERENCE);
    missing->Release();
    anim->Release();
    set->Release();

    ID3DXFileData* found = nullptr;
    ASSERT_EQ(e->GetDataObjectByName("A", &found), S_OK);
    found->Release();
    EXPECT_EQ(e->GetDataObjectByName("Nobody", &found), D3DXFERR_NOTFOUND);
    e->Release();
}

TEST(XFile, TemplatesComeFromRegistrationOrTheFile)
{
    // No templates are registered here, so Pair is unknown until the file or the test supplies it.
    FileObj bare(false);
    ID3DXFileEnumObject* e = nullptr;
    const std::string body = "Pair P { 1; 2.5; }\n";
    EXPECT_EQ(bare.Open("xof 0303txt 0032\n" + body, &e), D3DXFERR_BADOBJECT);
    const std::string decl = "template Pair { <11111111-2222-3333-4444-555555555555> WORD a; FLOAT b; }\n";
    ASSERT_EQ(bare.Open("xof 0303txt 0032\n" + decl + body, &e), S_OK) << shim::xfile::LastError();
    ID3DXFileData* p = nullptr;
    ASSERT_EQ(e->GetChild(0, &p), S_OK);
    SIZE_T size = 0;
    LPCVOID data = nullptr;
    ASSERT_EQ(p->Lock(&size, &data), S_OK);
    // A C struct of these two members would take 8 bytes, with padding after the WORD. Here the
    // FLOAT starts at byte 2, and a loader has to copy it from there.
    ASSERT_EQ(size, 6u);  // WORD then FLOAT, packed
    float b;
    std::memcpy(&b, static_cast<const uint8_t*>(data) + 2, 4);
    EXPECT_EQ(b, 2.5f);
    p->Release();
    e->Release();
    // A file's templates serve that file only; registered ones serve all.
    EXPECT_EQ(bare.Open("xof 0303txt 0032\n" + body, &e), D3DXFERR_BADOBJECT);
    const std::string registered = "xof 0303txt 0032\n" + decl;
    // Registered on the file object itself, so the body that was refused just before opens without
    // a declaration.
    ASSERT_EQ(bare.f->RegisterTemplates(registered.data(), registered.size()), S_OK);
    ASSERT_EQ(bare.Open("xof 0303txt 0032\n" + body, &e), S_OK);
    e->Release();
    // Template registration takes templates only.
    const std::string with_data = "xof 0303txt 0032\n" + decl + body;
    // The template in this text is valid and known already; the Pair object behind it is what
    // makes the call fail.
    EXPECT_NE(bare.f->RegisterTemplates(with_data.data(), with_data.size()), S_OK);
}

TEST(XFile, DamagedAndHostileFilesFailAtEnumeration)
{
    const std::string h = "xof 0303txt 0032\n";
    // 300 frames inside each other, each one closed again, so the depth is the only thing to
    // object to.
    std::string deep = h;
    for (int i = 0; i < 300; ++i)
        deep += "Frame {";
    for (int i = 0; i < 300; ++i)
        deep += "}";
    std::string self_template = h + "template Loop { <11111111-2222-3333-4444-555555555555> Loop a; }\n";
    // Each case has its own error code, so a file refused for the wrong reason also fails. 70000
    // does not fit a WORD, which ends at 65535, and 4000000 vertices of 12 bytes would need 48
    // million bytes from a file of a few dozen.
    const struct {
        const char* what;
        std::string file;
        HRESULT expect;
    } cases[] = {
        {"not an X file", "hello world, this is text", D3DXFERR_BADFILETYPE},
        {"shorter than the header", "xof 0303txt", D3DXFERR_BADFILETYPE},
        {"compressed text", "xof 0303tzip0032xxxxxxxx", D3DXFERR_BADFILE},
        {"compressed binary", "xof 0303bzip0032xxxxxxxx", D3DXFERR_BADFILE},
        {"float size 16", "xof 0303txt 0016\n", D3DXFERR_BADFILEFLOATSIZE},
        {"version 2", "xof 0203txt 0032\n", D3DXFERR_BADFILEVERSION},
        {"unknown template", h + "Gizmo { 1; }", D3DXFERR_BADOBJECT},
        {"count beyond the bytes left", h + "Mesh { 4000000; 1;2;3;; 0;; }", D3DXFERR_BADARRAYSIZE},
        {"WORD out of range", h + "Header { 70000; 0; 1; }", D3DXFERR_BADVALUE},
        {"text where a number belongs", h + "Header { \"a\"; 0; 1; }", D3DXFERR_BADVALUE},
        {"unterminated string", h + "TextureFilename { \"abc", D3DXFERR_PARSEERROR},
        {"unclosed object", h + "Frame A { Frame B {", D3DXFERR_PARSEERROR},
        {"nesting too deep", deep, D3DXFERR_BADFILE},
        {"template naming itself", self_template, D3DXFERR_BADTYPE},
        {"bad reference", h + "Frame { { } }", D3DXFERR_BADDATAREFERENCE},
    };
    FileObj file;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ID3DXFileEnumObject* e = nullptr;
        EXPECT_EQ(file.Open(c.file, &e), c.expect) << shim::xfile::LastError();
        // Nothing may be handed out on failure, since the test would not know to release it.
        EXPECT_EQ(e, nullptr);
        EXPECT_NE(std::string(shim::xfile::LastError()), "");
    }
}

TEST(XFile, BinaryListCountsAreCheckedAgainstTheBytesLeft)
{
    FileObj file;
    bytes_t b = {'x', 'o', 'f', ' ', '0', '3', '0', '3', 'b', 'i', 'n', ' ', '0', '0', '3', '2'};
    // Numbers go in low byte first: word(6) adds 06 00, and dword adds its low word before its
    // high one.
    auto word = [&](uint16_t v) { b.push_back(v & 0xFF), b.push_back(v >> 8); };
    auto dword = [&](uint32_t v) { word(v & 0xFFFF), word(static_cast<uint16_t>(v >> 16)); };
    // A name record: its token, the length, then the letters without a NUL.
    word(1), dword(6), b.insert(b.end(), {'H', 'e', 'a', 'd', 'e', 'r'});
    // An opening brace, then the integer list, with only two integers behind its count. At 4 bytes
    // each the claimed list takes 2^32 bytes, which is 0 in 32-bit arithmetic, so the check must
    // not multiply in 32 bits.
    word(0x0A), word(6), dword(0x40000000u), dword(1), dword(0);  // a list claiming 2^30 integers
    ID3DXFileEnumObject* e = nullptr;
    EXPECT_EQ(file.Open(b.data(), b.size(), &e), D3DXFERR_PARSEERROR);
    // The message shows that the count was checked before reading; running off the end later could
    // give the same error code.
    EXPECT_NE(std::string(shim::xfile::LastError()).find("bytes left"), std::string::npos);
}

// Packs a plain file; block is the number of unpacked bytes in each block, 32768 being the most
// that a block may hold.
bytes_t compress(const bytes_t& plain, uint32_t block = 32768)
{
    bytes_t out;
    std::string error;
    EXPECT_TRUE(xfile_compress(plain, out, error, block)) << error;
    return out;
}

// Compressed files read as the same trees as the plain ones, whether in
// one block or in small blocks that each unpack with the one before as
// their dictionary.
TEST(XFile, CompressedFilesReadAsTheirPlainTwins)
{
    FileObj file;
    for (const xsample& s : xfile_samples())
        for (xformat f : {xformat::text, xformat::binary}) {
            SCOPED_TRACE(s.name + (f == xformat::text ? " text" : " binary"));
            const bytes_t plain = write(s.doc, f, 32);
            const std::string want = dump_file(file, plain);
            ASSERT_FALSE(want.empty());
            // A block size of 1 gives every byte its own block, so nearly all repeated text has to
            // come from the blocks before.
            for (uint32_t block : {32768u, 100u, 1u}) {
                SCOPED_TRACE(block);
                const bytes_t packed = compress(plain, block);
                // The format word sits at byte 8 of the header, where the plain file has "txt " or
                // "bin ".
                EXPECT_EQ(std::memcmp(packed.data() + 8, f == xformat::text ? "tzip" : "bzip", 4), 0);
                EXPECT_EQ(dump_file(file, packed), want);
            }
        }
}

// A damaged compressed file is refused with the block at fault named; a
// cut anywhere fails cleanly.
TEST(XFile, DamagedCompressedBlocksAreRefusedByName)
{
    FileObj file;
    const bytes_t plain = write(xfile_samples()[0].doc, xformat::text, 32);  // cube.x
    const bytes_t packed = compress(plain, 1000);
    // Over 3000 bytes in blocks of 1000 means that block 1 is a full one with others after it, as
    // the cases below assume.
    ASSERT_GT(plain.size(), 3000u);
    // The second block starts after the first one's header and data.
    const size_t second = 20 + 4 + (packed[22] | packed[23] << 8);
    // Takes the file by value, so each case damages a fresh copy. at() throws if a change would
    // fall outside the file instead of writing past it.
    const auto poke = [](bytes_t b, size_t at, std::initializer_list<uint8_t> v) {
        for (uint8_t x : v)
            b.at(at++) = x;
        return b;
    };
    // The values are low byte first: {1, 0x80} is 32769, one over the limit, and {0xe9, 0x03} is
    // 1001, one more than block 1 holds. From the start of a block, its packed size is at 2, the
    // signature at 4 and the deflate data at 6.
    const struct {
        const char* what;
        bytes_t file;
        const char* reason;
    } cases[] = {
        {"no unpacked size", bytes_t(packed.begin(), packed.begin() + 18), "no unpacked size"},
        {"unpacked size below the header", poke(packed, 16, {15, 0, 0, 0}), "shorter than its header"},
        {"unpacked size too small", poke(packed, 16, {100, 0, 0, 0}), "block 0 at byte 20: unpacks past the 100"},
        {"unpacked size too large", poke(packed, 16, {0, 0, 1, 0}), "not the 65536 it gives"},
        {"block of no bytes", poke(packed, 20, {0, 0}), "block 0 at byte 20: unpacked size 0 is outside"},
        {"block over 32768", poke(packed, 20, {1, 0x80}), "block 0 at byte 20: unpacked size 32769"},
        {"packed size past the end", poke(packed, second + 2, {0xff, 0xff}), "block 1 at byte"},
        {"no signature", poke(packed, second + 4, {'C', 'Q'}), "no \"CK\" signature"},
        {"damaged deflate data", poke(packed, second + 6, {0xff, 0xff, 0xff}), "block 1 at byte"},
        {"block unpacks short", poke(packed, second, {0xe9, 0x03}), "block 1 at byte"},
        {"header cut short", bytes_t(packed.begin(), packed.begin() + second + 3), "block 1 at byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ID3DXFileEnumObject* e = nullptr;
        EXPECT_EQ(file.Open(c.file.data(), c.file.size(), &e), D3DXFERR_BADFILE);
        EXPECT_EQ(e, nullptr);
        EXPECT_NE(std::string(shim::xfile::LastError()).find(c.reason), std::string::npos)
            << shim::xfile::LastError();
    }
    // The lengths stay below the full size, so every one is a real cut. Even a cut between two
    // blocks must fail, as the total then promises more than is there.
    for (size_t n = 0; n < packed.size(); n += 3) {
        ID3DXFileEnumObject* e = nullptr;
        EXPECT_NE(file.Open(packed.data(), n, &e), S_OK) << n;
    }
}

// A compressed file put together by hand, byte by byte, as the container is
// described (docs/DEVELOPING.md, "X files"): the header with "tzip", a u32
// total that counts the 16-byte header, then blocks of a u16 unpacked size,
// a u16 packed size that counts the "CK" signature, "CK" and deflate data,
// here stored deflate blocks (1, LEN, ~LEN, the bytes). It reads as its
// plain twin; the same file with either size field read the other way is
// refused by name.
TEST(XFile, CompressedContainerFieldsAreReadOneWay)
{
    const std::string body = "Mesh tri {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n 3;0,1,2;;\n}\n";
    const std::string head = "xof 0303txt 0032";
    // Low byte first; the casts keep 8 bits each, so anything above 16 bits is dropped.
    const auto u16 = [](bytes_t& b, size_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    // `cuts` splits the body into blocks; `ck` and `header` are what the two
    // size fields count.
    const auto build = [&](std::initializer_list<size_t> cuts, size_t ck, size_t header) {
        bytes_t f(head.begin(), head.end());
        // Replaces "txt " with "tzip" and leaves the version and float size as they are.
        std::memcpy(f.data() + 8, "tzip", 4);
        const size_t total = header + body.size();
        for (int i = 0; i < 4; ++i)
            f.push_back(uint8_t(total >> (8 * i)));
        size_t from = 0;
        // A cut is the offset where a block ends, not its length, so the last one must be the size
        // of the body: {half, all} gives the blocks 0 to half and half to all.
        for (size_t to : cuts) {
            const size_t n = to - from;
            u16(f, n);
            // The 5 is the stored block's own header: one byte of flags, two of LEN and two of
            // ~LEN. With ck at 2, a block of 10 bytes has a packed size of 17.
            u16(f, ck + 5 + n);
            f.push_back('C');
            f.push_back('K');
            // Marks a stored block that is also the last of its stream, so each container block
            // ends its deflate data by itself.
            f.push_back(1);
            u16(f, n);
            // The mask brings the complement of a size_t back to the 16 bits that deflate compares
            // with LEN.
            u16(f, ~n & 0xffff);
            f.insert(f.end(), body.begin() + long(from), body.begin() + long(to));
            from = to;
        }
        return f;
    };
    FileObj file;
    const std::string plain_text = head + body;
    const std::string want = dump_file(file, bytes_t(plain_text.begin(), plain_text.end()));
    // Makes sure the plain twin was read as a mesh before other files are compared with it.
    ASSERT_NE(want.find("'tri'"), std::string::npos) << want;
    const size_t all = body.size(), half = body.size() / 2;
    // With ck at 0 the packed size is 2 too small, so the deflate data seems to end early. With
    // header at 0 the total is 16 too small, so the block unpacks past it.
    const struct {
        const char* what;
        bytes_t file;
        const char* reason;  // null: reads as the plain file
    } cases[] = {
        {"one block", build({all}, 2, 16), nullptr},
        {"two blocks, the second right after the first's packed bytes", build({half, all}, 2, 16), nullptr},
        {"packed size without the signature", build({all}, 0, 16), "block 0 at byte 20: its deflate data is cut short"},
        {"packed size without the signature, two blocks", build({half, all}, 0, 16), "block 0 at byte 20"},
        {"total without the header", build({all}, 2, 0), "block 0 at byte 20: unpacks past the"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.reason) {
            EXPECT_EQ(dump_file(file, c.file), want);
            continue;
        }
        ID3DXFileEnumObject* e = nullptr;
        EXPECT_EQ(file.Open(c.file.data(), c.file.size(), &e), D3DXFERR_BADFILE);
        EXPECT_EQ(e, nullptr);
        EXPECT_NE(std::string(shim::xfile::LastError()).find(c.reason), std::string::npos)
            << shim::xfile::LastError();
    }
}

// A cut may fall between two top-level objects and leave a shorter but whole file, so either
// result is accepted. The test is that each call returns, and that what did open can be released.
TEST(XFile, EveryCutOfABinarySampleFailsCleanlyOrReadsAPrefix)
{
    FileObj file;
    const bytes_t whole = write(xfile_samples()[4].doc, xformat::binary, 32);  // skinned.x
    for (size_t n = 0; n < whole.size(); n += 7) {
        ID3DXFileEnumObject* e = nullptr;
        if (file.Open(whole.data(), n, &e) == S_OK)
            e->Release();
    }
}

}  // namespace
