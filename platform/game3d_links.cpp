// Weak stand-ins for modules the device code calls that are not built yet:
// the active camera, the grid-mesh pool and the Game class quads. They do
// nothing (Game::Init answers true); each module's own definitions replace
// them at link time when it lands.
#include "platform/game3d_links.h"

__attribute__((weak)) void ClearActiveCamera() {}
__attribute__((weak)) void ApplyActiveCamera() {}

namespace GridMesh {
__attribute__((weak)) void OnLostDeviceAll() {}
__attribute__((weak)) void OnResetDeviceAll() {}
}  // namespace GridMesh

namespace Game {
__attribute__((weak)) bool Init() { return true; }
__attribute__((weak)) void Reset() {}
__attribute__((weak)) void OnLostDevice() {}
__attribute__((weak)) void OnResetDevice() {}
}  // namespace Game
