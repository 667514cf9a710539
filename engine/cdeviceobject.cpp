// CDeviceObject: listing in its manager, stage textures, error texts.
#include "engine/cdeviceobject.h"

#include <cstring>

#include "engine/ctexture.h"
#include "platform/game3d.h"

// Ties an object to its manager for life: construction takes a reference and joins the manager's
// list, destruction undoes both. The device and focus window are fetched through the manager, so
// an object without one gets null for either.
CDeviceObject::CDeviceObject(CBaseMgr* mgr) : manager(mgr)
{
    if (manager) {
        manager->AddRef();
        manager->InsertTail(this);
    }
}

CDeviceObject::~CDeviceObject()
{
    // The object leaves the list before it drops its reference, because that release may destroy
    // the manager.
    if (manager) {
        manager->Erase(this);
        CBaseMgr* m = manager;
        manager = nullptr;
        ReleaseManager(m);
    }
}

void ReleaseManager(CBaseMgr* manager)
{
    if (manager) manager->Release();
}

HRESULT CDeviceObject::SetTexture(uint32_t stage, CTexture* texture)
{
    IDirect3DDevice9* dev = GetDevice();
    if (!dev) return D3DERR_INVALIDCALL;
    if (!texture) return dev->SetTexture(stage, nullptr);
    IDirect3DTexture9* t = nullptr;
    texture->GetTexture(&t);
    HRESULT hr = dev->SetTexture(stage, t);
    // GetTexture handed out a reference; the device holds its own while the texture is bound.
    if (t) t->Release();
    return hr;
}

const char* CDeviceObject::GetErrorText(HRESULT result)
{
    // One buffer serves all objects, so the next call overwrites the text. Its last byte is not
    // written and stays zero, which ends texts cut at 511 bytes.
    static char buffer[512];
    std::strncpy(buffer, Game3D::ErrorTextOf(result), sizeof buffer - 1);
    return buffer;
}

IDirect3DDevice9* CDeviceObject::GetDevice() { return manager ? manager->GetDevicePtr() : nullptr; }

HWND CDeviceObject::GetFocusWindow() { return manager ? manager->GetFocusWindow() : nullptr; }

HRESULT CDeviceObject::CreateDynamicVertexBuffer(uint32_t bytes, DWORD fvf, IDirect3DVertexBuffer9** out)
{
    *out = nullptr;
    IDirect3DDevice9* device = GetDevice();
    if (!device)
        return D3DERR_INVALIDCALL;
    const HRESULT hr =
        device->CreateVertexBuffer(bytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, fvf, D3DPOOL_DEFAULT, out, nullptr);
    if (hr != D3D_OK)
        *out = nullptr;
    return hr;
}
