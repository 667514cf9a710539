// CBaseMesh: the mesh of a model's frame, a node of the frame tree that
// draws itself. The static and skinned meshes build on it.
#pragma once

#include "engine/cframe.h"

class CBaseMesh : public CBaseFrame {
};
