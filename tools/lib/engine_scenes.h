// Engine scenes for engine_shot and the golden tests: the engine started
// without the game (device, the managers the scenes use, the camera pool),
// and named scenes drawn through the engine's own drawables.
#pragma once

#include <string>

class CPrimitive3D;
class CPoint3D;
class CLine3D;
class CLine2D;
class CTexture;
class CSheet;
class CSprite2D;
class CSprite3D;
class CFont;
class CFontSprite2D;
class CFontSprite3D;
struct Camera;

// Starts the device on the chosen back end (SetBackend before) with a
// w x h back buffer, the drawable managers and the camera pool; false with
// a reason when something fails.
bool engine_scene_open(int w, int h, std::string& error);
void engine_scene_close();
// Fills a camera looking from `eye` at `at` (up is +y), a perspective of
// vertical angle fovY (radians), and marks it in use.
void engine_scene_look_at(Camera& camera, const float eye[3], const float at[3], float fovY, float aspect, float zn,
                          float zf);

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

// The scene "sprites": a sheet of a generated 300 x 100 picture, 2D
// sprites (a quad, a turned quad, a ring) and 3D sprites (a quad, a ring,
// a band) under camera 0, all from one generated 64 x 64 texture.
struct sprites_scene {
    CTexture* texture = nullptr;
    CSheet* sheet = nullptr;
    CSprite2D* flat = nullptr;
    CSprite3D* world = nullptr;
};
bool sprites_make(sprites_scene& scene, std::string& error);
// One frame; draws what was pushed last (the sheet is drawn anew).
void sprites_draw(sprites_scene& scene);
void sprites_free(sprites_scene& scene);

// The scene "text": 2D text sprites (fixed and proportional) and a 3D text
// sprite under camera 0, on "ＭＳ ゴシック" at 24 pixels.
struct text_scene {
    CFont* font = nullptr;
    CFontSprite2D* flat = nullptr;
    CFontSprite3D* world = nullptr;
};
bool text_make(text_scene& scene, std::string& error);
void text_draw(text_scene& scene);
void text_free(text_scene& scene);

// The names engine_shot knows.
bool engine_scene_known(const std::string& name);
// Opens nothing: draws the named scene once into the open engine.
bool engine_scene_draw(const std::string& name, std::string& error);
