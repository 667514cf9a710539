// A fresh host folder for one test, removed with everything in it at the end.
// (POSIX calls only: <filesystem> pulls in <chrono>, which the Shift-JIS
// build does not compile.)
#pragma once

#include "tools/lib/tool_io.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

class TempDir {
public:
    TempDir() : path_(folder_.path().empty() ? "/tmp/tav_test_failed" : folder_.path()) {}
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Makes the folders of a relative path (its last component excluded).
    void make_parents(const std::string& name) const
    {
        for (size_t i = name.find('/'); i != std::string::npos; i = name.find('/', i + 1))
            ::mkdir((*this / name.substr(0, i)).c_str(), 0777);
    }
    void mkdir(const std::string& name) const
    {
        make_parents(name);
        ::mkdir((*this / name).c_str(), 0777);
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        make_parents(name);
        FILE* f = std::fopen((*this / name).c_str(), "wb");
        if (!f)
            return;
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void write(const std::string& name, const std::string& text) const
    {
        write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::vector<uint8_t> read(const std::string& name) const
    {
        std::vector<uint8_t> out;
        FILE* f = std::fopen((*this / name).c_str(), "rb");
        if (!f)
            return out;
        int c;
        while ((c = std::fgetc(f)) != EOF)
            out.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        return out;
    }
    bool exists(const std::string& name) const
    {
        struct stat st;
        return ::lstat((*this / name).c_str(), &st) == 0;
    }

private:
    scratch_folder folder_{"tav_test_"};
    std::string path_;
};

// Makes a folder the current directory for the lifetime of the guard.
class ChangeDir {
public:
    explicit ChangeDir(const std::string& path)
    {
        char buf[4096];
        if (::getcwd(buf, sizeof buf))
            old_ = buf;
        if (::chdir(path.c_str()) != 0)
            std::perror(path.c_str());
    }
    ~ChangeDir()
    {
        if (!old_.empty() && ::chdir(old_.c_str()) != 0)
            std::perror(old_.c_str());
    }

private:
    std::string old_;
};
