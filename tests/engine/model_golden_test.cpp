// The engine scene "model" (the cube in shader mode 0 with a textured and a
// plain material, the skinned sample at time 0 and at its end in mode 2 with
// one directional light, a depth surface and the materials' depth states
// on), drawn by the scene functions engine_shot uses. On OpenGL the frame
// must match tests/engine/golden/model.png within 2 per channel and come out
// the same after a lost device and a reset; a hundred shader-mode changes
// leave the GL program count flat. On the in-memory device the scene draws
// every triangle.
//
// TAV_UPDATE_GOLDEN=1 writes the frame as the new golden picture (review it
// before committing it).
#include "d3d9_shim.h"
#include "engine/cmodel.h"
#include "platform/game3d.h"
#include "platform/window_proc.h"
#include "temp_dir.h"
#include "scene_golden.h"
#include "test_paths.h"
#include "tools/lib/engine_scenes.h"
#include "tools/lib/image_io.h"
#include "tools/lib/model_scene.h"
#include "tools/lib/xfile_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sd = shim::d3d9;

namespace {

class ModelScene : public EngineSceneTest {
protected:
    void SetUp() override
    {
        EngineSceneTest::SetUp();
        if (!Ready())
            return;
        std::string error;
        std::vector<std::string> written;
        ASSERT_TRUE(xfile_write_samples(dir_.path(), written, error)) << error;
        ASSERT_TRUE(model_open(error)) << error;
        ASSERT_TRUE(model_make_reviewed(scene_, dir_.path(), error)) << error;
    }
    void TearDown() override
    {
        model_free(scene_);
        if (open_)
            model_close();
        EngineSceneTest::TearDown();
    }
    TempDir dir_;
    model_scene scene_;
};

TEST_P(ModelScene, MatchesTheReviewedScene)
{
    g_DrawnPrimitives3D = 0;
    // The cube's 12 triangles and the column's 24, twice.
    EXPECT_EQ(model_draw(scene_), 60u);
    EXPECT_EQ(g_DrawnPrimitives3D, 60u);
    if (GetParam() == sd::Backend::Null)
        return;
    scene_match_golden("model");
}

TEST_P(ModelScene, RedrawsTheSameAfterADeviceReset)
{
    model_draw(scene_);
    const image_rgba before = Frame();
    ASSERT_NO_FATAL_FAILURE(scene_device_lose_and_reset());
    EXPECT_EQ(model_draw(scene_), 60u);
    EXPECT_EQ(Frame().rgba, before.rgba);
}

TEST_P(ModelScene, ShaderModesGiveTheirEffectsBack)
{
    if (GetParam() == sd::Backend::Null)
        GTEST_SKIP() << "programs are the GL back end's";
    CModel* model = scene_.items[1].model;
    model->SetShaderMode(2, -1);
    model_draw(scene_);
    const size_t programs = sd::ProgramCount(g_pDevice);
    for (int i = 0; i < 100; ++i) {
        model->SetShaderMode(static_cast<uint32_t>(i % 6), -1);
        if (i % 4 == 0)
            model_draw(scene_);  // the back end builds its programs at a draw
    }
    model->SetShaderMode(2, -1);
    model_draw(scene_);
    EXPECT_EQ(sd::ProgramCount(g_pDevice), programs);
}

// Every sample file's compressed twin draws the very frame of its plain
// file (text and binary, each posed half way through its animation).
TEST_P(ModelScene, CompressedTwinsDrawAsTheirPlainFiles)
{
    int twins = 0;
    uint32_t drawn_all = 0;
    for (const xsample& s : xfile_samples())
        for (const char* kind : {"", "_bin"}) {
            const std::string base = dir_.path() + "/" + s.name.substr(0, s.name.size() - 2) + kind;
            SCOPED_TRACE(base);
            image_rgba frames[2];
            uint32_t drawn[2] = {};
            for (int zip = 0; zip < 2; ++zip) {
                model_scene one;
                std::string error;
                ASSERT_TRUE(model_make_file(one, base + (zip ? "_zip.x" : ".x"), 1600, 2, error)) << error;
                drawn[zip] = model_draw(one);
                frames[zip] = Frame();
                model_free(one);
            }
            drawn_all += drawn[0];
            EXPECT_EQ(drawn[1], drawn[0]);
            EXPECT_EQ(frames[1].rgba, frames[0].rgba);
            ++twins;
        }
    EXPECT_EQ(twins, 2 * int(xfile_samples().size()));
    EXPECT_GT(drawn_all, 0u);
}

// A file that is refused says why: the reader's reason (a compressed file's
// damaged block with its place, a parse fault) follows the file's name.
TEST_P(ModelScene, RefusedFilesSayWhy)
{
    bytes_t plain, packed;
    std::string error;
    ASSERT_TRUE(xfile_write(xfile_samples()[0].doc, xformat::text, 32, plain, error)) << error;
    ASSERT_TRUE(xfile_compress(plain, packed, error, 1000)) << error;
    // Block 1 starts after block 0's header and data; its signature is
    // four bytes in.
    const size_t second = 20 + 4 + (packed[22] | packed[23] << 8);
    bytes_t broken = packed;
    broken.at(second + 4) = 'X';
    dir_.write("broken_zip.x", broken);
    dir_.write("plain_text.x", "just some words");
    const struct {
        const char* file;
        std::string reason;
    } cases[] = {
        {"broken_zip.x", "compressed X file: block 1 at byte " + std::to_string(second) + ": no \"CK\" signature"},
        {"plain_text.x", "not an X file"},
        {"missing.x", "it cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        model_scene one;
        std::string why;
        EXPECT_FALSE(model_make_file(one, dir_.path() + "/" + c.file, 0, 0, why));
        model_free(one);
        EXPECT_EQ(why.find("\"" + dir_.path() + "/" + c.file + "\" could not be loaded as a model: "), 0u) << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ModelScene, ::testing::Values(sd::Backend::Null, sd::Backend::GL),
                         backend_test_name);

}  // namespace
