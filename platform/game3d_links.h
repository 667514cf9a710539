// What the device code calls in modules built elsewhere: the active camera,
// the grid-mesh pool, the effect list and the quad drawing of the Game
// module. platform/game3d_links.cpp gives weak stand-ins for those not built
// yet (nothing to do while they are not linked in); each module's own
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

namespace Game {
// The quad vertex buffer and the quad effect of the 2D drawing.
bool Init();
void Reset();
// Gives up the quad vertex buffer and marks the quad effect lost; and the
// opposite half after the device reset (Game::Reset re-makes the buffer).
void OnLostDevice();
void OnResetDevice();
}  // namespace Game
