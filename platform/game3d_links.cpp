// Weak stand-ins for modules the device code calls that are not built yet:
// the active camera and the grid-mesh pool. They do nothing; each module's
// own definitions replace them at link time when it lands.
#include "platform/game3d_links.h"

__attribute__((weak)) void ClearActiveCamera() {}
__attribute__((weak)) void ApplyActiveCamera() {}

namespace GridMesh {
__attribute__((weak)) void OnLostDeviceAll() {}
__attribute__((weak)) void OnResetDeviceAll() {}
}  // namespace GridMesh
