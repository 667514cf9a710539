// The modules built into the program, found by LoadLibrary and GetProcAddress
// as if they were libraries beside the executable.
#include <windows.h>

#include <adec.h>
#include <d3d9.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace {

// Answers library and export lookups from fixed tables of functions linked into the program. A
// module handle is simply the address of its row in kModules, which GetProcAddress casts back and
// searches. Two sets of hidden names let a lookup fail as if the module or export were absent;
// they are read at lookup time, so hiding does not revoke addresses already handed out.
struct Export {
    const char* name;
    FARPROC proc;
};

struct Module {
    const char* name;  // upper case
    const Export* exports;
    int exportCount;
};

const Export kAdecExports[] = {
    {"Adec_Initialize", reinterpret_cast<FARPROC>(&Adec_Initialize)},
    {"Adec_Uninitialize", reinterpret_cast<FARPROC>(&Adec_Uninitialize)},
    {"Adec_CreateInstanceFromFileEx", reinterpret_cast<FARPROC>(&Adec_CreateInstanceFromFileEx)},
    {"Adec_CreateInstanceFromMemory", reinterpret_cast<FARPROC>(&Adec_CreateInstanceFromMemory)},
    {"Adec_GetLastError", reinterpret_cast<FARPROC>(&Adec_GetLastError)},
};

const Export kD3D9Exports[] = {
    {"Direct3DCreate9", reinterpret_cast<FARPROC>(&Direct3DCreate9)},
};

const Module kModules[] = {
    {"ADEC.DLL", kAdecExports, static_cast<int>(sizeof kAdecExports / sizeof kAdecExports[0])},
    {"D3D9.DLL", kD3D9Exports, static_cast<int>(sizeof kD3D9Exports / sizeof kD3D9Exports[0])},
};

std::set<std::string> g_hiddenModules;
std::set<std::string> g_hiddenExports;  // "MODULE!export"

// The file-name part of a path, upper-cased.
std::string module_key(const char* path) {
    // The name moves past each separator, so the last one wins: "bin/adec" leaves "adec", which
    // becomes "ADEC.DLL" below.
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    std::string key;
    for (const char* p = name; *p; ++p) key += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    // Only a name without a dot gets the suffix, as the table and the hidden sets hold full file
    // names.
    if (key.find('.') == std::string::npos) key += ".DLL";
    return key;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR name) {
    if (name == nullptr) return nullptr;
    const std::string key = module_key(name);
    if (g_hiddenModules.count(key)) return nullptr;
    for (const Module& m : kModules)
        if (key == m.name) return reinterpret_cast<HMODULE>(const_cast<Module*>(&m));
    return nullptr;
}

// Handles point into a static table, so there is nothing to count or release.
BOOL FreeLibrary(HMODULE module) { return module != nullptr; }

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    if (module == nullptr || name == nullptr) return nullptr;
    // The handle must come from LoadLibraryA, as it is read directly as a table row.
    const Module* m = reinterpret_cast<const Module*>(module);
    for (int i = 0; i < m->exportCount; ++i) {
        if (std::strcmp(m->exports[i].name, name) != 0) continue;
        // m->name is already in module_key's form, so this matches the key ShimHideExport stored;
        // the export part stays case-sensitive.
        if (g_hiddenExports.count(std::string(m->name) + "!" + name)) return nullptr;
        return m->exports[i].proc;
    }
    return nullptr;
}

void ShimHideModule(LPCSTR module, bool hidden) {
    const std::string key = module_key(module);
    if (hidden)
        g_hiddenModules.insert(key);
    else
        g_hiddenModules.erase(key);
}

void ShimHideExport(LPCSTR module, LPCSTR exportName, bool hidden) {
    const std::string key = module_key(module) + "!" + exportName;
    if (hidden)
        g_hiddenExports.insert(key);
    else
        g_hiddenExports.erase(key);
}

void ShimResetModules() {
    g_hiddenModules.clear();
    g_hiddenExports.clear();
}
