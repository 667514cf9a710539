// The game's picture container "CLS_TEXFILE": one image of separate byte
// planes (red, green, blue, alpha, or palette indices), each raw or
// run-length coded, converted here into an in-memory 32-bit TGA image that
// the engine turns into a texture.
#pragma once

#include "platform/records.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t TEXFILE_PLANE_RED = 0;
constexpr uint32_t TEXFILE_PLANE_GREEN = 1;
constexpr uint32_t TEXFILE_PLANE_BLUE = 2;
constexpr uint32_t TEXFILE_PLANE_ALPHA = 0xffff;
constexpr uint8_t TEXFILE_INTERLEAVED = 0;
constexpr uint8_t TEXFILE_PLANAR = 1;
constexpr uint8_t TEXFILE_PALETTED = 2;  // one index plane and a 256-entry palette
constexpr uint8_t TEXFILE_RGB = 4;       // colour without alpha
constexpr uint8_t TEXFILE_RGBA = 5;      // colour with alpha
constexpr uint16_t TEXFILE_RAW = 0;      // plane compression words (big-endian)
constexpr uint16_t TEXFILE_RLE = 1;
// The largest canvas side, the largest size pow2_round_up gives: wider or
// taller pictures are refused.
constexpr uint32_t TEXFILE_MAX_SIDE = 8192;

// Container header: the text, then at +0x14 the offset p of the u32 that
// holds the image record's offset.
constexpr uint32_t TEXFILE_RECORD_PTR = 0x14;

// The image record (offsets from its start; plane and palette offsets too).
struct texfile_image {
    uint8_t reserved_00[4];
    uint16_t kind;  // +0x04 only 1 is accepted
    uint8_t reserved_06[0x16];
    uint32_t width;     // +0x1c
    uint32_t height;    // +0x20
    uint32_t origin_x;  // +0x24
    uint32_t origin_y;  // +0x28
    uint8_t reserved_2c[4];
    uint8_t storage;  // +0x30 TEXFILE_INTERLEAVED or TEXFILE_PLANAR
    uint8_t format;   // +0x31 TEXFILE_PALETTED, TEXFILE_RGB or TEXFILE_RGBA
    uint8_t reserved_32[6];
    uint32_t plane_id[4];      // +0x38
    uint32_t plane_offset[4];  // +0x48
    uint32_t plane_size[4];    // +0x58 bytes, the compression word included
    uint32_t palette_offset;   // +0x68
    uint32_t palette_size;     // +0x6c 4 bytes per entry: B, G, R, A
};
TAV_RECORD(texfile_image, 0x70);
TAV_OFFSET(texfile_image, kind, 0x04);
TAV_OFFSET(texfile_image, width, 0x1c);
TAV_OFFSET(texfile_image, storage, 0x30);
TAV_OFFSET(texfile_image, plane_id, 0x38);
TAV_OFFSET(texfile_image, plane_offset, 0x48);
TAV_OFFSET(texfile_image, plane_size, 0x58);
TAV_OFFSET(texfile_image, palette_offset, 0x68);

// The placement a texture slot receives from a decode.
struct texfile_place {
    int32_t x, y;    // placement of the picture inside its texture
    int32_t x2, y2;  // the same values, kept by the decoder
    int32_t w, h;    // the picture's size as the container records it
};

// The in-memory TGA: 18-byte header, W x H pixels B, G, R, A from the top
// row, 8 zero bytes, "TRUEVISION-TARGA", two zero bytes, two spare bytes.
constexpr uint32_t TGA_HEADER_SIZE = 18;
constexpr uint32_t TGA_EXTRA_SIZE = 46;
inline uint32_t tga_block_size(uint32_t w, uint32_t h) { return TGA_EXTRA_SIZE + 4 * w * h; }

int texfile_check(const void* data, uint32_t size);
// The TGA block (tracked, tag "tga") of a container, or null: a block that is
// not a container shows "no texfile err"; a kind other than 1, planes or a
// palette outside the data, or a picture larger than the canvas can hold are
// refused (the reason on the standard error stream, led by source when it is
// given: the label and the archive the data came from).
uint8_t* texfile_to_tga(const void* data, uint32_t size, texfile_place* out, const char* source = nullptr);
// A refused picture's message, on stderr and in LOG.TXT.
void texfile_report(const std::string& error);
// Where each row of a plane starts, found once (every packet checked), so
// that any band of its rows can be decoded alone. A decode writes rows
// [0, rows): the last one only up to its bad packet when result is -1.
struct texfile_plane_rows {
    const uint8_t* plane = nullptr;
    bool rle = false;
    int result = -1;         // what a decode of the whole plane answers
    uint32_t rows = 0;       // rows a decode writes
    uint32_t row_bytes = 0;  // raw: bytes a row, of `avail` in all
    uint32_t avail = 0;
    std::vector<uint32_t> at;  // run-length coded: where each row's packets start
};
// The rows of a plane of an image ih rows high.
texfile_plane_rows texfile_plane_index(const uint8_t* plane, uint32_t plane_size, uint32_t ih);
// The plane's cells that land on canvas rows [band, band + band_rows) into
// every step-th byte from channel of dest, which holds those rows of a
// canvas cw cells wide and ch high (zero where the plane writes nothing):
// row y of the image lands on canvas row top + y from column left, cells
// past the image's width iw or the canvas are dropped.
void texfile_plane_band(uint8_t* dest, uint32_t step, uint32_t channel, const texfile_plane_rows& p, uint32_t cw,
                        uint32_t ch, uint32_t iw, uint32_t left, uint32_t top, uint32_t band, uint32_t band_rows);
// A container's picture, read once for its layout and its planes' rows,
// then decoded band by band: any rows of the canvas texfile_to_tga fills,
// without the others. It reads the container's data, which must outlive it.
class texfile_picture {
public:
    // False when texfile_to_tga would refuse the data; error() then says
    // why, naming the source.
    bool open(const void* data, uint32_t size, texfile_place* out, const char* source = nullptr);
    const std::string& error() const { return error_; }
    // Whether an opened picture's header describes a picture the rows
    // decode (a storage, a format and a size they know) and every plane
    // decodes all its rows, each raw plane's row holding the picture's
    // width (a damaged header or plane leaves rows blank without a word);
    // why names the field or the plane.
    bool whole(std::string& why) const;
    uint32_t width() const { return W_; }
    uint32_t height() const { return H_; }
    // Canvas rows [y, y + count) as texfile_to_tga holds them (B, G, R, A,
    // width() pixels a row) into out; rows past the canvas are zero.
    void rows(uint32_t y, uint32_t count, uint8_t* out) const;

private:
    texfile_image img_{};
    uint32_t W_ = 0, H_ = 0, left_ = 0, top_ = 0, w_ = 0, h_ = 0;
    texfile_plane_rows planes_[4];  // blue, green, red, alpha; or the index plane first
    const uint8_t* interleaved_ = nullptr;
    uint32_t interleaved_size_ = 0;
    std::vector<uint8_t> palette_;
    mutable std::vector<uint8_t> index_;
    mutable std::vector<uint8_t> band_;  // a row of each colour plane
    std::string error_, what_;
};
// Says (texfile_report, once a run for each damage) what keeps an opened
// picture from decoding whole; it is drawn as far as it decodes.
void texfile_say_unless_whole(const texfile_picture& picture);
// One plane into every step-th byte from channel of a canvas of cw x ch
// cells; 1 done, 0 without destination, -1 for an unknown compression word,
// a row that overruns its count, or row counts that do not add up.
int texfile_plane_decode(uint8_t* dest, uint32_t step, uint32_t channel, const uint8_t* plane,
                         uint32_t plane_size, uint32_t cw, uint32_t ch, uint32_t iw, uint32_t ih,
                         uint32_t left, uint32_t top);
uint32_t pow2_round_up(uint32_t v);
// The block's first tracker record gets the tag "tga_create".
void mem_tag_rename_tga(void* block);
// cls_filectrl_load after asking the frame pacing to restart its timing.
void* cls_filectrl_load_pause(const char* label);
