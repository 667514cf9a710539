// The model loader's reading of transforms and animations: the anim sample
// and its matrix-key twin pose every frame alike, names, set length and the
// rotation table as read, and key objects that make no track.
#include "engine/cmodelloader.h"

#include "platform/anim_key.h"
#include "tools/lib/xfile_writer.h"

#include <gtest/gtest.h>

#include <d3dx9xof.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The key pool is global, so each test gets a fresh one and gives it back in TearDown. Scenes are
// locals of the test body and are destroyed before TearDown runs, so their tracks go back while
// the pool still exists.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InitAnimKeyPool()); }
    void TearDown() override { ReleaseAnimKeyPool(); }
};

// Walks the whole global pool, so the result covers every live scene; callers compare two readings
// rather than trust one.
int tracks_in_use()
{
    int n = 0;
    for (uint32_t i = 0; i < g_AnimKeyTrackCount; ++i)
        n += g_AnimKeyTracks[i].inUse ? 1 : 0;
    return n;
}

// A file's frames (through ParseTransform) and animation sets.
struct Scene {
    CModelLoader loader;
    std::vector<CFrame*> top;
    std::map<std::string, CFrame*> byName;
    std::vector<CAnimationSet*> sets;

    // Works in two passes. The first parses the top-level objects in file order; the second binds
    // every frame to every set, which has to wait until the number of sets is known.
    explicit Scene(const bytes_t& bytes)
    {
        ID3DXFile* file = nullptr;
        EXPECT_EQ(D3DXFileCreate(&file), S_OK);
        file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES);
        // Holds a pointer into the caller's bytes, not a copy. A temporary passed to the
        // constructor lives until the constructor returns, which covers all the reading done here.
        D3DXF_FILELOADMEMORY mem{bytes.data(), bytes.size()};
        ID3DXFileEnumObject* e = nullptr;
        EXPECT_EQ(file->CreateEnumObject(&mem, D3DXF_FILELOAD_FROMMEMORY, &e), S_OK) << shim::xfile::LastError();
        SIZE_T n = 0;
        e->GetChildren(&n);
        for (SIZE_T i = 0; i < n; ++i) {
            ID3DXFileData* d = nullptr;
            e->GetChild(i, &d);
            GUID t{};
            d->GetType(&t);
            if (t == TID_D3DRMFrame)
                top.push_back(Frame(d));
            if (t == TID_D3DRMAnimationSet) {
                // The set is stored before it is parsed, so the destructor releases it even when
                // parsing fails.
                sets.push_back(new CAnimationSet());
                EXPECT_TRUE(loader.ParseAnimationSet(d, sets.back()));
            }
            d->Release();
        }
        e->Release();
        file->Release();
        // Slot s of each frame's table belongs to sets[s], so the table is sized before any
        // binding.
        for (auto& [name, f] : byName) {
            f->CreateAnimationTable(static_cast<uint32_t>(sets.size()));
            for (size_t s = 0; s < sets.size(); ++s)
                f->BindAnimation(static_cast<uint32_t>(s), sets[s]);
        }
    }
    ~Scene()
    {
        for (CFrame* f : top)
            f->Release();
        for (CAnimationSet* s : sets)
            s->Release();
    }
    // Builds a frame and, by recursion, its subtree. The caller takes the pointer: the constructor
    // puts it in top, a parent hands it to AddChild.
    CFrame* Frame(ID3DXFileData* d)
    {
        auto* f = new CFrame();
        char name[64];
        XObjectName(d, name, sizeof name, "NO_NAME");
        f->SetName(name);
        // Frames are found by name later, so names must differ: a second frame of the same name
        // would take the entry and the first would get no animation table.
        byName[name] = f;
        SIZE_T n = 0;
        d->GetChildren(&n);
        for (SIZE_T i = 0; i < n; ++i) {
            ID3DXFileData* c = nullptr;
            d->GetChild(i, &c);
            GUID t{};
            c->GetType(&t);
            if (t == TID_D3DRMFrameTransformMatrix)
                loader.ParseTransform(c, f);
            if (t == TID_D3DRMFrame)
                f->AddChild(Frame(c));
            c->Release();
        }
        return f;
    }
    void Pose(float time)
    {
        CMatrix id;
        id.Identity();
        for (CFrame* f : top) {
            // Animate comes before UpdateMatrix, so the world matrices read by the tests belong to
            // this time and not to the previous pose.
            f->Animate(time, time, 1);
            f->UpdateMatrix(&id, &id);
        }
    }
};

bytes_t sample(const std::string& name, xformat format = xformat::text)
{
    for (const xsample& s : xfile_samples())
        if (s.name == name) {
            bytes_t out;
            std::string error;
            // EXPECT and not ASSERT, because ASSERT needs a function returning void. After a
            // failure the test goes on with whatever bytes came out.
            EXPECT_TRUE(xfile_write(s.doc, format, 32, out, error)) << error;
            return out;
        }
    ADD_FAILURE() << name;
    return {};
}

TEST_F(LoaderTest, RotationKeysAndTheirMatrixKeyTwinPoseEveryFrameAlike)
{
    Scene keys(sample("anim.x"));
    Scene matrices(sample("anim_matrix.x", xformat::binary));
    ASSERT_EQ(keys.sets.size(), 1u);
    ASSERT_EQ(matrices.sets.size(), 1u);
    // 52 poses, starting before time 0 and running well past 3200, where the hand's keys end, so
    // the times outside the keys are compared too.
    for (float t = -100; t <= 5000; t += 100) {
        keys.Pose(t);
        matrices.Pose(t);
        for (const char* name : {"Root", "Arm", "Hand"}) {
            const CMatrix& a = keys.byName.at(name)->worldMatrix;
            const CMatrix& b = matrices.byName.at(name)->worldMatrix;
            for (int i = 0; i < 16; ++i)
                ASSERT_NEAR(a.Get()[i], b.Get()[i], 2e-5f) << name << " at " << t << " element " << i;
        }
    }
    // Halfway through, the arm is half-way between its keys (1.5 -> 2 scale).
    keys.Pose(3600);
    // Row 3 holds the translation, so this checks the arm's x offset from its parent, not its
    // scale.
    const CMatrix& arm = keys.byName.at("Arm")->localMatrix;
    EXPECT_NEAR(arm.At(3, 0), 0.5f, 1e-5f);
}

TEST_F(LoaderTest, AnimationsAreNamedByTheirFrameAndTheSetKeepsTheLastLength)
{
    Scene s(sample("anim.x"));
    ASSERT_EQ(s.sets.size(), 1u);
    EXPECT_STREQ(s.sets[0]->name, "Wave");
    EXPECT_EQ(s.sets[0]->GetLength(), 3200u);  // the hand's keys, read last, end at 3200
    auto* arm = static_cast<CAnimation*>(s.sets[0]->firstChild);
    ASSERT_NE(arm, nullptr);
    EXPECT_STREQ(arm->name, "Arm");
    EXPECT_STREQ(arm->nextSibling->name, "Hand");
    ASSERT_EQ(arm->rotationCount, 3u);
    const D3DXQUATERNION& q0 = arm->rotations[0];
    EXPECT_EQ(q0.w, 1.0f);
    EXPECT_EQ(q0.x, 0.0f);
    // 0.7071 is the sine and cosine of 45 degrees, half the turn: the last key is a 90 degree
    // rotation about x, with x negative as read.
    const D3DXQUATERNION& q2 = arm->rotations[2];
    EXPECT_FLOAT_EQ(q2.x, -0.70710677f);
    EXPECT_FLOAT_EQ(q2.w, 0.70710677f);
    // The table has one entry beyond rotationCount, a repeat of the last key, so reading the entry
    // after the last key stays inside it.
    EXPECT_EQ(arm->rotations[3].x, q2.x);
    EXPECT_GE(arm->scaleTracks[0], 0);
    EXPECT_GE(arm->positionTracks[2], 0);
}

TEST_F(LoaderTest, KeyObjectsThatCannotBeReadMakeNoTrack)
{
    // Leaves the set and the animation open; each case adds its key objects and the closing braces
    // follow below. Frame F is there for the {F} reference to name.
    const std::string head = std::string("xof 0303txt 0032\nFrame F {}\nAnimationSet S { Animation { {F} ");
    const struct {
        const char* what;
        std::string keys;
        // Positions take three tracks and rotation takes one; matrix keys give 7, which is one
        // rotation, three position and three scale tracks.
        int tracks;  // tracks left in use
    } cases[] = {
        {"no keys", "AnimationKey { 0; 0; ; }", 0},
        {"type 3", "AnimationKey { 3; 1; 5; 3; 1,2,3;;; }", 0},
        {"unknown type", "AnimationKey { 9; 1; 5; 3; 1,2,3;;; }", 0},
        {"rotation keys of three values", "AnimationKey { 0; 2; 0; 3; 1,0,0;;, 10; 3; 1,0,0;;; }", 0},
        {"position keys", "AnimationKey { 2; 2; 0; 3; 1,2,3;;, 10; 3; 4,5,6;;; }", 3},
        {"a second rotation object replaces the first",
         "AnimationKey { 0; 1; 0; 4; 1,0,0,0;;; } AnimationKey { 0; 1; 7; 4; 1,0,0,0;;; }", 1},
        {"matrix keys", "AnimationKey { 4; 1; 0; 16; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;; }", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = head + c.keys + " } }\n";
        const int before = tracks_in_use();
        {
            // The inner block ends the scene's life before the last count, which then shows that
            // all its tracks went back to the pool.
            Scene s(bytes_t(text.begin(), text.end()));
            // Refused keys do not cost the file its animation set.
            ASSERT_EQ(s.sets.size(), 1u);
            EXPECT_EQ(tracks_in_use() - before, c.tracks);
        }
        EXPECT_EQ(tracks_in_use(), before);
    }
}

}  // namespace
