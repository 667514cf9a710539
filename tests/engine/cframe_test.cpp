// Frames and animation: the tree walks, animation lookups by index, name
// and tag address, key-track poses at and past the keys, the blend of two
// sets, and the frame's own transform where an animation lacks a part.
#include "engine/cframe.h"

#include "platform/anim_key.h"
#include "platform/file_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InitAnimKeyPool()); }
    void TearDown() override { ReleaseAnimKeyPool(); }
};

struct Key {
    float time;
    float v[4];
};

int32_t track(const std::vector<Key>& keys, int component, bool index_values = false)
{
    const int32_t t = CreateAnimKeyTrack(static_cast<int32_t>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
        SetAnimKey(t, static_cast<uint32_t>(i), keys[i].time,
                   index_values ? static_cast<float>(i) : keys[i].v[component], 0, 0);
    return t;
}

// An animation as the loader makes it: rotation keys (w, x, y, z) become
// quaternions with the vector part negated, the last one repeated.
CAnimation* animation(const char* frame, const std::vector<Key>& rotations, const std::vector<Key>& positions,
                      const std::vector<Key>& scales)
{
    auto* a = new CAnimation();
    a->SetName(frame);
    if (!rotations.empty()) {
        a->rotationTrack = track(rotations, 0, true);
        a->rotationCount = static_cast<uint32_t>(rotations.size());
        a->rotations = static_cast<D3DXQUATERNION*>(
            AllocZeroed(static_cast<uint32_t>((rotations.size() + 1) * sizeof(D3DXQUATERNION))));
        for (size_t i = 0; i < rotations.size(); ++i) {
            const float* r = rotations[i].v;
            a->rotations[i] = D3DXQUATERNION(-r[1], -r[2], -r[3], r[0]);
        }
        a->rotations[rotations.size()] = a->rotations[rotations.size() - 1];
    }
    for (int c = 0; c < 3; ++c) {
        if (!positions.empty())
            a->positionTracks[c] = track(positions, c);
        if (!scales.empty())
            a->scaleTracks[c] = track(scales, c);
    }
    return a;
}

CAnimationSet* set_of(std::vector<CAnimation*> anims)
{
    auto* s = new CAnimationSet();
    for (CAnimation* a : anims)
        s->AddChild(a);
    return s;
}

CFrame* frame(const char* name, const std::vector<float>& m = {})
{
    auto* f = new CFrame();
    f->SetName(name);
    if (!m.empty())
        f->SetTransform(m.data());
    return f;
}

const float kHalf = std::sqrt(0.5f);

TEST_F(FrameTest, TreeWalksGoDepthFirstAndTheDumpComesBackToDepthZero)
{
    CFrame* root = frame("root");
    CFrame* a = frame("A");
    a->AddChild(frame("A1"));
    root->AddChild(a);
    root->AddChild(frame("B"));
    CFrame* table[4] = {};
    uint32_t n = 0;
    root->CollectFrames(table, &n);
    ASSERT_EQ(n, 4u);
    EXPECT_STREQ(table[0]->name, "root");
    EXPECT_STREQ(table[1]->name, "A");
    EXPECT_STREQ(table[2]->name, "A1");
    EXPECT_STREQ(table[3]->name, "B");
    EXPECT_EQ(root->Dump(), 0);
    EXPECT_EQ(g_ModelDumpDepth, 0);
    // World matrices chain the local ones.
    const float up[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1};
    a->SetTransform(up);
    table[2]->SetTransform(up);
    CMatrix id;
    id.Identity();
    root->UpdateMatrix(&id, &id);
    EXPECT_EQ(table[2]->worldMatrix.At(3, 1), 4.0f);
    EXPECT_EQ(table[3]->worldMatrix.At(3, 1), 0.0f);
    root->Release();
}

TEST_F(FrameTest, AnimationsAreFoundByIndexNameAndTagAddress)
{
    CFrame* f = frame("Arm");
    f->CreateAnimationTable(3);
    CAnimationSet* s = set_of({animation("arm", {{0, {1, 0, 0, 0}}}, {}, {})});
    f->BindAnimation(2, s);
    EXPECT_EQ(f->FindAnimation("ARM"), 2);  // letter case aside, null entries skipped
    EXPECT_EQ(f->FindAnimation("Leg"), -1);
    CAnimation* got = nullptr;
    EXPECT_TRUE(f->GetChild(2, g_TagAnimasionSet, &got));
    ASSERT_NE(got, nullptr);
    got->Release();
    char same_text[32] = "LibModel::AnimasionSet";
    EXPECT_FALSE(f->GetChild(2, same_text, &got));
    EXPECT_FALSE(f->GetChild(1, g_TagAnimasionSet, &got));
    EXPECT_FALSE(f->GetChild(3, g_TagAnimasionSet, &got));
    EXPECT_TRUE(f->GetChildByName("aRm", g_TagAnimasionSet, &got));
    got->Release();
    s->Release();
    f->Release();
}

// The local matrix of a frame posed by `a` alone, as set 0, at `time`.
CMatrix pose(CFrame* f, float time, uint32_t mode = 1)
{
    f->SetAnimation(0, 0, 0.0f);
    f->Animate(time, time, mode);
    return f->localMatrix;
}

TEST_F(FrameTest, RotationKeysHoldAtTheirEndsAndBlendBetween)
{
    CFrame* f = frame("F");
    f->CreateAnimationTable(1);
    CAnimationSet* s = set_of({animation("F", {{0, {1, 0, 0, 0}}, {100, {kHalf, kHalf, 0, 0}}, {200, {0, 1, 0, 0}}},
                                         {}, {})});
    f->BindAnimation(0, s);
    const struct {
        float time;
        float yy, yz;  // row 2 of the rotation: (0, yy, yz)
    } cases[] = {
        {-50, 1, 0},           // before the first key: the first
        {0, 1, 0},
        {50, std::cos(0.25f * float(M_PI)), -std::sin(0.25f * float(M_PI))},  // halfway to 90 degrees
        {100, 0, -1},          // 90 degrees about x (the vector part negated)
        {200, -1, 0},          // exactly the third key
        {1000, -1, 0},         // held after the last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const CMatrix m = pose(f, c.time);
        EXPECT_NEAR(m.At(1, 1), c.yy, 1e-5f);
        EXPECT_NEAR(m.At(1, 2), c.yz, 1e-5f);
    }
    // The curved modes may swing past the keys; the pose stays within them.
    for (uint32_t mode : {2u, 3u})
        for (float t : {0.f, 37.f, 150.f, 199.f, 400.f}) {
            const CMatrix m = pose(f, t, mode);
            EXPECT_NEAR(m.At(1, 1) * m.At(1, 1) + m.At(1, 2) * m.At(1, 2), 1.0f, 1e-4f);
        }
    s->Release();
    f->Release();
}

TEST_F(FrameTest, PartsWithoutTracksComeFromTheFrameItself)
{
    // Scaled by 2, turned 90 degrees about z, placed at (1, 2, 3); animated
    // by rotation keys only.
    CFrame* f = frame("F", {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1});
    f->CreateAnimationTable(1);
    CAnimationSet* s = set_of({animation("F", {{0, {1, 0, 0, 0}}}, {}, {})});
    f->BindAnimation(0, s);
    const CMatrix m = pose(f, 0);
    for (int r = 0; r < 3; ++r) {
        const float len = std::sqrt(m.At(r, 0) * m.At(r, 0) + m.At(r, 1) * m.At(r, 1) + m.At(r, 2) * m.At(r, 2));
        EXPECT_NEAR(len, 2.0f, 1e-5f) << "row " << r;
    }
    EXPECT_EQ(m.At(3, 0), 1.0f);
    EXPECT_EQ(m.At(3, 2), 3.0f);
    s->Release();
    f->Release();
}

TEST_F(FrameTest, TwoSetsBlendAndEachSetKeepsItsOwnTime)
{
    CFrame* f = frame("F", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 9, 9, 9, 1});
    f->CreateAnimationTable(3);
    // Set 0 moves x from 0 to 100 over 100 units; set 1 sits at x = 40.
    CAnimationSet* s0 = set_of({animation("F", {}, {{0, {0, 0, 0}}, {100, {100, 0, 0}}}, {})});
    CAnimationSet* s1 = set_of({animation("F", {}, {{0, {40, 0, 0}}}, {})});
    f->BindAnimation(0, s0);
    f->BindAnimation(1, s1);
    const struct {
        const char* what;
        uint32_t a, b;
        float w, timeA, timeB;
        float x;
    } cases[] = {
        {"A alone at w 0", 0, 1, 0.0f, 30, 80, 30},
        {"B alone at w 1", 0, 1, 1.0f, 30, 80, 40},
        {"a quarter of the way", 0, 1, 0.25f, 80, 0, 80 + (40 - 80) * 0.25f},
        {"only A present: A at its own time", 0, 2, 0.5f, 30, 80, 30},
        {"only B present: B at its own time", 2, 0, 0.5f, 30, 80, 80},
        {"only A present, w 1: the file transform", 0, 2, 1.0f, 30, 80, 9},
        {"a set past the table counts as absent", 7, 0, 0.5f, 30, 80, 80},
        {"neither present", 2, 7, 0.5f, 30, 80, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f->SetAnimation(c.a, c.b, c.w);
        f->Animate(c.timeA, c.timeB, 1);
        EXPECT_NEAR(f->localMatrix.At(3, 0), c.x, 1e-4f);
    }
    s0->Release();
    s1->Release();
    f->Release();
}

TEST_F(FrameTest, AFrameWithoutAnAnimationTableIsLeftAsItIs)
{
    CFrame* f = frame("F", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1});
    f->localMatrix.Identity();
    f->Animate(10, 10, 1);
    EXPECT_EQ(f->localMatrix.At(3, 0), 0.0f);
    f->Release();
}

}  // namespace
