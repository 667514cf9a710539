// Models loaded from the sample X files on the in-memory device: text and
// binary twins give the same model, the tree's shapes (a lone mesh, unnamed
// objects, too many bones), tables that hold only what the tree holds (a
// second mesh under a frame, a damaged mesh, further top-level frames), the
// lookups and broadcasting setters, shader modes, textures through the
// texture manager, and files that are no X files.
#include "engine/cbasemesh.h"
#include "engine/cmaterial.h"
#include "engine/cmesh.h"
#include "engine/cmodel.h"
#include "engine/cmodelloader.h"
#include "engine/ctexture.h"
#include "engine/shader_source.h"
#include "platform/anim_key.h"
#include "platform/core_shader_fx.h"
#include "platform/game3d_fixture.h"
#include "platform/log.h"
#include "platform/window_proc.h"
#include "shim_hooks.h"
#include "temp_dir.h"
#include "xmesh_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using xmesh_test::bytes_of;

namespace {

// The sixteen-byte X file header: magic, format version 0303, text encoding and 32-bit floats.
// Each model written out in a test has to begin with it.
const char kHead[] = "xof 0303txt 0032\n";
// The body of a Mesh object without its keyword and name: three vertices, then one face of three
// corners. The tests put "Mesh", with or without a name, in front of it.
const char kTriangle[] = "{ 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";

// Brings up the device, the animation keys and the model manager for each test and takes them down
// in the reverse order, so that the models' services end before the device they work on. Load
// returns a model that the test owns and has to release.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game3d_test::start());
        ASSERT_TRUE(InitAnimKeyPool());
        ASSERT_TRUE(CreateModelMgr());
    }
    void TearDown() override
    {
        ReleaseModelMgr();
        CoreShaderFx::DeleteAll();
        ReleaseAnimKeyPool();
        game3d_test::stop();
        // The base path is global, and one test points it at a temporary folder that is deleted
        // when its body ends. Emptying it here keeps later tests from looking there.
        SetFileBasePath("");
    }
    static CModel* Load(const bytes_t& bytes)
    {
        return CoreModelEx::CreateFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), 2, 0,
                                             FORMAT_KIND_TEXTURE32, 0);
    }
    // The copy has no terminating zero, so the loader gets exactly the characters of the text and
    // has to stop at the size it is given.
    static CModel* Load(const std::string& text) { return Load(bytes_t(text.begin(), text.end())); }
};

// What a model is made of, for comparing two loads.
std::string describe(CModel* m)
{
    std::string out;
    char line[640];
    for (uint32_t f = 0; f < m->GetFrameCount(); ++f) {
        // The world matrices are those of the last pose, so the caller must have run Animate and
        // UpdateMatrix. Elements 0 and 5 are on the diagonal, 12 and 13 are the x and y of the
        // translation; four decimals hide rounding differences between the encodings.
        const float* w = m->frames[f]->worldMatrix.Get();
        std::snprintf(line, sizeof line, "frame %s %.4f %.4f %.4f %.4f\n", m->frames[f]->name, w[0], w[5], w[12],
                      w[13]);
        out += line;
    }
    for (uint32_t i = 0; i < m->GetMeshCount(); ++i) {
        CBaseMesh* mesh = m->meshes[i];
        std::snprintf(line, sizeof line, "mesh %s kind %u materials %u skinned %d bones %u\n", mesh->name,
                      mesh->vertexKind, mesh->GetMaterialCount(), mesh->IsSkinned() ? 1 : 0, mesh->GetBoneCount());
        out += line;
    }
    for (uint32_t s = 0; s < m->GetAnimationCount(); ++s) {
        std::snprintf(line, sizeof line, "set %s length %u\n", m->animationSets[s]->name, m->GetAnimationLength(s));
        out += line;
    }
    return out;
}

TEST_F(ModelTest, TextAndBinaryTwinsGiveTheSameModel)
{
    for (const char* name : {"cube.x", "mesh_only.x", "anim.x", "anim_matrix.x", "skinned.x", "bones40.x"}) {
        CModel* text = Load(bytes_of(name, xformat::text));
        CModel* binary = Load(bytes_of(name, xformat::binary));
        ASSERT_NE(text, nullptr) << name;
        ASSERT_NE(binary, nullptr) << name;
        CMatrix world;
        world.Identity();
        // Both twins get the same time and the same world matrix, since the description compares
        // posed frames. In anim.x, time 1000 lies inside a set of length 3200, so the keys take
        // part.
        for (CModel* m : {text, binary}) {
            m->Animate(1000, 1000, 0);
            m->UpdateMatrix(&world);
        }
        EXPECT_EQ(describe(text), describe(binary)) << name;
        // Two models that both lost everything would have equal descriptions; this rules that out.
        EXPECT_GT(text->GetFrameCount(), 0u) << name;
        text->Release();
        binary->Release();
    }
}

TEST_F(ModelTest, TheSamplesHaveTheirShapes)
{
    CModel* cube = Load(bytes_of("cube.x"));
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->name, "");  // from memory
    ASSERT_EQ(cube->GetFrameCount(), 2u);
    EXPECT_STREQ(cube->GetRootFrame()->name, "Scene_Root");
    ASSERT_EQ(cube->GetMeshCount(), 1u);
    EXPECT_FALSE(cube->IsSkinned(0));
    // The lookups ignore letter case and answer the index in the table, or -1. Frames and meshes
    // have separate tables, so "Body" is found as a frame and not as a mesh.
    EXPECT_EQ(cube->FindMesh("cubemesh"), 0);
    EXPECT_EQ(cube->FindFrame("BODY"), 1);
    EXPECT_EQ(cube->FindMesh("Body"), -1);
    // The textured material: the file name without its folders, white.
    CBaseMesh* mesh = cube->meshes[0];
    ASSERT_EQ(mesh->GetMaterialCount(), 2u);
    char texture[260];
    mesh->materials[0]->GetTextureName(0, texture);
    EXPECT_STREQ(texture, "checker.png");
    EXPECT_FLOAT_EQ(mesh->materials[0]->material.Diffuse.r, 1.0f);
    mesh->materials[1]->GetTextureName(0, texture);
    EXPECT_STREQ(texture, "");
    // The material without a texture keeps its grey; white is set for the textured one alone.
    EXPECT_FLOAT_EQ(mesh->materials[1]->material.Diffuse.r, 0.8f);
    cube->Release();

    CModel* only = Load(bytes_of("mesh_only.x"));
    ASSERT_NE(only, nullptr);
    // A file with a bare mesh still gets a frame: the loader makes a root called FRAME_ROOT to
    // hold it, so users of the model can count on a root wherever there is a mesh.
    EXPECT_EQ(only->GetFrameCount(), 1u);
    EXPECT_STREQ(only->GetRootFrame()->name, "FRAME_ROOT");
    ASSERT_EQ(only->GetMeshCount(), 1u);
    EXPECT_STREQ(only->meshes[0]->name, "NO_NAME");
    only->Release();

    CModel* anim = Load(bytes_of("anim.x"));
    ASSERT_NE(anim, nullptr);
    ASSERT_EQ(anim->GetAnimationCount(), 1u);
    EXPECT_EQ(anim->GetAnimationLength(0), 3200u);
    // An index past the sets answers 0 and not an error.
    EXPECT_EQ(anim->GetAnimationLength(1), 0u);
    EXPECT_EQ(anim->FindAnimation("WAVE"), 0);
    anim->Release();

    // 40 bones build; 49 are more than one mesh may have.
    CModel* forty = Load(bytes_of("bones40.x"));
    ASSERT_NE(forty, nullptr);
    ASSERT_EQ(forty->GetMeshCount(), 1u);
    EXPECT_TRUE(forty->IsSkinned(0));
    // The 32 is the size of the palette; the mesh itself has all 40 bones and is drawn in several
    // combinations.
    EXPECT_EQ(forty->meshes[0]->GetBoneCount(), 32u);
    forty->Release();
    CModel* many = Load(bytes_of("bones49.x"));
    ASSERT_NE(many, nullptr);
    // The limit is 48, so 49 is the first count refused. The mesh is dropped, but the model and
    // its 1 + 49 frames remain.
    EXPECT_EQ(many->GetMeshCount(), 0u);
    EXPECT_EQ(many->GetFrameCount(), 50u);  // the root and the chain
    many->Release();
}


TEST_F(ModelTest, TablesHoldOnlyWhatTheTreeHolds)
{
    struct Case {
        const char* what;
        std::string text;
        uint32_t frames, meshes;
    };
    // A frame keeps its first mesh, so M2 is dropped. Corner 7 of three vertices loses the mesh
    // Bad, while frame B and its mesh Good still load. Of two top-level frames the first tree
    // alone is kept, so N and C do not count. A top-level mesh after an empty frame is taken in,
    // and a file with neither still gives a model, with empty tables.
    const Case cases[] = {
        {"a second mesh under one frame",
         std::string(kHead) + "Frame A {\nMesh M1 " + kTriangle + "Mesh M2 " + kTriangle + "}\n", 1, 1},
        {"a damaged mesh (a corner past the vertices)",
         std::string(kHead) + "Frame A {\nMesh Bad { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,7;; }\n"
                              "Frame B { Mesh Good " + kTriangle + "} }\n",
         2, 1},
        {"a second top-level frame", std::string(kHead) + "Frame A { Mesh M " + kTriangle + "}\nFrame B { Mesh N " +
                                         kTriangle + "Frame C {} }\n",
         1, 1},
        {"a top-level mesh after a frame", std::string(kHead) + "Frame A {}\nMesh M " + kTriangle, 1, 1},
        {"no frame and no mesh", std::string(kHead) + "Header { 1; 0; 1; }\n", 0, 0},
    };
    for (const Case& c : cases) {
        CModel* m = Load(c.text);
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_EQ(m->GetFrameCount(), c.frames) << c.what;
        EXPECT_EQ(m->GetMeshCount(), c.meshes) << c.what;
        // The tables may hold no gaps: a count that included a dropped object would leave a null
        // entry for the loops over the model to fall into.
        for (uint32_t i = 0; i < m->GetFrameCount(); ++i)
            EXPECT_NE(m->frames[i], nullptr) << c.what;
        for (uint32_t i = 0; i < m->GetMeshCount(); ++i)
            EXPECT_NE(m->meshes[i], nullptr) << c.what;
        // Index -1 means every mesh. Setting the mode and drawing both walk the tables, here also
        // the empty ones of the last case.
        m->SetShaderMode(0, -1);
        m->Render();
        m->Release();
    }
}

TEST_F(ModelTest, BadInputIsLoggedAndLosesOnlyItself)
{
    struct Case {
        const char* what;
        std::string text;
        bool model;
        const char* logged;
    };
    // The sample is read once inside the lambda, so that begin and end belong to the same vector;
    // two calls would give iterators of two different objects.
    const std::string bones49 = [] {
        const bytes_t b = bytes_of("bones49.x");
        return std::string(b.begin(), b.end());
    }();
    // A file that cannot be opened as an X file gives no model. The other three lose one mesh, log
    // why, and still give a model.
    const Case cases[] = {
        {"no X file", "not an x file", false, "列挙オブジェクトの作成に失敗"},
        {"a damaged mesh", std::string(kHead) + "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,9;; }\n", true,
         "メッシュのロードに失敗"},
        {"too many bones", bones49, true, "１つのメッシュに使えるボーン数は 48 までです"},
        {"a second mesh", std::string(kHead) + "Frame A {\nMesh M1 " + kTriangle + "Mesh M2 " + kTriangle + "}\n",
         true, "のメッシュは１つまでです"},
    };
    for (const Case& c : cases) {
        // The log is a global stream, pointed at a temporary file while the model loads.
        g_pHtmlLog = std::tmpfile();
        ASSERT_NE(g_pHtmlLog, nullptr);
        CModel* m = Load(c.text);
        std::string log;
        // C requires a reposition between writing to a stream and reading from it; this also goes
        // back to the first byte of the log.
        std::rewind(g_pHtmlLog);
        // The character is held in an int so that EOF differs from every byte value, which matters
        // as the messages are not ASCII.
        for (int ch; (ch = std::fgetc(g_pHtmlLog)) != EOF;)
            log.push_back(static_cast<char>(ch));
        std::fclose(g_pHtmlLog);
        // Left set, the pointer would send the next log line to a closed stream. It is also
        // cleared before the model is released.
        g_pHtmlLog = nullptr;
        EXPECT_EQ(m != nullptr, c.model) << c.what;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what;
        if (m)
            m->Release();
    }
}

// Cuts of a binary sample (a file that ends early) and single damaged
// bytes load to no model or to a model of whole objects that poses and
// draws; nothing reads past its data.
TEST_F(ModelTest, DamagedFilesGiveNoModelOrWholeObjects)
{
    int models = 0;
    for (const char* name : {"skinned.x", "cube.x"}) {
        const bytes_t whole = bytes_of(name, xformat::binary);
        // Dividing by 61 and adding 1 gives at most 61 places per file and a step that cannot be
        // 0. For 1000 bytes the step is 16 + 1 = 17, which makes 58 places, from 16 to 985.
        // Starting at 16 leaves the header whole, so the damage reaches the objects and not just
        // the format check.
        const size_t step = whole.size() / 61 + 1;
        for (size_t n = 16; n < whole.size(); n += step)
            for (int damage = 0; damage < 2; ++damage) {
                bytes_t bytes = whole;
                if (damage)
                    bytes[n] ^= 0x5A;  // a changed count, index, weight or name
                else
                    bytes.resize(n);
                CModel* m = Load(bytes);
                // No model is an accepted answer. A model that does load has to go through a pose
                // and a draw below, where a bad index or bone number that the loader let through
                // would do its harm.
                if (!m)
                    continue;
                ++models;
                m->SetShaderMode(2, -1);
                CMatrix world;
                world.Identity();
                m->Animate(800, 800, 0);
                m->UpdateMatrix(&world);
                m->Render();
                // A mesh in the table must have been built; one that failed halfway has to be left
                // out and not kept without its buffer.
                for (uint32_t i = 0; i < m->GetMeshCount(); ++i)
                    EXPECT_NE(m->meshes[i]->vertexBuffer, nullptr) << name << " at " << n;
                m->Release();
            }
    }
    // If each load were refused, the checks in the loop would not run and the test would pass
    // without testing them.
    EXPECT_GT(models, 0);  // some damage still reads as a model
}

TEST_F(ModelTest, NamesAreCutAndUnnamedObjectsNamed)
{
    const std::string longName(100, 'F');
    // The outer frame has a name of 100 characters, of which 63 are kept. The inner frame has none
    // and gets NO_NAME. Frames are numbered from the parent down, so the outer one is 0.
    CModel* m = Load(std::string(kHead) + "Frame " + longName + " { Frame { Mesh " + kTriangle + "} }\n");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetFrameCount(), 2u);
    EXPECT_EQ(std::string(m->frames[0]->name), longName.substr(0, 63));
    EXPECT_STREQ(m->frames[1]->name, "NO_NAME");
    m->Release();
}

TEST_F(ModelTest, FilesThatAreNoModelsGiveNone)
{
    // The second text has a valid magic but names the compressed text encoding with no such data
    // behind it. The third opens a frame and a mesh and stops among the vertices; an object cut
    // off like this does not leave a model with an empty frame.
    for (const std::string& text : {std::string("not an x file at all"), std::string("xof 0303tzip0032 ......"),
                                    std::string(kHead) + "Frame A { Mesh M { 3; 0;0;0;"}) {
        EXPECT_EQ(Load(text), nullptr) << text;
    }
    EXPECT_EQ(CoreModelEx::CreateFromFile("no_such_model.x", 2, 0, FORMAT_KIND_TEXTURE32, 0), nullptr);
}

TEST_F(ModelTest, LookupsOutsideTheTablesAnswerTheirDefaults)
{
    CModel* m = Load(bytes_of("cube.x"));
    ASSERT_NE(m, nullptr);
    const uint32_t n = m->GetMeshCount();
    // The index one past the table answers true here, so a caller cannot take it to mean that
    // there is a skinned mesh.
    EXPECT_TRUE(m->IsSkinned(n));
    EXPECT_EQ(m->GetHideFlags(static_cast<int32_t>(n)), 0);
    // For the hide flags an index past the table changes nothing and just -1 stands for all. The
    // material forwarders differ: for them the mesh index past the table also means every mesh.
    m->SetHideFlags(1, 1, static_cast<int32_t>(n));  // none
    EXPECT_EQ(m->GetHideFlags(0), 0);
    m->SetHideFlags(1, 1, -1);  // all
    EXPECT_EQ(m->GetHideFlags(0), 1);
    m->SetShaderMode(0, -1);
    // The counter is global and adds up over draws, so it is cleared before the numbers are
    // compared.
    g_DrawnPrimitives3D = 0;
    EXPECT_EQ(m->Render(), 0u);
    EXPECT_EQ(g_DrawnPrimitives3D, 0u);
    m->SetHideFlags(0, 1, 0);
    // The cube has 12 triangles. The answer and the global counter have to agree, and a hidden
    // mesh adds to neither.
    EXPECT_EQ(m->Render(), 12u);
    EXPECT_EQ(g_DrawnPrimitives3D, 12u);

    CBaseObject* child = nullptr;
    ASSERT_TRUE(m->GetChild(0, g_TagFrame, &child));
    EXPECT_EQ(child, m->GetRootFrame());
    // The lookup adds a reference to the one the model holds, so each successful GetChild here is
    // followed by a Release.
    EXPECT_EQ(child->refCount, 2u);
    child->Release();
    EXPECT_FALSE(m->GetChild(0, g_TagMaterial, &child));
    EXPECT_FALSE(m->GetChild(static_cast<int32_t>(n), g_TagBaseMesh, &child));
    ASSERT_TRUE(m->GetChildByName("CUBEMESH", g_TagBaseMesh, &child));
    child->Release();

    // Morph targets need both indexes inside their tables.
    CModel* other = Load(bytes_of("cube.x"));
    // Each cube has one mesh, so index 1 is outside on either side. Here -1 does not mean every
    // mesh, unlike in the setters, and a missing model is refused too.
    EXPECT_FALSE(m->SetMorphTarget(1, other, 0));
    EXPECT_FALSE(m->SetMorphTarget(0, other, 1));
    EXPECT_FALSE(m->SetMorphTarget(-1, other, 0));
    EXPECT_FALSE(m->SetMorphTarget(0, nullptr, 0));
    EXPECT_TRUE(m->SetMorphTarget(0, other, 0));
    EXPECT_TRUE(m->meshes[0]->IsMorph());
    other->Release();
    m->Release();
}

TEST_F(ModelTest, SettersReachTheChosenMeshesAndMaterials)
{
    CModel* m = Load(bytes_of("cube.x"));
    ASSERT_NE(m, nullptr);
    // Borrowed from the mesh, so it may be used until the model is released and no longer.
    CMaterial** mat = m->meshes[0]->materials;
    // Render-state setters: 0 means every material, 1 only the second.
    m->SetMaterialAlphaTest(1, 0, 0);
    EXPECT_EQ(mat[0]->renderStates.alphaTest, 1);
    EXPECT_EQ(mat[1]->renderStates.alphaTest, 1);
    m->SetMaterialAlphaTest(0, 0, 1);
    EXPECT_EQ(mat[0]->renderStates.alphaTest, 1);
    EXPECT_EQ(mat[1]->renderStates.alphaTest, 0);
    // Index 7 is past the two materials and still reaches the first, so it is not refused: in
    // these setters such an index does not mean none.
    m->SetMaterialZWrite(0, -1, 7);
    EXPECT_EQ(mat[0]->renderStates.zWrite, 0);
    // Forwarders: the mesh index past the table means every mesh; the
    // material index 0 is the first alone.
    m->SetMaterialAlpha(0.5f, static_cast<int32_t>(m->GetMeshCount()), 0);
    EXPECT_FLOAT_EQ(mat[0]->material.Diffuse.a, 0.5f);
    // Still 1, as index 0 chose the first material; it takes -1 to reach both.
    EXPECT_FLOAT_EQ(mat[1]->material.Diffuse.a, 1.0f);
    m->SetMaterialAlpha(0.25f, -1, -1);
    EXPECT_FLOAT_EQ(mat[1]->material.Diffuse.a, 0.25f);
    CMatrix edit;
    edit.Identity();
    edit.At(3, 1) = 4;
    m->SetEditMatrix(&edit);
    // The model copies the matrix and its meshes point at that copy, so the caller's matrix may go
    // out of scope. A later change to it has no effect without another SetEditMatrix.
    EXPECT_EQ(m->meshes[0]->editMatrix, &m->editMatrix);
    EXPECT_EQ(m->editMatrix.At(3, 1), 4.0f);
    m->SetEditMatrix(nullptr);
    // Null detaches the meshes from the copy, which is not the same as giving them an identity
    // matrix.
    EXPECT_EQ(m->meshes[0]->editMatrix, nullptr);
    m->SetShader(nullptr, -1, 0);
    EXPECT_EQ(m->meshes[0]->shader, nullptr);
    m->Release();
}

TEST_F(ModelTest, ShaderModesChooseTheEffectGroups)
{
    CModel* skinned = Load(bytes_of("skinned.x"));
    CModel* cube = Load(bytes_of("cube.x"));
    ASSERT_NE(skinned, nullptr);
    ASSERT_NE(cube, nullptr);
    skinned->SetShaderMode(3, -1);
    cube->SetShaderMode(3, -1);
    // The masks are read before the cube's mode is changed below. The same mode gives the two
    // models different groups, since the shader is chosen per mesh: the skinned one takes bones
    // and the cube does not.
    const uint32_t skin = skinned->meshes[0]->paramMask, plain = cube->meshes[0]->paramMask;
    EXPECT_TRUE(skin & EffectParamMask::Bones);
    EXPECT_TRUE(skin & EffectParamMask::Lights);
    EXPECT_TRUE(skin & EffectParamMask::WorldView);
    EXPECT_FALSE(plain & EffectParamMask::Bones);
    EXPECT_TRUE(plain & EffectParamMask::Lights);
    EXPECT_TRUE(plain & EffectParamMask::WorldView);
    // Mode 0 given to mesh 0 replaces its shader and its mask together, so the lights and the
    // world-view matrix are no longer asked for.
    cube->SetShaderMode(0, 0);
    EXPECT_FALSE(cube->meshes[0]->paramMask & EffectParamMask::Lights);
    EXPECT_FALSE(cube->meshes[0]->paramMask & EffectParamMask::WorldView);
    // A shader per mesh, released with the model.
    skinned->Release();
    cube->Release();
    // Checked before TearDown, whose DeleteAll would hide a shader that a model failed to give
    // back.
    EXPECT_EQ(g_ShaderList.count, 0u);
}

TEST_F(ModelTest, TexturesComeFromTheFileLayerAndAreShared)
{
    TempDir dir;
    std::vector<std::string> written;
    std::string error;
    // The samples are written in both encodings, which gives two files with the same content and
    // different names to load.
    ASSERT_TRUE(xfile_write_samples(dir.path(), written, error)) << error;
    SetFileBasePath((dir.path() + "/").c_str());
    CModel* a = CoreModelEx::CreateFromFile("cube.x", 2, 0, FORMAT_KIND_TEXTURE32, 0);
    CModel* b = CoreModelEx::CreateFromFile("cube_bin.x", 2, 0, FORMAT_KIND_TEXTURE32, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(std::string(a->name).find("cube.x"), std::string::npos) << a->name;
    CTexture* ta = a->meshes[0]->materials[0]->textures[0];
    ASSERT_NE(ta, nullptr);
    // Two separate models, read from two files, name the same picture and get the same texture
    // object.
    EXPECT_EQ(ta, b->meshes[0]->materials[0]->textures[0]);
    EXPECT_EQ(ta->refCount, 2u);  // one per material: the creators' references went back
    EXPECT_EQ(a->meshes[0]->materials[1]->textures[0], nullptr);
    b->Release();
    // The texture outlives b because a material of a still holds it. After a is released, ta may
    // no longer be touched.
    EXPECT_EQ(ta->refCount, 1u);
    a->Release();
}

TEST_F(ModelTest, AResetGivesBackAndRemakesTheMeshBuffers)
{
    CModel* m = Load(bytes_of("skinned.x"));
    ASSERT_NE(m, nullptr);
    m->SetShaderMode(2, -1);
    ASSERT_NE(m->meshes[0]->vertexBuffer->d3dBuffer, nullptr);
    ASSERT_TRUE(MeshBuffersInHardware(2, 0));  // the buffers live in the default pool
    // The number is noted before the reset so that the check below sees whether the reset itself
    // put up a message box.
    const size_t boxes = shim_message_boxes().size();
    // A buffer of the default pool still alive would make the reset fail.
    shim::d3d9::SimulateDeviceLoss(g_pDevice, 0);
    Game3D::Reset(false);
    EXPECT_EQ(g_pDevice->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(shim_message_boxes().size(), boxes);
    EXPECT_NE(m->meshes[0]->vertexBuffer->d3dBuffer, nullptr);
    EXPECT_NE(m->meshes[0]->indexBuffer->d3dBuffer, nullptr);
    // The layout has to survive the reset as well: a buffer remade as a plain kind would lose the
    // weights and bone indices that the shader reads.
    EXPECT_EQ(m->meshes[0]->vertexBuffer->kind, static_cast<uint32_t>(VERTEX_BLEND2));
    m->Release();
}

TEST(ModelTextureNames, KeepWhatFollowsFoldersOrTheDrive)
{
    // The name starts after the last backslash, or after the colon when there is none:
    // "C:\data\tex\checker.png" is cut at the backslash before "checker" and "C:tex.png" at the
    // colon. A bare drive leaves nothing, so the result is empty.
    const char* cases[][2] = {
        {"C:\\data\\tex\\checker.png", "checker.png"},
        {"C:tex.png", "tex.png"},
        {"tex.png", "tex.png"},
        {"data\\a.png", "a.png"},
        {"C:", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(MaterialTextureName(c[0]), c[1]) << c[0];
}

}  // namespace
