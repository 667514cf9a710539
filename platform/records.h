// Byte-exact records: the conventions every saved, loaded or copied-whole
// record follows (save record, system file, table state, team records,
// packets, master file rows).
//
// - A record is a plain struct of fixed-width fields, laid out as the files
//   and packets hold it; the host is little-endian, so uint16_t/uint32_t
//   fields are the file's little-endian words. A field that sits at an offset
//   its type cannot be aligned to uses the unaligned u16le/u32le/i32le types.
// - Beside each record: TAV_RECORD(type, size) and TAV_OFFSET(type, field,
//   offset) for the offsets that matter, so a reader finds them in one place.
// - No pointers inside a record: where the original held a pointer, hold an
//   index.
// - Readers of outside data go through ByteReader, which checks every read
//   against the data it was given.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

static_assert(std::endian::native == std::endian::little,
              "records are little-endian in memory and on disk");

#define TAV_RECORD(T, size)                                                        \
    static_assert(sizeof(T) == (size), #T " must be " #size " bytes");              \
    static_assert(std::is_trivially_copyable_v<T>, #T " must be trivially copyable"); \
    static_assert(std::is_standard_layout_v<T>, #T " must have standard layout")

#define TAV_OFFSET(T, field, off) \
    static_assert(offsetof(T, field) == (off), #T "." #field " must be at offset " #off)

inline uint16_t load_u16le(const void* p)
{
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint32_t load_u32le(const void* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline int32_t load_i32le(const void* p)
{
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store_u16le(void* p, uint16_t v) { std::memcpy(p, &v, sizeof v); }
inline void store_u32le(void* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }
inline void store_i32le(void* p, int32_t v) { std::memcpy(p, &v, sizeof v); }

// An unaligned little-endian field: byte-sized alignment, value semantics.
template <typename T>
struct unaligned_le {
    uint8_t bytes[sizeof(T)];

    operator T() const
    {
        T v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
    unaligned_le& operator=(T v)
    {
        std::memcpy(bytes, &v, sizeof v);
        return *this;
    }
};
using u16le = unaligned_le<uint16_t>;
using u32le = unaligned_le<uint32_t>;
using i16le = unaligned_le<int16_t>;
using i32le = unaligned_le<int32_t>;
using f32le = unaligned_le<float>;
static_assert(sizeof(u32le) == 4 && alignof(u32le) == 1);

// Copies a NUL-terminated text into a fixed-size field, always terminated,
// cutting what does not fit.
template <size_t N>
inline void copy_text(char (&field)[N], const char* text)
{
    size_t n = 0;
    if (text)
        while (n + 1 < N && text[n])
            ++n;
    if (n)
        std::memcpy(field, text, n);
    std::memset(field + n, 0, N - n);
}

// Reads a text field that may lack its terminator: never reads past N.
template <size_t N>
inline std::string field_text(const char (&field)[N])
{
    size_t n = 0;
    while (n < N && field[n])
        ++n;
    return std::string(field, n);
}

// Bounded reader over outside data. Every read is checked; the first failure
// is remembered with a description and every later read fails too.
class ByteReader {
public:
    ByteReader(const void* data, size_t size, std::string name = {})
        : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0), name_(std::move(name))
    {
    }

    size_t size() const { return size_; }
    size_t pos() const { return pos_; }
    size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const uint8_t* data() const { return data_; }

    // True when [offset, offset + length) lies inside the data.
    bool has(size_t offset, size_t length) const
    {
        return offset <= size_ && length <= size_ - offset;
    }

    bool seek(size_t offset, const char* what = "offset")
    {
        if (!ok_)
            return false;
        if (offset > size_)
            return fail(std::string(what) + " " + std::to_string(offset) + " is past the end (" +
                        std::to_string(size_) + " bytes)");
        pos_ = offset;
        return true;
    }

    bool skip(size_t length, const char* what = "data") { return seek_rel(length, what); }

    bool bytes(void* out, size_t length, const char* what = "data")
    {
        if (!need(length, what))
            return false;
        std::memcpy(out, data_ + pos_, length);
        pos_ += length;
        return true;
    }

    // A pointer to the next length bytes, or null (and failure) when short.
    const uint8_t* view(size_t length, const char* what = "data")
    {
        if (!need(length, what))
            return nullptr;
        const uint8_t* p = data_ + pos_;
        pos_ += length;
        return p;
    }

    bool u8(uint8_t& v, const char* what = "byte") { return bytes(&v, 1, what); }
    bool u16(uint16_t& v, const char* what = "word") { return bytes(&v, 2, what); }
    bool u32(uint32_t& v, const char* what = "dword") { return bytes(&v, 4, what); }
    bool i32(int32_t& v, const char* what = "dword") { return bytes(&v, 4, what); }

    template <typename T>
    bool record(T& v, const char* what = "record")
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return bytes(&v, sizeof v, what);
    }

    bool fail(std::string message)
    {
        if (ok_) {
            ok_ = false;
            error_ = name_.empty() ? std::move(message) : name_ + ": " + message;
        }
        return false;
    }

private:
    bool need(size_t length, const char* what)
    {
        if (!ok_)
            return false;
        if (length > size_ - pos_)
            return fail(std::string(what) + " of " + std::to_string(length) + " bytes at offset " +
                        std::to_string(pos_) + " runs past the end (" + std::to_string(size_) +
                        " bytes)");
        return true;
    }
    bool seek_rel(size_t length, const char* what)
    {
        if (!need(length, what))
            return false;
        pos_ += length;
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
    std::string name_;
    std::string error_;
};
