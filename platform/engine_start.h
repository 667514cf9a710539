// The engine start sequence, the engine's manager globals and static locks,
// and the small texture wrappers that take the texture manager's lock.
#pragma once

#include <d3d9.h>
#include <d3d9_shim.h>

#include <cstdint>

#include "engine/ccriticalsection.h"

class CTexture;
class CTextureMgr;
class CSheetMgr;
class CSurfaceMgr;
class CPoint2DMgr;
class CPrimitive2DMgr;
class CPoint3DMgr;
class CLine2DMgr;
class CLine3DMgr;
class CPrimitive3DMgr;
class CSprite2DMgr;
class CSprite3DMgr;
class CFontSprite2DMgr;
class CFontSprite3DMgr;
class CModelMgr;

extern CSurfaceMgr* g_pSurfaceMgr;
extern CTextureMgr* g_pTextureMgr;
extern CSheetMgr* g_pSheetMgr;
extern CPoint2DMgr* g_pPoint2DMgr;
extern CPrimitive2DMgr* g_pPrimitive2DMgr;
extern CPoint3DMgr* g_pPoint3DMgr;
extern CLine2DMgr* g_pLine2DMgr;
extern CLine3DMgr* g_pLine3DMgr;
extern CPrimitive3DMgr* g_pPrimitive3DMgr;
extern CSprite2DMgr* g_pSprite2DMgr;
extern CSprite3DMgr* g_pSprite3DMgr;
extern CFontSprite2DMgr* g_pFontSprite2DMgr;
extern CFontSprite3DMgr* g_pFontSprite3DMgr;
extern CModelMgr* g_pModelMgr;  // no lock of its own

// The locks of the program (g_EngineLock lives in platform/engine_lock.h).
extern CCriticalSection g_TextureMgrLock;
extern CCriticalSection g_SurfaceMgrLock;
extern CCriticalSection g_Sprite2DMgrLock;
extern CCriticalSection g_Sprite3DMgrLock;
extern CCriticalSection g_Primitive2DMgrLock;
extern CCriticalSection g_Primitive3DMgrLock;
extern CCriticalSection g_Line2DMgrLock;
extern CCriticalSection g_Line3DMgrLock;
extern CCriticalSection g_Point2DMgrLock;
extern CCriticalSection g_Point3DMgrLock;
extern CCriticalSection g_GdiFontLock;
extern CCriticalSection g_ShaderListLock;
extern CCriticalSection g_SeedLock;
extern CCriticalSection g_GridMeshLock;

// The start-up random generator (MT19937 state), seeded at step 25.
struct StartupRandom {
    uint32_t state[624];
    uint32_t index;
};
extern StartupRandom g_StartupRandom;

// True when every step ran; a failing step ends the sequence with false.
bool StartEngine();
// Set when the last StartEngine stopped at a failure (the game then ends
// with exit code 1).
extern bool g_EngineStartFailed;
bool CreateSurfaceMgr();
bool CreateTextureMgr();
bool CreateSheetMgr();
bool CreateFontMgr();
bool CreatePoint2DMgr();
bool CreatePrimitive2DMgr();
bool CreatePoint3DMgr();
bool CreateLine2DMgr();
bool CreateLine3DMgr();
bool CreatePrimitive3DMgr();
bool CreateSprite2DMgr();
bool CreateSprite3DMgr();
bool CreateFontSprite2DMgr();
bool CreateFontSprite3DMgr();
bool CreateModelMgr();
// Deletes the model manager and the models still listed (shutdown step 4).
void ReleaseModelMgr();
void SeedStartupRandom(uint32_t seed);
// Destroys the managers this sequence created (and any shader still listed),
// in the order of the shutdown.
void ReleaseEngineManagers();

void ReleaseTexture(CTexture* texture);
CTexture* CreateTextureFromFile(const char* file, uint32_t formatKind, D3DCOLOR colorKey);
CTexture* CreateTextureFromMemory(const void* data, uint32_t size, uint32_t formatKind, uint32_t ignored,
                                  bool defaultPool);
// A 32-bit picture handed over band by band (CTexture::CreateFromBands).
CTexture* CreateTextureFromBands(shim::d3d9::PictureBands& bands, uint32_t formatKind);
