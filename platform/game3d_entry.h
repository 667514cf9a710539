// The Direct3D start-up entry points that the boot and the frame loop call.
#pragma once

namespace Game3D {
bool Init();
bool Start();
void Release();
void Present();
void Reset(bool force);
}  // namespace Game3D
