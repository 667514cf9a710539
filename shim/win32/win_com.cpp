// CoCreateInstance over the classes the shim provides.
#include <dinput.h>
#include <dsound.h>

#include <vector>

// Creates COM objects by class id without any system registry: classes registered at run time are
// searched first, then the built-in DirectSound and DirectInput ones. A registered factory can
// therefore take the place of a built-in class.
HRESULT shim_dsound_create(REFIID riid, void** object);
HRESULT shim_dinput_create(REFIID riid, void** object);

namespace {
struct Registered {
    CLSID clsid;
    ShimClassFactory factory;
};
std::vector<Registered> g_registered;
}  // namespace

void ShimRegisterClass(REFCLSID clsid, ShimClassFactory factory) {
    // A class has at most one entry: a new factory replaces the old one, and a null factory just
    // removes it.
    for (auto it = g_registered.begin(); it != g_registered.end(); ++it) {
        if (it->clsid == clsid) {
            g_registered.erase(it);
            break;
        }
    }
    if (factory) g_registered.push_back({clsid, factory});
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    for (const Registered& r : g_registered)
        if (r.clsid == clsid) return r.factory(riid, object);
    if (clsid == CLSID_DirectSound8) return shim_dsound_create(riid, object);
    if (clsid == CLSID_DirectInput8) return shim_dinput_create(riid, object);
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoInitialize(LPVOID) { return S_OK; }
void CoUninitialize() {}
