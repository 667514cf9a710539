// libFuzzer entry of one reader, chosen at build time (TAV_FUZZ_TARGET).
#include "tools/lib/fuzz_targets.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzz_target* target = [] {
        const fuzz_target* t = fuzz_target_named(TAV_FUZZ_TARGET);
        if (!t) {
            std::fprintf(stderr, "no fuzz target named %s\n", TAV_FUZZ_TARGET);
            std::abort();
        }
        return t;
    }();
    return target->run(data, size);
}
