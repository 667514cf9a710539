// CP932 <-> UTF-8 on iconv. glibc's "CP932" is Microsoft's table (with the
// NEC and IBM extensions and the wave dash as U+FF5E); "SHIFT_JIS" is not.
#include "cp932.h"

#include <iconv.h>

#include <cerrno>

namespace {
// One converter per direction and thread, opened on first use and reset
// before each conversion (opening one costs far more than a short text).
struct Converter {
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
};
}  // namespace

static bool convert(iconv_t cd, std::string_view in, std::string& out)
{
    out.clear();
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string result;
    result.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = result.data();
    size_t dst_left = result.size();
    bool ok = true;
    while (src_left > 0) {
        if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                size_t used = result.size() - dst_left;
                result.resize(result.size() * 2);
                dst = result.data() + used;
                dst_left = result.size() - used;
                continue;
            }
            ok = false;
            break;
        }
    }
    if (!ok)
        return false;
    result.resize(result.size() - dst_left);
    out = std::move(result);
    return true;
}

bool cp932_to_utf8(std::string_view cp932, std::string& out)
{
    thread_local Converter to_utf8("UTF-8", "CP932");
    return convert(to_utf8.cd, cp932, out);
}

bool utf8_to_cp932(std::string_view utf8, std::string& out)
{
    thread_local Converter to_cp932("CP932", "UTF-8");
    return convert(to_cp932.cd, utf8, out);
}

std::string cp932_to_utf8(std::string_view cp932)
{
    std::string out;
    cp932_to_utf8(cp932, out);
    return out;
}

std::string utf8_to_cp932(std::string_view utf8)
{
    std::string out;
    utf8_to_cp932(utf8, out);
    return out;
}
