// The demo data set builder: generated pictures, sounds and music packed
// with the project's writers into the archives of content set A.
#include "tools/lib/demo_story.h"
#include "tools/lib/demodata.h"
#include "tools/lib/demo_art.h"
#include "tools/lib/demo_canvas.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/demo_flow.h"
#include "tools/lib/demo_check.h"

#include "app/mem_tag.h"
#include "app/tex.h"
#include "app/texfile.h"
#include "app/tga_text.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/font_sheet.h"
#include "tools/lib/sound_writer.h"
#include "tools/lib/sys_file_writer.h"
#include "tools/lib/pic_manifest.h"
#include "tools/lib/present_pictures.h"
#include "tools/lib/selwin_pictures.h"
#include "tools/lib/table_pictures.h"
#include "tools/lib/texfile_writer.h"
#include "tools/lib/tool_io.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace {

using canvas = demo_canvas;
// Pictures the start-up, the logo and the title road ask for.
const std::vector<demo_picture> pictures = {
    {"CID_LOGO", 1280, 720},
    {"CID_TITLE", 1280, 720},
    {"CID_TITLE_W", 1280, 720},
    {"CID_TITLE_SEL", 384, 384},
    {"CID_MES_WIN", 1280, 172},
    {"CID_MES_WIN_BOX", 620, 120},
    {"CID_MES_WIN_BTL", 640, 120},
    {"CID_MES_PAGE", 32, 32},
    {"CID_MES_ICON", 512, 160},
    {"CID_TEX_MES_BAR", 64, 720},
    {"CID_TATE_BAR", 64, 512},
    {"CID_WAKU_FRAME", 1024, 512},
    {"CID_WAKU_TITLE_LINE", 256, 4},
    {"CID_WAKU_LIST_CUR", 24, 24},
    {"CID_WAKU_TEXT_CUR", 24, 24},
};

// The 32 system sounds, by number.
const char* const system_sounds[32] = {
    "SEID_SYS_OK",       "SEID_SYS_SEL",   "SEID_SYS_ERR",   "SEID_SYS_CANCEL", "SEID_SYS_YAZI",  "SEID_SYS_PT_OK",
    "SEID_MA_OK",        "SEID_MA_SEL",    "SEID_MA_ERR",    "SEID_MA_CANCEL",  "SEID_MA_DON",    "SEID_MA_DONX",
    "SEID_MA_DORA",      "SEID_MA_ORAS",   "SEID_MA_RITI",   "SEID_MA_RYU",     "SEID_MA_MENUSEL", "SEID_MA_TEN",
    "SEID_MA_TUMO",      "SEID_MA_TUMO2",  "SEID_MA_YAKU",   "SEID_MA_YAKUX",   "SEID_MA_SUTETA", "SEID_MA_TAOSU",
    "SEID_MA_TUMORU",    "SEID_MA_MENUOPEN", "SEID_MA_NAKI", "SEID_MA_KUBARI",  "SEID_GET_A",     "SEID_GET_B",
    "SEID_GET_C",        "SEID_GET_D",
};

// Music played by name from the folder "bgm".
const char* const music_files[19] = {
    "tav_title.ogg",  "tav_chrsel.ogg", "tav_btl_1.ogg",   "tav_btl_2.ogg",  "tav_btl_3.ogg",
    "tav_btl_4.ogg",  "tav_btl_5.ogg",  "tav_btl_6.ogg",   "tav_btl_p4.ogg", "tav_cgview.ogg",
    "tav_ending.ogg", "tav_menu1.ogg",  "tav_menu2.ogg",   "tav_title2.ogg", "tav_cgview2.ogg",
    "tav_ending2.ogg", "tav_btl_21.ogg", "tav_btl_22.ogg", "tav_btl_23.ogg",
};

bool dir_make(const std::string& path, std::string& error)
{
    if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST)
        return true;
    error = path + ": cannot make the folder: " + std::strerror(errno);
    return false;
}

// Writes the file unless it already holds exactly these bytes.
bool file_refresh(const std::string& path, const bytes_t& data, demo_report& report, std::string& error)
{
    bytes_t old;
    if (tool_read_file(path, old) && old == data) {
        ++report.kept;
        return true;
    }
    if (!tool_write_file(path, data)) {
        error = path + ": cannot write: " + std::strerror(errno);
        return false;
    }
    ++report.written;
    return true;
}

bool file_present(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}


// A short sound effect: a tone that falls away, its pitch by number.
bytes_t system_sound(int n)
{
    const uint32_t rate = 22050;
    const double freq = 440.0 * std::pow(2.0, (n % 24) / 12.0);
    pcm_t pcm = pcm_tone(rate, 1, freq, rate / 8, 9000);
    const uint32_t frames = pcm.frames();
    for (uint32_t i = 0; i < frames; ++i)
        pcm.samples[i] = int16_t(pcm.samples[i] * double(frames - i) / frames);
    return wave_write(pcm);
}

// A music loop: four notes of a chord that differs by number.
bytes_t music_loop(int n)
{
    const uint32_t rate = 22050;
    static const double steps[4] = {0, 4, 7, 12};
    const double root = 196.0 * std::pow(2.0, (n % 12) / 12.0);
    pcm_t pcm = pcm_silence(rate, 1, 0);
    for (double step : steps)
        pcm_append(pcm, pcm_tone(rate, 1, root * std::pow(2.0, step / 12.0), rate / 2, 6000));
    return ogg_vorbis_write(pcm, 0.1f);
}

bool archive_refresh(const std::string& path, const std::vector<arc_item>& items, demo_report& report,
                     std::string& error)
{
    bytes_t data;
    if (!arc_write(items, data, error)) {
        error = path + ": " + error;
        return false;
    }
    return file_refresh(path, data, report, error);
}
}  // namespace

const std::vector<demo_picture>& demo_pictures() { return pictures; }

bool demo_font_items(std::vector<arc_item>& items, std::string& error)
{
    // Page A: JIS X 0208's non-kanji and level-1 kanji; page B the level-2
    // kanji and CP932's own rows; page C only the cell at row 0, column 0.
    // The fonts of one page (12 and 10 dots) hold both on it.
    const std::vector<std::string> level1 = jis_level1_chars();
    const std::vector<std::string> level2 = jis_level2_chars();
    const std::vector<std::string> blank = {"　"};
    std::vector<std::string> both = level1;
    both.insert(both.end(), level2.begin() + 1, level2.end());
    const std::vector<font_page_spec>& pages = font_pages();
    for (const font_page_spec& page : pages) {
        const bool paged = std::any_of(pages.begin(), pages.end(), [&](const font_page_spec& o) {
            return o.page == 1 && o.size == page.size && o.glyph_w == page.glyph_w;
        });
        const std::vector<std::string>& chars = !paged ? both : page.page == 0 ? level1 : page.page == 1 ? level2 : blank;
        image_rgba sheet;
        std::string list;
        if (!font_page_make(page, chars, std::min(2048 / page.pitch_w, int(chars.size())), sheet, list, error))
            return false;
        if (!demo_picture_item(page.sheet, sheet, items, error))
            return false;
        arc_item text;
        text.label = page.list;
        text.data.assign(list.begin(), list.end());
        items.push_back(std::move(text));
    }
    return true;
}

image_rgba demo_box_picture(const char* label, uint32_t w, uint32_t h)
{
    canvas c{int(w), int(h)};
    if (std::strcmp(label, "CID_WAKU_FRAME") == 0) {
        // A light border with a dark inner line; the inside stays clear so
        // that the box's gradient shows through.
        c.fill(0, 0, c.w, c.h, 0xffd8dcf0);
        c.fill(3, 3, c.w - 3, c.h - 3, 0xff303850);
        c.fill(4, 4, c.w - 4, c.h - 4, 0x00000000);
    } else if (std::strcmp(label, "CID_TATE_BAR") == 0) {
        // Columns 0-20: the bar (arrows at both ends of a dark track);
        // columns 32-52: the thumb, rounded at both ends.
        c.fill(0, 0, 21, c.h, 0xff283040);
        for (int i = 0; i < 8; ++i) {
            c.fill(10 - i, 6 + i, 11 + i, 7 + i, 0xffd0d8e8);
            c.fill(10 - i, c.h - 7 - i, 11 + i, c.h - 6 - i, 0xffd0d8e8);
        }
        c.fill(34, 2, 51, c.h - 2, 0xffc8d0e0);
        c.fill(32, 4, 53, c.h - 4, 0xffc8d0e0);
    } else if (std::strcmp(label, "CID_WAKU_LIST_CUR") == 0) {
        for (int y = 2; y < c.h - 2; ++y) {
            const int reach = (y < c.h / 2 ? y - 2 : c.h - 3 - y) * 2 / 2 + 4;
            c.fill(4, y, std::min(c.w - 2, reach + 4), y + 1, 0xffffdc40);
        }
    } else if (std::strcmp(label, "CID_WAKU_TEXT_CUR") == 0) {
        c.fill(4, 4, c.w - 4, c.h - 4, 0xffffffff);
    } else {
        c.fill(0, 0, c.w, c.h, 0xfff0f0ff);
    }
    return c.rgba();
}

// The message window's panels, buttons, page cursor and log bar.
const char* const mes_log_close_words = "右クリックで閉じます";

image_rgba demo_mes_picture(const char* label, uint32_t w, uint32_t h)
{
    canvas c{int(w), int(h)};
    if (std::strcmp(label, "CID_MES_ICON") == 0) {
        // Rows: skip, auto, voice, log; columns: state 0-3 (hovered +1,
        // active +2) in 128 x 40 cells. The wide window puts the buttons'
        // 40 rows from y 30 over its text rows of 26 from y 9, the name on
        // row 0 and the text from row 2 (y 61): a button takes the cell's
        // top 28 rows alone, between the two.
        static const char* const names[4] = {"スキップ", "オート", "ボイス", "ログ"};
        static const uint32_t fills[4] = {0xc0202838, 0xe0385078, 0xe0605020, 0xf0907030};
        for (int row = 0; row < 4; ++row)
            for (int state = 0; state < 4; ++state) {
                const int x = 128 * state, y = 40 * row;
                c.fill(x + 4, y + 2, x + 116, y + 28, 0xffc0c8d8);
                c.fill(x + 5, y + 3, x + 115, y + 27, fills[state]);
                const int tw = tga_text_width(names[row], 16);
                tga_text_draw(c.tga, x + (120 - tw) / 2, y + 7, names[row], 16, 0xfff0f0f0);
            }
    } else if (std::strcmp(label, "CID_TEX_MES_BAR") == 0) {
        // u 0-20: the bar with its two arrows; u 32-52: the thumb.
        c.fill(0, 0, 21, c.h, 0xff283040);
        for (int i = 0; i < 9; ++i) {
            c.fill(10 - i, 12 + i, 11 + i, 13 + i, 0xffd0d8e8);
            c.fill(10 - i, c.h - 13 - i, 11 + i, c.h - 12 - i, 0xffd0d8e8);
        }
        c.fill(34, 0, 51, c.h, 0xffc8d0e0);
        c.fill(32, 2, 53, c.h - 2, 0xffc8d0e0);
        // The log view has no other picture: the bar says how it is closed,
        // down the track under its top arrow, and down the thumb's top (the
        // thumb covers the whole track while the log fits the view).
        c.text_down(mes_log_close_words, 0, 44, 21, 200, 20, 0xffe8ecf4);
        c.text_down(mes_log_close_words, 32, 8, 21, 200, 20, 0xff182030);
    } else if (std::strcmp(label, "CID_MES_PAGE") == 0) {
        for (int y = 8; y < 24; ++y) {
            const int half = (24 - y) / 2;
            c.fill(16 - half, y, 16 + half + 1, y + 1, 0xfff0e080);
        }
    } else {
        // A dark translucent panel with a light rule along its top.
        c.fill(0, 0, c.w, c.h, 0xb0101828);
        c.fill(0, 0, c.w, 2, 0xf0d0dcf0);
        c.fill(0, c.h - 1, c.w, c.h, 0xc0506080);
    }
    return c.rgba();
}

// A spoken line stand-in: a short rising tone.
bytes_t demo_voice(int n)
{
    const uint32_t rate = 22050;
    pcm_t pcm = pcm_tone(rate, 1, 330.0 + 110.0 * n, rate * 3 / 4, 7000);
    return wave_write(pcm);
}

image_rgba demo_logo()
{
    canvas c(1280, 720);
    for (int y = 0; y < c.h; ++y) {
        const uint32_t shade = uint32_t(16 + y * 40 / c.h);
        c.fill(0, y, c.w, y + 1, 0xff000000u | shade << 16 | shade << 8 | (shade * 2 + 24));
    }
    c.fill(340, 250, 940, 254, 0xffd8b040);
    c.fill(340, 446, 940, 450, 0xffd8b040);
    c.text_centred("TAV", 270, 160, 0xfff4f0e0);
    return c.rgba();
}

image_rgba demo_picture_image(const char* label, uint32_t w, uint32_t h)
{
    if (std::strcmp(label, "CID_LOGO") == 0)
        return demo_logo();
    if ((std::strncmp(label, "CID_MES_", 8) == 0 && std::strcmp(label, "CID_MES_INFO_ITA") != 0) ||
        std::strcmp(label, "CID_TEX_MES_BAR") == 0)
        return demo_mes_picture(label, w, h);
    if (std::strncmp(label, "CID_WAKU_", 9) == 0 || std::strcmp(label, "CID_TATE_BAR") == 0)
        return demo_box_picture(label, w, h);
    return demo_art(label, w, h);
}

bool demo_set_items(const std::string& source_dir, demo_set& set, std::string& error)
{
    std::vector<arc_item>& base = set.base;
    std::vector<arc_item>& se = set.se;
    std::vector<arc_item>& voices = set.voices;
    std::vector<arc_item>& table = set.table;
    arc_item fx;
    fx.label = "DID_BIC_FX";
    const std::string fx_path = source_dir + "/resources/DID_BIC_FX.fx";
    if (!tool_read_file(fx_path, fx.data)) {
        error = fx_path + ": cannot read the effect file (the source folder is the checkout that holds "
                          "resources/; give it as the second argument: tav_demodata GAME_DIR SOURCE_DIR)";
        return false;
    }

    // Every archive is made in memory and checked before a file is written;
    // the story first, as its check is the quick one.
    std::vector<arc_item> story_base, story_se, story_voices;
    if (!demo_story_items(source_dir, story_base, story_se, story_voices, error))
        return false;
    // TAV_BASE.DAT: pictures and the effect file.
    std::vector<demo_picture> all_pictures = pictures;
    for (const demo_picture& p : demo_flow_pictures())
        all_pictures.push_back(p);
    for (const demo_picture& p : all_pictures) {
        if (pic_find(p.label))
            continue;  // the menus' manifest draws it
        if (!demo_picture_item(p.label, demo_picture_image(p.label, p.w, p.h), base, error))
            return false;
    }
    // The pictures of the menu and camp screens.
    for (const pic_entry& e : pic_manifest())
        if (!demo_picture_item(e.label.c_str(), pic_make(e), base, error))
            return false;
    base.push_back(std::move(fx));
    arc_item para2;
    para2.label = PARA2_LABEL;
    para2.data = demo_para2_image();
    base.push_back(std::move(para2));
    // The demo story: its scripts and pictures, sounds and voices.
    for (arc_item& item : story_base)
        base.push_back(std::move(item));

    // TAV_SE.DAT: the system sounds.
    for (int n = 0; n < 32; ++n) {
        arc_item item;
        item.label = system_sounds[n];
        item.data = system_sound(n);
        se.push_back(std::move(item));
    }
    for (arc_item& item : story_se)
        se.push_back(std::move(item));
    demo_skill_sound_items(se);

    // TAV_VOI.DAT: two spoken-line stand-ins.
    for (int n = 0; n < 2; ++n) {
        arc_item item;
        item.label = n == 0 ? "VID_VLS_C01_A_001" : "VID_VLS_C01_A_002";
        item.data = demo_voice(n);
        voices.push_back(std::move(item));
    }
    for (arc_item& item : story_voices)
        voices.push_back(std::move(item));
    demo_table_voices(voices);
    demo_present_voices(voices);

    // TAV_TABLE.DAT: the match table's pictures.
    std::vector<arc_item> present;
    if (!demo_table_items(table, error) || !demo_selwin_items(table, error) || !demo_present_items(present, error))
        return false;
    // The presentations' pictures of the item marks take the place of the
    // plainer sheets of the same labels: the game reads a
    // label from the last archive entry holding it, so these were the ones
    // shown, and each label is written once.
    for (arc_item& i : present) {
        bool placed = false;
        for (auto* list : {&base, &table})
            for (arc_item& held : *list)
                if (!placed && held.label == i.label) {
                    held = std::move(i);
                    placed = true;
                }
        if (!placed)
            table.push_back(std::move(i));
    }

    return demo_set_check({{"TAV_BASE.DAT", &base}, {"TAV_SE.DAT", &se}, {"TAV_VOI.DAT", &voices},
                           {"TAV_TABLE.DAT", &table}},
                          error);
}

bool demodata_build(const std::string& game_dir, const std::string& source_dir, demo_report& report,
                    std::string& error)
{
    demo_set set;
    if (!demo_set_items(source_dir, set, error))
        return false;
    const std::vector<arc_item> &base = set.base, &se = set.se, &voices = set.voices, &table = set.table;
    if (!dir_make(game_dir, error) || !dir_make(game_dir + "/bgm", error))
        return false;
    if (!archive_refresh(game_dir + "/TAV_BASE.DAT", base, report, error) ||
        !archive_refresh(game_dir + "/TAV_SE.DAT", se, report, error) ||
        !archive_refresh(game_dir + "/TAV_VOI.DAT", voices, report, error) ||
        !archive_refresh(game_dir + "/TAV_TABLE.DAT", table, report, error))
        return false;

    // The other archives of set A hold nothing yet; their presence marks the
    // set as installed.
    for (const char* name : {"TAV_CG.DAT", "TAV_ADD.DAT"})
        if (!archive_refresh(game_dir + "/" + name, {}, report, error))
            return false;

    // TAV_FONT.DAT: the bitmap-font pages. Drawing them is the slow part
    // of the set, so an archive that exists is kept.
    const std::string font_path = game_dir + "/TAV_FONT.DAT";
    if (file_present(font_path)) {
        ++report.kept;
    } else {
        std::vector<arc_item> fonts;
        if (!demo_font_items(fonts, error) || !archive_refresh(font_path, fonts, report, error))
            return false;
    }

    std::string list;
    if (!list_write({"TAV_BASE.DAT", "TAV_SE.DAT", "TAV_VOI.DAT", "TAV_CG.DAT", "TAV_ADD.DAT", "TAV_FONT.DAT", "TAV_TABLE.DAT"}, list,
                    error))
        return false;
    if (!file_refresh(game_dir + "/TAV_BOOT.DAT", bytes_t(list.begin(), list.end()), report, error))
        return false;

    // Music: encoding is the slow part, so a file that exists is kept.
    for (int n = 0; n < 19; ++n) {
        const std::string path = game_dir + "/bgm/" + music_files[n];
        if (file_present(path)) {
            ++report.kept;
            continue;
        }
        const bytes_t ogg = music_loop(n);
        if (ogg.empty()) {
            error = path + ": the encoder refused the music";
            return false;
        }
        if (!file_refresh(path, ogg, report, error))
            return false;
    }

    // The system file with a display preset, only when the player has none.
    const std::string sys_path = game_dir + "/TAV_SYS.SAV";
    if (file_present(sys_path)) {
        ++report.kept;
    } else if (!file_refresh(sys_path, sys_file_write_preset(), report, error)) {
        return false;
    }
    return true;
}

bool demo_pictures_write(const std::string& folder, const std::string& source_dir, int& written,
                         std::string& error)
{
    written = 0;
    demo_set set;
    if (!demo_set_items(source_dir, set, error) || !dir_make(folder, error))
        return false;
    std::vector<const arc_item*> shown;
    for (const std::vector<arc_item>* list : {&set.base, &set.table})
        for (const arc_item& item : *list)
            if (texfile_check(item.data.data(), uint32_t(item.data.size())))
                shown.push_back(&item);
    std::sort(shown.begin(), shown.end(), [](const arc_item* a, const arc_item* b) { return a->label < b->label; });
    for (const arc_item* item : shown) {
        texfile_picture picture;
        texfile_place place{};
        if (!picture.open(item->data.data(), uint32_t(item->data.size()), &place, item->label.c_str())) {
            error = picture.error();
            return false;
        }
        // The picture at its own size, out of the canvas the game makes of it.
        image_rgba image;
        image.w = uint32_t(place.w);
        image.h = uint32_t(place.h);
        std::vector<uint8_t> rows(size_t(picture.width()) * 4 * image.h);
        picture.rows(uint32_t(place.y), image.h, rows.data());
        image.rgba.resize(size_t(image.w) * image.h * 4);
        for (uint32_t y = 0; y < image.h; ++y)
            for (uint32_t x = 0; x < image.w; ++x) {
                const uint8_t* bgra = &rows[(size_t(y) * picture.width() + uint32_t(place.x) + x) * 4];
                uint8_t* out = &image.rgba[(size_t(y) * image.w + x) * 4];
                out[0] = bgra[2];
                out[1] = bgra[1];
                out[2] = bgra[0];
                out[3] = bgra[3];
            }
        if (!png_write(folder + "/" + item->label + ".png", image, error))
            return false;
        ++written;
    }
    return true;
}
