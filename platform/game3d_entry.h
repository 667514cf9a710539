// The Direct3D start-up entry points that the boot and the frame loop call.
// They belong to the device code; platform/game3d_weak.cpp gives weak
// stand-ins so the window runs before the device code is linked in.
#pragma once

namespace Game3D {
bool Init();
bool Start();
void Release();
void Present();
void Reset(bool force);
// True once the device code is linked in (the stand-ins answer false).
bool Linked();
}  // namespace Game3D
