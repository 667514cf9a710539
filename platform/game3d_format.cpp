// Game3D formats and targets: the format a FormatKind asks for, the render
// target switch, CPU access to the back buffer, clipping to the viewport, a
// copy of the back buffer, and the names of formats and results.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/game_main.h"
#include "engine/ccriticalsection.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "platform/game3d.h"
#include "platform/log.h"
#include "platform/startup.h"

// Picks pixel formats from the adapter's reported lists, switches the render target, and gives
// access to the back buffer by locking it or copying it to a texture. GetFormat reads the lists in
// g_AdapterInfo, so these must be filled before it is asked. Target switches go through
// SetRenderTarget or RestoreBackBufferTarget, which also set the viewport and turn depth off
// through UpdateDepthStencil. CaptureBackBuffer copies g_pBackBuffer on the GPU, while
// LockBackBuffer maps it for the CPU and records that in g_BackBufferLocked. The remaining
// functions turn formats and results into text.
CTexture* g_pRenderTargetTex = nullptr;
bool g_BackBufferLocked = false;

namespace {

// The second bound keeps the scan inside the array even if the reported count is larger than 256.
bool listed(uint32_t count, const uint32_t (&list)[256], D3DFORMAT f)
{
    for (uint32_t i = 0; i < count && i < 256; ++i)
        if (list[i] == static_cast<uint32_t>(f)) return true;
    return false;
}

struct NamedFormat {
    D3DFORMAT format;
    const char* name;
};

// GetFormatName scans this from the top and takes the first match; a format without a row gets an
// empty name.
const NamedFormat kFormatNames[] = {
    {D3DFMT_UNKNOWN, "UNKNOWN"},
    {D3DFMT_R8G8B8, "R8G8B8"},
    {D3DFMT_A8R8G8B8, "A8R8G8B8"},
    {D3DFMT_X8R8G8B8, "X8R8G8B8"},
    {D3DFMT_R5G6B5, "R5G6B5"},
    {D3DFMT_X1R5G5B5, "X1R5G5B5"},
    {D3DFMT_A1R5G5B5, "A1R5G5B5"},
    {D3DFMT_A4R4G4B4, "A4R4G4B4"},
    {D3DFMT_R3G3B2, "R3G3B2"},
    {D3DFMT_A8, "A8"},
    {D3DFMT_A8R3G3B2, "A8R3G3B2"},
    {D3DFMT_X4R4G4B4, "X4R4G4B4"},
    {D3DFMT_A2B10G10R10, "A2B10G10R10"},
    {D3DFMT_A8B8G8R8, "A8B8G8R8"},
    {D3DFMT_X8B8G8R8, "X8B8G8R8"},
    {D3DFMT_G16R16, "G16R16"},
    {D3DFMT_A2R10G10B10, "A2R10G10B10"},
    {D3DFMT_A16B16G16R16, "A16B16G16R16"},
    {D3DFMT_A8P8, "A8P8"},
    {D3DFMT_P8, "P8"},
    {D3DFMT_L8, "L8"},
    {D3DFMT_A8L8, "A8L8"},
    {D3DFMT_A4L4, "A4L4"},
    {D3DFMT_V8U8, "V8U8"},
    {D3DFMT_L6V5U5, "L6V5U5"},
    {D3DFMT_X8L8V8U8, "X8L8V8U8"},
    {D3DFMT_Q8W8V8U8, "Q8W8V8U8"},
    {D3DFMT_V16U16, "V16U16"},
    {D3DFMT_A2W10V10U10, "A2W10V10U10"},
    {D3DFMT_D16_LOCKABLE, "D16_LOCKABLE"},
    {D3DFMT_D32, "D32"},
    {D3DFMT_D15S1, "D15S1"},
    {D3DFMT_D24S8, "D24S8"},
    {D3DFMT_D24X8, "D24X8"},
    {D3DFMT_D24X4S4, "D24X4S4"},
    {D3DFMT_D16, "D16"},
    {D3DFMT_L16, "L16"},
    {D3DFMT_D32F_LOCKABLE, "D32F_LOCKABLE"},
    {D3DFMT_D24FS8, "D24FS8"},
    {D3DFMT_VERTEXDATA, "VERTEXDATA"},
    {D3DFMT_INDEX16, "INDEX16"},
    {D3DFMT_INDEX32, "INDEX32"},
    {D3DFMT_Q16W16V16U16, "Q16W16V16U16"},
    {D3DFMT_R16F, "R16F"},
    {D3DFMT_G16R16F, "G16R16F"},
    {D3DFMT_A16B16G16R16F, "A16B16G16R16F"},
    {D3DFMT_R32F, "R32F"},
    {D3DFMT_G32R32F, "G32R32F"},
    {D3DFMT_A32B32G32R32F, "A32B32G32R32F"},
    {D3DFMT_CxV8U8, "CxV8U8"},
    {D3DFMT_DXT1, "DXT1"},
    {D3DFMT_DXT2, "DXT2"},
    {D3DFMT_DXT3, "DXT3"},
    {D3DFMT_DXT4, "DXT4"},
    {D3DFMT_DXT5, "DXT5"},
    {D3DFMT_UYVY, "UYVY"},
    {D3DFMT_YUY2, "YUY2"},
    {D3DFMT_G8R8_G8B8, "G8R8_G8B8"},
    {D3DFMT_R8G8_B8G8, "R8G8_B8G8"},
};

struct ErrorText {
    uint32_t code;
    const char* text;
};

// Rows are matched by the exact code. A success code other than 0 has no row either, so it gets
// the text for unknown errors.
const ErrorText kErrorTexts[] = {
    {0x00000000u, "エラーは発生していない。"},
    {0x80004005u, "Direct3D サブシステム内で原因不明のエラーが発生した。"},
    {0x8007000Eu, "Direct3D が呼び出しを完了するための十分なメモリを割り当てることができなかった。"},
    {0x80070057u, "無効なパラメータが戻ってくる関数に渡された。"},
    {0x8876017Cu, "Direct3D が処理を行うのに十分なディスプレイ メモリがない。"},
    {0x88760818u, "テクスチャ サーフェスのピクセル フォーマットが有効でない。"},
    {0x88760819u, "カラー値に対して指定されているテクスチャ ブレンディング処理を、デバイスがサポートしていない。"},
    {0x8876081Au, "カラー値に対して指定されているテクスチャ ブレンディング引数を、デバイスがサポートしていない。"},
    {0x8876081Bu, "アルファ チャネルに対して指定されているテクスチャ ブレンディング処理を、デバイスがサポートしていない。"},
    {0x8876081Cu, "アルファ チャネルに対して指定されているテクスチャ ブレンディング引数を、デバイスがサポートしていない。"},
    {0x8876081Du, "デバイスがサポートしている以上のテクスチャ フィルタリング処理を、アプリケーションが要求している。"},
    {0x8876081Eu, "現在のテクスチャ フィルタは一緒に使用できない。"},
    {0x8876081Fu, "デバイスが指定されたテクスチャ係数値をサポートしていない。"},
    {0x88760821u, "現在設定されているレンダリング ステートは一緒に使用できない。"},
    {0x88760822u, "デバイスが指定されたテクスチャ フィルタをサポートしていない。"},
    {0x88760826u, "現在のテクスチャは同時に使用できない。一般にマルチテクスチャ デバイスにおいて、同時に有効にされたパレット化テクスチャで同じパレットを共有する必要がある場合に発生する。"},
    {0x88760827u, "内部ドライバ エラー。"},
    {0x88760866u, "要求された項目が見つからなかった。"},
    {0x88760867u, "指定されたバッファ サイズに保持できる以上のデータが存在する。"},
    {0x88760868u, "デバイスが失われていて、現時点では復元できないため、レンダリングは不可能である。"},
    {0x88760869u, "デバイスはリセットできない。"},
    {0x8876086Au, "このデバイスは、照会されたテクニックをサポートしていない。"},
    {0x8876086Bu, "要求されたデバイスの種類が有効でない。"},
    {0x8876086Cu, "メソッドの呼び出しが無効である。たとえば、メソッドのパラメータに無効な値が設定されている場合など。"},
    {0x88760B54u, "インデックス バッファを変更できない。 "},
    {0x88760B55u, "メッシュが無効である。 "},
    {0x88760B56u, "最適化テクニックとして属性のソート (D3DXMESHOPT_ATTRSORT) はサポートされていない。 "},
    {0x88760B57u, "スキニングはサポートされていない。 "},
    {0x88760B58u, "指定された影響が多すぎる。 "},
    {0x88760B59u, "データが無効である。"},
};

}  // namespace

namespace Game3D {

// The format argument matters only for FORMAT_KIND_AS_GIVEN, which returns it without checking the
// lists. D3DFMT_UNKNOWN means that the adapter offers nothing suitable, and callers have to expect
// it.
D3DFORMAT GetFormat(FormatKind kind, D3DFORMAT format)
{
    const AdapterFormatReport& r = g_AdapterInfo.formats;
    // The order of prefs decides, not the order of the adapter's list. For FORMAT_KIND_DEPTH16 on
    // an adapter listing D24S8 and D16, D16_LOCKABLE is missed and D16 is returned.
    auto first = [&](uint32_t count, const uint32_t (&list)[256], std::initializer_list<D3DFORMAT> prefs) {
        for (D3DFORMAT f : prefs)
            if (listed(count, list, f)) return f;
        return D3DFMT_UNKNOWN;
    };
    switch (kind) {
    case FORMAT_KIND_AS_GIVEN: return format;
    case FORMAT_KIND_DEPTH16:
        return first(r.depthFormatCount, r.depthFormats, {D3DFMT_D16_LOCKABLE, D3DFMT_D16, D3DFMT_D15S1});
    case FORMAT_KIND_DEPTH32:
        return first(r.depthFormatCount, r.depthFormats, {D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D24X4S4, D3DFMT_D24FS8});
    case FORMAT_KIND_DEPTH_STENCIL:
        // Each of these formats has stencil bits; D32 and D24X8 are left out because they have
        // none.
        return first(r.depthFormatCount, r.depthFormats, {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D24FS8, D3DFMT_D15S1});
    case FORMAT_KIND_COMPRESSED_ALPHA1: return first(r.textureFormatCount, r.textureFormats, {D3DFMT_DXT1});
    case FORMAT_KIND_COMPRESSED_EXPLICIT: return first(r.textureFormatCount, r.textureFormats, {D3DFMT_DXT3, D3DFMT_DXT1});
    case FORMAT_KIND_COMPRESSED_INTERPOLATED:
        return first(r.textureFormatCount, r.textureFormats, {D3DFMT_DXT5, D3DFMT_DXT3, D3DFMT_DXT1});
    case FORMAT_KIND_BACK_BUFFER:
        // A window uses the format of the current display mode; full screen uses the mode chosen
        // by g_FullScreen32Bit. The lists are not consulted here.
        if (g_Windowed) return g_AdapterInfo.currentMode.Format;
        return g_FullScreen32Bit ? g_AdapterInfo.fullScreenMode32.Format : g_AdapterInfo.fullScreenMode16.Format;
    case FORMAT_KIND_TARGET16:
        // X1R5G5B5 comes last, as it is the only one of the three without alpha.
        return first(r.renderTargetFormatCount, r.renderTargetFormats, {D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5});
    case FORMAT_KIND_TARGET32:
        return first(r.renderTargetFormatCount, r.renderTargetFormats, {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8});
    case FORMAT_KIND_TARGET_FLOAT:
        return first(r.renderTargetFormatCount, r.renderTargetFormats, {D3DFMT_A32B32G32R32F, D3DFMT_A16B16G16R16F});
    case FORMAT_KIND_ALPHA:
        // A8 alone is the smallest choice; the later ones also store colour, so code that fills
        // the texture must go by the format returned.
        return first(r.textureFormatCount, r.textureFormats, {D3DFMT_A8, D3DFMT_A8R3G3B2, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4});
    case FORMAT_KIND_TEXTURE32: return first(r.textureFormatCount, r.textureFormats, {D3DFMT_A8R8G8B8});
    case FORMAT_KIND_TEXTURE16_ALPHA:
        return first(r.textureFormatCount, r.textureFormats, {D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_A8R3G3B2});
    case FORMAT_KIND_ANY_UNCOMPRESSED_FIRST:
    case FORMAT_KIND_ANY_COMPRESSED_FIRST: {
        const FormatKind uncompressed[4] = {FORMAT_KIND_TEXTURE32, FORMAT_KIND_TEXTURE16_ALPHA,
                                            FORMAT_KIND_COMPRESSED_INTERPOLATED, FORMAT_KIND_COMPRESSED_EXPLICIT};
        const FormatKind compressed[4] = {FORMAT_KIND_COMPRESSED_INTERPOLATED, FORMAT_KIND_COMPRESSED_EXPLICIT,
                                          FORMAT_KIND_TEXTURE32, FORMAT_KIND_TEXTURE16_ALPHA};
        for (FormatKind k : kind == FORMAT_KIND_ANY_UNCOMPRESSED_FIRST ? uncompressed : compressed) {
            // The call goes one level deep, because neither array contains an ANY kind. With
            // uncompressed first, no A8R8G8B8 and no A4R4G4B4 but A1R5G5B5 listed, the first kind
            // gives UNKNOWN and the second gives A1R5G5B5.
            const D3DFORMAT f = GetFormat(k, D3DFMT_UNKNOWN);
            if (f != D3DFMT_UNKNOWN) return f;
        }
        return D3DFMT_UNKNOWN;
    }
    default: return D3DFMT_UNKNOWN;
    }
}

// Null selects the back buffer. The viewport is set again after each switch because Direct3D 9
// resets it to the full size of a new target.
bool SetRenderTarget(CTexture* texture)
{
    if (texture) {
        g_pRenderTargetTex = texture;
        if (!texture->SetAsRenderTarget()) return false;
        const RECT r{0, 0, static_cast<LONG>(texture->Width()), static_cast<LONG>(texture->Height())};
        SetViewport(&r);
        UpdateDepthStencil();
        return true;
    }
    g_pRenderTargetTex = nullptr;
    if (!RestoreBackBufferTarget()) return false;
    // RestoreBackBufferTarget has just set a viewport of the screen size; this replaces it with
    // the virtual size. The order matters, and calling that function directly leaves the
    // screen-sized viewport.
    const RECT r{0, 0, g_VirtualWidth, g_VirtualHeight};
    SetViewport(&r);
    UpdateDepthStencil();
    return true;
}

bool RestoreBackBufferTarget()
{
    if (!g_pDevice || !g_pBackBuffer || FAILED(g_pDevice->SetRenderTarget(0, g_pBackBuffer))) return false;
    UpdateDepthStencil();
    const RECT r{0, 0, g_ScreenWidth, g_ScreenHeight};
    SetViewport(&r);
    // Cleared only after the device has accepted the switch, so a failed call leaves the recorded
    // target as it was.
    g_pRenderTargetTex = nullptr;
    return true;
}

// No depth buffer is ever bound here: depth test and depth writes go off, so later drawing covers
// earlier drawing. Having none also avoids the Direct3D 9 rule that a depth surface may not be
// smaller than the render target. The result is false on every path, and the callers here ignore
// it.
bool UpdateDepthStencil()
{
    if (g_pDevice) g_pDevice->SetDepthStencilSurface(nullptr);
    SetRenderState(D3DRS_ZENABLE, 0);
    SetRenderState(D3DRS_ZWRITEENABLE, 0);
    return false;
}

bool LockBackBuffer(void** bits, uint32_t* pitch, D3DFORMAT* format, uint32_t* width, uint32_t* height)
{
    // While a lock is held the outputs are not written, so a caller must keep the pointer and
    // pitch from the call that took the lock.
    if (g_BackBufferLocked) return true;
    IDirect3DSurface9* surface = nullptr;
    if (!g_pDevice || FAILED(g_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) return false;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    if (format) *format = desc.Format;
    if (width) *width = desc.Width;
    if (height) *height = desc.Height;
    D3DLOCKED_RECT lr{};
    // Direct3D 9 allows this only for a back buffer created with the lockable flag. Format and
    // size have been written by now even if the lock fails; pitch and bits are written only on
    // success.
    g_BackBufferLocked = SUCCEEDED(surface->LockRect(&lr, nullptr, 0));
    if (g_BackBufferLocked) {
        if (pitch) *pitch = static_cast<uint32_t>(lr.Pitch);
        if (bits) *bits = lr.pBits;
    }
    // This drops the reference that GetBackBuffer added. The swap chain still holds the surface,
    // so the locked bits stay valid.
    surface->Release();
    return g_BackBufferLocked;
}

// Cuts the destination to the viewport and moves the source edges in proportion, so the visible
// part keeps its scale. Both rectangles may already be changed when it returns false.
bool ClipToViewport(RECT& d, RECT& s)
{
    // An empty destination would divide by zero in the scales below.
    if (d.right == d.left || d.bottom == d.top) return false;
    const LONG vx = static_cast<LONG>(g_Viewport.X), vy = static_cast<LONG>(g_Viewport.Y);
    const LONG vr = vx + static_cast<LONG>(g_Viewport.Width), vb = vy + static_cast<LONG>(g_Viewport.Height);
    // Source units per destination pixel, taken before any edge moves so that both sides use the
    // original ratio. It is negative for a mirrored source, which still clips correctly: source
    // 100 to 0 on destination -40 to 160 gives -0.5, and cutting 40 pixels at the left moves
    // s.left to 80.
    const float sx = static_cast<float>(s.right - s.left) / static_cast<float>(d.right - d.left);
    const float sy = static_cast<float>(s.bottom - s.top) / static_cast<float>(d.bottom - d.top);
    if (d.left < vx) {
        s.left += static_cast<LONG>(static_cast<float>(vx - d.left) * sx);
        d.left = vx;
    }
    if (d.top < vy) {
        s.top += static_cast<LONG>(static_cast<float>(vy - d.top) * sy);
        d.top = vy;
    }
    if (d.right > vr) {
        // With source 0-100, destination 0-200 and a viewport ending at 150, the scale is 0.5, so
        // 50 pixels are cut and s.right becomes 75. The cast drops fractions: 3 pixels cut at 0.5
        // move the source by 1.
        s.right -= static_cast<LONG>(static_cast<float>(d.right - vr) * sx);
        d.right = vr;
    }
    if (d.bottom > vb) {
        s.bottom -= static_cast<LONG>(static_cast<float>(d.bottom - vb) * sy);
        d.bottom = vb;
    }
    // A rectangle wholly outside ends with its edges crossed: 300-400 against a right edge of 150
    // becomes 300-150. A destination given with left greater than right is refused here too.
    return d.left < d.right && d.top < d.bottom;
}

const char* GetFormatName(D3DFORMAT format)
{
    // One buffer serves all calls, so a second call overwrites the first name; two formats in one
    // log line need a copy in between.
    static char buffer[32];
    buffer[0] = 0;
    for (const NamedFormat& n : kFormatNames)
        if (n.format == format) {
            std::snprintf(buffer, sizeof buffer, "%s", n.name);
            break;
        }
    return buffer;
}

// Returns string literals, so the pointer stays valid and later calls do not change it.
const char* ErrorTextOf(HRESULT result)
{
    for (const ErrorText& e : kErrorTexts)
        if (e.code == static_cast<uint32_t>(result)) return e.text;
    return "未知のエラー。";
}

const char* GetErrorText(HRESULT result)
{
    // Shared by all calls, like the buffer in GetFormatName, and a text longer than 511 bytes is
    // cut.
    static char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%s", ErrorTextOf(result));
    return buffer;
}

bool HasNoAlpha(IDirect3DSurface9* surface)
{
    if (!surface) return false;
    // Zeroed, so if GetDesc fails the format reads as D3DFMT_UNKNOWN and the answer is false.
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    return desc.Format == D3DFMT_X8R8G8B8;
}

// The result may be into or a new texture. When into has another size it is neither changed nor
// released, so the caller still has to deal with it.
CTexture* CaptureBackBuffer(CTexture* into, bool topRows)
{
    if (!g_pBackBuffer || !g_pTextureMgr) return nullptr;
    D3DSURFACE_DESC desc{};
    g_pBackBuffer->GetDesc(&desc);
    const uint32_t w = desc.Width;
    // Half the height of an even back buffer above 1024 rows lands on a canvas
    // half the whole copy's: its top rows, the canvas's worth, are copied.
    const bool half = topRows && desc.Height > 1024 && desc.Height % 2 == 0;
    // At 1200 rows with topRows set, h is 600. A height of exactly 1024, or an odd one such as
    // 1201, takes the whole copy.
    const uint32_t h = half ? desc.Height / 2 : desc.Height;
    // A texture made by an earlier capture of this size takes the copy again.
    CTexture* texture = into && into->ImageWidth() == w && into->ImageHeight() == h ? into : nullptr;
    if (!texture) {
        CriticalSectionGuard guard(g_TextureMgrLock);
        texture = g_pTextureMgr->CreateRenderTarget(w, h, FORMAT_KIND_BACK_BUFFER);
    }
    if (!texture) {
        CriticalSectionGuard guard(g_TextureMgrLock);
        // Second try with A8R8G8B8, for when no target could be made in the back buffer's own
        // format. Each attempt takes the texture manager's lock only for its own call.
        texture = g_pTextureMgr->CreateRenderTarget(w, h, FORMAT_KIND_TEXTURE32);
    }
    if (!texture) return nullptr;
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel0(&surface);
    if (!surface) {
        // A texture passed in still belongs to the caller, so only one created here is released.
        if (texture == into) return nullptr;
        CriticalSectionGuard guard(g_TextureMgrLock);
        texture->Release();
        return nullptr;
    }
    // The canvas can be taller than the image size asked for. With 1200 back buffer rows and a
    // texture Height() of 1024, 1024 rows are copied although ImageHeight() is 600.
    const LONG rows = static_cast<LONG>(half ? std::min(desc.Height, texture->Height()) : h);
    const RECT r{0, 0, static_cast<LONG>(w), rows};
    // Source and target use the same rectangle, so nothing is scaled and no filter is needed.
    const HRESULT hr = g_pDevice->StretchRect(g_pBackBuffer, &r, surface, &r, D3DTEXF_NONE);
    // A failed copy is only logged and the texture is still returned, so a non-null result does
    // not tell the caller that the copy worked.
    if (FAILED(hr)) {
        HtmlLogBreak();
        HtmlLogRed("test テクスチャの生成に失敗しました [ %s ]", GetErrorText(hr));
        HtmlLogBreak();
    }
    surface->Release();
    return texture;
}

}  // namespace Game3D
