// The system file block and its defaults, loads and saves.
#include "app/sys_file.h"

#include "app/file_io.h"

#include <cstdio>
#include <cstring>
#include <vector>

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

bool sys_file_check(const uint8_t* data, size_t size, std::string& why)
{
    char text[160];
    if (size != SYS_FILE_SIZE) {
        std::snprintf(text, sizeof text, "大きさが%zuバイトです（正しくは%uバイト）", size, unsigned(SYS_FILE_SIZE));
        why = text;
        return false;
    }
    sys_file_t b;
    std::memcpy(&b, data, sizeof b);
    if (b.valid != 1) {
        std::snprintf(text, sizeof text, "有効の印が%uです", unsigned(b.valid));
        why = text;
        return false;
    }
    const struct {
        const char* name;
        uint32_t value, limit;
    } fields[] = {
        {"BGMの音量", b.bgm_volume, 10},
        {"ボイスの音量", b.voice_volume, 10},
        {"効果音の音量", b.se_volume, 10},
        {"メッセージ速度", b.mes_speed, 10},
        {"オートメッセージ速度", b.mes_auto_speed, 10},
        {"役の読み上げ", b.yaku_voice, SYS_YAKU_VOICE_MALE_B},
        {"ボイスのON/OFF", b.voice_on, 1},
        {"BGMのON/OFF", b.bgm_on, 1},
        {"効果音のON/OFF", b.se_on, 1},
        {"ウィンドウモード", b.window_mode, SYS_WINDOW_SCALED},
    };
    for (const auto& f : fields) {
        if (f.value > f.limit) {
            std::snprintf(text, sizeof text, "%sが%uです", f.name, unsigned(f.value));
            why = text;
            return false;
        }
    }
    return true;
}

bool sys_file_load()
{
    const bool existed = file_exist(SYS_FILE_NAME) != 0;
    if (!existed) {
        sys_file.valid = 0;
        sys_file_default();
    }
    // One byte more than the block, so a longer file shows as one.
    std::vector<uint8_t> bytes(SYS_FILE_SIZE + 1);
    uint32_t got = 0;
    bool readable = true;
    std::string why;
    if (!file_load(SYS_FILE_NAME, bytes.data(), uint32_t(bytes.size()), &got)) {
        // A file that could not be read leaves the defaults, never a zero block.
        sys_file_defaults_fill(sys_file);
        readable = !existed;
    } else if (!sys_file_check(bytes.data(), got, why)) {
        // A damaged file is kept aside for the player, never written over,
        // and the game starts on the defaults.
        sys_file_defaults_fill(sys_file);
        std::string kept;
        if (!file_set_aside(SYS_FILE_NAME, kept)) {
            readable = false;
        } else {
            const std::string text = std::string("システムファイル ") + SYS_FILE_NAME + " が壊れていたため（" + why +
                                     "）、設定を初期値に戻しました。\n壊れたファイルは " + kept +
                                     " として残してあります。";
            file_io.message_box(text.c_str(), "INFO");
        }
    } else {
        std::memcpy(&sys_file, bytes.data(), sizeof sys_file);
    }
    if (sys_file.disp_time_init == 0) {
        sys_file.disp_time_init = 1;
        for (uint32_t& t : sys_file.disp_time)
            t = 10;
    }
    return readable;
}
