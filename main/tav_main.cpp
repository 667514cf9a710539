// The game executable. Start-up (the window, the device and the game main)
// lives in platform/; this file only hands the process to it.
#include "platform/seed.h"

#include <cstdio>

int main()
{
    seed_init_from_env();
    std::puts("tav: the start-up sequence is not built yet");
    return 0;
}
