// Engine scenes for engine_shot and the golden tests: the engine started
// without the game (device, the managers the scenes use, the camera pool),
// and named scenes drawn through the engine's own drawables.
#pragma once

#include <string>

class CPrimitive3D;
class CPoint3D;
class CLine3D;
class CLine2D;

// Starts the device on the chosen back end (SetBackend before) with a
// w x h back buffer, the drawable managers and the camera pool; false with
// a reason when something fails.
bool engine_scene_open(int w, int h, std::string& error);
void engine_scene_close();

// The scene "prim3d": a camera from a filled record, triangles and points
// under a turned world style, three 3D axis lines, and 2D lines through a
// clipping rectangle (one passing beside a corner, which is dropped).
struct prim3d_scene {
    CPrimitive3D* triangles = nullptr;
    CPoint3D* points = nullptr;
    CLine3D* axes = nullptr;
    CLine2D* lines = nullptr;
};
// Creates the drawables, fills and applies camera 0, pushes everything.
bool prim3d_make(prim3d_scene& scene, std::string& error);
// One frame: clear, the scene's states, every Render, present. Draws what
// was pushed last; no push here.
void prim3d_draw(prim3d_scene& scene);
void prim3d_free(prim3d_scene& scene);

// The names engine_shot knows.
bool engine_scene_known(const std::string& name);
// Opens nothing: draws the named scene once into the open engine.
bool engine_scene_draw(const std::string& name, std::string& error);
