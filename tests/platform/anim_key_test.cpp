// Key tracks: the four interpolations, the ring of neighbours, the pool's
// bookkeeping, and the answers for empty, unordered and degenerate tracks.
#include "platform/anim_key.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Pool {
    Pool()
    {
        g_AnimKeyTrackCount = 8;
        EXPECT_TRUE(InitAnimKeyPool());
    }
    ~Pool()
    {
        ReleaseAnimKeyPool();
        g_AnimKeyTrackCount = 0;
    }
    // A track of the given (time, value) keys.
    int32_t track(std::initializer_list<std::pair<float, float>> keys)
    {
        const int32_t t = CreateAnimKeyTrack(static_cast<int32_t>(keys.size()));
        uint32_t i = 0;
        for (auto [time, value] : keys) SetAnimKey(t, i++, time, value, 99.0f, -99.0f);
        return t;
    }
};

TEST(AnimKey, InterpolatesByModeAtAndBetweenKeys)
{
    Pool pool;
    const int32_t t = pool.track({{0, 0}, {10, 10}, {20, 40}});
    struct Case {
        int mode;
        float time;
        float want;
    };
    const Case cases[] = {
        {1, 5, 5},   {0, 15, 10}, {1, 15, 25}, {0, 25, 40}, {1, 25, 40}, {2, 25, 40}, {3, 25, 40},
        {0, -1, 0},  {3, -1, 0},  {1, 10, 10}, {7, 15, -5},  // an unknown mode answers the default
        {2, 15, 0},  // nothing fills the coefficients: the polynomial is 0 inside the range
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GetAnimKeyValue(t, c.mode, c.time, -5.0f), c.want) << "mode " << c.mode << " t " << c.time;
}

TEST(AnimKey, HermiteUsesTheRingNeighboursAndIgnoresStoredTangents)
{
    Pool pool;
    const int32_t t = pool.track({{0, 0}, {10, 10}, {20, 40}});
    // Between keys 0 and 1: key 0's neighbour is the last key (20, 40):
    // m0 = (10 - 40) * 10 / (10 - 20) = 30; m1 = (40 - 0) * 10 / 20 = 20.
    const float u = 0.5f;
    const float h = 3 * u * u - 2 * u * u * u;
    const float want = (1 - h) * 0 + h * 10 + (u * u * u - 2 * u * u + u) * 30 + (u * u * u - u * u) * 20;
    EXPECT_FLOAT_EQ(GetAnimKeyValue(t, 3, 5.0f, 0.0f), want);
    // Equal neighbouring values hold u at 0 in modes 1 and 3.
    const int32_t flat = pool.track({{0, 7}, {10, 7}, {20, 1}});
    for (float time : {1.0f, 5.0f, 9.5f}) {
        EXPECT_FLOAT_EQ(GetAnimKeyValue(flat, 1, time, 0.0f), 7.0f);
        EXPECT_FLOAT_EQ(GetAnimKeyValue(flat, 3, time, 0.0f), 7.0f);
    }
}

TEST(AnimKey, PolynomialReadsTheNewtonCoefficients)
{
    Pool pool;
    const int32_t t = pool.track({{0, 0}, {10, 10}, {20, 40}});
    float* c = g_AnimKeyTracks[t].coefficients;
    c[0] = 1.0f;
    c[1] = 2.0f;
    c[2] = 0.5f;
    // ((0.5 (t - 10) + 2) (t - 0) + 1) at t = 4.
    EXPECT_FLOAT_EQ(GetAnimKeyValue(t, 2, 4.0f, 0.0f), (0.5f * (4 - 10) + 2) * 4 + 1);
}

TEST(AnimKey, TwoKeysAtOneTimeGiveFiniteValues)
{
    Pool pool;
    // Keys 1 and 2 share a time; the last key wraps to key 0 for the tangents.
    const int32_t t = pool.track({{0, 0}, {10, 5}, {10, 9}, {20, 3}});
    for (int mode : {0, 1, 3})
        for (float time : {2.0f, 10.0f, 15.0f}) {
            const float got = GetAnimKeyValue(t, mode, time, -1.0f);
            EXPECT_TRUE(std::isfinite(got)) << "mode " << mode << " t " << time;
        }
    // Two keys only: the Hermite neighbours are each other (zero spans).
    const int32_t two = pool.track({{0, 2}, {10, 6}});
    EXPECT_TRUE(std::isfinite(GetAnimKeyValue(two, 3, 5.0f, 0.0f)));
    EXPECT_FLOAT_EQ(GetAnimKeyValue(two, 3, 5.0f, 0.0f), 4.0f);  // m0 = m1 = vb - va: the straight line
    // Both keys at one time: every time is at or beyond an end.
    const int32_t same = pool.track({{5, 1}, {5, 3}});
    EXPECT_FLOAT_EQ(GetAnimKeyValue(same, 1, 5.0f, 0.0f), 1.0f);
}

TEST(AnimKey, EmptyUnorderedAndMissingTracksAnswerTheDefault)
{
    Pool pool;
    const int32_t empty = CreateAnimKeyTrack(0);
    ASSERT_NE(empty, -1);
    SetAnimKey(empty, 3, 1.0f, 1.0f, 0, 0);  // nothing to write
    EXPECT_FLOAT_EQ(GetAnimKeyValue(empty, 1, 1.0f, 9.0f), 9.0f);
    EXPECT_EQ(FindAnimKey(g_AnimKeyTracks[empty].keys, 0, 1.0f), nullptr);
    EXPECT_EQ(CreateAnimKeyTrack(-3), -1);

    // Out of order, and a key time that compares with nothing: every search
    // stays inside the keys (ASan watches the reads).
    const int32_t mixed = pool.track({{0, 0}, {30, 1}, {5, 2}, {NAN, 3}});
    AnimKey* keys = g_AnimKeyTracks[mixed].keys;
    for (float time : {-5.0f, 2.0f, 20.0f, 35.0f, 50.0f, NAN}) {
        const AnimKey* k = FindAnimKey(keys, 4, time);
        EXPECT_TRUE(k == nullptr || (k >= keys && k < keys + 4)) << time;
        for (int mode = 0; mode < 4; ++mode) GetAnimKeyValue(mixed, mode, time, 9.0f);
    }

    for (int32_t bad : {-1, 8, 1000}) EXPECT_FLOAT_EQ(GetAnimKeyValue(bad, 1, 1.0f, 4.0f), 4.0f);
}

TEST(AnimKey, SetWrapsTheIndexAndClearsTangentFlags)
{
    Pool pool;
    const int32_t t = CreateAnimKeyTrack(3);
    AnimKey* keys = g_AnimKeyTracks[t].keys;
    keys[0].hasTangentIn = keys[0].hasTangentOut = 1;
    SetAnimKey(t, 3, -4.0f, 8.0f, 1.5f, 2.5f);  // index 3 of 3 is key 0
    EXPECT_FLOAT_EQ(keys[0].time, -4.0f);
    EXPECT_FLOAT_EQ(keys[0].value, 8.0f);
    EXPECT_FLOAT_EQ(keys[0].tangentIn, 1.5f);
    EXPECT_EQ(keys[0].hasTangentIn + keys[0].hasTangentOut, 0);
    EXPECT_FLOAT_EQ(g_AnimKeyTracks[t].firstTime, -4.0f);
    EXPECT_EQ(keys[0].prev, &keys[2]);
    EXPECT_EQ(keys[2].next, &keys[0]);
}

TEST(AnimKey, PoolTakesFreeRecordsAndReleasesOnce)
{
    Pool pool;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(CreateAnimKeyTrack(2), i);
    EXPECT_EQ(CreateAnimKeyTrack(2), -1);
    EXPECT_TRUE(ReleaseAnimKeyTrack(5));
    EXPECT_FALSE(ReleaseAnimKeyTrack(5));
    EXPECT_FALSE(ReleaseAnimKeyTrack(-1));
    EXPECT_EQ(CreateAnimKeyTrack(1), 5);
}

}  // namespace
