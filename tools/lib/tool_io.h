// Small file helpers shared by the writers in tools/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using bytes_t = std::vector<uint8_t>;

// Writes the bytes to a host path; false (with errno left) on failure.
bool tool_write_file(const std::string& path, const bytes_t& data);
// Reads a whole host file; false when it cannot be read.
bool tool_read_file(const std::string& path, bytes_t& out);

// Appends little-endian words to a byte buffer.
void put_u8(bytes_t& out, uint8_t v);
void put_u16(bytes_t& out, uint16_t v);
void put_u32(bytes_t& out, uint32_t v);
void put_bytes(bytes_t& out, const void* data, size_t size);
// Appends a text padded with NULs to a fixed width (cut when longer).
void put_text(bytes_t& out, const std::string& text, size_t width);

// The project's source folder (the one holding resources/): the current
// folder when it has them, else the first of the three folders above the
// running program that has them, else ".".
std::string tool_source_folder();

// A fresh folder "/tmp/<prefix>XXXXXX", removed with everything in it when
// it ends: two runs side by side never share one, and none is left behind.
// path() is empty when the folder could not be made.
class scratch_folder {
public:
    explicit scratch_folder(const std::string& prefix);
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
