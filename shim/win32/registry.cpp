// The registry as a per-user settings file. Every key and string value the
// program stores lives in one text file, "tav/registry.txt" under the user's
// configuration folder: a line "[key path]" opens a key, "name=value" lines
// follow; bytes outside printable ASCII and the characters %, = and ] are
// written as %XX, so CP932 text survives unchanged. A write replaces the file
// through a temporary file, so a crash never leaves half a file.
#include <windows.h>

#include "shim_hooks.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both strings are held unescaped, and data carries no closing zero: copy_out adds it when a
// caller reads the value.
struct Value {
    std::string name;
    std::string data;
};
// The order of values is the order of the lines in the file, and it is also the index that
// RegEnumValueA counts by.
struct Key {
    std::string path;
    std::vector<Value> values;
};

// An open key is just a number standing for its full path. No values are kept here, so a read
// through one handle sees what was just written through another.
std::map<uintptr_t, std::string> g_open_keys;
// Moves on with each key opened and is not turned back by RegCloseKey, so a closed handle stays
// unknown instead of coming to mean another key.
uintptr_t g_next_key = 0x40010;

// An empty variable counts as unset. With HOME=/home/u and no XDG_CONFIG_HOME the result is
// /home/u/.config/tav.
std::string config_folder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        return std::string(xdg) + "/tav";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.config/tav";
}

// Escaping keeps the line format readable by load: a line break in the data would end the line,
// and "=" in a name would move the split. As "]" is escaped too, a value line cannot end in "]"
// and be taken for a key line. "a=b" becomes "a%3Db".
std::string escape(const std::string& s)
{
    std::string out;
    // The byte must be unsigned: as a negative char, 0x83 would miss the upper test and print as
    // more than two hex digits.
    for (unsigned char c : s) {
        if (c < 0x20 || c >= 0x7F || c == '%' || c == '=' || c == ']') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A "%" without two hex digits after it is kept as it stands, so "50%" reads back as "50%"
        // while "%3D" becomes "=".
        if (s[i] == '%' && i + 2 < s.size() + 0 && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool same_name(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A missing file gives an empty list, which is how a first start looks. Lines before the first
// key, or without "=", are left out here and so vanish from the file at the next save.
std::vector<Key> load()
{
    std::vector<Key> keys;
    std::ifstream in(shim_registry_path(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            keys.push_back({unescape(line.substr(1, line.size() - 2)), {}});
        } else if (!keys.empty()) {
            // The split comes before unescaping: in "a%3Db=1" the first plain "=" ends the name,
            // giving "a=b" and "1". Unescaped first, the name would be cut at "a".
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                keys.back().values.push_back({unescape(line.substr(0, eq)), unescape(line.substr(eq + 1))});
        }
    }
    return keys;
}

bool save(const std::vector<Key>& keys)
{
    const std::string folder = config_folder();
    std::string partial;
    // Makes the folders from the top down: /home, /home/u, /home/u/.config, then the whole path
    // once find returns npos. The result of mkdir is ignored because most of them exist already; a
    // folder that is really missing shows when the temporary file cannot be opened.
    for (size_t pos = 1; pos != std::string::npos;) {
        pos = folder.find('/', pos + 1);
        partial = folder.substr(0, pos);
        ::mkdir(partial.c_str(), 0700);
    }
    std::ostringstream out;
    for (const Key& k : keys) {
        out << '[' << escape(k.path) << "]\n";
        for (const Value& v : k.values)
            out << escape(v.name) << '=' << escape(v.data) << '\n';
    }
    const std::string path = shim_registry_path();
    const std::string temp = path + ".tmp";
    {
        // The inner block closes the stream, and so writes out its buffer, before the rename.
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f << out.str();
        if (!f.good())
            return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

// The pointer leads into the vector and is void once a key is added to it.
Key* find_key(std::vector<Key>& keys, const std::string& path)
{
    for (Key& k : keys)
        if (same_name(k.path, path))
            return &k;
    return nullptr;
}

const std::string* key_path(HKEY key)
{
    auto it = g_open_keys.find(reinterpret_cast<uintptr_t>(key));
    return it == g_open_keys.end() ? nullptr : &it->second;
}

// An unknown base would give a path without a root, so open_key checks the base first. A null or
// empty sub_key names the base itself.
std::string join(HKEY base, LPCSTR sub_key)
{
    std::string path;
    if (base == HKEY_CURRENT_USER)
        path = "HKEY_CURRENT_USER";
    else if (const std::string* p = key_path(base))
        path = *p;
    if (sub_key && *sub_key)
        path += std::string("\\") + sub_key;
    return path;
}

// HKEY_LOCAL_MACHINE\HARDWARE\DESCRIPTION\System\CentralProcessor\0, from
// /proc/cpuinfo's first processor: the name, an identifier in the Windows
// pattern, and the speed in MHz (a number).
const char kCpuKey[] = "HKLM:CentralProcessor0";

std::vector<Value> cpu_values()
{
    std::ifstream f("/proc/cpuinfo");
    std::string line, name, vendor, family, model, stepping, mhz;
    while (std::getline(f, line)) {
        // A blank line ends one processor's block in /proc/cpuinfo.
        if (line.empty() && !name.empty())
            break;  // the first processor only
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string k = line.substr(0, colon);
        while (!k.empty() && (k.back() == ' ' || k.back() == '\t'))
            k.pop_back();
        // The value starts after the colon and one space. The length test keeps substr from
        // throwing when nothing follows the colon.
        std::string v = colon + 2 <= line.size() ? line.substr(colon + 2) : std::string();
        if (k == "model name")
            name = v;
        else if (k == "vendor_id")
            vendor = v;
        else if (k == "cpu family")
            family = v;
        else if (k == "model")
            model = v;
        else if (k == "stepping")
            stepping = v;
        else if (k == "cpu MHz")
            mhz = std::to_string(std::atoi(v.c_str()));
    }
    std::vector<Value> values;
    if (!name.empty())
        values.push_back({"ProcessorNameString", name});
    // Gives, for example, "Intel64 Family 6 Model 158 Stepping 10". A value that was not found is
    // left out, so the later ones move down an index.
    if (!family.empty())
        values.push_back({"Identifier", (vendor.find("AMD") != std::string::npos ? "AMD64" : "Intel64") +
                                            std::string(" Family ") + family + " Model " + model + " Stepping " +
                                            stepping});
    if (!mhz.empty())
        values.push_back({"~MHz", mhz});
    return values;
}

LSTATUS open_key(HKEY base, LPCSTR sub_key, bool create, PHKEY result, DWORD* disposition)
{
    if (base == HKEY_LOCAL_MACHINE) {
        if (!result)
            return ERROR_INVALID_HANDLE;
        // The processor key is the one path served under this root, and it cannot be created.
        if (create || !sub_key || !same_name(sub_key, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0"))
            return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        const uintptr_t id = g_next_key;
        g_next_key += 0x10;
        // This path stands for the processor key and is not in the file. RegEnumValueA knows it by
        // this text and RegSetValueExA refuses it; keys from the file start with
        // HKEY_CURRENT_USER, so the two cannot meet.
        g_open_keys[id] = kCpuKey;
        *result = reinterpret_cast<HKEY>(id);
        return ERROR_SUCCESS;
    }
    if (!result || (base != HKEY_CURRENT_USER && !key_path(base)))
        return ERROR_INVALID_HANDLE;
    const std::string path = join(base, sub_key);
    std::vector<Key> keys = load();
    if (find_key(keys, path)) {
        if (disposition)
            *disposition = REG_OPENED_EXISTING_KEY;
    } else if (create) {
        // Just the full path is added, without entries for its parents. It is saved before a
        // handle is given out, so a failed write leaves no open key behind.
        keys.push_back({path, {}});
        if (!save(keys))
            return ERROR_ACCESS_DENIED;
        if (disposition)
            *disposition = REG_CREATED_NEW_KEY;
    } else {
        return ERROR_FILE_NOT_FOUND;
    }
    const uintptr_t id = g_next_key;
    g_next_key += 0x10;
    g_open_keys[id] = path;
    *result = reinterpret_cast<HKEY>(id);
    return ERROR_SUCCESS;
}

// On entry size is the room in out, on return the bytes needed with the terminator. For "abc" a
// null out gives 4 and success, room for 3 gives 4 and ERROR_MORE_DATA.
LSTATUS copy_out(const std::string& data, BYTE* out, DWORD* size)
{
    const DWORD needed = static_cast<DWORD>(data.size() + 1);  // with the terminator
    if (!size)
        return out ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    if (!out) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(out, data.c_str(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

}  // namespace

// The lock files in mutex.cpp go into this file's folder when there is no runtime folder, so a
// change here moves them too.
std::string shim_registry_path() { return config_folder() + "/registry.txt"; }

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD, LPSTR, DWORD, REGSAM, const void*, PHKEY result,
                        DWORD* disposition)
{
    return open_key(key, sub_key, true, result, disposition);
}

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD, REGSAM, PHKEY result)
{
    return open_key(key, sub_key, false, result, nullptr);
}

LSTATUS RegCloseKey(HKEY key)
{
    // Nothing needs writing out here, as RegSetValueExA saves at once.
    return g_open_keys.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, DWORD* name_size, DWORD*, DWORD* type, BYTE* data,
                      DWORD* data_size)
{
    const std::string* path = key_path(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    const bool cpu = *path == kCpuKey;
    std::vector<Key> keys = cpu ? std::vector<Key>{{kCpuKey, cpu_values()}} : load();
    Key* k = find_key(keys, *path);
    if (!k || index >= k->values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& v = k->values[index];
    if (!name || !name_size)
        return ERROR_INVALID_PARAMETER;
    // The size passed in counts the terminator and the size handed back does not: "abc" needs 4
    // and reports 3.
    if (*name_size < v.name.size() + 1)
        return ERROR_MORE_DATA;
    std::memcpy(name, v.name.c_str(), v.name.size() + 1);
    *name_size = static_cast<DWORD>(v.name.size());
    if (cpu && v.name == "~MHz") {
        // A number, as Windows keeps it.
        if (type)
            *type = REG_DWORD;
        // cpu_values keeps the speed as text, while a REG_DWORD reader expects four binary bytes.
        const DWORD mhz = static_cast<DWORD>(std::strtoul(v.data.c_str(), nullptr, 10));
        if (!data_size)
            return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
        if (data && *data_size < sizeof mhz) {
            *data_size = sizeof mhz;
            return ERROR_MORE_DATA;
        }
        if (data)
            std::memcpy(data, &mhz, sizeof mhz);
        *data_size = sizeof mhz;
        return ERROR_SUCCESS;
    }
    if (type)
        *type = REG_SZ;
    return copy_out(v.data, data, data_size);
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* data_size)
{
    const std::string* path = key_path(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    std::vector<Key> keys = load();
    Key* k = find_key(keys, *path);
    if (!k)
        return ERROR_FILE_NOT_FOUND;
    for (const Value& v : k->values)
        if (same_name(v.name, name ? name : "")) {
            if (type)
                *type = REG_SZ;
            return copy_out(v.data, data, data_size);
        }
    return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    const std::string* path = key_path(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    if (*path == kCpuKey)
        return ERROR_ACCESS_DENIED;
    if (type != REG_SZ || (!data && size))
        return ERROR_INVALID_PARAMETER;
    std::string text(reinterpret_cast<const char*>(data), size);
    // Callers may count the terminator in size or not: "abc" with size 3 or 4 is stored as the
    // same three bytes.
    if (const size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    std::vector<Key> keys = load();
    Key* k = find_key(keys, *path);
    // The handle outlives the file's contents: if the key has gone from the file since it was
    // opened, it is added again.
    if (!k) {
        keys.push_back({*path, {}});
        k = &keys.back();
    }
    const std::string value_name = name ? name : "";
    bool found = false;
    // A match in another letter case keeps the spelling already stored and replaces the data.
    for (Value& v : k->values)
        if (same_name(v.name, value_name)) {
            v.data = text;
            found = true;
        }
    if (!found)
        k->values.push_back({value_name, text});
    return save(keys) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}
