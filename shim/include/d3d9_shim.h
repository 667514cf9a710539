// d3d9_shim.h: controls of the Direct3D 9 stand-in that Direct3D itself does
// not have: the back end (OpenGL or in memory), the synthetic adapter's
// profile, refusals and failures to drive the error paths, the lost-device
// simulation, and what the device recorded (calls, draws, presented frames).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d3d9.h"

namespace shim::d3d9 {

enum class Backend { Null, GL };

// A switch of the stand-in read from the environment (TAV_D3D9_FULL_FRAMES
// and the like): on when the variable is set to anything but "" or "0", off
// when it is unset, empty or "0". Switches that are on by default
// (TAV_D3D9_SOFT_COMPOSE, TAV_D3D9_SOFT_STRETCH) are turned off only by "0".
bool EnvSwitch(const char* name);
bool EnvSwitchOff(const char* name);

// The back end of devices created from now on. Without a call, the
// environment variable TAV_D3D9_BACKEND ("gl" or "null") decides, else GL.
void SetBackend(Backend backend);
void ClearBackendChoice();
Backend CurrentBackend();

// Sets SDL's OpenGL attributes for a window or context made from now on for
// the OpenGL back end: a 3.3 core context and a double-buffered colour
// surface with no depth or stencil buffer. The device draws into
// framebuffers of its own and shows a frame by copying it, so a window-sized
// depth buffer (4 bytes a pixel, 8 MB at 1920 x 1080 on a software
// rasterizer) would never be used. Call before SDL_CreateWindow: the window
// takes its surface's format when it is made.
void SetGLWindowAttributes();

// The adapter the Direct3D object reports.
struct AdapterProfile {
    std::string description;
    std::string driver;
    std::string deviceName;
    uint32_t driverVersionHigh = 0;
    uint32_t driverVersionLow = 0;
    uint32_t whqlLevel = 1;
    bool displayModeFails = false;
    D3DDISPLAYMODE desktop{};
    std::vector<D3DDISPLAYMODE> modes;  // each mode under its own Format
    std::vector<D3DFORMAT> textureFormats;
    std::vector<D3DFORMAT> renderTargetFormats;
    std::vector<D3DFORMAT> depthFormats;
    D3DCAPS9 caps{};
    uint32_t textureMemory = 512u << 20;
};

// "hal" (the default: hardware rasterization and transform and lighting),
// "nohwtnl" (no hardware transform and lighting), "noraster" (no hardware
// rasterization: only the reference device). Unknown names give "hal".
AdapterProfile ProfileNamed(const char* name);
void SetProfile(const AdapterProfile& profile);
void ResetProfile();  // back to "hal", and clears every refusal below
const AdapterProfile& CurrentProfile();

// Direct3DCreate9 answers null while set.
void SetDirect3DCreateFails(bool fails);
// CreateDevice answers hr for this device type when (behaviour flags & mask) != 0.
void RefuseCreateDevice(D3DDEVTYPE type, DWORD flagsMask, HRESULT hr);
// Every CreateDevice call (type, flags) since the last ResetProfile.
struct CreateDeviceCall {
    D3DDEVTYPE type;
    DWORD flags;
    HRESULT result;
};
const std::vector<CreateDeviceCall>& CreateDeviceCalls();

// Lost device: from now on Present answers D3DERR_DEVICELOST, and
// TestCooperativeLevel answers D3DERR_DEVICELOST lostPolls times, then
// D3DERR_DEVICENOTRESET. The contents of every default-pool resource are gone.
void SimulateDeviceLoss(IDirect3DDevice9* device, int lostPolls = 1);
// The next Reset answers hr (and leaves the device waiting for a reset).
void FailNextReset(IDirect3DDevice9* device, HRESULT hr);
// The next Present answers D3DERR_DRIVERINTERNALERROR.
void DriverInternalError(IDirect3DDevice9* device);
// What would make Reset fail now: live default-pool objects and extra
// references to the back buffer, each with its creation tag.
std::vector<std::string> LiveDefaultPoolObjects(IDirect3DDevice9* device);

// Recording. Enabled by default on the in-memory back end.
struct SetCall {
    enum Kind { RenderState, StageState, SamplerState, Texture, Viewport, SoftwareVertexProcessing, RenderTarget };
    Kind kind;
    DWORD unit;   // stage or sampler
    DWORD type;   // state type
    DWORD value;  // the value (a texture's identity for Texture)
};
struct DrawRecord {
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    UINT vertexCount;
    DWORD fvf;
    UINT stride;
    std::vector<uint8_t> vertices;  // the vertices as drawn (indices expanded)
    IDirect3DBaseTexture9* textures[4];
    IDirect3DSurface9* target;
    D3DVIEWPORT9 viewport;
    D3DMATRIX transforms[3];  // world, view, projection
    DWORD renderStates[210];
    DWORD stageStates[4][33];
    DWORD samplerStates[4][14];
    // The effect pass the draw ran through (id 0 and empty names: none).
    uint64_t effectPass;
    std::string technique;
    std::string pass;
};
void SetRecording(IDirect3DDevice9* device, bool on);
const std::vector<SetCall>& SetCalls(IDirect3DDevice9* device);
const std::vector<DrawRecord>& Draws(IDirect3DDevice9* device);
void ClearRecords(IDirect3DDevice9* device);

// Keep a copy of every presented frame (on by default on the in-memory back
// end; on the OpenGL one it costs a read-back per frame).
void KeepFrontImage(IDirect3DDevice9* device, bool on);
// The last presented frame, as 0xAARRGGBB words top row first (the source
// rectangle of that Present). False before the first Present.
bool ReadFrontImage(IDirect3DDevice9* device, std::vector<uint32_t>& argb, UINT& width, UINT& height);
// The device's window as the last Present showed it, with the menu bar
// (OpenGL back end only: false on the in-memory one).
bool ReadWindowImage(IDirect3DDevice9* device, std::vector<uint32_t>& argb, UINT& width, UINT& height);
// The frame drawn since the last Present will never be shown (the program
// is ending): its commands not yet drawn are let go, so that releasing what
// they read does not draw them (nor first keep the shown picture aside).
void AbandonFrame(IDirect3DDevice9* device);

// Renderer text of the OpenGL context ("" on the in-memory back end).
std::string RendererText(IDirect3DDevice9* device);

// The shader programs the OpenGL back end holds (0 on the in-memory one).
size_t ProgramCount(IDirect3DDevice9* device);
// How many times the device has changed the target it draws into (OpenGL:
// on a software rasterizer each change ends a batch of drawing).
uint64_t TargetChanges(IDirect3DDevice9* device);
// How many changed boxes the OpenGL back end has put into its X11 window
// itself (read back from the frame, no drawing into the window's buffer).
uint64_t WindowBoxesPut(IDirect3DDevice9* device);
// How many filtered stretches of a copy the device worked out on the CPU
// instead of drawing them (on a software renderer, unless
// TAV_D3D9_SOFT_STRETCH=0 was set when the device was made).
uint64_t StretchesOnCpu(IDirect3DDevice9* device);
// How many opaque pictures laid one texel to a pixel over a large area the
// device has copied into their target instead of drawing them (on a
// software renderer, unless TAV_D3D9_PICTURE_COPY=0 was set when the device
// was made).
uint64_t PicturesCopied(IDirect3DDevice9* device);

// Frames that cost what they change (OpenGL back end): whether the device
// holds back each frame's clears and draws and compares them with the last
// presented frame's (on unless TAV_D3D9_FULL_FRAMES is set; a change takes
// effect from the next frame), and how many Presents found nothing changed.
void SetFrameTracking(IDirect3DDevice9* device, bool on);
uint64_t UnchangedFrames(IDirect3DDevice9* device);
// The pixels the changed boxes of the last Present cover (0 when nothing
// changed, -1 when the frame was drawn whole).
int64_t ChangedPixels(IDirect3DDevice9* device);
// The pixels the draws before the frame's copy of the back buffer were drawn
// over at the last Present (-1 when the frame was drawn whole or made no
// copy): where a later draw paints over everything, they are drawn only
// where the copy takes what changed.
int64_t PixelsBeforeCopy(IDirect3DDevice9* device);
// How many times a changed box of a frame left a held draw undrawn because
// a later draw paints over all of the box (an opaque picture drawn texel
// for pixel, say), over the device's life.
uint64_t CommandsUnderCovers(IDirect3DDevice9* device);
// The pixels held draws were drawn over in changed boxes (each draw's box as
// far as it lies in the box), over the device's life: where an opaque
// picture covers part of a box, what lies under that part is not drawn.
uint64_t PixelsDrawnInBoxes(IDirect3DDevice9* device);
// Changed boxes composed on the CPU (OpenGL back end on llvmpipe, on unless
// TAV_D3D9_SOFT_COMPOSE=0): a box of at least `minPixels` whose every
// command is a clear or a plain 2D layer is worked out in memory, to the
// byte of what the rasterizer would draw, and uploaded a band of rows of
// about `bandPixels` at a time. The pixels of such boxes over the device's life.
void SetSoftCompose(IDirect3DDevice9* device, bool on, int64_t minPixels = 65536, long bandPixels = 65536);
uint64_t SoftComposedPixels(IDirect3DDevice9* device);
// Bytes of main memory the texture's levels hold for their pixels now. On
// the OpenGL back end a plain managed or default-pool texture lets go of
// them once the GPU holds its picture, and holds them again from the first
// lock on.
size_t TextureMemoryHeld(IDirect3DTexture9* texture);
// Bytes a texel of the texture's first level takes on the GPU (0: none
// there yet): 4, or on OpenGL 2 for a picture that is grey throughout and 1
// for one that is white throughout, kept as grey and alpha or alpha alone.
size_t TextureGpuTexelBytes(IDirect3DTexture9* texture);
// Texels the GPU stores for the texture's first level (0: none there yet).
// On OpenGL a picture whose texels are zero outside a box at its top left
// keeps only that box with a zero rim of one texel, where it saves enough;
// it is sampled exactly as the whole picture would be, and made whole for
// any other use (drawn into, copied, read back, sampled by an effect or
// with mirrored or border addressing).
size_t TextureGpuTexels(IDirect3DTexture9* texture);
// Whether every texel of the rectangle of the texture's first level is known
// to have alpha 1 (a format without alpha, or on OpenGL a picture whose
// texels there were all opaque when it went to the GPU); false when that is
// not known.
bool TexelsOpaque(IDirect3DTexture9* texture, const RECT& texels);
// For a picture KeptForCpu (see PictureBands), or any with `any`, in a frame
// with time to spare: its texels are read back into the CPU composer's copy
// now and kept as those of the pictures KeptForCpu, so that the first frames
// of the effects that show it are composed on the CPU without a read back
// of their own. Nothing where the composer is off.
void TexelsForCpu(IDirect3DTexture9* texture, bool any = false);
// The CPU composer lets go of its copies of the pictures KeptForCpu (the
// screen that held them has ended).
void TexelsForCpuRelease(IDirect3DDevice9* device);
// A picture handed over band by band, so that no copy of all of it need be
// made: Rows gives rows [y, y + rows) of its Width() x Height() A8R8G8B8
// words, top row first, at the first row's address with the rows `step`
// bytes apart (negative: bottom up), good until the next call. Any band may
// be asked for, and the same band more than once.
class PictureBands {
public:
    virtual ~PictureBands() = default;
    virtual UINT Width() const = 0;
    virtual UINT Height() const = 0;
    virtual const uint8_t* Rows(UINT y, UINT rows, ptrdiff_t& step) = 0;
    // A picture the CPU composer will read again and again (a layer of a
    // screen whose timed effects show it many times): once read back, its
    // texels are kept for the composer while they are read within 600
    // frames (30 for other pictures), up to 32 MB of such pictures apart
    // from the 24 MB of the others.
    virtual bool KeptForCpu() const { return false; }
};
// Fills the whole surface (of the picture's size) with the picture. Where
// the surface's main-memory pixels are let go once the GPU holds them, the
// picture goes to the GPU band by band and is never whole in main memory;
// otherwise it is written into memory (converted to the surface's format).
HRESULT WriteSurfaceBands(IDirect3DSurface9* surface, PictureBands& bands);
// Whether OpenGL textures may keep their box (on unless
// TAV_D3D9_WHOLE_TEXTURES is set); takes effect at the next upload.
void SetTextureBoxes(bool on);

}  // namespace shim::d3d9
