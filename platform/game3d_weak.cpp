// Weak stand-ins for the Direct3D entry points, replaced at link time by the
// device code's own definitions. Without a device the frame loop clears the
// window itself (platform/frame_clear in the shim hooks).
#include "platform/game3d_entry.h"

namespace Game3D {
__attribute__((weak)) bool Init() { return true; }
__attribute__((weak)) bool Start() { return true; }
__attribute__((weak)) void Release() {}
__attribute__((weak)) void Present() {}
__attribute__((weak)) void Reset(bool) {}
__attribute__((weak)) bool Linked() { return false; }
}  // namespace Game3D
