// Fuzz targets of the files and texts that come from outside the game's
// data: the gallery record (TAV_FILE.SAV), the settings file of the
// registry stand-in (registry.txt), the input script (TAV_INPUT), a save
// slot read from disk, the effect source of the quad and model effects, and
// the animation keys of the engine's model loader.
#include "tools/lib/fuzz_targets.h"

#include "app/boot_services.h"
#include "app/file_io.h"
#include "app/gameflag.h"
#include "engine/cframe.h"
#include "engine/cmodelloader.h"
#include "flow/save.h"
#include "platform/anim_key.h"
#include "shim/d3dx/effect_source.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/xfile_writer.h"

#include "shim_hooks.h"

#include <d3dx9xof.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void quiet(const char*, const char*) {}

// A scratch game folder, made once, shared by the file targets and removed
// when the process ends; the boxes of refused files say nothing. The game folder is set on every call:
// other targets of the same process set their own.
const std::string& outside_folder()
{
    static const scratch_folder folder("tav_fuzz_out_");
    static const std::string dir = folder.path().empty() ? "/tmp" : folder.path();
    game_folder_set(dir.c_str());
    file_io.message_box = quiet;
    file_io.trace = [](const char*) {};
    return dir;
}

void remove_with_aside(const std::string& path)
{
    std::remove(path.c_str());
    std::remove((path + ".bad").c_str());
    std::remove((path + ".tmp").c_str());
}

// The patches of an input after its first byte, each a 32-bit position, a
// length byte and the bytes, put into an image of `image` bytes: each is
// put(position, bytes, length), the position and length cut to the image.
template <typename Put>
void for_each_patch(const uint8_t* data, size_t size, size_t image, Put put)
{
    for (size_t at = 1; at + 5 <= size && image;) {
        uint32_t pos;
        std::memcpy(&pos, data + at, 4);
        size_t len = data[at + 4];
        at += 5;
        pos %= uint32_t(image);
        len = std::min({len, size - at, image - pos});
        put(size_t(pos), data + at, len);
        at += len;
    }
}

// Patches on a base image when the first byte is odd, else the rest of the
// input whole.
bytes_t patched_or_whole(const uint8_t* data, size_t size, const bytes_t& base)
{
    if (size == 0)
        return {};
    if (!(data[0] & 1))
        return bytes_t(data + 1, data + size);
    bytes_t out = base;
    for_each_patch(data, size, out.size(),
                   [&](size_t pos, const uint8_t* bytes, size_t len) { std::memcpy(out.data() + pos, bytes, len); });
    return out;
}

void put_patch(bytes_t& out, uint32_t pos, const bytes_t& data)
{
    put_u32(out, pos);
    put_u8(out, uint8_t(data.size()));
    put_bytes(out, data.data(), data.size());
}

// ------------------------------------------------------ gallery record

bytes_t gallery_list()
{
    bytes_t list(FILEOK_SIZE, 0);
    const char* names[] = {"CID_TITLE", "CID_EV_001", "CID_EV_002_DL"};
    for (size_t i = 0; i < 3; ++i)
        std::memcpy(list.data() + i * FILEOK_NAME, names[i], std::strlen(names[i]));
    return list;
}

// The list as the start reads it: checked, set aside when refused; then
// looked up and added to as the gallery and the picture loads do.
int run_gallery(const uint8_t* data, size_t size)
{
    const std::string path = outside_folder() + "/" + FILEOK_FILE_NAME;
    if (!tool_write_file(path, patched_or_whole(data, size, gallery_list())))
        return 0;
    fileok_init();
    fileok_find("CID_TITLE");
    fileok_add("CID_FUZZ");
    fileok_find("CID_FUZZ");
    remove_with_aside(path);
    return 0;
}

std::vector<bytes_t> seeds_gallery()
{
    bytes_t whole = {0};
    const bytes_t list = gallery_list();
    whole.insert(whole.end(), list.begin(), list.end());
    bytes_t cut = {2};
    cut.insert(cut.end(), list.begin(), list.begin() + 100);
    bytes_t patches = {1};
    put_patch(patches, 9, {'X', 'Y'});
    put_patch(patches, 5 * FILEOK_NAME, {'Z'});
    return {whole, cut, patches};
}

// ------------------------------------------------------ registry.txt

// The file whole as the stored settings; the game folder's key read and
// written as the start does, and a key walked with small buffers.
int run_registry(const uint8_t* data, size_t size)
{
    static const std::string config = [] {
        const std::string d = outside_folder() + "/config";
        ::setenv("XDG_CONFIG_HOME", d.c_str(), 1);
        return d;
    }();
    const std::string path = shim_registry_path();
    ::mkdir(config.c_str(), 0700);
    ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0700);
    if (!tool_write_file(path, bytes_t(data, data + size)))
        return 0;
    char folder[300];
    reg_gamepath_get(GAMEPATH_KEY, folder, sizeof folder);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Fuzz", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        for (DWORD i = 0; i < 64; ++i) {
            char name[8];
            BYTE value[8];
            DWORD name_size = sizeof name, value_size = sizeof value, type = 0;
            if (RegEnumValueA(key, i, name, &name_size, nullptr, &type, value, &value_size) == ERROR_NO_MORE_ITEMS)
                break;
        }
        BYTE value[16];
        DWORD value_size = sizeof value, type = 0;
        RegQueryValueExA(key, "a", nullptr, &type, value, &value_size);
        RegCloseKey(key);
    }
    reg_gamepath_set(GAMEPATH_KEY, "/tmp/fuzz folder");
    std::remove(path.c_str());
    return 0;
}

std::vector<bytes_t> seeds_registry()
{
    const std::string a = "[HKEY_CURRENT_USER\\Software\\Corvale\\TAV]\nGAMEPATH=/home/p/tav\n"
                          "[HKEY_CURRENT_USER\\Software\\Fuzz]\na=1\nlong name=%41%42%25\nb=\n";
    const std::string b = "[HKEY_CURRENT_USER\\Software\\Corvale\\TAV]\r\nGAMEPATH=%E3%83%86%ZZ\r\n[broken\n=\n[]\n";
    return {bytes_t(a.begin(), a.end()), bytes_t(b.begin(), b.end())};
}

// ------------------------------------------------------ input script

int run_input(const uint8_t* data, size_t size)
{
    std::string why;
    shim_input_script_load_text(std::string(reinterpret_cast<const char*>(data), size), &why);
    shim_input_script_clear();
    return 0;
}

std::vector<bytes_t> seeds_input()
{
    const std::string a = "# a run\n3 press Return\n10 down Z\n12 up Z\n20 move 640 360\n21 click 1\n"
                          "22 wheel -2\n30 text あ\n40 focus off\n41 focus on\n50 close\n";
    const std::string b = "1 box yes\n2 dialog 1001 ok\n5 press Keypad 8\n99999999999 press Up\n";
    return {bytes_t(a.begin(), a.end()), bytes_t(b.begin(), b.end())};
}

// ------------------------------------------------------ a slot from disk

// Slot 1's file in the scratch folder: the preview the load screen reads,
// then the load that takes it into the record in use. The record is 19 MB,
// and reading it twice is most of a round: a patched record (the input's
// first byte odd) is checked in memory as both readers check it, and goes
// through the file as well one round in sixteen (the first byte's next four
// bits set), written as a copy of the base kept on disk with the patches
// put in and taken out again; any other input is the file whole.
int run_slot(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        outside_folder();
        gameflag_clear();
        gameflag_init();
        return true;
    }();
    (void)ready;
    static bytes_t base = save_writer::started("Fuzz", 1).bytes();
    static const bytes_t pristine = base;
    static bool base_on_disk = false;  // the file holds the base whole
    const std::string path = outside_folder() + "/" + save_file_name(1);
    const bool patching = size && (data[0] & 1);
    const bool through_file = !patching || (data[0] & 0x1e) == 0x1e;
    std::vector<std::pair<size_t, size_t>> patched;  // where the base was changed
    if (patching) {
        for_each_patch(data, size, base.size(), [&](size_t pos, const uint8_t* bytes, size_t len) {
            std::memcpy(base.data() + pos, bytes, len);
            patched.emplace_back(pos, len);
        });
        std::string why;
        save_image_check(base.data(), base.size(), why);
    }
    if (through_file) {
        if (patching) {
            if (!base_on_disk && !tool_write_file(path, pristine))
                return 0;
            base_on_disk = true;
            if (FILE* f = std::fopen(path.c_str(), "r+b")) {
                for (const auto& [pos, len] : patched)
                    if (std::fseek(f, long(pos), SEEK_SET) == 0)
                        std::fwrite(base.data() + pos, 1, len, f);
                std::fclose(f);
            }
        } else {
            base_on_disk = false;
            if (!tool_write_file(path, bytes_t(data + (size ? 1 : 0), data + size)))
                return 0;
        }
        static std::vector<uint8_t> preview(GAMEFLAG_REC_SIZE);
        std::string why;
        save_slot_peek(1, preview.data(), why);
        const int saved_slot = save_slot_no;
        save_slot_no = 1;
        save_slot_load();
        save_slot_no = saved_slot;
    }
    // The base back where the patches went, in memory and on disk; when the
    // file cannot be mended, it goes.
    for (const auto& [pos, len] : patched)
        std::memcpy(base.data() + pos, pristine.data() + pos, len);
    if (!through_file || !base_on_disk)
        return 0;
    FILE* f = std::fopen(path.c_str(), "r+b");
    for (const auto& [pos, len] : patched)
        if (f && (std::fseek(f, long(pos), SEEK_SET) != 0 || std::fwrite(pristine.data() + pos, 1, len, f) != len)) {
            std::fclose(f);
            f = nullptr;
        }
    if (f && std::fclose(f) == 0)
        return 0;
    base_on_disk = false;
    remove_with_aside(path);
    return 0;
}

std::vector<bytes_t> seeds_slot()
{
    bytes_t patches = {1};
    put_patch(patches, 428, {213, 0, 0, 0});  // another lead
    put_patch(patches, 48, {0x40, 0, 0, 0});  // the difficulty
    bytes_t through_file = patches;
    through_file[0] = 0x1f;  // the same patches read from the file too
    bytes_t cut = {2, 0, 0, 0, 0, 1, 2, 3};
    return {patches, through_file, cut};
}

// ------------------------------------------------------ effect source

int run_effect(const uint8_t* data, size_t size)
{
    shim::fx::EffectSource source;
    std::string errors;
    if (!shim::fx::ParseEffect(std::string_view(reinterpret_cast<const char*>(data), size), source, errors))
        return 0;
    shim::fx::GlslUniforms(source);
    source.CommonCode();
    for (const std::string& f : source.functions) {
        source.Stage(shim::fx::GlslBlock::Stage::Vertex, f);
        source.Stage(shim::fx::GlslBlock::Stage::Fragment, f);
    }
    return 0;
}

std::vector<bytes_t> seeds_effect()
{
    const std::string quad = "float4x4 g_mWorld;\ntexture g_Tex;\nsampler s = sampler_state { Texture = <g_Tex>; };\n"
                             "struct VS_OUT { float4 pos : POSITION; float2 uv : TEXCOORD0; };\n"
                             "VS_OUT VS(float4 p : POSITION, float2 uv : TEXCOORD0) { VS_OUT o; o.pos = "
                             "mul(p, g_mWorld); o.uv = uv; return o; }\n"
                             "float4 PS(VS_OUT i) : COLOR { return tex2D(s, i.uv); }\n"
                             "technique T { pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile "
                             "ps_2_0 PS(); AlphaBlendEnable = TRUE; } }\n";
    const std::string glsl = "float g_fAlpha = 0.5f;\n#if 0\nGLSL_VERTEX(VS)\nvoid main(){}\nGLSL_END\n#endif\n"
                             "technique T { pass P { } }\n";
    // Found by fuzzing: an int's initial value out of its range.
    const std::string wide = "dword4 g_mElp = 61(11111111134 g_rm f";
    return {bytes_t(quad.begin(), quad.end()), bytes_t(glsl.begin(), glsl.end()), bytes_t(wide.begin(), wide.end())};
}

// ------------------------------------------------------ animation keys

// Every AnimationSet of an X file through the engine's loader; each track
// made is read at times around and between its keys.
int run_animkeys(const uint8_t* data, size_t size)
{
    static const bool pool = InitAnimKeyPool();
    if (!pool)
        return 0;
    ID3DXFile* file = nullptr;
    if (D3DXFileCreate(&file) != S_OK)
        return 0;
    file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES);
    D3DXF_FILELOADMEMORY mem{data, size};
    ID3DXFileEnumObject* e = nullptr;
    if (file->CreateEnumObject(&mem, D3DXF_FILELOAD_FROMMEMORY, &e) == S_OK) {
        CModelLoader loader;
        SIZE_T count = 0;
        e->GetChildren(&count);
        for (SIZE_T i = 0; i < count && i < 64; ++i) {
            ID3DXFileData* d = nullptr;
            if (e->GetChild(i, &d) != S_OK)
                continue;
            GUID type{};
            if (d->GetType(&type) == S_OK && type == TID_D3DRMAnimationSet) {
                auto* set = new CAnimationSet();
                loader.ParseAnimationSet(d, set);
                set->Release();
            }
            d->Release();
        }
        e->Release();
    }
    file->Release();
    for (uint32_t t = 0; t < g_AnimKeyTrackCount; ++t)
        if (g_AnimKeyTracks[t].inUse) {
            for (int mode = 0; mode < 4; ++mode)
                for (float time : {-1.0f, 0.0f, 0.5f, 7.25f, 1e9f})
                    GetAnimKeyValue(int32_t(t), mode, time, 0.0f);
            ReleaseAnimKeyTrack(int32_t(t));
        }
    return 0;
}

std::vector<bytes_t> seeds_animkeys()
{
    std::vector<bytes_t> out;
    std::string error;
    for (const xsample& s : xfile_samples())
        if (s.name == "anim.x")
            for (xformat f : {xformat::text, xformat::binary}) {
                bytes_t b;
                if (xfile_write(s.doc, f, 64, b, error))
                    out.push_back(std::move(b));
            }
    return out;
}

}  // namespace

const fuzz_target* fuzz_target_outside(int n)
{
    static const fuzz_target t[] = {
        {"gallery", run_gallery, seeds_gallery}, {"registry", run_registry, seeds_registry},
        {"input", run_input, seeds_input},       {"slot", run_slot, seeds_slot},
        {"effect", run_effect, seeds_effect},    {"animkeys", run_animkeys, seeds_animkeys},
    };
    return n >= 0 && n < int(sizeof t / sizeof t[0]) ? &t[n] : nullptr;
}
