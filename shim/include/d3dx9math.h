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
