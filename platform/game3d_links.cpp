// Weak stand-ins for modules the device code calls that are not built yet:
// the active camera, the grid-mesh pool and the effect list. They do
// nothing; each module's own definitions replace them at link time when it
// lands.
#include "platform/game3d_links.h"

__attribute__((weak)) void ClearActiveCamera() {}
__attribute__((weak)) void ApplyActiveCamera() {}

namespace GridMesh {
__attribute__((weak)) void OnLostDeviceAll() {}
__attribute__((weak)) void OnResetDeviceAll() {}
}  // namespace GridMesh

namespace CoreShaderFx {
__attribute__((weak)) void OnLostDeviceAll() {}
__attribute__((weak)) void OnResetDeviceAll() {}
}  // namespace CoreShaderFx
