// Materials on the in-memory device: the ambient rule, the draw of a range
// (nothing for an empty one), stage textures bound once per object and
// empty stages unbound every draw, borrowed textures, the additive blend
// flag, and refused stages and indexes.
#include "engine/cmaterial.h"

#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "engine/shader_source.h"
#include "platform/game3d_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace sd = shim::d3d9;

namespace {

class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game3d_test::start());
        for (CTexture*& t : g_StageTextures)
            t = nullptr;
        sd::ClearRecords(g_pDevice);
    }
    void TearDown() override { game3d_test::stop(); }

    // The device's texture binds since the last clear, per stage: the
    // bound object's identity, 0 for none.
    static std::vector<std::pair<DWORD, DWORD>> Binds()
    {
        std::vector<std::pair<DWORD, DWORD>> out;
        for (const sd::SetCall& c : sd::SetCalls(g_pDevice))
            if (c.kind == sd::SetCall::Texture)
                out.push_back({c.unit, c.value});
        return out;
    }
};

const D3DXATTRIBUTERANGE kRange{0, 2, 4, 0, 12};

TEST_F(MaterialTest, AmbientFollowsDiffuseAndEmissive)
{
    CMaterial m;
    EXPECT_FLOAT_EQ(m.material.Ambient.r, 0.3f);
    D3DMATERIAL9 d{};
    d.Diffuse = {1, 0.5f, 0, 1};
    d.Emissive = {0.1f, 0, 0, 0};
    d.Ambient = {9, 9, 9, 0.7f};
    m.SetMaterial(&d);
    EXPECT_FLOAT_EQ(m.material.Ambient.r, 0.4f);
    EXPECT_FLOAT_EQ(m.material.Ambient.g, 0.15f);
    EXPECT_FLOAT_EQ(m.material.Ambient.b, 0.0f);
    EXPECT_FLOAT_EQ(m.material.Ambient.a, 0.7f);
}

TEST_F(MaterialTest, AnEmptyRangeDrawsAndBindsNothing)
{
    CMaterial m;
    m.SetUseRenderStates(1);
    const D3DXATTRIBUTERANGE empty{0, 0, 0, 0, 0};
    EXPECT_EQ(m.Render(0, nullptr, &empty), 0u);
    EXPECT_TRUE(sd::SetCalls(g_pDevice).empty());
    EXPECT_EQ(m.Render(0, nullptr, &kRange), 4u);
}

TEST_F(MaterialTest, SharedTexturesBindOnceAndEmptyStagesEveryDraw)
{
    CTexture* tex = g_pTextureMgr->CreateOffscreen(8, 8, FORMAT_KIND_TEXTURE32);
    ASSERT_NE(tex, nullptr);
    CMaterial a, b;
    a.SetTexture(0, tex);
    b.SetTexture(0, tex);
    EXPECT_EQ(tex->refCount, 3u);
    a.Render(0, nullptr, &kRange);
    b.Render(0, nullptr, &kRange);
    int stage0 = 0, empty = 0;
    for (const auto& [stage, value] : Binds()) {
        stage0 += stage == 0 && value != 0;
        empty += stage != 0 && value == 0;
    }
    EXPECT_EQ(stage0, 1);
    EXPECT_EQ(empty, 6);  // stages 1 to 3, twice
    // A borrowed texture wins on the device path.
    CTexture* other = g_pTextureMgr->CreateOffscreen(8, 8, FORMAT_KIND_TEXTURE32);
    b.SetTextureNoRef(0, other);
    EXPECT_EQ(tex->refCount, 2u);  // b gave its reference back
    EXPECT_EQ(b.textures[0], nullptr);
    sd::ClearRecords(g_pDevice);
    b.Render(0, nullptr, &kRange);
    EXPECT_EQ(g_StageTextures[0], other);
    // Stage 4 and beyond: nothing stored, nothing released.
    a.SetTexture(4, other);
    char name[260] = "x";
    a.GetTextureName(4, name);
    EXPECT_STREQ(name, "");
    b.SetTextureNoRef(0, nullptr);
    other->Release();
    tex->Release();
}

TEST_F(MaterialTest, EditFlagChoosesAdditiveBlending)
{
    const struct {
        uint32_t flags;
        DWORD dest;
    } cases[] = {{0x13, D3DBLEND_ONE}, {0x03, D3DBLEND_INVSRCALPHA}};
    for (const auto& c : cases) {
        CMaterial m;
        m.SetParameters(std::array<float, 4>{1, 1, 1, 1}.data(), std::array<float, 4>{0, 0, 1, 1}.data(), c.flags);
        m.Render(EffectParamMask::Edit, nullptr, &kRange);
        EXPECT_EQ(g_RenderStateCache[D3DRS_DESTBLEND], c.dest) << c.flags;
    }
}

TEST_F(MaterialTest, StatesOutsideTheTablesAreRefused)
{
    CMaterial m;
    const RenderStateBlock before = m.renderStates;
    EXPECT_EQ(m.SetStageState(4, 0, 7), 0u);
    EXPECT_EQ(m.SetStageState(0, 33, 7), 0u);
    EXPECT_EQ(m.SetSamplerState(0, 14, 7), 0u);
    EXPECT_EQ(std::memcmp(&before, &m.renderStates, sizeof before), 0);
    EXPECT_EQ(m.SetStageState(3, 32, 7), 7u);
    EXPECT_EQ(m.renderStates.stageStates[3][32], 7u);
}

}  // namespace
