// The effect list: creation appends, the last release unlists and deletes,
// a failed creation leaves nothing behind, the lost and reset walks reach
// every listed shader through a real device reset, and the engine's release
// deletes what is still listed. The log lines are checked as written.
#include "platform/core_shader_fx.h"

#include "engine/cshader.h"
#include "platform/game3d_fixture.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

using namespace game3d_test;

namespace {

// Checks the effect list from three sides: its links and count, the device's reference count,
// which rises by one for each effect held, and the lines written to g_pHtmlLog. The fixture starts
// the engine for each test and insists on an empty list, since the tests compare the whole list.
// capture() swaps the log for an empty temporary file and logged() reads it back, so capture() has
// to come before the calls whose lines are checked. ProbeShader is put into the list by hand to
// record the order in which a device reset reaches the shaders.
struct ShaderListTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(start());
        ASSERT_EQ(g_ShaderList.head, nullptr);
    }
    void TearDown() override
    {
        // The pointer is cleared before stop(), so nothing logged while stopping can go to a
        // closed file.
        if (g_pHtmlLog) std::fclose(g_pHtmlLog);
        g_pHtmlLog = nullptr;
        stop();
    }
    // The HTML log from here on.
    void capture()
    {
        // Closing the previous file lets a test capture repeatedly, each time from an empty log.
        if (g_pHtmlLog) std::fclose(g_pHtmlLog);
        g_pHtmlLog = std::tmpfile();
    }
    std::string logged()
    {
        std::string out;
        // Besides going to the start, this is the repositioning C demands between writing a stream
        // and reading it.
        std::rewind(g_pHtmlLog);
        for (int c; (c = std::fgetc(g_pHtmlLog)) != EOF;) out.push_back(static_cast<char>(c));
        return out;
    }
};

std::vector<CBaseObject*> listed()
{
    std::vector<CBaseObject*> out;
    for (CBaseObject* o = g_ShaderList.head; o; o = o->next) out.push_back(o);
    return out;
}

std::string address(const void* p)
{
    char text[32];
    // At least eight upper-case digits, as the log prints them: 0x12AB34 becomes 0x0012AB34, and
    // longer addresses keep all their digits.
    std::snprintf(text, sizeof text, "0x%08" PRIXPTR, reinterpret_cast<uintptr_t>(p));
    return text;
}

ULONG device_refs()
{
    // COM has no call that only reads the count, but Release returns what is left: 5 goes to 6 and
    // back, and 5 is returned.
    g_pDevice->AddRef();
    return g_pDevice->Release();
}

// A shader that notes the walks that reach it.
struct ProbeShader : CShader {
    ProbeShader(std::vector<std::string>* log, const char* tag) : log_(log) { SetName(tag); }
    void OnLostDevice() override
    {
        // The note comes before the base call, which must still run so that the probe's effect
        // goes through the reset like any other shader's.
        log_->push_back(std::string("lost ") + name);
        CShader::OnLostDevice();
    }
    void OnResetDevice() override
    {
        log_->push_back(std::string("reset ") + name);
        CShader::OnResetDevice();
    }
    std::vector<std::string>* log_;
};

}  // namespace

TEST_F(ShaderListTest, CreationAppendsAndTheLastReleaseUnlists)
{
    // Later counts are relative to this one, because the engine holds references of its own.
    const ULONG base = device_refs();
    capture();
    uint32_t mask = 0;
    CShader* a = CoreShaderFx::Create(0, 0, 0, &mask);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(mask, 0x08E1u);
    CShader* b = CoreShaderFx::Create(ShaderFlags::VertexSkinned, 2, 20, &mask);
    ASSERT_NE(b, nullptr);
    // The skinned flag adds bit 0x0008 to the plain shader's 0x08E1.
    EXPECT_EQ(mask, 0x08E9u);
    CShader* c = CoreShaderFx::Create(ShaderFlags::UvReflect | ShaderFlags::Lights2, 0, 0, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(listed(), std::vector<CBaseObject*>({a, b, c}));
    EXPECT_EQ(g_ShaderList.count, 3u);
    EXPECT_EQ(a->refCount, 1u);
    EXPECT_STREQ(a->name, "");
    EXPECT_NE(b->GetParameterByName("mBoneMatrixArray"), nullptr);
    EXPECT_EQ(device_refs(), base + 3);
    EXPECT_NE(logged().find("<B><FONT color=\"BLUE\">CoreShaderFx::Create</FONT></B> : [ " + address(b) +
                            " ] : <B><FONT color=\"GREEN\">Complete</FONT></B><BR>\n"),
              std::string::npos)
        << logged();

    // Two references: the first release only counts down and logs nothing.
    {
        // The count is raised under the list's lock; the braces let the lock go before the
        // releases below.
        CriticalSectionGuard guard(g_ShaderListLock);
        b->AddRef();
    }
    // Starts the log afresh, without the creation lines, so the checks below can compare all of
    // it.
    capture();
    CoreShaderFx::Release(b);
    EXPECT_EQ(b->refCount, 1u);
    EXPECT_EQ(listed(), std::vector<CBaseObject*>({a, b, c}));
    EXPECT_EQ(logged(), "");
    // Formatted while b still exists, because its pointer must not be used after the last release.
    const std::string b_address = address(b);
    CoreShaderFx::Release(b);
    EXPECT_EQ(listed(), std::vector<CBaseObject*>({a, c}));
    // The logged number is the count before the final decrement, so a last release says 1.
    EXPECT_EQ(logged(), "<B><FONT color=\"RED\">CoreShaderFx::Release</FONT></B> : [ " + b_address +
                            " ] [Reference 1]<BR>\n");
    EXPECT_EQ(device_refs(), base + 2) << "the deleted shader gave its effect back";

    CoreShaderFx::Release(nullptr);
    // With b gone from the middle, this takes the tail and the next release the sole entry, so
    // unlinking is tried at each position.
    CoreShaderFx::Release(c);
    CoreShaderFx::Release(a);
    EXPECT_EQ(listed(), std::vector<CBaseObject*>());
    EXPECT_EQ(g_ShaderList.count, 0u);
    EXPECT_EQ(g_ShaderList.tail, nullptr);
    EXPECT_EQ(device_refs(), base);
}

TEST_F(ShaderListTest, FailedCreationLeavesTheListAsItWas)
{
    CShader* kept = CoreShaderFx::Create(0, 0, 0, nullptr);
    ASSERT_NE(kept, nullptr);
    capture();
    // Without a device no effect can be compiled.
    IDirect3DDevice9* device = g_pDevice;
    g_pDevice = nullptr;
    uint32_t mask = 0;
    CShader* failed = CoreShaderFx::Create(ShaderFlags::VertexMorph, 0, 0, &mask);
    // Put back before any check, since releasing the kept shader and TearDown need the device.
    g_pDevice = device;
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(mask, 0x09E1u) << "the mask is written all the same";
    EXPECT_EQ(listed(), std::vector<CBaseObject*>({kept}));
    EXPECT_EQ(g_ShaderList.count, 1u);
    EXPECT_EQ(logged(), "<B><FONT color=\"BLUE\">CoreShaderFx::Create</FONT></B>"
                        "<B><FONT color=\"RED\">エフェクトの読み込みに失敗しました。</FONT></B><BR>\n");
    CoreShaderFx::Release(kept);
    EXPECT_EQ(g_ShaderList.head, nullptr);
}

TEST_F(ShaderListTest, LostAndResetWalksReachEveryShader)
{
    // Empty walks do nothing, inside the device reset as well.
    CoreShaderFx::OnLostDeviceAll();
    CoreShaderFx::OnResetDeviceAll();
    shim::d3d9::SimulateDeviceLoss(g_pDevice, 0);
    // The test never calls a reset itself: Present finds the device lost and brings it back,
    // walking the list on the way.
    Game3D::Present();
    ASSERT_EQ(g_pDevice->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(g_ShaderList.head, nullptr);

    std::vector<std::string> walks;
    std::vector<ProbeShader*> probes;
    for (const char* tag : {"one", "two", "three"}) {
        // Allocated with new because CoreShaderFx::Release deletes it. Create would make a plain
        // CShader, so the probe is compiled and listed by hand.
        ProbeShader* p = new ProbeShader(&walks, tag);
        ASSERT_TRUE(p->GenerateSource(ShaderFlags::UvScreen | ShaderFlags::Lights4, 0, 0, nullptr));
        g_ShaderList.InsertTail(p);
        probes.push_back(p);
    }
    shim::d3d9::SimulateDeviceLoss(g_pDevice, 0);
    Game3D::Present();
    ASSERT_EQ(g_pDevice->TestCooperativeLevel(), D3D_OK);
    // The lost walk has to finish for the whole list before the reset walk starts, both from head
    // to tail.
    EXPECT_EQ(walks, std::vector<std::string>(
                         {"lost one", "lost two", "lost three", "reset one", "reset two", "reset three"}));
    // The effects survived the reset and still run.
    for (ProbeShader* p : probes) {
        UINT passes = 0;
        EXPECT_TRUE(p->Begin(&passes, D3DXFX_DONOTSAVESHADERSTATE));
        p->End();
    }
    for (ProbeShader* p : probes) CoreShaderFx::Release(p);
    EXPECT_EQ(g_ShaderList.head, nullptr);
}

TEST_F(ShaderListTest, EngineReleaseDeletesWhatIsStillListed)
{
    CShader* a = CoreShaderFx::Create(0, 0, 0, nullptr);
    CShader* b = CoreShaderFx::Create(ShaderFlags::UvToon, 0, 0, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Gives b a second reference, to show that the engine's release deletes listed shaders
    // whatever their count. Neither pointer may be used or released after it.
    b->AddRef();
    ReleaseEngineManagers();
    EXPECT_EQ(g_ShaderList.head, nullptr);
    EXPECT_EQ(g_ShaderList.count, 0u);
}
