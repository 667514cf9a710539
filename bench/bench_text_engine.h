// The benchmarks' text engine: the OpenGL device on SDL's offscreen driver,
// the engine managers the text pass needs, the draw link and the demo data's
// bitmap fonts, in a demo folder built from this checkout.
#pragma once

#include <string>

// The demo data built and entered, the device and fonts up; false with the
// reason (no OpenGL here, no demo data). `gl` false takes the null device,
// for benchmarks that measure the game's CPU work without drawing.
bool bench_text_engine_start(std::string& error, bool gl = true);
// Frees what the start made, text objects and sprites included.
void bench_text_engine_stop();
