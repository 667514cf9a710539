// The system file block and its defaults, loads and saves.
#include "app/sys_file.h"

#include "app/file_io.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Holds the installation's options in one shared block and moves it to and from disk as raw bytes.
// Loading creates the file from the defaults when it is absent, reads it into a separate buffer,
// and copies that over the block once the size, the valid mark and the option ranges have passed.
// When a step fails the block gets the defaults instead, and the result tells the caller whether
// the file may be written again.
sys_file_t sys_file;

void sys_file_defaults_fill(sys_file_t& block)
{
    // Fields not set below stay 0, which the load check accepts: a 0 x 0 screen counts as not
    // chosen yet, and disp_time_init at 0 makes sys_file_load fill the display times. An option
    // whose range leaves out 0 would need its own line here.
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
    // The flags are single bytes, so memset sets each to 1; wider elements would come out as
    // 0x01010101.
    std::memset(block.menu_auto_self, 1, sizeof block.menu_auto_self);
    std::memset(block.menu_auto_call, 1, sizeof block.menu_auto_call);
}

// Nothing is checked on the way out, so fields must already lie in sys_file_check's ranges: a
// saved bgm_volume of 11 makes the next sys_file_load refuse the file.
int sys_file_save() { return file_save(SYS_FILE_NAME, &sys_file, sizeof sys_file); }

void sys_file_default()
{
    // A filled block is left alone. sys_file_load sets valid to 0 beforehand when the file is
    // missing, or this test could skip the defaults and the save.
    if (sys_file.valid != 0)
        return;
    sys_file_defaults_fill(sys_file);
    sys_file_save();
}

namespace {

// One option's range: "name is v" into why when v lies outside lo..hi.
bool option_in(std::string& why, const char* name, int64_t v, int64_t lo, int64_t hi)
{
    if (v >= lo && v <= hi)
        return true;
    char text[160];
    std::snprintf(text, sizeof text, "%sが%lldです（%lld〜%lldのはず）", name, static_cast<long long>(v),
                  static_cast<long long>(lo), static_cast<long long>(hi));
    why = text;
    return false;
}

// Every byte of a table of on/off flags is 0 or 1.
template <size_t N>
bool flags_in(std::string& why, const char* name, const uint8_t (&v)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (v[i] > 1) {
            char text[160];
            std::snprintf(text, sizeof text, "%sの%zu番が%uです", name, i, unsigned(v[i]));
            why = text;
            return false;
        }
    return true;
}

// A screen size: both sides 0 (none chosen yet: a new installation), or
// each side one a display can have.
bool size_in(std::string& why, const char* name, uint32_t w, uint32_t h)
{
    // The sides are judged as a pair: 1280 x 720 and 0 x 0 pass, 0 x 720 fails.
    if ((w == 0 && h == 0) || (w >= SYS_SIDE_MIN && w <= SYS_SIDE_MAX && h >= SYS_SIDE_MIN && h <= SYS_SIDE_MAX))
        return true;
    char text[160];
    std::snprintf(text, sizeof text, "%sが%ux%uです", name, unsigned(w), unsigned(h));
    why = text;
    return false;
}

// The options each within the range the game gives them.
bool sys_file_fields_check(const sys_file_t& b, std::string& why)
{
    const struct {
        const char* name;
        // int64_t holds the uint32_t and int32_t fields without changing a value: a small_quality
        // of -1 stays -1 and fails 0..1.
        int64_t value, lo, hi;
    } fields[] = {
        {"最後に使ったスロット", b.last_slot, 0, 999},
        {"BGMの音量", b.bgm_volume, 0, 10},
        {"ボイスの音量", b.voice_volume, 0, 10},
        {"効果音の音量", b.se_volume, 0, 10},
        {"スクリーンショットの自動番号", b.shot_auto_number, 0, 1},
        {"メッセージ速度", b.mes_speed, 0, 10},
        {"オートメッセージ速度", b.mes_auto_speed, 0, 10},
        {"役の読み上げ", b.yaku_voice, 0, SYS_YAKU_VOICE_MALE_B},
        {"ボイスのON/OFF", b.voice_on, 0, 1},
        {"BGMのON/OFF", b.bgm_on, 0, 1},
        {"効果音のON/OFF", b.se_on, 0, 1},
        {"メッセージの瞬間表示", b.mes_instant, 0, 1},
        {"リーチ後の自動打牌", b.riichi_auto_discard, 0, 1},
        {"16ビット描画", b.mode16, 0, 1},
        {"表示モード2", b.direct_text, 0, 1},
        {"スクリプトのスキップ", b.script_skip, 0, 1},
        {"旧い技", b.waza_old, 0, 1},
        {"表示時間の初期化の印", b.disp_time_init, 0, 1},
        {"鳴きの表示時間", b.disp_time[0], 0, SYS_DISP_TIME_MAX},
        {"会話の表示時間", b.disp_time[1], 0, SYS_DISP_TIME_MAX},
        {"技の結果の表示時間", b.disp_time[2], 0, SYS_DISP_TIME_MAX},
        {"フルスクリーンの種類", b.fullscreen_kind_b, 0, 1},
        {"バイキュービック", b.bicubic, 0, 1},
        {"戻るウィンドウの幅", b.return_width, 0, SYS_SIDE_MAX},
        {"戻るウィンドウの高さ", b.return_height, 0, SYS_SIDE_MAX},
        {"パッド入力", b.pad_input_off, 0, 1},
        {"ログ", b.log_on, 0, 1},
        {"入力のログ", b.log_input, 0, 1},
        {"審判の早送り", b.referee_fast, 0, 1},
        {"審判の早送りの歩数", b.referee_fast_steps, 0, SYS_REFEREE_STEPS_MAX},
        {"非アクティブ時の動作", b.run_inactive, 0, 1},
        {"メッセージ待ちのスキップ", b.mes_wait_skip, 0, 1},
        {"小さい画面の画質", b.small_quality, 0, 1},
        {"スプライトの幅", b.sprite_scale_width, 0, SYS_SIDE_MAX},
        {"スプライトの高さ", b.sprite_scale_height, 0, SYS_SIDE_MAX},
        {"デスクトップの調べ", b.desktop_probed, 0, 1},
        {"表示のプリセット", b.preset, 0, SYS_PRESET_COUNT - 1},
        {"フルスクリーンの強制", b.fullscreen_forced, 0, 1},
        {"ウィンドウモード", b.window_mode, 0, SYS_WINDOW_SCALED},
        {"フルスクリーンで開始", b.fullscreen_start, 0, 1},
        {"レターボックス", b.letterbox, 0, 1},
    };
    // Stops at the first bad option, so why names one problem, picked by the order of the table.
    for (const auto& f : fields)
        if (!option_in(why, f.name, f.value, f.lo, f.hi))
            return false;
    // The allowed shapes have gaps, so a row in the table above would let 1 or 5 through.
    if (b.desktop_shape != 0 && b.desktop_shape != 3 && b.desktop_shape != 6) {
        why = "デスクトップの形が" + std::to_string(b.desktop_shape) + "です";
        return false;
    }
    return flags_in(why, "自動で開くメニュー（自摸）", b.menu_auto_self) &&
           flags_in(why, "自動で開くメニュー（鳴き）", b.menu_auto_call) &&
           flags_in(why, "回想の設定", b.replay_option) && flags_in(why, "表示時間の固定", b.disp_time_on) &&
           flags_in(why, "キャラクターに会った印", b.chr_met) &&
           flags_in(why, "キャラクターのボイスOFF", b.chr_voice_off) &&
           size_in(why, "画面の大きさ", b.screen_width, b.screen_height) &&
           size_in(why, "見える大きさ", b.visible_width, b.visible_height);
}

}  // namespace

bool sys_file_check(const uint8_t* data, size_t size, std::string& why)
{
    // The copy below takes a whole block from data, so the size has to be settled first.
    if (size != SYS_FILE_SIZE) {
        why = file_size_text(size, SYS_FILE_SIZE);
        return false;
    }
    // Checking a local copy leaves sys_file untouched and asks no alignment of data.
    sys_file_t b;
    std::memcpy(&b, data, sizeof b);
    if (b.valid != 1) {
        char text[160];
        std::snprintf(text, sizeof text, "有効の印が%uです", unsigned(b.valid));
        why = text;
        return false;
    }
    return sys_file_fields_check(b, why);
}

bool sys_file_load()
{
    // Asked before sys_file_default can create the file; afterwards a new installation would look
    // like an old one.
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
        // On a new installation a failed read still answers true, as there was no player's file to
        // lose; for a file that existed it answers false.
        readable = !existed;
    } else if (!sys_file_check(bytes.data(), got, why)) {
        // A damaged file is kept aside for the player, never written over,
        // and the game starts on the defaults.
        sys_file_defaults_fill(sys_file);
        std::string kept;
        if (!file_set_aside(SYS_FILE_NAME, kept)) {
            // No box is shown here; the false result is the caller's sign not to save over the
            // file.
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
    // Runs after the defaults as well as after a good load, since the defaults leave the mark at
    // 0. A file with the mark set keeps its times. The change stays in memory until a later save.
    if (sys_file.disp_time_init == 0) {
        sys_file.disp_time_init = 1;
        for (uint32_t& t : sys_file.disp_time)
            t = 10;
    }
    return readable;
}
