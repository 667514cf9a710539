// The engine scene "model": models loaded from X files through the model
// manager, posed and drawn with their generated effects under camera 0, a
// depth surface and one directional light. engine_shot draws one file; the
// golden test draws the reviewed composition of the samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CModel;
class CSurface;

struct model_scene {
    struct item {
        CModel* model = nullptr;
        float time = 0;
        float position[3] = {0, 0, 0};
    };
    std::vector<item> items;
    CSurface* depth = nullptr;
};

// Starts what models need in an open engine scene (the model manager and
// the key-track pool); model_close gives it back.
bool model_open(std::string& error);
void model_close();
// One model from a file (its textures looked up beside it) in shader mode
// `mode`, posed at `time` (milliseconds of animation set 0), the camera
// framing it.
bool model_make_file(model_scene& scene, const std::string& path, float time, uint32_t mode, std::string& error);
// The reviewed composition: the cube in mode 0 on the left, the skinned
// sample at time 0 in the middle and at its end on the right in mode 2, read
// from the samples mkxfile writes into `dir`.
bool model_make_reviewed(model_scene& scene, const std::string& dir, std::string& error);
// One frame: clear (colour and depth), pose, UpdateMatrix, Render, present.
// Answers the triangles drawn.
uint32_t model_draw(model_scene& scene);
void model_free(model_scene& scene);
