// d3dx9.h: our stand-in for the D3DX 9 declarations the game uses. Each family
// has its own header; this one gathers them.
#pragma once

#include "d3d9.h"
#include "d3dx9tex.h"
