// The engine start sequence: the device, the engine managers, the optional
// services, the main micro-thread, the start-up random generator and the
// frame stamp; the static locks; the texture wrappers of the application.
#include "platform/engine_start.h"

#include "d3d9_shim.h"

#include <ctime>

#include "engine/cfontmgr.h"
#include "engine/cfontsheet.h"
#include "engine/cline2d.h"
#include "engine/cline3d.h"
#include "engine/cprimitive2d.h"
#include "engine/cprimitive3d.h"
#include "engine/csprite2d.h"
#include "engine/csheet.h"
#include "engine/csprite3d.h"
#include "engine/cmodel.h"
#include "engine/csurfacemgr.h"
#include "engine/ctexturemgr.h"
#include "platform/core_shader_fx.h"
#include "platform/engine_lock.h"
#include "platform/game3d.h"
#include "platform/game_quad.h"
#include "platform/game_input.h"
#include "platform/game_sound.h"
#include "platform/log.h"
#include "platform/micro_thread.h"
#include "platform/startup.h"
#include "platform/window_proc.h"

// Brings the engine up in a fixed order and takes it down again. StartEngine runs the numbered
// steps: first the device, then one manager per global below, each built on g_pDevice, then sound,
// input, the 2D defaults, the main micro-thread, the random seed and the frame stamps.
// ReleaseEngineManagers empties the same globals and deletes the listed shaders in between. The
// texture wrappers at the end reach the texture manager under its lock and cope with its absence.
CSurfaceMgr* g_pSurfaceMgr = nullptr;
CTextureMgr* g_pTextureMgr = nullptr;
CSheetMgr* g_pSheetMgr = nullptr;
CPoint2DMgr* g_pPoint2DMgr = nullptr;
CPrimitive2DMgr* g_pPrimitive2DMgr = nullptr;
CPoint3DMgr* g_pPoint3DMgr = nullptr;
CLine2DMgr* g_pLine2DMgr = nullptr;
CLine3DMgr* g_pLine3DMgr = nullptr;
CPrimitive3DMgr* g_pPrimitive3DMgr = nullptr;
CSprite2DMgr* g_pSprite2DMgr = nullptr;
CSprite3DMgr* g_pSprite3DMgr = nullptr;
CFontSprite2DMgr* g_pFontSprite2DMgr = nullptr;
CFontSprite3DMgr* g_pFontSprite3DMgr = nullptr;
CModelMgr* g_pModelMgr = nullptr;

// Priority 102 constructs these locks after g_EngineLock, which has 101, and before static objects
// without a priority, so constructors of the latter may already take them.
__attribute__((init_priority(102))) CCriticalSection g_TextureMgrLock;
__attribute__((init_priority(102))) CCriticalSection g_SurfaceMgrLock;
__attribute__((init_priority(102))) CCriticalSection g_Sprite2DMgrLock;
__attribute__((init_priority(102))) CCriticalSection g_Sprite3DMgrLock;
__attribute__((init_priority(102))) CCriticalSection g_Primitive2DMgrLock;
__attribute__((init_priority(102))) CCriticalSection g_Primitive3DMgrLock;
__attribute__((init_priority(102))) CCriticalSection g_Line2DMgrLock;
__attribute__((init_priority(102))) CCriticalSection g_Line3DMgrLock;
__attribute__((init_priority(102))) CCriticalSection g_Point2DMgrLock;
__attribute__((init_priority(102))) CCriticalSection g_Point3DMgrLock;
__attribute__((init_priority(102))) CCriticalSection g_GdiFontLock;
__attribute__((init_priority(102))) CCriticalSection g_ShaderListLock;
__attribute__((init_priority(102))) CCriticalSection g_SeedLock;
__attribute__((init_priority(102))) CCriticalSection g_GridMeshLock;

// All zero, index included, until SeedStartupRandom fills it.
StartupRandom g_StartupRandom = {};

namespace {

// Fails without a device, leaving the global null, so Game3D::Start has to come first. The old
// pointer is overwritten without a delete; call this only while the global is empty.
template <typename Mgr>
bool create_manager(Mgr*& global)
{
    global = g_pDevice ? new Mgr(g_pDevice) : nullptr;
    return global != nullptr;
}

// Deleting null does nothing and the global is cleared afterwards, so a second call, or one for a
// manager that was never created, is harmless.
template <typename Mgr>
void destroy_manager(Mgr*& global)
{
    delete global;
    global = nullptr;
}

}  // namespace

bool CreateSurfaceMgr() { return create_manager(g_pSurfaceMgr); }

bool CreateTextureMgr()
{
    // The offset is written through the new manager, so a failed creation must return first.
    if (!create_manager(g_pTextureMgr)) return false;
    g_pTextureMgr->texelOffset = 0.0f;
    return true;
}

bool CreateSheetMgr() { return create_manager(g_pSheetMgr); }
bool CreateFontMgr() { return create_manager(g_pFontMgr); }
bool CreatePoint2DMgr() { return create_manager(g_pPoint2DMgr); }
bool CreatePrimitive2DMgr() { return create_manager(g_pPrimitive2DMgr); }
bool CreatePoint3DMgr() { return create_manager(g_pPoint3DMgr); }
bool CreateLine2DMgr() { return create_manager(g_pLine2DMgr); }
bool CreateLine3DMgr() { return create_manager(g_pLine3DMgr); }
bool CreatePrimitive3DMgr() { return create_manager(g_pPrimitive3DMgr); }
bool CreateSprite2DMgr() { return create_manager(g_pSprite2DMgr); }
bool CreateSprite3DMgr() { return create_manager(g_pSprite3DMgr); }
bool CreateFontSprite2DMgr() { return create_manager(g_pFontSprite2DMgr); }
bool CreateFontSprite3DMgr() { return create_manager(g_pFontSprite3DMgr); }
bool CreateModelMgr() { return create_manager(g_pModelMgr); }
void ReleaseModelMgr() { destroy_manager(g_pModelMgr); }

// Roughly the creation order backwards, with the surface manager, the first one made, going last.
// It also serves after a start that stopped halfway, since the globals not reached are still null.
// CoreShaderFx::DeleteAll ignores reference counts, so no shader pointer may be used after it.
void ReleaseEngineManagers()
{
    destroy_manager(g_pModelMgr);  // gone already after a full shutdown
    destroy_manager(g_pSprite3DMgr);
    destroy_manager(g_pPoint2DMgr);
    destroy_manager(g_pPoint3DMgr);
    destroy_manager(g_pLine2DMgr);
    destroy_manager(g_pLine3DMgr);
    destroy_manager(g_pPrimitive3DMgr);
    CoreShaderFx::DeleteAll();
    destroy_manager(g_pFontSprite3DMgr);
    destroy_manager(g_pFontSprite2DMgr);
    destroy_manager(g_pFontMgr);
    destroy_manager(g_pSprite2DMgr);
    destroy_manager(g_pPrimitive2DMgr);
    destroy_manager(g_pSheetMgr);
    destroy_manager(g_pTextureMgr);
    destroy_manager(g_pSurfaceMgr);
}

void SeedStartupRandom(uint32_t seed)
{
    // Held for the whole fill, so another holder of g_SeedLock cannot see a half-written state.
    CriticalSectionGuard guard(g_SeedLock);
    g_StartupRandom.state[0] = seed;
    for (uint32_t i = 1; i < 624; ++i) {
        const uint32_t prev = g_StartupRandom.state[i - 1];
        // The MT19937 seeding recurrence, wrapping modulo 2^32. Seed 1 gives state[1] = 1812433253
        // * (1 ^ 0) + 1 = 1812433254.
        g_StartupRandom.state[i] = 1812433253u * (prev ^ (prev >> 30)) + i;
    }
    // One past the last word: in MT19937 this marks the block as used up, so a new block is
    // generated before the first number is drawn.
    g_StartupRandom.index = 624;
}

bool g_EngineStartFailed = false;

static bool StartEngineSteps();

// Wraps the steps so that whichever return ends them, the flag is set in one place. A later
// successful start clears it again.
bool StartEngine()
{
    const bool ok = StartEngineSteps();
    g_EngineStartFailed = !ok;
    return ok;
}

// Each START line is logged before its step, so the last one in the log names the step that
// stopped: ending at START 7 means CreateFontMgr failed. A failure returns at once and undoes
// nothing; the managers made so far stay in their globals.
static bool StartEngineSteps()
{
    LogTxtPrintf("START 1\n");
    // Set before the first step, so it stays true even when the start fails.
    g_EngineStarted = true;
    g_ElapsedSeconds = 0;
    if (!Game3D::Start()) {
        ErrorBox(MB_ICONERROR, "ERROR", "ＤＩＲＥＣＴ３Ｄの起動に失敗しました");
        return false;
    }
    // The in-memory device keeps a copy of every draw and state change for
    // the device's own tests; the program never reads them, and a headless
    // run would grow by that copy every frame. What the start recorded goes.
    shim::d3d9::SetRecording(g_pDevice, false);
    shim::d3d9::ClearRecords(g_pDevice);
    LogTxtPrintf("START 2\n");
    if (!CreateSurfaceMgr()) return false;
    LogTxtPrintf("START 3\n");
    if (!CreateTextureMgr()) return false;
    LogTxtPrintf("START 4\n");
    if (!CreateSheetMgr()) return false;
    LogTxtPrintf("START 5\n");
    if (!Game::Init()) return false;
    LogTxtPrintf("START 6\n");
    if (!CreateFontMgr()) return false;
    LogTxtPrintf("START 7\n");
    if (!CreatePoint2DMgr()) return false;
    LogTxtPrintf("START 8\n");
    if (!CreatePoint3DMgr()) return false;
    LogTxtPrintf("START 9\n");
    if (!CreateLine2DMgr()) return false;
    LogTxtPrintf("START 10\n");
    if (!CreateLine3DMgr()) return false;
    LogTxtPrintf("START 11\n");
    if (!CreatePrimitive2DMgr()) return false;
    LogTxtPrintf("START 12\n");
    if (!CreatePrimitive3DMgr()) return false;
    LogTxtPrintf("START 13\n");
    if (!CreateSprite2DMgr()) return false;
    LogTxtPrintf("START 14\n");
    if (!CreateSprite3DMgr()) return false;
    LogTxtPrintf("START 15\n");
    if (!CreateFontSprite2DMgr()) return false;
    LogTxtPrintf("START 16\n");
    if (!CreateFontSprite3DMgr()) return false;
    LogTxtPrintf("START 17\n");
    if (!CreateModelMgr()) return false;
    // Step 18: the media service has no module in this program.
    LogTxtPrintf("START 18\n");
    LogTxtPrintf("START 19\n");
    // The result is not looked at: the start goes on whatever Init reports, unlike input below.
    if (g_SubsystemFlags & SUBSYS_SOUND) GameSound::Init();
    // Step 20: the music service has no module in this program.
    LogTxtPrintf("START 20\n");
    LogTxtPrintf("START 21\n");
    // With the flag clear, Init is not called and the step passes.
    if ((g_SubsystemFlags & SUBSYS_INPUT) && !GameInput::Init()) return false;
    LogTxtPrintf("START 22\n");
    // The managers are known to exist here, since a failed creation has already returned.
    CPrimitive2DBaseMgr* const flat[] = {g_pPrimitive2DMgr, g_pSprite2DMgr, g_pLine2DMgr, g_pPoint2DMgr};
    // The middle of the screen, converted before halving so an odd size keeps its half: a width of
    // 1025 gives 512.5.
    const float cx = static_cast<float>(g_ScreenWidth) * 0.5f, cy = static_cast<float>(g_ScreenHeight) * 0.5f;
    for (CPrimitive2DBaseMgr* m : flat) m->SetScaling(false, cx, cy, 1.0f);
    for (CPrimitive2DBaseMgr* m : flat) m->SetPerspective(false, cx, cy, 100.0f);
    LogTxtPrintf("START 23\n");
    HtmlLogHeading("アプリケーション開始");
    HtmlLogBreak();
    LogTxtPrintf("START 24\n");
    MicroThread::StartMain();
    LogTxtPrintf("START 25\n");
    // Multiplied in 64 bits, then cut to the low 32: time 1700000000 and tick 1000 give
    // 1700000000000, which leaves the seed 3487918080.
    SeedStartupRandom(static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)) * timeGetTime()));
    LogTxtPrintf("START 26\n");
    // One reading feeds both stamps, so they start equal, and it comes last so the time spent on
    // the steps above lies before it.
    g_LastFrameStamp = g_SecondStart = QueryCounter();
    LogTxtPrintf("START 27\n");
    return true;
}

// Null is accepted. The reference is given back under the manager's lock, as the creating wrappers
// below also hold it.
void ReleaseTexture(CTexture* texture)
{
    CriticalSectionGuard guard(g_TextureMgrLock);
    if (texture) texture->Release();
}

// The manager pointer is tested under the lock; before CreateTextureMgr or after
// ReleaseEngineManagers the result is null.
CTexture* CreateTextureFromFile(const char* file, uint32_t formatKind, D3DCOLOR colorKey)
{
    CriticalSectionGuard guard(g_TextureMgrLock);
    return g_pTextureMgr ? g_pTextureMgr->CreateFromFile(file, formatKind, colorKey) : nullptr;
}

// The unnamed argument is dropped and the manager receives 0 in its place, so a caller's value
// there has no effect.
CTexture* CreateTextureFromMemory(const void* data, uint32_t size, uint32_t formatKind, uint32_t, bool defaultPool)
{
    CriticalSectionGuard guard(g_TextureMgrLock);
    return g_pTextureMgr ? g_pTextureMgr->CreateFromMemory(data, size, formatKind, 0, defaultPool) : nullptr;
}

// The lock is held until the manager's call returns, so other users of g_TextureMgrLock wait for
// the whole picture.
CTexture* CreateTextureFromBands(shim::d3d9::PictureBands& bands, uint32_t formatKind)
{
    CriticalSectionGuard guard(g_TextureMgrLock);
    return g_pTextureMgr ? g_pTextureMgr->CreateFromBands(bands, formatKind) : nullptr;
}
