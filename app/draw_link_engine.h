// Points the screen services' engine link at the engine: the texture
// manager, Game3D's state caches and the device (called once the engine has
// started).
#pragma once

void draw_link_connect_engine();
