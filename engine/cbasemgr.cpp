// CBaseMgr: the device reference and the destruction of the listed objects.
#include "engine/cbasemgr.h"

#include "engine/cdeviceobject.h"

CBaseMgr::CBaseMgr(IDirect3DDevice9* dev) : device(dev)
{
    if (device) device->AddRef();
}

CBaseMgr::~CBaseMgr()
{
    // One reference from each listed object; an object that dies unlinks
    // itself and gives back its manager reference.
    CBaseObject* object = head;
    while (object) {
        CBaseObject* following = object->next;
        object->Release();
        object = following;
    }
    // Objects still held elsewhere outlive the manager: detach them, so that
    // their own end later touches no freed manager.
    while (head) {
        CBaseObject* object = head;
        Erase(object);
        object->prev = object->next = nullptr;
        if (auto* d = dynamic_cast<CDeviceObject*>(object)) d->manager = nullptr;
    }
    if (device) {
        device->Release();
        device = nullptr;
    }
}

bool CBaseMgr::GetDevice(IDirect3DDevice9** out)
{
    if (!out) return false;
    *out = device;
    if (!device) return false;
    device->AddRef();
    return true;
}

IDirect3DDevice9* CBaseMgr::GetDevicePtr() { return device; }

HWND CBaseMgr::GetFocusWindow()
{
    if (!device) return nullptr;
    D3DDEVICE_CREATION_PARAMETERS params{};
    if (FAILED(device->GetCreationParameters(&params))) return nullptr;
    return params.hFocusWindow;
}
