// Game3D: the platform's Direct3D 9 object, a set of module functions and
// globals: start-up and the adapter report, device creation and its default
// state, the render-state caches, presentation and lost-device recovery,
// format choice, render targets, back-buffer access and the error texts.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <cstdint>

#include "platform/game3d_entry.h"
#include "platform/records.h"

class CTexture;

// The capability digest of a D3DCAPS9, stored in the system file.
struct DeviceCapsDigest {
    uint8_t pureDevice;          // 0x00
    uint8_t hwTransformLight;    // 0x01
    uint8_t hwRasterization;     // 0x02
    uint8_t pad0;
    uint32_t deviceType;         // 0x04
    uint8_t minfAnisotropic;     // 0x08
    uint8_t magfAnisotropic;
    uint8_t dither;
    uint8_t depthBias;
    uint8_t wBuffer;
    uint8_t autoGenMipmap;       // 0x0D
    uint8_t zCompare[8];         // 0x0E ALWAYS EQUAL GREATER GREATEREQUAL LESS LESSEQUAL NEVER NOTEQUAL
    uint8_t srcBlend[14];        // 0x16
    uint8_t destBlend[14];       // 0x24
    uint8_t cubeMap;             // 0x32
    uint8_t mipMap;
    uint8_t perspective;
    uint8_t pow2;
    uint8_t squareOnly;          // 0x36
    uint8_t address[6];          // 0x37 BORDER CLAMP INDEPENDENTUV MIRROR MIRRORONCE WRAP
    uint8_t pad1[3];             // 0x3D
    uint32_t maxAnisotropy;      // 0x40
    uint32_t maxTextureWidth;
    uint32_t maxTextureHeight;
    uint32_t maxTextureRepeat;
    uint32_t maxTextureAspectRatio;
    uint8_t stencil[9];          // 0x54
    uint8_t magFilter[5];        // 0x5D POINT LINEAR ANISOTROPIC PYRAMIDALQUAD GAUSSIANQUAD
    uint8_t minFilter[5];        // 0x62
    uint8_t mipFilter[2];        // 0x67 POINT LINEAR
    uint8_t stretchRect[4];      // 0x69 MINFPOINT MAGFPOINT MINFLINEAR MAGFLINEAR
    uint8_t pad2[3];             // 0x6D
    float maxVertexW;            // 0x70
    float guardBand[4];          // 0x74 left top right bottom
    float maxPointSize;          // 0x84
    uint32_t maxPrimitiveCount;  // 0x88
    uint32_t maxVertexIndex;
    uint32_t maxTextureBlendStages;
    uint32_t maxSimultaneousTextures;
    uint32_t maxActiveLights;
    uint32_t maxVertexBlendMatrices;
    uint32_t maxVertexBlendMatrixIndex;
    uint32_t vertexShaderVersion;  // 0xA4
    uint32_t pixelShaderVersion;
    uint32_t maxVertexShaderConst;
    uint32_t dynamicFlowControlDepth;
    uint32_t staticFlowControlDepth;  // 0xB4
};
TAV_RECORD(DeviceCapsDigest, 184);
TAV_OFFSET(DeviceCapsDigest, zCompare, 0x0E);
TAV_OFFSET(DeviceCapsDigest, address, 0x37);
TAV_OFFSET(DeviceCapsDigest, maxAnisotropy, 0x40);
TAV_OFFSET(DeviceCapsDigest, stencil, 0x54);
TAV_OFFSET(DeviceCapsDigest, stretchRect, 0x69);
TAV_OFFSET(DeviceCapsDigest, maxVertexW, 0x70);
TAV_OFFSET(DeviceCapsDigest, maxPrimitiveCount, 0x88);
TAV_OFFSET(DeviceCapsDigest, vertexShaderVersion, 0xA4);
TAV_OFFSET(DeviceCapsDigest, staticFlowControlDepth, 0xB4);

struct DisplayModeRecord {
    uint32_t width;
    uint32_t height;
    uint32_t refreshRate;
    uint32_t format;
};

// The mode table and format lists, stored in the system file.
struct AdapterFormatReport {
    uint32_t modeCount;
    DisplayModeRecord modes[256];
    uint32_t depthFormatCount;
    uint32_t depthFormats[256];
    uint32_t textureFormatCount;
    uint32_t textureFormats[256];
    uint32_t renderTargetFormatCount;
    uint32_t renderTargetFormats[256];
};
TAV_RECORD(AdapterFormatReport, 7184);
TAV_OFFSET(AdapterFormatReport, depthFormatCount, 4100);
TAV_OFFSET(AdapterFormatReport, textureFormatCount, 5128);
TAV_OFFSET(AdapterFormatReport, renderTargetFormatCount, 6156);

struct AdapterInfo {
    char description[128];
    char driver[128];
    char driverVersion[128];
    DeviceCapsDigest caps;
    D3DDISPLAYMODE desktopMode;
    D3DDISPLAYMODE currentMode;
    D3DDISPLAYMODE fullScreenMode16;
    D3DDISPLAYMODE fullScreenMode32;
    AdapterFormatReport formats;
};

// What the engine needs of a pixel format; Game3D::GetFormat picks one.
enum FormatKind : uint32_t {
    FORMAT_KIND_AS_GIVEN = 0,
    FORMAT_KIND_DEPTH16 = 1,
    FORMAT_KIND_DEPTH32 = 2,
    FORMAT_KIND_DEPTH_STENCIL = 3,
    FORMAT_KIND_COMPRESSED_ALPHA1 = 4,
    FORMAT_KIND_COMPRESSED_EXPLICIT = 5,
    FORMAT_KIND_COMPRESSED_INTERPOLATED = 6,
    FORMAT_KIND_BACK_BUFFER = 7,
    FORMAT_KIND_TARGET16 = 8,
    FORMAT_KIND_TARGET32 = 9,
    FORMAT_KIND_TARGET_FLOAT = 10,
    FORMAT_KIND_ALPHA = 11,
    FORMAT_KIND_TEXTURE32 = 12,
    FORMAT_KIND_TEXTURE16_ALPHA = 13,
    FORMAT_KIND_ANY_UNCOMPRESSED_FIRST = 14,
    FORMAT_KIND_ANY_COMPRESSED_FIRST = 15,
};

// Blend modes of Game3D::SetBlendMode.
enum BlendMode : uint32_t {
    BLEND_OPAQUE = 0,
    BLEND_ALPHA = 1,
    BLEND_ADD_ALPHA = 2,
    BLEND_ADD = 3,
    BLEND_SUBTRACT_ALPHA = 4,
    BLEND_SUBTRACT = 5,
    BLEND_MULTIPLY = 6,
    BLEND_ZERO = 7,
    BLEND_INVERT_MULTIPLY = 8,
};

// The full state set a material applies.
struct RenderStateBlock {
    uint32_t samplerStates[4][14];
    uint32_t stageStates[4][33];
    uint32_t blendMode;
    uint8_t alphaTest;
    uint8_t linearFilter;
    uint8_t zEnable;
    uint8_t zWrite;
};

// ---- globals ----
extern HMODULE g_hD3D9Dll;
extern IDirect3D9* g_pD3D;
extern IDirect3DDevice9* g_pDevice;
extern IDirect3DSurface9* g_pBackBuffer;
extern AdapterInfo g_AdapterInfo;
extern D3DPRESENT_PARAMETERS g_PresentParamsWindowed;
extern D3DPRESENT_PARAMETERS g_PresentParamsFullScreen;
extern bool g_FullScreen32Bit;
extern uint32_t g_TexMemAtStart, g_TexMemAtStart2;
extern bool g_UseNVPerfHUD;
extern uint32_t g_RenderStateCache[210];
extern uint32_t g_SamplerStateCache[4][14];
extern uint32_t g_StageStateCache[4][33];
extern CTexture* g_StageTextures[4];
extern D3DVIEWPORT9 g_Viewport;
extern float g_FogNear, g_FogFar;
extern RenderStateBlock g_DefaultRenderStates;
extern CTexture* g_pRenderTargetTex;
extern bool g_BackBufferLocked;
extern uint8_t g_ForcedExit;

namespace Game3D {

// Start-up and the adapter report.
bool LoadDirect3D();
bool ReportAdapter();
bool ReportCaps();
void DigestCaps(const D3DCAPS9& caps, DeviceCapsDigest& out);

// Device creation and its default state.
D3DPRESENT_PARAMETERS MakePresentParams(HWND window, bool windowed, bool fullScreen32Bit);
bool CreateNVPerfHUDDevice(HWND window, D3DPRESENT_PARAMETERS& params);
void InitDeviceState();
void RestoreDeviceState();

// The state caches: each call reaches the device only on a change.
void SetRenderState(D3DRENDERSTATETYPE state, uint32_t value);
void SetSamplerState(uint32_t unit, D3DSAMPLERSTATETYPE type, uint32_t value);
void SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value);
void SetStageTexture(uint32_t stage, CTexture* texture);
void SetBlendMode(uint32_t mode);
void SetTextureFilter(bool linear);
void SetAlphaTest(bool enable);
void SetFog(uint32_t colour, float nearDistance, float farDistance);
void SetViewport(const RECT* rect);
void SetVertexProcessing(uint16_t major, uint16_t minor);
void ApplyRenderStates(const RenderStateBlock& block);

// Full screen with the menu bar down: the box of the client area below the
// bar that the frame is shown in. The bar takes 20 rows; the frame keeps its
// shape in the rows left, centred across (bars at its sides).
RECT MenuBarFrameRect();

// Formats, targets, the back buffer, texts.
D3DFORMAT GetFormat(FormatKind kind, D3DFORMAT format);
bool SetRenderTarget(CTexture* texture);
bool RestoreBackBufferTarget();
bool UpdateDepthStencil();
bool LockBackBuffer(void** bits, uint32_t* pitch, D3DFORMAT* format, uint32_t* width, uint32_t* height);
bool ClipToViewport(RECT& destination, RECT& source);
const char* GetFormatName(D3DFORMAT format);
// Whether `surface` keeps no alpha of its own (X8R8G8B8): what is drawn on
// it, or copied out of it, reads alpha 1. False for none.
bool HasNoAlpha(IDirect3DSurface9* surface);
const char* GetErrorText(HRESULT result);
// The text of a result without the static buffer (shared by the engine's own copy).
const char* ErrorTextOf(HRESULT result);
// A texture holding the back buffer: `into` again when it came from an
// earlier capture of this size, else a new one. With `topRows`, for a draw
// that reads no more than the top 1024 rows, an even back buffer taller than
// that is copied onto a canvas half as high, as many of its top rows as the
// canvas holds, and the texture's size says half the back buffer's height:
// its texture coordinates at every row are twice a whole copy's, so a draw
// sized by the back buffer's rows reads the same texels as from a whole copy.
CTexture* CaptureBackBuffer(CTexture* into = nullptr, bool topRows = false);

}  // namespace Game3D
