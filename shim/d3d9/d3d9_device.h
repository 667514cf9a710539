// Shim-internal: the Direct3D 9 device shared by both back ends: resources,
// states, draws, presentation and the lost-device rules. What differs between
// OpenGL and memory sits behind BackendImpl.
#pragma once

#include <cstdio>
#include <map>
#include <set>

#include "d3d9/d3d9_internal.h"
#include "d3dx/effect_pass.h"

namespace shim::d3d9 {

struct SoftComposer;
struct SoftTexels;
struct SoftComposerDelete {
    void operator()(SoftComposer* soft) const;
};

class Device final : public RefCounted<IDirect3DDevice9> {
public:
    Device(IDirect3D9* d3d, Backend kind, D3DDEVTYPE type, HWND window, DWORD flags);
    ~Device() override;
    HRESULT Open(D3DPRESENT_PARAMETERS& params);

    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT GetDirect3D(IDirect3D9** out) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* src, const RECT* dst, HWND overrideWindow, const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** out) override;
    void SetDialogBoxMode(BOOL) override {}

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** out, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                               HANDLE* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** out,
                              HANDLE* shared) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms, DWORD msQuality,
                               BOOL lockable, IDirect3DSurface9** out, HANDLE* shared) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms,
                                      DWORD msQuality, BOOL discard, IDirect3DSurface9** out,
                                      HANDLE* shared) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** out, HANDLE* shared) override;
    HRESULT UpdateSurface(IDirect3DSurface9* src, const RECT* srcRect, IDirect3DSurface9* dst,
                          const POINT* dstPoint) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture9* src, IDirect3DBaseTexture9* dst) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dst) override;
    HRESULT GetFrontBufferData(UINT swapChain, IDirect3DSurface9* dst) override;
    HRESULT StretchRect(IDirect3DSurface9* src, const RECT* srcRect, IDirect3DSurface9* dst, const RECT* dstRect,
                        D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** out) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** out) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** out) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetSoftwareVertexProcessing(BOOL software) override;
    BOOL GetSoftwareVertexProcessing() override { return softwareVP_; }

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data, UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT primitiveCount,
                                   const void* indices, D3DFORMAT indexFormat, const void* data,
                                   UINT stride) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** out) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* vb, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** vb, UINT* offset, UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* ib) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** ib) override;

    // ---- used by the resources, the back ends and the test hooks ----
    BackendImpl& backend() { return *backend_; }
    bool Lockable(const Surface& s) const;
    void Register(Texture* t) { textures_.insert(t); }
    void Register(Surface* s) { surfaces_.insert(s); }
    void Register(Buffer* b) { buffers_.insert(b); }
    void Unregister(Texture* t) { textures_.erase(t); }
    void Unregister(Surface* s) { surfaces_.erase(s); }
    void Unregister(Buffer* b) { buffers_.erase(b); }
    void LoseDevice(int lostPolls);
    void FailNextReset(HRESULT hr) { failNextReset_ = hr; }
    void DriverInternalError() { internalError_ = true; }
    std::vector<std::string> LiveDefaultPoolObjects() const;
    bool recording = false;
    std::vector<SetCall> setCalls;
    std::vector<DrawRecord> draws;
    UINT frontWidth = 0, frontHeight = 0;
    bool hasFront = false;
    bool keepFront = false;
    // The last presented picture as 0xAARRGGBB words (false: none yet).
    bool FrontImage(std::vector<uint32_t>& argb, UINT& width, UINT& height);
    // Lets go of the held frame's commands (a frame never to be shown); a
    // frame already drawn in part is left as it stands.
    void AbandonFrame();
    bool fullFrames = false;  // every frame drawn whole (nothing held back or compared)
    uint64_t unchangedFrames = 0;
    uint64_t frameCheckFailures = 0;
    // The pixels the last Present's changed boxes cover (-1: the frame was
    // drawn whole).
    int64_t ChangedPixels() const;
    // The pixels the commands before the frame's copy were drawn over at the
    // last Present (-1: the frame was drawn whole or held no copy).
    int64_t beforeCopyPixels = -1;
    // Held commands left undrawn in a box because a later one paints over
    // all of it (counted box by box, over the device's life).
    uint64_t commandsUnderCovers = 0;
    // Pixels held commands were drawn over within changed boxes (each
    // command's box as far as it lies in the box it is drawn in), over the
    // device's life.
    uint64_t boxPixelsDrawn = 0;
    // The pixels of changed boxes composed on the CPU (soft_compose.cpp),
    // over the device's life; and the switch of it (on a software rasterizer
    // unless TAV_D3D9_SOFT_COMPOSE=0) with the least box it takes.
    uint64_t softComposedPixels = 0;
    void SetSoftCompose(bool on, int64_t minPixels, long bandPixels);
    // The surface's texels into the CPU composer's copy now, kept as those
    // of the pictures KeptForCpu (TexelsForCpu); and those copies let go
    // (TexelsForCpuRelease).
    void SoftTexelsTake(Surface& s);
    void SoftLastingRelease();
    Surface* currentTarget() const { return target_; }
    const StateSet& states() const { return states_; }

    // ---- the back buffer's frame (d3d9_frame.cpp) ----
    // Before surface s is written by any means: the held-back commands that
    // read it are drawn first; a write into the back buffer that is no
    // clear or draw makes the frame one that cannot be compared.
    void BeforeWrite(const Surface& s);
    // Before the back buffer's pixels are read: the held-back commands are drawn.
    void BeforeBackBufferRead();
    // Before surface s is read by anything but a held-back draw: a held-back
    // copy into it is made first.
    void BeforeRead(const Surface& s);
    // Before an effect's pass is let go: the held-back draws that run it are drawn.
    void BeforePassForgotten();
    // A surface is let go of: no later frame takes its picture.
    void SurfaceGone(const Surface& s);

private:
    enum class Lost { No, Lost, NotReset };
    HRESULT ValidateParams(D3DPRESENT_PARAMETERS& params);
    void MakeBackBuffer();
    void ResetToInitialState();
    void UnbindAll();
    void Record(SetCall::Kind kind, DWORD unit, DWORD type, DWORD value);
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices, UINT vertexCount, UINT stride);
    void BindEffectSamplers(DrawCall& call) const;
    void FillRect(Surface& s, const RECT& r, D3DCOLOR color);
    bool KeepFrontOnGpu(const RECT& presented);
    // The presented picture is still the back buffer's and the back buffer
    // is about to change: it is copied to the front copy first.
    void SaveFront();
    void DrawNow(const DrawCall& call);
    void ClearAreas(Surface& target, Surface* depth, const RECT* areas, size_t count, DWORD flags, D3DCOLOR color,
                    float z);

    // A clear or a draw of the back buffer's frame: its key and box, and
    // while held back what it needs to be drawn later.
    struct FrameCommand {
        uint64_t key = 0;
        RECT box{};
        bool clear = false;
        bool usesDepth = false;  // a draw that tests or writes depth or stencil
        bool held = false;
        DrawCall call{};
        size_t vertexOffset = 0;  // into frameVertices_
        uint32_t snapshot = 0;    // into snapshots_
        DWORD clearFlags = 0;
        D3DCOLOR color = 0;
        float z = 0;
        Surface* depth = nullptr;
        size_t areaOffset = 0, areaCount = 0;  // into frameAreas_
        uint32_t pass = kNoPass;  // an effect's draw: its pass as it stood, into heldPasses_
        // A copy of the back buffer into `copyTo` of `copyDst` (StretchRect),
        // and the versions the surface had before it and after it.
        bool copy = false;
        Surface* copyDst = nullptr;
        RECT copyFrom{}, copyTo{};
        bool copyLinear = false;
        uint64_t copyBefore = 0, copyAfter = 0;
        // A draw after the frame's copy that samples it: its key without the
        // copy's version (the copy's changed boxes are mapped instead), and
        // where a texel of the copy lands on the screen (x = u * mapX[0] +
        // mapX[1], the same for y) when the quad maps texels straight to pixels.
        uint64_t stableKey = 0;
        bool readsCopy = false;
        bool mapped = false;
        float mapX[2] = {}, mapY[2] = {};
        // The pixels the draw paints over whatever was under them (empty:
        // none known); see CoverOf.
        RECT cover{};
    };
    // RunHeldFrame's mark of the commands of a frame drawn whole that a
    // later one paints over.
    std::vector<uint8_t> underCover_;
    static constexpr uint32_t kNoPass = ~0u;
    static constexpr size_t kNoCopy = ~size_t(0);
    struct FrameKey {
        uint64_t key;
        RECT box;
        uint64_t stableKey;
    };
    // An effect's pass with its parameters as they stood when a draw was
    // held back (the effect may change them before the draw is made).
    struct HeldPass {
        fx::EffectPass pass;
        std::vector<fx::Parameter> parameters;
    };
    struct FrameSnapshot {
        StateSet states;
        D3DMATRIX transforms[3];
        uint64_t key;
    };
    RECT DrawBox(const DrawCall& call) const;
    RECT CoverOf(const DrawCall& call, bool usesDepth);
    // The key of a draw; `unseen` (when not null) is a surface whose version
    // it leaves out.
    uint64_t DrawKey(const DrawCall& call, uint64_t statesKey, const Surface* unseen = nullptr) const;
    // True when the copy of the back buffer is held back as a command of the frame.
    bool HoldCopy(Surface& dst, const RECT& from, const RECT& to, bool linear);
    // Where the copy's texels land on the screen for a draw that samples it.
    void MapCopy(FrameCommand& c, const DrawCall& call, const Surface& copy) const;
    // The changed boxes of the frame against the last one when it holds a
    // copy of the back buffer: those before the copy in `before`, all of them
    // in `damage`; false when the two frames' copies cannot be compared.
    // `copyWhole`: the last frame made no copy, so this one is taken whole.
    bool CopyFrameDamage(size_t copyAt, std::vector<RECT>& before, std::vector<RECT>& damage, bool& unchanged,
                         bool& copyWhole);
    // The last frame's copy holds this frame's picture: this frame is the
    // commands before that copy and nothing has written it since.
    bool LastCopyShowsFrame() const;
    // One held draw paints over the back buffer but its edge pixels.
    bool CoveredWhole() const;
    RECT BackBufferRect() const
    {
        return RECT{0, 0, static_cast<LONG>(backBuffer_->width), static_cast<LONG>(backBuffer_->height)};
    }
    void StatesChanged() { statesKeyValid_ = statesKeyFresh_ = false; }
    // A key of the render, stage and sampler states and the transforms.
    uint64_t StatesKey();
    // A render target other than the back buffer after a draw into it or
    // a fill of `area` with `color`: its version becomes a key of what made
    // its picture when every step since a fill of the whole target is keyed
    // (so the same steps again give the same version), else a new one.
    void TargetDrawn(const DrawCall& call);
    void TargetFilled(Surface& s, const RECT& area, D3DCOLOR color);
    // True when the command is held back (drawn at Present).
    bool HoldDraw(const DrawCall& call);
    bool HoldClear(const std::vector<RECT>& areas, DWORD flags, D3DCOLOR color, float z);
    void RunHeld(const FrameCommand& c, Surface& target);
    void CheckFrame();
    // Draws the held-back commands: whole (clips null), or within `clips`;
    // with a copy of the back buffer, the commands before it first within
    // `copyClips` and the copy of those boxes alone (kBoxes) or of all of it
    // (kWhole); or shows the frame as the last frame's copy copied back
    // (kShowLast, LastCopyShowsFrame).
    enum class HeldCopy { kBoxes, kWhole, kShowLast };
    void RunHeldFrame(const std::vector<RECT>* clips, const std::vector<RECT>* copyClips = nullptr,
                      HeldCopy use = HeldCopy::kBoxes);
    void FrameBarrier(bool keyed);
    void StartFrame();
    void DropFrame();
    // At Present: draws what changed; true when nothing did.
    bool FinishFrame();
    HRESULT StretchInMemory(Surface& src, const RECT& from, Surface& dst, const RECT& to, bool linear);

    IDirect3D9* d3d_;
    Backend kind_;
    std::unique_ptr<BackendImpl> backend_;
    D3DDEVICE_CREATION_PARAMETERS creation_{};
    D3DPRESENT_PARAMETERS params_{};
    Surface* backBuffer_ = nullptr;
    Surface* target_ = nullptr;
    Surface* depth_ = nullptr;
    Texture* stageTextures_[8] = {};
    Buffer* stream_ = nullptr;
    UINT streamOffset_ = 0, streamStride_ = 0;
    Buffer* indices_ = nullptr;
    VertexDeclaration* decl_ = nullptr;
    DWORD fvf_ = 0;
    StateSet states_{};
    D3DVIEWPORT9 viewport_{};
    D3DMATRIX transforms_[3]{};  // world, view, projection
    std::map<DWORD, D3DMATRIX> otherTransforms_;
    D3DMATERIAL9 material_{};
    std::map<DWORD, std::pair<D3DLIGHT9, BOOL>> lights_;
    BOOL softwareVP_ = FALSE;
    bool inScene_ = false;
    Lost lost_ = Lost::No;
    int lostPolls_ = 0;
    HRESULT failNextReset_ = D3D_OK;
    bool internalError_ = false;
    std::set<Texture*> textures_;
    std::set<Surface*> surfaces_;
    std::set<Buffer*> buffers_;
    std::vector<uint8_t> expanded_;
    std::vector<uint8_t> frontBytes_;  // the presented picture in memory, rows packed
    D3DFORMAT frontFormat_ = D3DFMT_UNKNOWN;
    bool frontFilled_ = false;  // the presented picture held only the pixel frontFill_
    uint8_t frontFill_[16] = {};
    std::unique_ptr<Surface> frontCopy_;  // the presented picture, on the GPU
    bool frontOnGpu_ = false;
    // TAV_D3D9_FRAME_STATS: a line per Present (process CPU microseconds
    // since the last one, 1 when the frame was skipped, the resident set in
    // KiB, the frame's work in wall-clock microseconds: from the last
    // Present's return, or the pacing's wake-up after it, to this one's), for
    // the benches.
    void WriteFrameStats(bool skipped);
    std::FILE* frameStats_ = nullptr;
    int64_t lastCpuMicros_ = -1;
    int64_t lastPresentNs_ = -1;  // the counter when the last Present returned
    bool frontInBack_ = false;  // the presented picture is still the back buffer's
    RECT frontRect_{};
    std::vector<FrameCommand> frame_;
    std::vector<FrameKey> lastFrame_;
    std::vector<std::unique_ptr<HeldPass>> heldPasses_;
    size_t heldPassCount_ = 0;
    size_t copyAt_ = kNoCopy;  // this frame's copy of the back buffer in frame_
    // The last frame's copy: its place, surface, boxes and the version it left.
    size_t lastCopyAt_ = kNoCopy;
    Surface* lastCopyDst_ = nullptr;
    RECT lastCopyFrom_{}, lastCopyTo_{};
    bool lastCopyLinear_ = false;
    uint64_t lastCopyLeft_ = 0;
    std::vector<FrameSnapshot> snapshots_;
    std::vector<uint8_t> frameVertices_;
    std::vector<RECT> frameAreas_;
    bool frameOn_ = false;   // this frame's commands are keyed
    bool holding_ = false;   // and still held back
    bool frameKeyed_ = true;
    bool lastFrameValid_ = false;
    // What the last FinishFrame found changed since the frame before, for
    // Present (known only for two keyed frames in a row).
    std::vector<RECT> frameDamage_;
    bool frameDamageKnown_ = false;
    bool presentSkipped_ = false;  // the last frame was not shown
    bool statesKeyValid_ = false;
    bool statesKeyFresh_ = false;  // statesKey_ holds StatesKey()
    uint64_t statesKey_ = 0;
    bool frameDebug_ = false;
    // TAV_D3D9_FRAME_DEBUG's figures of the frame: boxPixelsDrawn at its
    // start, and the draws into other targets with their boxes' pixels.
    uint64_t debugBoxPixels_ = 0;
    int64_t debugTargetPixels_ = 0, debugTargetDraws_ = 0;
    bool frameCheck_ = false;
    std::unique_ptr<Surface> checkTarget_;
    uint64_t frameSerial_ = 1;
    // Boxes of the back buffer composed on the CPU (soft_compose.cpp): a box
    // of at least kSoftComposeMinPixels whose every command is a clear or a
    // plain layer is composed from `first` (the commands before `end`,
    // leaving out `skip`) and uploaded; false when it is left to the GPU.
    // Texels read back from the GPU are kept up to kSoftCacheBytes, each
    // until kept unread for a while (SoftFrameDone, after every frame).
    // `small`: pictures of up to kSoftSmallTexels read may be read back
    // whatever the frames before did (a fade's first frame, drawn whole, of
    // a few large pictures at hand and small ones).
    static constexpr int64_t kSoftComposeMinPixels = 65536;
    static constexpr int64_t kSoftSmallTexels = 65536;
    static constexpr long kSoftBandPixels = 65536;  // a composed box is sent a band of this many at a time
    static constexpr size_t kSoftCacheBytes = size_t{24} << 20;
    // Texels of pictures KeptForCpu (a story event's pictures, shown by one
    // effect after another) are held apart, up to this.
    static constexpr size_t kSoftLastingBytes = size_t{32} << 20;
    std::unique_ptr<SoftComposer, SoftComposerDelete> soft_;
    SoftComposer& Soft();
    // The texels of a surface from the cache, or when `readBack` taken into
    // it from main memory where current, else read back from the GPU; false
    // if none. Only its `needWidth` x `needHeight` texels from the top left
    // are taken (a copy of the screen in a larger texture takes the screen).
    // Texels taken anew are kept as those of a picture KeptForCpu when the
    // surface is one or `lasting`.
    bool SoftTexelsOf(Surface& s, bool readBack, UINT needWidth, UINT needHeight, SoftTexels& out, bool lasting = false);
    bool ComposeBox(const RECT& clip, size_t first, size_t end, size_t skip, bool small = false);
    void SoftFrameDone();
};

}  // namespace shim::d3d9
