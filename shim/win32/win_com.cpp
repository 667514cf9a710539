// CoCreateInstance over the classes the shim provides.
#include <dsound.h>

HRESULT shim_dsound_create(REFIID riid, void** object);
HRESULT shim_dinput_create(REFCLSID clsid, REFIID riid, void** object);

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    if (clsid == CLSID_DirectSound8) return shim_dsound_create(riid, object);
    return shim_dinput_create(clsid, riid, object);
}

HRESULT CoInitialize(LPVOID) { return S_OK; }
