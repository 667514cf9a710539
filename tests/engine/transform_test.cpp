// The angle table, matrices and styles.
#include "engine/cmatrix.h"
#include "engine/cstyle.h"
#include "engine/sin_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstring>

namespace {

// Compares all 16 elements and reports each mismatch with its flat index. With a tolerance of 0
// only equal values pass, though 0 and -0 still match; a NaN fails at any tolerance.
void expect_matrix_near(const CMatrix& a, const CMatrix& b, float tolerance, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.Get()[i], b.Get()[i], tolerance) << what << " element " << i;
}

CMatrix identity()
{
    CMatrix m;
    m.Identity();
    return m;
}

}  // namespace

TEST(SinTable, FollowsTheSinglePrecisionRule)
{
    EXPECT_EQ(g_SinTable[0], 0.0f);
    EXPECT_EQ(g_SinTable[16384], 1.0f);
    // Index 32768 is half a turn. The float nearest to pi lies slightly above pi, so its sine is
    // this tiny negative number and not 0; the exact comparison holds the table to that value.
    EXPECT_EQ(g_SinTable[32768], -8.742278e-8f);
    EXPECT_EQ(g_SinTable[49152], -1.0f);
    EXPECT_EQ(CosOfAngle(0), 1.0f);
    EXPECT_EQ(SinOfAngle(65536 + 16384), 1.0f) << "only the low 16 bits count";
    // The low 16 bits of -16384 are 49152, the entry for three quarters of a turn.
    EXPECT_EQ(SinOfAngle(-16384), -1.0f);
    EXPECT_EQ(FloatSqrt(2.0f), 1.41421354f);
}

TEST(CMatrix, HoldsItsMatrixAtA16ByteBoundary)
{
    CMatrix a;
    // The copy must own its storage and be aligned in its own right, hence the checks on both
    // addresses and on their difference.
    CMatrix b = a;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.Get()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.Get()) % 16, 0u);
    EXPECT_NE(a.Get(), b.Get());
}

TEST(CMatrix, RotationFromAngles)
{
    CMatrix a, b;
    // Each row holds two angle triples that must give one matrix: -4096 and 61440, for example,
    // are exactly 65536 apart.
    struct Same {
        int32_t x1, y1, z1, x2, y2, z2;
    } same[] = {
        {65536, 0, 0, 0, 0, 0},  // a full turn
        {-1, 0, 0, 65535, 0, 0},  // the halved angles differ by half a turn: same matrix
        {0, 0, -4096, 0, 0, 61440},
    };
    for (const Same& s : same) {
        a.RotationFromAngles(s.x1, s.y1, s.z1);
        b.RotationFromAngles(s.x2, s.y2, s.z2);
        expect_matrix_near(a, b, 1e-5f, "equal turns");
    }
    // A quarter turn about X takes the column vector (0, 1, 0) to (0, 0, 1).
    a.RotationFromAngles(16384, 0, 0);
    // At takes row, then column, so column 1 read downwards is the image of (0, 1, 0).
    EXPECT_NEAR(a.At(0, 1), 0.0f, 1e-6f);
    EXPECT_NEAR(a.At(1, 1), 0.0f, 1e-6f);
    EXPECT_NEAR(a.At(2, 1), 1.0f, 1e-6f);
    // Rz(c) Ry(b) Rx(a) for column vectors: with b = c = 0 it is Rx alone.
    a.RotationFromAngles(8192, 0, 0);  // an eighth of a turn
    const float s = 0.70710677f;
    // Sine and cosine are equal at this angle, so only the opposite signs at (1, 2) and (2, 1)
    // tell the direction of the turn.
    EXPECT_NEAR(a.At(1, 1), s, 1e-6f);
    EXPECT_NEAR(a.At(1, 2), -s, 1e-6f);
    EXPECT_NEAR(a.At(2, 1), s, 1e-6f);
    EXPECT_EQ(a.At(3, 3), 1.0f);
}

TEST(CMatrix, MultiplyAndDecompose)
{
    CMatrix m;
    m.Scaling(2, 4, 8);
    m.At(3, 0) = 5;
    m.At(3, 1) = 6;
    m.At(3, 2) = 7;
    float position[3], reciprocal[3];
    CMatrix rotation;
    // The row lengths 2, 4 and 8 are powers of two, so their reciprocals are exact. The rotation
    // comes back with the translation row cleared as well, which lets it be compared with the
    // identity at tolerance 0.
    m.Decompose(position, reciprocal, rotation);
    EXPECT_EQ(position[0], 5.0f);
    EXPECT_EQ(position[1], 6.0f);
    EXPECT_EQ(position[2], 7.0f);
    EXPECT_EQ(reciprocal[0], 0.5f);
    EXPECT_EQ(reciprocal[1], 0.25f);
    EXPECT_EQ(reciprocal[2], 0.125f);
    expect_matrix_near(rotation, identity(), 0.0f, "rotation");

    // Row-vector product: translation then scaling moves the translation too.
    CMatrix t = identity(), s;
    t.At(3, 0) = 1;
    s.Scaling(3, 3, 3);
    // Row 3 of t is (1, 0, 0, 1), and scaling by 3 turns its first element into 3. In the opposite
    // order it would stay 1.
    CMatrix ts = t.Multiply(s);
    EXPECT_EQ(ts.At(3, 0), 3.0f);
    EXPECT_EQ(ts.At(0, 0), 3.0f);

    // A zero row has no direction: its reciprocal scale is 0, nothing is NaN.
    CMatrix flat;
    flat.Scaling(0, 1, 1);
    flat.Decompose(position, reciprocal, rotation);
    // The array still holds 0.5 from the first Decompose, so the 0 has to be written by this call.
    EXPECT_EQ(reciprocal[0], 0.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(std::isnan(rotation.Get()[i]));
}

TEST(CStyle, UpdateBuildsTheFourMatrices)
{
    CStyle style;
    style.Update();
    for (const CMatrix* m : {&style.rotation, &style.inverseRotation, &style.world, &style.view})
        expect_matrix_near(*m, identity(), 0.0f, "initial");

    style.position[0] = 1;
    style.position[1] = 2;
    style.position[2] = 3;
    style.scale[0] = 2;
    style.Update();
    // The axes are still the default ones, so the view's translation is just the negated position.
    // The scale of 2 does not enter it: the result is -1, not -2.
    EXPECT_EQ(style.view.At(3, 0), -1.0f);
    EXPECT_EQ(style.view.At(3, 1), -2.0f);
    EXPECT_EQ(style.view.At(3, 2), -3.0f);
    EXPECT_EQ(style.view.At(3, 3), 1.0f);
    // World: scale on the left, so the translation row is not scaled.
    EXPECT_EQ(style.world.At(0, 0), 2.0f);
    EXPECT_EQ(style.world.At(3, 0), 1.0f);

    CStyle copy;
    // Update is never called on the copy, so Set has to carry over the built matrices by value and
    // not only the fields they are built from.
    copy.Set(style);
    expect_matrix_near(copy.world, style.world, 0.0f, "copied world");
    EXPECT_NE(copy.world.Get(), style.world.Get());
}

TEST(CStyle, TurnAroundTwiceReturnsTheAxes)
{
    CStyle style;
    // Right (0.6, 0, 0.8) and front (-0.8, 0, 0.6) are unit vectors at right angles, since -0.48 +
    // 0.48 = 0; the components not set here keep their defaults. A half turn about up negates both
    // and leaves up alone.
    style.right[0] = 0.6f;
    style.right[2] = 0.8f;
    style.front[0] = -0.8f;
    style.front[2] = 0.6f;
    style.TurnAround();
    EXPECT_NEAR(style.right[0], -0.6f, 1e-6f);
    EXPECT_NEAR(style.front[2], -0.6f, 1e-6f);
    EXPECT_EQ(style.up[1], 1.0f);
    style.TurnAround();
    EXPECT_NEAR(style.right[0], 0.6f, 1e-6f);
    EXPECT_NEAR(style.right[2], 0.8f, 1e-6f);
    EXPECT_NEAR(style.front[0], -0.8f, 1e-6f);
    EXPECT_NEAR(style.front[2], 0.6f, 1e-6f);
}
