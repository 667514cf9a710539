// D3DX's vector and matrix types, as far as the effect interface and the
// engine use them. Matrices are row-major, points are row vectors.
#pragma once

#include "d3d9.h"

struct D3DXVECTOR4 {
    FLOAT x, y, z, w;
    D3DXVECTOR4() : x(0), y(0), z(0), w(0) {}
    D3DXVECTOR4(FLOAT x_, FLOAT y_, FLOAT z_, FLOAT w_) : x(x_), y(y_), z(z_), w(w_) {}
};

struct D3DXMATRIX : D3DMATRIX {
    D3DXMATRIX() : D3DMATRIX{} {}
    explicit D3DXMATRIX(const float* sixteen)
    {
        for (int i = 0; i < 16; ++i)
            m[i / 4][i % 4] = sixteen[i];
    }
};

struct D3DXVECTOR3 : D3DVECTOR {
    D3DXVECTOR3() : D3DVECTOR{} {}
    D3DXVECTOR3(FLOAT x_, FLOAT y_, FLOAT z_) : D3DVECTOR{x_, y_, z_} {}
};

// The plane a x + b y + c z + d = 0.
struct D3DXPLANE {
    FLOAT a, b, c, d;
    D3DXPLANE() : a(0), b(0), c(0), d(0) {}
    D3DXPLANE(FLOAT a_, FLOAT b_, FLOAT c_, FLOAT d_) : a(a_), b(b_), c(c_), d(d_) {}
};

// out = m1 x m2 (out may be either operand); answers out.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
// The inverse of m into out, the determinant into *determinant when given.
// A singular matrix answers null and leaves out as it was.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, FLOAT* determinant, const D3DXMATRIX* m);
// (v, 1) x m, divided by the resulting w (w of 0 is taken as 1).
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// Where the line through p1 and p2 meets the plane; null when it runs parallel.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* plane, const D3DXVECTOR3* p1,
                                    const D3DXVECTOR3* p2);

// A rotation quaternion (x, y, z vector part, w scalar part).
struct D3DXQUATERNION {
    FLOAT x, y, z, w;
    D3DXQUATERNION() : x(0), y(0), z(0), w(0) {}
    D3DXQUATERNION(FLOAT x_, FLOAT y_, FLOAT z_, FLOAT w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// The shortest-arc spherical blend from q1 (t = 0) to q2 (t = 1); nearly
// equal rotations blend linearly.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2, FLOAT t);
// The row-vector rotation matrix of a unit quaternion.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
// The quaternion of the rotation in the upper 3x3 part of m.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m);
