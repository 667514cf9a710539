// System file writer.
#include "tools/lib/sys_file_writer.h"

#include "app/sys_file.h"

// Builds system file images by copying the raw memory of a filled sys_file_t, so the struct's
// layout and byte order are the file format.
static bytes_t bytes_of(const sys_file_t& block)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&block);
    return bytes_t(p, p + sizeof block);
}

bytes_t sys_file_write_defaults()
{
    static sys_file_t block;
    sys_file_defaults_fill(block);
    return bytes_of(block);
}

bytes_t sys_file_write_preset()
{
    static sys_file_t block;
    sys_file_defaults_fill(block);
    // The preset's fields are set after the defaults, so the preset's values win.
    block.preset = 1;
    block.window_mode = SYS_WINDOW_FULLSCREEN_SWITCH;
    block.screen_width = block.visible_width = 1280;
    block.screen_height = block.visible_height = 720;
    block.sprite_scale_width = 1280;
    block.sprite_scale_height = 720;
    block.disp_time_init = 1;
    for (uint32_t& t : block.disp_time)
        t = 10;
    return bytes_of(block);
}
