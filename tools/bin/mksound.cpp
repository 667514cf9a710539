// mksound OUT PIECE...: a sound of generated pieces joined in order, 44,100 Hz
// stereo, written as Ogg Vorbis (OUT ending in ".ogg") or RIFF/WAVE PCM
// (any other name). Pieces: tone:HZ:MS[:AMPLITUDE] (a sine, amplitude
// 0..32767, 12000 when not given) and silence:MS.
#include "tools/lib/sound_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

namespace {

bool parse_piece(const std::string& piece, pcm_t& out) {
    const uint32_t rate = 44100;
    double hz = 0;
    unsigned ms = 0;
    int amplitude = 12000;
    if (std::sscanf(piece.c_str(), "tone:%lf:%u:%d", &hz, &ms, &amplitude) >= 2) {
        if (hz <= 0 || hz >= rate / 2.0 || amplitude < 0 || amplitude > 32767) return false;
        pcm_append(out, pcm_tone(rate, 2, hz, rate / 1000 * ms, amplitude));
        return true;
    }
    if (std::sscanf(piece.c_str(), "silence:%u", &ms) == 1) {
        pcm_append(out, pcm_silence(rate, 2, rate / 1000 * ms));
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mksound OUT tone:HZ:MS[:AMPLITUDE]|silence:MS...\n");
        return 2;
    }
    pcm_t pcm = pcm_silence(44100, 2, 0);
    for (int i = 2; i < argc; ++i) {
        if (!parse_piece(argv[i], pcm)) {
            std::fprintf(stderr, "mksound: \"%s\" is neither tone:HZ:MS[:AMPLITUDE] nor silence:MS\n", argv[i]);
            return 2;
        }
    }
    if (pcm.frames() == 0) {
        std::fprintf(stderr, "mksound: the sound is empty\n");
        return 2;
    }
    const std::string out = argv[1];
    const bool ogg = out.size() >= 4 && strcasecmp(out.c_str() + out.size() - 4, ".ogg") == 0;
    const bytes_t data = ogg ? ogg_vorbis_write(pcm) : wave_write(pcm);
    if (data.empty()) {
        std::fprintf(stderr, "mksound: the encoder refused the sound\n");
        return 1;
    }
    if (!tool_write_file(out, data)) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
