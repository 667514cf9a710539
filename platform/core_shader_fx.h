// CoreShaderFx: the front that makes the generated effects (CShader), keeps
// every live one in g_ShaderList, takes their references back, and walks the
// list when the device is lost and after it is reset.
#pragma once

#include <cstdint>

#include "engine/cbaselist.h"
#include "engine/ccriticalsection.h"

class CShader;

// The live shaders in creation order. g_ShaderListLock (defined with the
// other static locks in platform/engine_start.cpp) guards the list and the
// reference counts of its shaders.
extern CBaseList g_ShaderList;
extern CCriticalSection g_ShaderListLock;

namespace CoreShaderFx {

// A new shader with one reference, its effect written for the ShaderFlags
// and compiled; `mask` (may be null) receives its EffectParamMask. Null when
// the effect cannot be made. Main thread only.
CShader* Create(uint32_t flags, uint32_t influences, uint32_t bones, uint32_t* mask);
// Gives one reference back; the last one unlists and deletes the shader.
void Release(CShader* shader);
void OnLostDeviceAll();
void OnResetDeviceAll();
// Deletes every shader still listed, whatever its count (engine shutdown).
void DeleteAll();

}  // namespace CoreShaderFx
