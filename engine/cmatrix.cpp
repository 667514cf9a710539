// CMatrix: identity, scaling, rotation from three angles, multiplication
// and decomposition, all in single precision.
#include "engine/cmatrix.h"

#include "engine/sin_table.h"

#include <cstring>

// Builds and combines 4x4 matrices whose 16 floats sit at an aligned address inside the object
// itself. Each constructor first calls Point to aim the matrix pointer into its own storage, and
// the other methods work through that pointer. A new matrix is all zeros, not the identity, until
// a method fills it.
CMatrix::CMatrix() : storage{}, matrix(nullptr)
{
    Point();
}

CMatrix::CMatrix(const CMatrix& other) : storage{}, matrix(nullptr)
{
    // Copying the pointer instead would leave this object using the other one's storage.
    Point();
    std::memcpy(matrix, other.matrix, 16 * sizeof(float));
}

CMatrix& CMatrix::operator=(const CMatrix& other)
{
    Point();
    if (this != &other)
        std::memmove(matrix, other.matrix, 16 * sizeof(float));
    return *this;
}

void CMatrix::Point()
{
    uintptr_t at = reinterpret_cast<uintptr_t>(storage);
    // Rounds up to a multiple of 16. An address ending in 4 moves on 12 bytes, and 12 + 64 still
    // fits in the 80 bytes; the largest shift is 15.
    at = (at + 15) & ~static_cast<uintptr_t>(15);
    matrix = reinterpret_cast<float*>(at);
}

void CMatrix::Identity()
{
    Point();
    std::memset(matrix, 0, 16 * sizeof(float));
    matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.0f;
}

void CMatrix::Scaling(float x, float y, float z)
{
    std::memset(matrix, 0, 16 * sizeof(float));
    matrix[0] = x;
    matrix[5] = y;
    matrix[10] = z;
    matrix[15] = 1.0f;
}

void CMatrix::RotationFromAngles(int32_t a, int32_t b, int32_t c)
{
    // Quaternions need half angles. For a = 16384 (a quarter turn) and b = c = 0, x and w are both
    // about 0.707, so m[5] is 0, m[6] is -1 and m[9] is 1.
    const int32_t ha = a >> 1, hb = b >> 1, hc = c >> 1;
    const float sa = SinOfAngle(ha), ca = CosOfAngle(ha);
    const float sb = SinOfAngle(hb), cb = CosOfAngle(hb);
    const float sc = SinOfAngle(hc), cc = CosOfAngle(hc);
    const float x = cb * sa * cc - ca * sb * sc;
    const float y = ca * sb * cc + cb * sa * sc;
    const float z = cb * ca * sc - sb * sa * cc;
    const float w = cb * ca * cc + sb * sa * sc;
    float* m = matrix;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y - w * z);
    m[2] = 2.0f * (x * z + w * y);
    m[3] = 0.0f;
    m[4] = 2.0f * (x * y + w * z);
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * (y * z - w * x);
    m[7] = 0.0f;
    m[8] = 2.0f * (x * z - w * y);
    m[9] = 2.0f * (y * z + w * x);
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

CMatrix CMatrix::Multiply(const CMatrix& other) const
{
    CMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += matrix[r * 4 + k] * other.matrix[k * 4 + c];
            out.matrix[r * 4 + c] = sum;
        }
    return out;
}

void CMatrix::Decompose(float position[3], float reciprocalScale[3], CMatrix& rotation) const
{
    rotation = *this;
    float* r = rotation.matrix;
    for (int i = 0; i < 3; ++i) {
        position[i] = r[12 + i];
        r[12 + i] = 0.0f;
    }
    CMatrix unscale;
    unscale.Identity();
    for (int i = 0; i < 3; ++i) {
        // A row (0, 3, 4) has length 5, reciprocal 0.2 and becomes (0, 0.6, 0.8). Lengths are not
        // negative, so a mirroring stays in the rows.
        const float length = FloatSqrt(r[i * 4] * r[i * 4] + r[i * 4 + 1] * r[i * 4 + 1] + r[i * 4 + 2] * r[i * 4 + 2]);
        // A row of length 0 has no direction to keep: its reciprocal scale is
        // 0 and the row stays 0, rather than a division by zero.
        reciprocalScale[i] = length > 0.0f ? 1.0f / length : 0.0f;
        unscale.matrix[i * 5] = reciprocalScale[i];
    }
    // Multiplying by the diagonal matrix on the left scales rows; Multiply builds a separate
    // result, so rotation can be both operand and target.
    rotation = unscale.Multiply(rotation);
}
