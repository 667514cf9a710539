// CMatrix: a 4x4 float matrix held at a 16-byte boundary inside its own
// storage, row by row, in Direct3D's convention (points are row vectors
// multiplied on the left, translation in the fourth row).
#pragma once

#include <cstdint>

class CMatrix {
public:
    CMatrix();
    // A copy points into its own storage and takes the other's 16 floats.
    CMatrix(const CMatrix& other);
    CMatrix& operator=(const CMatrix& other);

    void Identity();
    void Scaling(float x, float y, float z);
    // Rotation about X by a, then Y by b, then Z by c (column-vector form,
    // angles in 65536ths of a turn), built through the half-angle quaternion.
    void RotationFromAngles(int32_t a, int32_t b, int32_t c);
    // this x other.
    CMatrix Multiply(const CMatrix& other) const;
    // Splits the matrix into the translation of its fourth row, the
    // reciprocal lengths of its first three rows, and those rows made unit.
    void Decompose(float position[3], float reciprocalScale[3], CMatrix& rotation) const;

    float* Get() { return matrix; }
    const float* Get() const { return matrix; }
    // Element (row, column), both 0 to 3.
    float& At(int row, int column) { return matrix[row * 4 + column]; }
    float At(int row, int column) const { return matrix[row * 4 + column]; }

private:
    void Point();

    unsigned char storage[80];
    float* matrix;
};
