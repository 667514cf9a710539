// What the device code calls in modules built elsewhere: the active camera
// and the grid-mesh pool. platform/game3d_links.cpp gives weak stand-ins
// (nothing to do while those modules are not linked in); each module's own
// definitions replace them.
#pragma once

#include <d3d9.h>

#include "platform/core_shader_fx.h"  // the effect list's lost and reset walks

// Clears the active camera (none is active); applies it again when one is.
void ClearActiveCamera();
void ApplyActiveCamera();

namespace GridMesh {
void OnLostDeviceAll();
void OnResetDeviceAll();
}  // namespace GridMesh
