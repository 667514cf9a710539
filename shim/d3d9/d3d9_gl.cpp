#include "d3d9/d3d9_internal.h"
namespace shim::d3d9 {
std::unique_ptr<BackendImpl> MakeGLBackend() { return MakeNullBackend(); }
}
