// CStyle: position, axes and scale of a 3D object, and the four matrices
// made from them (rotation, its inverse, world and view).
#pragma once

#include "engine/cmatrix.h"

class CStyle {
public:
    CStyle() { Init(); }

    // Identity matrices, axes right (1,0,0), up (0,1,0), front (0,0,1),
    // position 0 and scale 1.
    void Init();
    void Set(const CStyle& source);
    void Get(CStyle& target) const;
    // Rebuilds the four matrices from the vectors.
    void Update();
    // Turns right and front half a turn about up; the matrices are not rebuilt.
    void TurnAround();

    CMatrix rotation;
    CMatrix inverseRotation;
    CMatrix world;
    CMatrix view;
    float up[3];
    float right[3];
    float front[3];
    float position[3];
    float scale[3];
};
