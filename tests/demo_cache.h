// The demo data set for real-program tests, built once per build tree.
//
// The builder (the tav_demodata program of this build) runs once into
// <build>/demo_cache/game. A stamp beside it holds a hash of the builder's
// inputs: the builder program itself and the source files it reads
// (resources/ and tools/story/). When the stamp no longer matches, the set is
// built afresh in a new folder and put in place of the old one. A file lock
// makes parallel tests wait for one build instead of each building its own.
//
// demo_cache_copy() gives a test its own game folder: the data files the
// game only reads are hard-linked from the cache, the system file is copied,
// so a test may write slots, logs and the system file freely. A test that
// wants a damaged archive must remove the link and write a new file, never
// write into the linked one: the stamp records every cached file's size and
// time, and a cache found altered is built again.
//
// (POSIX calls only, as temp_dir.h.)
#pragma once

#include "test_paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace demo_cache_detail {

inline bool is_system_file(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".SAV") == 0;
}

// Regular files under a folder, as paths relative to it, sorted.
inline void list_files(const std::string& root, const std::string& rel, std::vector<std::string>& out)
{
    DIR* d = ::opendir((root + (rel.empty() ? "" : "/" + rel)).c_str());
    if (!d)
        return;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string r = rel.empty() ? name : rel + "/" + name;
        struct stat st;
        if (::stat((root + "/" + r).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            list_files(root, r, out);
        else if (S_ISREG(st.st_mode))
            out.push_back(r);
    }
}

inline void remove_tree(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(path.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            ::closedir(d);
        }
        for (const std::string& name : names)
            remove_tree(path + "/" + name);
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

// A 64-bit hash of a file's bytes, eight at a time (change detection only).
inline bool hash_file(const std::string& path, uint64_t& h)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<unsigned char> buf(1 << 20);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, buf.data() + i, 8);
            h = (h ^ w) * 0x100000001b3ull;
            h ^= h >> 29;
        }
        for (; i < n; ++i)
            h = (h ^ buf[i]) * 0x100000001b3ull;
    }
    std::fclose(f);
    h = (h ^ 0xff) * 0x100000001b3ull;  // the end, so "ab"+"c" differs from "a"+"bc"
    return true;
}

inline void hash_text(const std::string& text, uint64_t& h)
{
    for (unsigned char c : text)
        h = (h ^ c) * 0x100000001b3ull;
    h = (h ^ 0xff) * 0x100000001b3ull;
}

inline std::string hex(uint64_t v)
{
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// "size mtime" of a file, the quick sign that it is unchanged.
inline std::string file_sign(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return "-";
    return std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

// The source files the builder reads: the key covers them by content.
inline bool source_hash(uint64_t& h, std::string& error)
{
    const std::string src = TAV_SOURCE_DIR;
    for (const char* folder : {"resources", "tools/story"}) {
        std::vector<std::string> files;
        list_files(src + "/" + folder, "", files);
        for (const std::string& f : files) {
            hash_text(std::string(folder) + "/" + f, h);
            if (!hash_file(src + "/" + folder + "/" + f, h)) {
                error = src + "/" + folder + "/" + f + ": cannot be read";
                return false;
            }
        }
    }
    return true;
}

inline std::string read_text(const std::string& path)
{
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

inline bool write_text(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// The stamp: the builder's quick sign and the key, then a line per cached
// file with its sign.
struct stamp {
    std::string builder_sign;
    std::string key;
    std::string files;
};

inline stamp stamp_parse(const std::string& text)
{
    stamp s;
    size_t a = text.find('\n');
    if (a == std::string::npos)
        return s;
    size_t b = text.find('\n', a + 1);
    if (b == std::string::npos)
        return s;
    s.builder_sign = text.substr(0, a);
    s.key = text.substr(a + 1, b - a - 1);
    s.files = text.substr(b + 1);
    return s;
}

inline std::string files_signs(const std::string& game)
{
    std::vector<std::string> files;
    list_files(game, "", files);
    std::string out;
    for (const std::string& f : files)
        out += f + " " + file_sign(game + "/" + f) + "\n";
    return out;
}

// Holds the cache's lock for its lifetime.
class cache_lock {
public:
    explicit cache_lock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~cache_lock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool held() const { return fd_ >= 0; }
    // Lets other readers in, keeps builders out.
    void share()
    {
        if (fd_ >= 0)
            ::flock(fd_, LOCK_SH);
    }
    cache_lock(const cache_lock&) = delete;
    cache_lock& operator=(const cache_lock&) = delete;

private:
    int fd_;
};

inline bool link_or_copy(const std::string& from, const std::string& to, bool copy)
{
    if (!copy && ::link(from.c_str(), to.c_str()) == 0)
        return true;
    const std::string bytes = read_text(from);
    return write_text(to, bytes);
}

// The builder and, in a build whose game is in shared libraries, the
// libraries it loads: the demo content's code lives in them.
inline std::vector<std::string> builder_files(const std::string& builder)
{
    std::vector<std::string> files{builder};
    for (const char* lib : {"libtav_tools.so", "libtav_game.so", "libtav_shim.so"}) {
        const std::string path = std::string(TAV_BINARY_DIR) + "/" + lib;
        if (file_sign(path) != "-")
            files.push_back(path);
    }
    return files;
}

// Makes sure the cache holds a set built from the current inputs; the lock
// must be held.
inline bool ensure_built(const std::string& cache, std::string& error)
{
    const std::string builder = std::string(TAV_BINARY_DIR) + "/tav_demodata";
    const std::string game = cache + "/game", stamp_path = cache + "/stamp.txt";
    const stamp old = stamp_parse(read_text(stamp_path));
    if (file_sign(builder) == "-") {
        error = builder + ": the builder is missing (build the tav_demodata target)";
        return false;
    }
    const std::vector<std::string> parts = builder_files(builder);
    std::string sign;
    for (const std::string& p : parts)
        sign += (sign.empty() ? "" : " ; ") + file_sign(p);
    uint64_t sources = 0xcbf29ce484222325ull;
    if (!source_hash(sources, error))
        return false;
    // The key: the builder's hash, then a hash of the sources and it.
    const auto key_make = [sources](const std::string& builder_hash) {
        uint64_t h = sources;
        hash_text(builder_hash, h);
        return builder_hash + " " + hex(h);
    };
    const std::string old_builder_hash = old.key.substr(0, old.key.find(' '));
    // The builder as it was when the key was made: only the sources can
    // have changed, so its bytes need no second reading.
    if (old.builder_sign == sign && !old.key.empty() && old.key == key_make(old_builder_hash) &&
        old.files == files_signs(game))
        return true;
    uint64_t b = 0xcbf29ce484222325ull;
    for (const std::string& p : parts) {
        if (!hash_file(p, b)) {
            error = p + ": cannot be read";
            return false;
        }
    }
    const std::string key = key_make(hex(b));
    if (old.key == key && old.files == files_signs(game)) {
        // The same builder bytes under a new time (a relink): keep the set.
        return write_text(stamp_path, sign + "\n" + key + "\n" + old.files);
    }

    const std::string building = cache + "/game.building";
    remove_tree(building);
    ::mkdir(building.c_str(), 0777);
    const std::string command = "'" + builder + "' '" + building + "' '" + TAV_SOURCE_DIR + "' > '" + cache +
                                "/build.log' 2>&1";
    const int status = std::system(command.c_str());
    if (status != 0) {
        error = "the demo data set could not be built: " + read_text(cache + "/build.log");
        remove_tree(building);
        return false;
    }
    ::unlink(stamp_path.c_str());
    remove_tree(game);
    if (::rename(building.c_str(), game.c_str()) != 0) {
        error = game + ": the built set could not be put in place";
        return false;
    }
    if (!write_text(stamp_path, sign + "\n" + key + "\n" + files_signs(game))) {
        error = stamp_path + ": cannot be written";
        return false;
    }
    return true;
}

inline bool copy_tree(const std::string& from, const std::string& to, std::string& error)
{
    std::vector<std::string> files;
    list_files(from, "", files);
    for (const std::string& f : files) {
        for (size_t i = f.find('/'); i != std::string::npos; i = f.find('/', i + 1))
            ::mkdir((to + "/" + f.substr(0, i)).c_str(), 0777);
        if (!link_or_copy(from + "/" + f, to + "/" + f, is_system_file(f))) {
            error = to + "/" + f + ": cannot be written";
            return false;
        }
    }
    return true;
}

// The cache folder of this build tree, made when missing.
inline std::string cache_dir_made()
{
    const std::string cache = std::string(TAV_BINARY_DIR) + "/demo_cache";
    ::mkdir(cache.c_str(), 0777);
    return cache;
}

// Whether the lock is held and, under it, the set is built and current.
inline bool built_under(const cache_lock& lock, const std::string& cache, std::string& error)
{
    if (!lock.held()) {
        error = cache + "/lock: cannot be opened";
        return false;
    }
    return ensure_built(cache, error);
}

}  // namespace demo_cache_detail

// The cached demo folder of this build tree, built first when it is missing
// or its inputs changed. Read it only: demo_cache_copy() gives a folder of
// one's own.
inline bool demo_cache_folder(std::string& folder, std::string& error)
{
    using namespace demo_cache_detail;
    const std::string cache = cache_dir_made();
    cache_lock lock(cache + "/lock");
    if (!built_under(lock, cache, error))
        return false;
    folder = cache + "/game";
    return true;
}

// Fills game_dir (made when missing) with the demo data set: the archives
// and music hard-linked from the cache, the system file copied.
inline bool demo_cache_copy(const std::string& game_dir, std::string& error)
{
    using namespace demo_cache_detail;
    const std::string cache = cache_dir_made();
    cache_lock lock(cache + "/lock");
    if (!built_under(lock, cache, error))
        return false;
    lock.share();  // no builder replaces the set while it is linked
    ::mkdir(game_dir.c_str(), 0777);
    return copy_tree(cache + "/game", game_dir, error);
}
