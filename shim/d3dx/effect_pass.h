// Shim-internal: the pass an effect has begun, as the device's back ends see
// it. Between BeginPass and EndPass every draw of the device runs the pass's
// GLSL stages in place of the fixed-function ones it replaces, with the
// effect's parameters as uniforms (read at each draw).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d3dx/effect_source.h"

struct IDirect3DDevice9;

namespace shim::fx {

struct EffectPass {
    uint64_t id = 0;            // unique per effect pass: the key of its built program
    std::string vertexCode;     // GLSL block; empty keeps the device's vertex stage
    std::string fragmentCode;   // GLSL block; empty keeps the fixed-function pixels
    bool cubicFilter = false;   // the fragment block names the cubic filter (effect_source.h)
    std::string declarations;   // uniforms of the parameters, then the common code
    const std::vector<Parameter>* parameters = nullptr;
    std::string technique;      // names, for the record
    std::string pass;
};

// Makes `pass` the device's current effect pass (null: none).
void SetDevicePass(IDirect3DDevice9* device, const EffectPass* pass);
const EffectPass* DevicePass(IDirect3DDevice9* device);
// The effect that owned pass `id` is gone: the device gives back what it
// built for the pass.
void ForgetPass(IDirect3DDevice9* device, uint64_t id);

}  // namespace shim::fx
