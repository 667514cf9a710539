// What the device code calls in modules built elsewhere: the active camera,
// the grid-mesh pool and the effect list. platform/game3d_links.cpp gives
// weak stand-ins (nothing to do while those modules are not linked in); each
// module's own definitions replace them.
#pragma once

#include <d3d9.h>

// Clears the active camera (none is active); applies it again when one is.
void ClearActiveCamera();
void ApplyActiveCamera();

namespace GridMesh {
void OnLostDeviceAll();
void OnResetDeviceAll();
}  // namespace GridMesh

namespace CoreShaderFx {
void OnLostDeviceAll();
void OnResetDeviceAll();
}  // namespace CoreShaderFx
