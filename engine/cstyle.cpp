// CStyle: the transform record of every 3D object of the engine.
#include "engine/cstyle.h"

#include "engine/sin_table.h"

#include <cstring>

namespace {

void set3(float v[3], float x, float y, float z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

float dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

void CStyle::Init()
{
    rotation.Identity();
    inverseRotation.Identity();
    world.Identity();
    view.Identity();
    set3(up, 0, 1, 0);
    set3(right, 1, 0, 0);
    set3(front, 0, 0, 1);
    set3(position, 0, 0, 0);
    set3(scale, 1, 1, 1);
}

// Copies matrices and vectors as they stand, without Update(), so matrices that lag behind the
// vectors in source lag here too. The source must be another object, since Init() runs before the
// copying.
void CStyle::Set(const CStyle& source)
{
    Init();
    rotation = source.rotation;
    inverseRotation = source.inverseRotation;
    world = source.world;
    view = source.view;
    std::memcpy(up, source.up, sizeof up);
    std::memcpy(right, source.right, sizeof right);
    std::memcpy(front, source.front, sizeof front);
    std::memcpy(position, source.position, sizeof position);
    std::memcpy(scale, source.scale, sizeof scale);
}

void CStyle::Get(CStyle& target) const
{
    target.Set(*this);
}

// The vectors are the input and the matrices the result, so call this after changing a vector and
// before reading a matrix. The axes must be unit length and at right angles.
void CStyle::Update()
{
    const float* rows[3] = {right, up, front};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            rotation.At(r, c) = rows[r][c];
        rotation.At(r, 3) = 0.0f;
    }
    rotation.At(3, 0) = rotation.At(3, 1) = rotation.At(3, 2) = 0.0f;
    rotation.At(3, 3) = 1.0f;

    // Position and scale go into world alone of the two forward matrices; rotation stays purely
    // the axes.
    CMatrix placed = rotation;
    for (int c = 0; c < 3; ++c)
        placed.At(3, c) = position[c];
    CMatrix scaling;
    scaling.Scaling(scale[0], scale[1], scale[2]);
    world = scaling.Multiply(placed);

    // Transposing inverts a rotation only while the axes are orthonormal.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            inverseRotation.At(r, c) = rows[c][r];
        inverseRotation.At(r, 3) = 0.0f;
    }
    inverseRotation.At(3, 0) = inverseRotation.At(3, 1) = inverseRotation.At(3, 2) = 0.0f;
    inverseRotation.At(3, 3) = 1.0f;

    view = inverseRotation;
    // Moves the position to the origin, measured along the axes: position (0, 0, -5) with default
    // axes gives row 3 = (0, 0, 5).
    view.At(3, 0) = -dot3(position, right);
    view.At(3, 1) = -dot3(position, up);
    view.At(3, 2) = -dot3(position, front);
    view.At(3, 3) = 1.0f;
}

void CStyle::TurnAround()
{
    // The second index lies a quarter turn further on, which turns the sine table into a cosine: s
    // is about 0 and c about -1, so right (1, 0, 0) becomes (-1, 0, 0).
    const float s = g_SinTable[32768];
    const float c = g_SinTable[49152];
    for (int i = 0; i < 3; ++i) {
        // Both old values are saved first because each new one needs both.
        const float r = right[i], f = front[i];
        right[i] = c * r - s * f;
        front[i] = s * r + c * f;
    }
}
