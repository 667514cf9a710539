// File helpers for the format writers.
#include "tools/lib/tool_io.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Creates or truncates the file. After a short write or failed close it returns false and leaves
// whatever was written.
bool tool_write_file(const std::string& path, const bytes_t& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Closing flushes buffered bytes, so a full disk may only show here; fclose stands first so
    // that it runs even after a short write.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

// The old contents of out are gone even if the open fails; after a read error it keeps the bytes
// read so far.
bool tool_read_file(const std::string& path, bytes_t& out)
{
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

void put_u8(bytes_t& out, uint8_t v) { out.push_back(v); }

// Low byte first: 0x1234 becomes 34 12.
void put_u16(bytes_t& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_u32(bytes_t& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_bytes(bytes_t& out, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

// Appends exactly width bytes: short text is zero-filled, longer text is cut with no terminator.
void put_text(bytes_t& out, const std::string& text, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

namespace {
bool has_resources(const std::string& dir)
{
    struct stat st;
    return ::stat((dir + "/resources/DID_BIC_FX.fx").c_str(), &st) == 0;
}
}  // namespace

std::string tool_source_folder()
{
    if (has_resources("."))
        return ".";
    char exe[4096];
    // readlink adds no terminator, so one byte is held back for it.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        std::string dir(exe);
        // The first pass strips the program's name: /a/b/c/tool tries /a/b/c, /a/b, then /a.
        for (int up = 0; up < 3; ++up) {
            dir = dir.substr(0, dir.rfind('/'));
            if (has_resources(dir))
                return dir;
        }
    }
#ifdef TAV_SOURCE_DIR
    // The checkout this program was built from, wherever it was copied to.
    if (has_resources(TAV_SOURCE_DIR))
        return TAV_SOURCE_DIR;
#endif
    return ".";
}

// mkdtemp fills in the X's in place; on failure path_ stays empty and the destructor removes
// nothing.
scratch_folder::scratch_folder(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    if (::mkdtemp(pattern.data()))
        path_ = pattern;
}

// FTW_DEPTH visits contents before their folder, since remove needs a directory to be empty.
scratch_folder::~scratch_folder()
{
    // POSIX calls only: <filesystem> pulls in <chrono>, which the Shift-JIS
    // build does not compile. A link inside is removed, never followed.
    if (!path_.empty())
        ::nftw(path_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
               FTW_DEPTH | FTW_PHYS);
}
