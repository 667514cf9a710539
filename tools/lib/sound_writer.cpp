// RIFF/WAVE and Ogg Vorbis writers (the latter on libvorbisenc).
#include "tools/lib/sound_writer.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>

// Builds interleaved 16-bit PCM and encodes it into in-memory file images. Tones, silence and
// joined pieces all end up in a pcm_t, which either writer takes without changing it. wave_write
// lays out the chunks by hand, while ogg_vorbis_write drives libvorbis and libogg: headers first,
// then blocks of samples, then an end mark that drains the encoder.
pcm_t pcm_tone(uint32_t rate, uint16_t channels, double freq, uint32_t frames, int amplitude) {
    pcm_t p;
    p.rate = rate;
    p.channels = channels;
    p.samples.resize(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        // The phase comes from the frame index, not a running sum, so rounding error does not
        // build up.
        const double s = std::sin(2.0 * M_PI * freq * i / rate) * amplitude;
        for (uint16_t c = 0; c < channels; ++c) p.samples[i * channels + c] = static_cast<int16_t>(std::lround(s));
    }
    return p;
}

pcm_t pcm_silence(uint32_t rate, uint16_t channels, uint32_t frames) {
    pcm_t p;
    p.rate = rate;
    p.channels = channels;
    p.samples.assign(static_cast<size_t>(frames) * channels, 0);
    return p;
}

void pcm_append(pcm_t& a, const pcm_t& b) { a.samples.insert(a.samples.end(), b.samples.begin(), b.samples.end()); }

bytes_t wave_write(const pcm_t& pcm, int bits) {
    const uint32_t align = pcm.channels * (bits / 8);
    const uint32_t dataBytes = pcm.frames() * align;
    bytes_t out;
    put_bytes(out, "RIFF", 4);
    // The RIFF size leaves out its own 8-byte header but counts the pad byte: three mono 8-bit
    // frames give 36 + 3 + 1 = 40.
    put_u32(out, 4 + 8 + 16 + 8 + dataBytes + (dataBytes & 1));
    put_bytes(out, "WAVE", 4);
    put_bytes(out, "fmt ", 4);
    put_u32(out, 16);
    put_u16(out, 1);
    put_u16(out, pcm.channels);
    put_u32(out, pcm.rate);
    put_u32(out, pcm.rate * align);
    put_u16(out, static_cast<uint16_t>(align));
    put_u16(out, static_cast<uint16_t>(bits));
    put_bytes(out, "data", 4);
    put_u32(out, dataBytes);
    for (int16_t s : pcm.samples) {
        // For 8 bits, -32768 becomes 0, silence 128 and 32767 becomes 255.
        if (bits == 16)
            put_u16(out, static_cast<uint16_t>(s));
        else
            put_u8(out, static_cast<uint8_t>((s >> 8) + 128));
    }
    // RIFF chunks are word-aligned; the pad is not counted in the data chunk's own size.
    if (dataBytes & 1) put_u8(out, 0);
    return out;
}

namespace {

void put_page(bytes_t& out, const ogg_page& page) {
    put_bytes(out, page.header, static_cast<size_t>(page.header_len));
    put_bytes(out, page.body, static_cast<size_t>(page.body_len));
}

}  // namespace

bytes_t ogg_vorbis_write(const pcm_t& pcm, float quality) {
    bytes_t out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, pcm.channels, static_cast<long>(pcm.rate), quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "tav tools");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x54415601);

    ogg_packet header;
    ogg_packet comments;
    ogg_packet codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing here ends the header pages, because Vorbis audio must begin on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) put_page(out, page);

    const uint32_t frames = pcm.frames();
    const uint32_t step = 1024;
    for (uint32_t at = 0;; at += step) {
        const uint32_t n = at < frames ? (frames - at < step ? frames - at : step) : 0;
        // A zero count marks the end of the stream. 2500 frames go in as 1024, 1024, 452 and then
        // 0, and the break waits until the last blocks are drained.
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (uint32_t i = 0; i < n; ++i)
                for (uint16_t c = 0; c < pcm.channels; ++c)
                    buf[c][i] = pcm.samples[(at + i) * pcm.channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
        }
        // One write may yield no block or several, so both loops run until the encoder has nothing
        // ready.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) put_page(out, page);
            }
        }
        if (n == 0) break;
    }
    while (ogg_stream_flush(&os, &page) != 0) put_page(out, page);

    // The info goes last because the encoder state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
