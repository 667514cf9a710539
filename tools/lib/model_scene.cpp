// The engine scene "model": X-file models through CoreModelEx, framed by a
// camera, lit by one directional light, drawn with a depth surface.
#include "tools/lib/model_scene.h"

#include "engine/cbasemesh.h"
#include "engine/cmaterial.h"
#include "engine/cmodel.h"
#include "engine/csurface.h"
#include "engine/csurfacemgr.h"
#include "platform/anim_key.h"
#include "platform/camera.h"
#include "platform/engine_start.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/startup.h"
#include "tools/lib/engine_scenes.h"

#include <d3dx9xof.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// True only while the key-track pool is one that model_open made, so that model_close leaves a
// pool made elsewhere alone.
bool g_OwnKeyPool = false;

// Returns a model the caller must release, or null with the reason in error.
CModel* load(const std::string& path, uint32_t mode, std::string& error)
{
    // Textures are looked up beside the file.
    const size_t slash = path.find_last_of('/');
    // The folder keeps its slash: "a/b/cube.x" splits into "a/b/" and "cube.x". A path without a
    // slash has an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // The base path is global, so it is set for this one load and emptied right after it, before
    // the result is tested. Otherwise a failed load would leave later lookups in this folder.
    SetFileBasePath(folder.c_str());
    CModel* model = CoreModelEx::CreateFromFile(file.c_str(), 2, 0, FORMAT_KIND_TEXTURE32, 0);
    SetFileBasePath("");
    if (!model) {
        // What the X-file reader found wrong (a compressed file's damaged
        // block, a parse fault with its offset), when it got that far.
        const char* why = std::ifstream(path, std::ios::binary) ? shim::xfile::LastError() : "it cannot be read";
        // Opening the file again separates an unreadable path from a reader fault. The reader's
        // text may be null or empty, and then only the general message is given.
        error = "\"" + path + "\" could not be loaded as a model";
        if (why && *why)
            error += std::string(": ") + why;
        return nullptr;
    }
    model->SetShaderMode(mode, -1);
    // Depth test and write on in every material.
    model->SetMaterialUseRenderStates(1, -1, 0);
    model->SetMaterialZEnable(1, -1, 0);
    model->SetMaterialZWrite(1, -1, 0);
    return model;
}

// Puts a model at its item's place and time. The bounds and the drawing both go through here, so
// the camera frames the same pose that is drawn.
void pose(const model_scene::item& it)
{
    CMatrix world;
    world.Identity();
    // Row 3 of the matrix holds the translation, the Direct3D row-vector layout.
    world.At(3, 0) = it.position[0];
    world.At(3, 1) = it.position[1];
    world.At(3, 2) = it.position[2];
    // The keys are applied before the matrices are updated, so that the world matrices are worked
    // out from the new pose.
    it.model->Animate(it.time, it.time, 0);
    it.model->UpdateMatrix(&world);
}

// The world-space box around every posed mesh of the scene.
void bounds(model_scene& scene, float lo[3], float hi[3])
{
    // The box starts inside out, so the first corner replaces both limits on each axis.
    for (int k = 0; k < 3; ++k) {
        lo[k] = 1e30f;
        hi[k] = -1e30f;
    }
    for (const model_scene::item& it : scene.items) {
        pose(it);
        for (uint32_t m = 0; m < it.model->GetMeshCount(); ++m) {
            float box[48];
            it.model->meshes[m]->GetBoundingBox(nullptr, nullptr, box);
            // Eight corners of three floats are read, the first 24 values of the array.
            for (int c = 0; c < 8; ++c)
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], box[c * 3 + k]);
                    hi[k] = std::max(hi[k], box[c * 3 + k]);
                }
        }
    }
    // Still inside out means that no mesh was measured. A cube from -1 to 1 stands in, which keeps
    // the radius and the camera distance above zero.
    if (lo[0] > hi[0])
        for (int k = 0; k < 3; ++k)
            lo[k] = -1, hi[k] = 1;
}

// Needs the items already in the scene, since the camera is fitted to their bounds. It sets global
// camera, light and fog state, so the scene finished last decides the view.
bool finish(model_scene& scene, std::string& error)
{
    scene.depth = g_pSurfaceMgr->CreateDepthStencil(static_cast<uint32_t>(g_ScreenWidth),
                                                    static_cast<uint32_t>(g_ScreenHeight), FORMAT_KIND_DEPTH16);
    if (!scene.depth) {
        error = "no depth surface";
        return false;
    }
    float lo[3], hi[3];
    bounds(scene, lo, hi);
    const float centre[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    float radius = 0;
    for (int k = 0; k < 3; ++k)
        radius += (hi[k] - lo[k]) * (hi[k] - lo[k]) / 4;
    // Half the box diagonal, the radius of a sphere around the box. A 2 x 2 x 2 box adds 1 per
    // axis and gives about 1.73.
    radius = std::sqrt(radius);
    const float aspect = static_cast<float>(g_ScreenWidth) / static_cast<float>(g_ScreenHeight);
    const float fov = 0.8f;
    // Far enough for the sphere to fit inside the view angle, plus 5 percent. A picture taller
    // than wide narrows the angle by its aspect. For radius 1 and an aspect of 1 or more: 1 /
    // sin(0.4) * 1.05, about 2.70.
    const float distance = radius / std::sin(fov / 2 * std::min(1.0f, aspect)) * 1.05f;
    // Its length is about 1, so the eye ends up very nearly at the computed distance without
    // normalizing.
    const float direction[3] = {0.35f, 0.45f, -0.82f};
    const float eye[3] = {centre[0] + direction[0] * distance, centre[1] + direction[1] * distance,
                          centre[2] + direction[2] * distance};
    // The near and far planes scale with the distance, so small and large models keep the same
    // depth ratio of 1 to 80.
    engine_scene_look_at(g_Cameras[0], eye, centre, fov, aspect, distance * 0.05f, distance * 4);
    g_CurrentCamera = 0;
    ApplyCurrentCamera();
    // One white directional light from above, left and front.
    D3DLIGHT9& light = g_Lights[0];
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0.4f, -0.6f, 0.7f};
    g_LightEnabled[0] = 1;
    // The light switches are global, and one left on by another scene would change the picture.
    for (int i = 1; i < 4; ++i)
        g_LightEnabled[i] = 0;
    const float ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    std::memcpy(g_LightAmbient, ambient, sizeof ambient);
    g_FogNear = 0;
    g_FogFar = distance * 4;
    return true;
}

}  // namespace

// May be called when the manager or the pool already exists; it creates only what is absent.
bool model_open(std::string& error)
{
    if (!g_pModelMgr && !CreateModelMgr()) {
        error = "the model manager did not start";
        return false;
    }
    if (!g_AnimKeyTracks) {
        if (!InitAnimKeyPool()) {
            error = "no key-track pool";
            return false;
        }
        g_OwnKeyPool = true;
    }
    return true;
}

void model_close()
{
    ReleaseModelMgr();
    if (g_OwnKeyPool)
        ReleaseAnimKeyPool();
    // Reset so that a second close does not release the pool again.
    g_OwnKeyPool = false;
}

bool model_make_file(model_scene& scene, const std::string& path, float time, uint32_t mode, std::string& error)
{
    model_scene::item it;
    it.model = load(path, mode, error);
    if (!it.model)
        return false;
    it.time = time;
    // Stored before finish can fail, so the scene owns the model either way and model_free
    // releases it.
    scene.items.push_back(it);
    return finish(scene, error);
}

bool model_make_reviewed(model_scene& scene, const std::string& dir, std::string& error)
{
    const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    model_scene::item cube, bent, straight;
    cube.model = load(base + "cube.x", 0, error);
    // Each load runs only when the one before it succeeded, so error keeps the message of the
    // first failure.
    straight.model = cube.model ? load(base + "skinned.x", 2, error) : nullptr;
    bent.model = straight.model ? load(base + "skinned.x", 2, error) : nullptr;
    // What did load goes into the scene even when a later load failed, so model_free can release
    // it. On success the order is cube, straight, bent, which the indexes below depend on.
    for (CModel* m : {cube.model, straight.model, bent.model})
        if (m)
            scene.items.push_back({m, 0, {0, 0, 0}});
    if (!bent.model)
        return false;
    scene.items[0].position[0] = -2.6f;
    scene.items[0].position[1] = 1.0f;
    scene.items[1].position[0] = 0.0f;
    scene.items[2].position[0] = 2.2f;
    // The last item is posed at the end of animation 0, while the other copy of the same file
    // stays at time 0.
    scene.items[2].time = static_cast<float>(bent.model->GetAnimationLength(0));
    return finish(scene, error);
}

uint32_t model_draw(model_scene& scene)
{
    IDirect3DSurface9* depth = nullptr;
    scene.depth->GetSurface(&depth);
    g_pDevice->SetDepthStencilSurface(depth);
    // GetSurface added a reference. The device holds its own once the surface is set, so this one
    // can go.
    if (depth)
        depth->Release();
    // Depth is cleared to 1.0, the farthest value, which lets the first surface drawn pass the
    // less-or-equal test.
    g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202830, 1.0f, 0);
    g_pDevice->BeginScene();
    Game3D::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Game3D::SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    ApplyCurrentCamera();
    uint32_t triangles = 0;
    for (const model_scene::item& it : scene.items) {
        // Posed again for every draw, so a time or position changed in an item shows in the next
        // picture, though the camera stays where finish put it.
        pose(it);
        triangles += it.model->Render();
    }
    g_pDevice->EndScene();
    Game3D::Present();
    return triangles;
}

// Also works on a scene whose making failed halfway, as the null tests cover a missing device or
// depth surface.
void model_free(model_scene& scene)
{
    for (model_scene::item& it : scene.items)
        if (it.model)
            it.model->Release();
    scene.items.clear();
    // The depth surface is taken off the device before the scene gives up its own reference.
    if (g_pDevice)
        g_pDevice->SetDepthStencilSurface(nullptr);
    if (scene.depth)
        scene.depth->Release();
    scene.depth = nullptr;
}
