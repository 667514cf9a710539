// The system file block and its defaults, loads and saves.
#include "app/sys_file.h"

#include "app/file_io.h"

#include <cstring>

sys_file_t sys_file;

void sys_file_defaults_fill(sys_file_t& block)
{
    std::memset(&block, 0, sizeof block);
    block.valid = 1;
    block.bgm_volume = 6;
    block.voice_volume = 7;
    block.se_volume = 7;
    copy_text(block.shot_prefix, "CG");
    block.shot_auto_number = 1;
    block.shot_number = 0;
    block.mes_speed = 8;
    block.mes_auto_speed = 7;
    block.yaku_voice = SYS_YAKU_VOICE_FEMALE_A;
    block.voice_on = 1;
    block.bgm_on = 1;
    block.se_on = 1;
    block.mes_instant = 0;
    block.riichi_auto_discard = 1;
    std::memset(block.menu_auto_self, 1, sizeof block.menu_auto_self);
    std::memset(block.menu_auto_call, 1, sizeof block.menu_auto_call);
}

int sys_file_save() { return file_save(SYS_FILE_NAME, &sys_file, sizeof sys_file); }

void sys_file_default()
{
    if (sys_file.valid != 0)
        return;
    sys_file_defaults_fill(sys_file);
    sys_file_save();
}

bool sys_file_load()
{
    const bool existed = file_exist(SYS_FILE_NAME) != 0;
    if (!existed) {
        sys_file.valid = 0;
        sys_file_default();
    }
    // A file that could not be read leaves the defaults, never a zero block.
    bool readable = true;
    if (!file_load(SYS_FILE_NAME, &sys_file, sizeof sys_file)) {
        sys_file_defaults_fill(sys_file);
        readable = !existed;
    }
    if (sys_file.disp_time_init == 0) {
        sys_file.disp_time_init = 1;
        for (uint32_t& t : sys_file.disp_time)
            t = 10;
    }
    return readable;
}
