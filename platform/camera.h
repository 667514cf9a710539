// Cameras and lights: the camera pool, the one applied camera (its matrices
// and position copied into static holders that the 3D drawing and the
// frustum test read), and four lights packed into one parameter block for
// the generated effects.
#pragma once

#include <d3d9.h>

#include <cstdint>

#include "engine/cmatrix.h"
#include "engine/cstyle.h"

struct Camera {
    uint8_t inUse;
    uint32_t refCount;
    CMatrix projection;
    CMatrix view;
    CMatrix viewProjection;  // view x projection
    float position[3];
    CStyle style;
};

extern uint32_t g_CameraCount;
extern Camera* g_Cameras;
// Index of the applied camera, -1 for none.
extern int32_t g_CurrentCamera;

// The applied camera's matrices and position.
extern CMatrix g_ProjectionMatrix;
extern CMatrix g_ViewMatrix;
extern CMatrix g_ViewProjectionMatrix;
extern CMatrix g_InverseViewProjectionMatrix;
extern float g_CameraPosition[3];
// The mesh pool's matrix holder, identity once the pool exists.
extern CMatrix g_MeshPoolMatrix;

extern D3DLIGHT9 g_Lights[4];
extern uint8_t g_LightEnabled[4];
extern float g_LightAmbient[4];

// What the effects read of the lights.
struct LightParameterBlock {
    int32_t isUse[4];
    int32_t isDirectional[4];
    float attenuation[4];
    float position[4][4];
    float direction[4][4];
    float diffuse[4][4];
    float specular[4];  // light 0's
    float ambient[4];
};
static_assert(sizeof(LightParameterBlock) == 272);

bool InitCameraPool();
void ReleaseCameraPool();
void ResetCamera(uint32_t index);
// Copies the current camera into the holders, builds the frustum (zeros, so
// every box is inside, when view x projection has no inverse) and sets the
// device's view and projection. Nothing without a current camera.
void ApplyCurrentCamera();
bool InitLights();
void GetLightParameters(LightParameterBlock& block);
