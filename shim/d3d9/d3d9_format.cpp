// Pixel formats the stand-in stores, their conversion to and from 0xAARRGGBB
// words, and the byte layout of flexible vertex formats.
#include <cstring>

#include "d3d9/d3d9_internal.h"

namespace shim::d3d9 {

// Zero is the answer for a format not in the list, and FromArgb relies on it to leave the
// destination alone when it cannot tell how wide a pixel is. A format added to the conversions
// below needs its size here too, as those step through memory by the same widths.
UINT BytesPerPixel(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D24FS8:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_R32F:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8:
    case D3DFMT_L16:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_R16F:
        return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_R3G3B2:
    case D3DFMT_A4L4:
        return 1;
    case D3DFMT_A16B16G16R16F:
        return 8;
    case D3DFMT_A32B32G32R32F:
        return 16;
    default:
        return 0;
    }
}

// Each format here also has a size in BytesPerPixel. ToArgb has no case for any of them and reads
// them as zero words.
bool IsDepthFormat(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D16:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
        return true;
    default:
        return false;
    }
}

// The X formats are left out because their spare bits carry no alpha: ToArgb reads those pixels as
// opaque whatever the bits hold.
bool HasAlpha(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_A8L8:
    case D3DFMT_A4L4:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_A32B32G32R32F:
        return true;
    default:
        return false;
    }
}

// True where a stored pixel comes back unchanged from ToArgb followed by FromArgb, spare X bits
// aside. The other direction may still lose bits, as an 8-bit channel is cut to fit R5G6B5. The
// float formats are absent because ToArgb clamps them to 0..1 and keeps only 8 bits a channel.
bool RoundTripsArgb(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_A8L8:
        return true;
    default:
        return false;
    }
}

namespace {

uint32_t expand(uint32_t v, int bits)
{
    // Replicates the high bits into the low ones: 5 bits 0x1F -> 0xFF.
    if (bits == 0) return 0;
    // A full byte needs no widening, and a wider count would make the shift below negative.
    if (bits >= 8) return v & 0xFF;
    uint32_t r = v << (8 - bits);
    // Narrow fields need several rounds to fill the byte: the 2-bit value 2 starts as 0x80, then
    // becomes 0xA0, 0xA8 and 0xAA.
    for (int s = bits; s < 8; s += bits) r |= r >> bits;
    return r & 0xFF;
}

// Keeps the top bits of each channel without rounding, blue lowest and alpha highest. With 5, 6
// and 5 bits, 0xFF8040C0 gives red 16, green 16 and blue 24, so 0x8218. Cutting rather than
// rounding is what makes pack undo unpack exactly, since expand leaves the original bits on top.
uint32_t pack(uint32_t argb, int aBits, int rBits, int gBits, int bBits)
{
    uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    uint32_t v = b >> (8 - bBits);
    v |= (g >> (8 - gBits)) << bBits;
    v |= (r >> (8 - rBits)) << (bBits + gBits);
    // Without an alpha field the bits above red stay zero, so that is what the X bits of the
    // 16-bit formats are written as.
    if (aBits) v |= (a >> (8 - aBits)) << (bBits + gBits + rBits);
    return v;
}

// Splits the fields that pack joins and widens each to a byte: 0x8218 as 5, 6 and 5 bits becomes
// 0xFF8441C6. A format with no alpha bits reads as opaque.
uint32_t unpack(uint32_t v, int aBits, int rBits, int gBits, int bBits)
{
    uint32_t b = expand(v & ((1u << bBits) - 1), bBits);
    uint32_t g = expand((v >> bBits) & ((1u << gBits) - 1), gBits);
    uint32_t r = expand((v >> (bBits + gBits)) & ((1u << rBits) - 1), rBits);
    uint32_t a = aBits ? expand((v >> (bBits + gBits + rBits)) & ((1u << aBits) - 1), aBits) : 0xFF;
    return a << 24 | r << 16 | g << 8 | b;
}

// Moves the exponent from a bias of 127 to one of 15 and cuts the mantissa from 23 bits to 10
// without rounding. For 1.0 the new exponent is 15 and the mantissa 0, which gives 0x3C00.
uint16_t half_from_float(float f)
{
    uint32_t x;
    std::memcpy(&x, &f, 4);
    uint32_t sign = (x >> 16) & 0x8000;
    int32_t e = static_cast<int32_t>((x >> 23) & 0xFF) - 127 + 15;
    uint32_t m = x & 0x7FFFFF;
    // Magnitudes below 2^-14 become a signed zero. FromArgb never loses a channel this way, as its
    // smallest nonzero input is 1/255.
    if (e <= 0) return static_cast<uint16_t>(sign);
    if (e >= 31) return static_cast<uint16_t>(sign | 0x7C00);
    return static_cast<uint16_t>(sign | (e << 10) | (m >> 13));
}

// Reverses half_from_float by restoring the bias and shifting the mantissa up by 13: 0x3C00 has
// exponent 15, which becomes 127, so the result is 1.0. Exponent 31 stays infinity or NaN.
float float_from_half(uint16_t h)
{
    uint32_t sign = (h & 0x8000u) << 16;
    uint32_t e = (h >> 10) & 0x1F;
    uint32_t m = h & 0x3FF;
    uint32_t x;
    if (e == 0) x = sign;  // denormals read as zero
    else if (e == 31) x = sign | 0x7F800000 | (m << 13);
    else x = sign | ((e - 15 + 127) << 23) | (m << 13);
    float f;
    std::memcpy(&f, &x, 4);
    return f;
}

uint8_t unit_to_byte(float f)
{
    // Written as a negated test so that NaN, which fails every comparison, also gives 0. Both
    // range checks must come before the cast, since converting an out-of-range float to a byte is
    // undefined.
    if (!(f > 0)) return 0;
    if (f >= 1) return 255;
    // Adding a half rounds to nearest: 0.5 becomes 127.5, then 128.
    return static_cast<uint8_t>(f * 255.0f + 0.5f);
}

}  // namespace

// Reads count tightly packed pixels and writes one word for each; the buffers must not overlap.
// Source bytes are copied or joined one by one, so src needs no alignment. A format without a case
// gives zero words.
void ToArgb(D3DFORMAT format, const uint8_t* src, uint32_t* dst, UINT count)
{
    // The pictures' own format is the words' layout: one copy.
    if (format == D3DFMT_A8R8G8B8) {
        // The count is widened before the multiplication so that the byte size cannot wrap in 32
        // bits.
        if (count) std::memcpy(dst, src, static_cast<size_t>(count) * 4);
        return;
    }
    if (format == D3DFMT_X8R8G8B8) {
        if (count) std::memcpy(dst, src, static_cast<size_t>(count) * 4);
        for (UINT i = 0; i < count; ++i) dst[i] |= 0xFF000000u;
        return;
    }
    for (UINT i = 0; i < count; ++i) {
        uint32_t v = 0;
        switch (format) {
        case D3DFMT_A8R8G8B8: std::memcpy(&v, src + i * 4, 4); break;
        case D3DFMT_X8R8G8B8: std::memcpy(&v, src + i * 4, 4); v |= 0xFF000000u; break;
        case D3DFMT_A8B8G8R8:
        case D3DFMT_X8B8G8R8: {
            const uint8_t* p = src + i * 4;
            // In memory these pixels run red, green, blue, alpha, so red and blue trade places
            // compared with A8R8G8B8.
            v = uint32_t(format == D3DFMT_X8B8G8R8 ? 0xFF : p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            break;
        }
        case D3DFMT_R8G8B8: {
            const uint8_t* p = src + i * 3;
            v = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            break;
        }
        case D3DFMT_R5G6B5: v = unpack(src[i * 2] | src[i * 2 + 1] << 8, 0, 5, 6, 5); break;
        case D3DFMT_X1R5G5B5: v = unpack(src[i * 2] | src[i * 2 + 1] << 8, 0, 5, 5, 5); break;
        case D3DFMT_A1R5G5B5: v = unpack(src[i * 2] | src[i * 2 + 1] << 8, 1, 5, 5, 5); break;
        case D3DFMT_A4R4G4B4: v = unpack(src[i * 2] | src[i * 2 + 1] << 8, 4, 4, 4, 4); break;
        case D3DFMT_X4R4G4B4: v = unpack(src[i * 2] | src[i * 2 + 1] << 8, 0, 4, 4, 4); break;
        case D3DFMT_A8R3G3B2: v = unpack(src[i * 2] | src[i * 2 + 1] << 8, 8, 3, 3, 2); break;
        case D3DFMT_R3G3B2: v = unpack(src[i], 0, 3, 3, 2); break;
        case D3DFMT_A8: v = uint32_t(src[i]) << 24; break;
        // Multiplying by 0x010101 copies the byte into all three colour channels: 0x40 gives
        // 0xFF404040.
        case D3DFMT_L8: v = 0xFF000000u | src[i] * 0x010101u; break;
        case D3DFMT_A8L8: v = uint32_t(src[i * 2 + 1]) << 24 | src[i * 2] * 0x010101u; break;
        // The high nibble is alpha and the low one luminance: 0x8F gives 0x88FFFFFF.
        case D3DFMT_A4L4: v = expand(src[i] >> 4, 4) << 24 | expand(src[i] & 15, 4) * 0x010101u; break;
        case D3DFMT_A16B16G16R16F: {
            uint16_t h[4];
            std::memcpy(h, src + i * 8, 8);
            // The four halves are stored red first and alpha last. Values outside 0..1 are
            // clamped, so brighter-than-white colours are lost here.
            v = uint32_t(unit_to_byte(float_from_half(h[3]))) << 24 | uint32_t(unit_to_byte(float_from_half(h[0]))) << 16 |
                uint32_t(unit_to_byte(float_from_half(h[1]))) << 8 | unit_to_byte(float_from_half(h[2]));
            break;
        }
        case D3DFMT_A32B32G32R32F: {
            float f[4];
            std::memcpy(f, src + i * 16, 16);
            v = uint32_t(unit_to_byte(f[3])) << 24 | uint32_t(unit_to_byte(f[0])) << 16 |
                uint32_t(unit_to_byte(f[1])) << 8 | unit_to_byte(f[2]);
            break;
        }
        default: v = 0; break;
        }
        dst[i] = v;
    }
}

// The inverse of ToArgb, with the same byte orders; a change to a case in one needs the matching
// change in the other. Exactly count pixels are written, with no row padding.
void FromArgb(D3DFORMAT format, const uint32_t* src, uint8_t* dst, UINT count)
{
    // Both 32-bit RGB formats keep the words as they are: one copy.
    if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
        if (count) std::memcpy(dst, src, static_cast<size_t>(count) * 4);
        return;
    }
    for (UINT i = 0; i < count; ++i) {
        uint32_t v = src[i];
        // Stores the low byte first, the order in which ToArgb joins the two bytes, and works at
        // any alignment.
        auto put16 = [&](uint32_t w) {
            dst[i * 2] = static_cast<uint8_t>(w);
            dst[i * 2 + 1] = static_cast<uint8_t>(w >> 8);
        };
        switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: std::memcpy(dst + i * 4, &v, 4); break;
        case D3DFMT_A8B8G8R8:
        case D3DFMT_X8B8G8R8: {
            uint8_t* p = dst + i * 4;
            p[0] = static_cast<uint8_t>(v >> 16);
            p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v);
            p[3] = static_cast<uint8_t>(v >> 24);
            break;
        }
        case D3DFMT_R8G8B8: {
            uint8_t* p = dst + i * 3;
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v >> 16);
            break;
        }
        case D3DFMT_R5G6B5: put16(pack(v, 0, 5, 6, 5)); break;
        case D3DFMT_X1R5G5B5: put16(pack(v, 0, 5, 5, 5)); break;
        case D3DFMT_A1R5G5B5: put16(pack(v, 1, 5, 5, 5)); break;
        case D3DFMT_A4R4G4B4: put16(pack(v, 4, 4, 4, 4)); break;
        case D3DFMT_X4R4G4B4: put16(pack(v, 0, 4, 4, 4)); break;
        case D3DFMT_A8R3G3B2: put16(pack(v, 8, 3, 3, 2)); break;
        case D3DFMT_R3G3B2: dst[i] = static_cast<uint8_t>(pack(v, 0, 3, 3, 2)); break;
        case D3DFMT_A8: dst[i] = static_cast<uint8_t>(v >> 24); break;
        // The weights add up to 256, so a grey comes back exactly: 200 in each channel gives 200 *
        // 256 >> 8 = 200. Pure red gives 255 * 77 >> 8 = 76.
        case D3DFMT_L8: dst[i] = static_cast<uint8_t>(((v >> 16 & 0xFF) * 77 + (v >> 8 & 0xFF) * 150 + (v & 0xFF) * 29) >> 8); break;
        case D3DFMT_A8L8:
            dst[i * 2] = static_cast<uint8_t>(((v >> 16 & 0xFF) * 77 + (v >> 8 & 0xFF) * 150 + (v & 0xFF) * 29) >> 8);
            dst[i * 2 + 1] = static_cast<uint8_t>(v >> 24);
            break;
        case D3DFMT_A16B16G16R16F: {
            uint16_t h[4] = {half_from_float((v >> 16 & 0xFF) / 255.0f), half_from_float((v >> 8 & 0xFF) / 255.0f),
                             half_from_float((v & 0xFF) / 255.0f), half_from_float((v >> 24) / 255.0f)};
            std::memcpy(dst + i * 8, h, 8);
            break;
        }
        case D3DFMT_A32B32G32R32F: {
            float f[4] = {(v >> 16 & 0xFF) / 255.0f, (v >> 8 & 0xFF) / 255.0f, (v & 0xFF) / 255.0f, (v >> 24) / 255.0f};
            std::memcpy(dst + i * 16, f, 16);
            break;
        }
        default: {
            // A format with a known size but no case above, such as a depth format, is filled with
            // zeros; one of unknown size is not written at all.
            UINT n = BytesPerPixel(format);
            if (n) std::memset(dst + i * n, 0, n);
            break;
        }
        }
    }
}

// Walks the vertex fields in the order Direct3D lays them out, with off as the running byte
// offset, so the order of the tests below is the layout itself. XYZRHW with diffuse and one
// default texture set puts the position at 0, diffuse at 16 and the texture coordinates at 20, for
// a stride of 28.
FvfLayout DecodeFvf(DWORD fvf)
{
    FvfLayout l;
    UINT off = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: l.position = 0; off = 12; break;
    case D3DFVF_XYZRHW: l.position = 0; l.rhw = true; off = 16; break;
    case D3DFVF_XYZW: l.position = 0; l.rhw = true; off = 16; break;
    case D3DFVF_XYZB1: case D3DFVF_XYZB2: case D3DFVF_XYZB3: case D3DFVF_XYZB4: case D3DFVF_XYZB5:
        l.position = 0;
        l.blendWeights = static_cast<int>(((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZ) / 2);
        off = 12 + 4 * l.blendWeights;
        break;
    default: break;
    }
    if (fvf & D3DFVF_NORMAL) { l.normal = static_cast<int>(off); off += 12; }
    // The point size is not recorded, but its four bytes must be skipped or each later offset
    // would be wrong.
    if (fvf & D3DFVF_PSIZE) off += 4;
    if (fvf & D3DFVF_DIFFUSE) { l.diffuse = static_cast<int>(off); off += 4; }
    if (fvf & D3DFVF_SPECULAR) { l.specular = static_cast<int>(off); off += 4; }
    l.texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    // The count field can hold up to 15, but the size codes fill bits 16 to 31 with eight sets; a
    // ninth would shift a 32-bit value by 32, which is undefined.
    if (l.texCount > 8) l.texCount = 8;
    for (int i = 0; i < l.texCount; ++i) {
        // D3DFVF_TEXCOORDSIZEn: bits 16+2i; 0 = two floats, 1 = three, 2 = four, 3 = one.
        static const int kSize[4] = {2, 3, 4, 1};
        l.texSize[i] = kSize[(fvf >> (16 + 2 * i)) & 3];
        l.tex[i] = static_cast<int>(off);
        off += 4 * l.texSize[i];
    }
    // Texture coordinates come last, so the offset after them is the size of the whole vertex.
    l.stride = off;
    return l;
}

}  // namespace shim::d3d9
