// The camera pool, the applied camera's static holders and the four lights.
#include "platform/camera.h"

#include <d3dx9math.h>

#include <cstring>
#include <new>

#include "platform/collision.h"
#include "platform/engine_lock.h"
#include "platform/game3d.h"

// Holds a pool of cameras and publishes one of them to global holders. ApplyCurrentCamera copies
// the camera chosen by g_CurrentCamera, derives the inverse matrix and the view frustum from it
// and passes the matrices to the device. The holders are copies, so a change to a camera shows
// only after the next apply. The lights are independent of the cameras: InitLights sets defaults
// and GetLightParameters packs the current state for the effects.
uint32_t g_CameraCount = 0;
Camera* g_Cameras = nullptr;
int32_t g_CurrentCamera = -1;

CMatrix g_ProjectionMatrix;
CMatrix g_ViewMatrix;
CMatrix g_ViewProjectionMatrix;
CMatrix g_InverseViewProjectionMatrix;
float g_CameraPosition[3] = {};
CMatrix g_MeshPoolMatrix;

D3DLIGHT9 g_Lights[4] = {};
uint8_t g_LightEnabled[4] = {};
float g_LightAmbient[4] = {};

bool InitCameraPool()
{
    if (g_CameraCount == 0) g_CameraCount = 32;
    {
        EngineLockGuard lock;
        // The nothrow form returns null on failure, which the test below turns into false.
        g_Cameras = new (std::nothrow) Camera[g_CameraCount];
    }
    if (!g_Cameras) return false;
    // Must follow the allocation, since ResetCamera does nothing without a pool.
    for (uint32_t i = 0; i < g_CameraCount; ++i) ResetCamera(i);
    g_ProjectionMatrix.Identity();
    g_ViewMatrix.Identity();
    g_ViewProjectionMatrix.Identity();
    g_InverseViewProjectionMatrix.Identity();
    return true;
}

void ResetCamera(uint32_t index)
{
    if (!g_Cameras || index >= g_CameraCount) return;
    Camera& c = g_Cameras[index];
    c.inUse = 0;
    c.refCount = 0;
    c.projection.Identity();
    c.view.Identity();
    c.viewProjection.Identity();
    std::memset(c.position, 0, sizeof c.position);
    c.style.Init();
}

void ReleaseCameraPool()
{
    if (!g_Cameras) return;
    for (uint32_t i = 0; i < g_CameraCount; ++i) {
        Camera& c = g_Cameras[i];
        if (!c.inUse) continue;
        // The test keeps the unsigned count from wrapping below 0. A camera still referenced is
        // not reset, but the array is deleted all the same.
        if (c.refCount > 0) --c.refCount;
        if (c.refCount == 0) ResetCamera(i);
    }
    EngineLockGuard lock;
    delete[] g_Cameras;
    // g_CurrentCamera keeps its index; the null pool is what makes ApplyCurrentCamera return
    // early.
    g_Cameras = nullptr;
}

void ApplyCurrentCamera()
{
    if (g_CurrentCamera < 0 || !g_Cameras || static_cast<uint32_t>(g_CurrentCamera) >= g_CameraCount) return;
    const Camera& c = g_Cameras[g_CurrentCamera];
    std::memcpy(g_CameraPosition, c.position, sizeof g_CameraPosition);
    g_ViewMatrix = c.view;
    g_ProjectionMatrix = c.projection;
    // The product is taken as stored, not computed here, so whoever changes view or projection
    // must update viewProjection too.
    g_ViewProjectionMatrix = c.viewProjection;
    const D3DXMATRIX viewProjection(g_ViewProjectionMatrix.Get());
    D3DXMATRIX inverse;
    // These are the corners of Direct3D clip space: x and y from -1 to 1, depth from 0 to 1.
    static const float kClipMin[3] = {-1.0f, -1.0f, 0.0f};
    static const float kClipMax[3] = {1.0f, 1.0f, 1.0f};
    if (D3DXMatrixInverse(&inverse, nullptr, &viewProjection)) {
        // Must be stored before the next call, because BuildViewFrustum reads the inverse from
        // this global.
        std::memcpy(g_InverseViewProjectionMatrix.Get(), &inverse.m[0][0], 16 * sizeof(float));
        BuildViewFrustum(kClipMin, kClipMax);
    } else {
        // No frustum can be made: the zero frustum keeps every box.
        std::memset(g_InverseViewProjectionMatrix.Get(), 0, 16 * sizeof(float));
        std::memset(g_FrustumCorners, 0, sizeof g_FrustumCorners);
        // A zero plane gives 0 for every point, and only negative values count as outside.
        std::memset(g_FrustumPlanes, 0, sizeof g_FrustumPlanes);
    }
    // Without a device the holders and the frustum are still updated.
    if (g_pDevice) {
        g_pDevice->SetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX*>(g_ViewMatrix.Get()));
        g_pDevice->SetTransform(D3DTS_PROJECTION, reinterpret_cast<const D3DMATRIX*>(g_ProjectionMatrix.Get()));
    }
}

bool InitLights()
{
    for (int i = 0; i < 4; ++i) {
        D3DLIGHT9& l = g_Lights[i];
        std::memset(&l, 0, sizeof l);
        l.Ambient = {1.0f, 1.0f, 1.0f, 0.0f};
        l.Range = 100.0f;
        // Direct3D divides by A0 + A1 * d + A2 * d * d, so at distance 10 the factor is 1 / (0.1 +
        // 1 + 10), about 0.09.
        l.Attenuation0 = l.Attenuation1 = l.Attenuation2 = 0.1f;
        g_LightEnabled[i] = 0;
    }
    return true;
}

void GetLightParameters(LightParameterBlock& block)
{
    // Clearing first leaves zeros in the slots of disabled lights, which the loop skips.
    std::memset(&block, 0, sizeof block);
    for (int i = 0; i < 4; ++i) {
        block.isUse[i] = g_LightEnabled[i];
        if (!g_LightEnabled[i]) continue;
        const D3DLIGHT9& l = g_Lights[i];
        block.isDirectional[i] = l.Type == D3DLIGHT_DIRECTIONAL ? 1 : 0;
        // Of the three attenuation terms only the linear one reaches the effects.
        block.attenuation[i] = l.Attenuation1;
        const float position[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
        const float direction[4] = {l.Direction.x, l.Direction.y, l.Direction.z, 1.0f};
        const float diffuse[4] = {l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, l.Diffuse.a};
        std::memcpy(block.position[i], position, sizeof position);
        std::memcpy(block.direction[i], direction, sizeof direction);
        std::memcpy(block.diffuse[i], diffuse, sizeof diffuse);
    }
    // Specular comes from light 0 even when that light is disabled, and ambient from
    // g_LightAmbient, not from the lights' own Ambient fields.
    const D3DLIGHT9& first = g_Lights[0];
    const float specular[4] = {first.Specular.r, first.Specular.g, first.Specular.b, first.Specular.a};
    std::memcpy(block.specular, specular, sizeof specular);
    std::memcpy(block.ambient, g_LightAmbient, sizeof block.ambient);
}
