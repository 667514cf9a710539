// The presentation state and the table's announcer voices.
#include "table/present.h"

#include "app/game_main.h"
#include "app/sys_file.h"
#include "app/voice.h"

#include <cstdio>

// Holds the one shared presentation state, ticks its timer down and plays announcer voices by a
// label built from a number.
present_state g_present;

void present_timer_tick()
{
    // A negative timer is left untouched, while a running one stops at 0.
    if (g_present.timer < 0)
        return;
    g_present.timer -= logic_tick();
    if (g_present.timer < 0)
        g_present.timer = 0;
}

void present_reset()
{
    g_present = present_state{};
}

void mj_voice_label(char* out, int out_cap, uint32_t choice, int32_t no)
{
    // Choice 0 with number 7 gives VID_MJ_SYS_01_007.
    std::snprintf(out, size_t(out_cap), "VID_MJ_SYS_%02u_%03d", choice + 1, no);
}

int32_t mj_voice(int32_t no)
{
    char label[40];
    mj_voice_label(label, int(sizeof label), sys_file.yaku_voice, no);
    return voice_play(label) ? 1 : 0;
}
