// The benchmarks' text engine: the OpenGL device on SDL's offscreen driver,
// the engine managers the text pass needs, the draw link and the demo data's
// bitmap fonts, in a demo folder built from this checkout.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

// The demo data built and entered, the device and fonts up; false with the
// reason (no OpenGL here, no demo data). `gl` false takes the null device,
// for benchmarks that measure the game's CPU work without drawing.
bool bench_text_engine_start(std::string& error, bool gl = true);
// Frees what the start made, text objects and sprites included.
void bench_text_engine_stop();

// The start of the screens' frame benchmarks (menus, camp, table): llvmpipe
// held to two threads, the text engine on OpenGL and the demo master file
// loaded; false with the reason.
bool bench_screen_engine_start(std::string& error);
// Unloads the master file and stops the text engine.
void bench_screen_engine_stop();

// The device alone, as the text engine starts it: a back buffer of w x h
// (the virtual screen 1280 x 720), the engine managers, the quad buffer (or,
// with `quad_effect`, the quad effect built from the project's own effect
// text), the draw link to the engine and the sprite and texture pools
// cleared; false with the reason, nothing left up.
bool bench_device_start(int w, int h, bool gl, std::string& error, bool quad_effect = false);
// Releases what bench_device_start made (the pools are the caller's).
void bench_device_stop();

// The engine scene of the engine benchmarks opened on the OpenGL back end
// with a 1280 x 720 back buffer (SDL's offscreen driver unless
// SDL_VIDEODRIVER names another); false, with the benchmark marked skipped,
// when there is no device.
bool bench_engine_scene_open(benchmark::State& state);
void bench_engine_scene_close();

// The sprite pass, the fade and the present of one frame, as the main loop
// draws them.
void bench_sprite_pass_present();
