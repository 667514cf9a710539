// mklzss IN OUT: writes IN as an LZSS file.
#include "tools/lib/pack_writer.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mklzss IN OUT\n");
        return 2;
    }
    bytes_t in;
    if (!tool_read_file(argv[1], in)) {
        std::perror(argv[1]);
        return 1;
    }
    // 0xFFFFFFFF is the largest size a 32-bit count can hold. The check stands before the
    // encoding, so a larger input ends with OUT not yet written.
    if (in.size() > 0xFFFFFFFFull) {
        std::fprintf(stderr, "%s: larger than 4 GB\n", argv[1]);
        return 1;
    }
    if (!tool_write_file(argv[2], lzss_encode_file(in))) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
