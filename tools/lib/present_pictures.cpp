// The demo presentation pictures and table voices (see present_pictures.h).
#include "tools/lib/present_pictures.h"
#include "tools/lib/demo_chr.h"

#include <cstdlib>

#include "flow/content.h"
#include "mahjong/yaku.h"
#include "skills/kouka.h"
#include "table/dam_mng.h"
#include "table/kouka_disp.h"
#include "tools/lib/demo_canvas.h"
#include "tools/lib/pic_manifest.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/sound_writer.h"
#include "tools/lib/table_pictures.h"
#include "tools/lib/texfile_writer.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

const char* const limit_names[21] = {
    "",         "満貫",     "跳満",     "倍満",     "三倍満",   "役満",     "ダブル役満",
    "トリプル役満", "役満×４", "役満×５", "役満×６", "役満×７", "役満×８", "数え役満",
    "役満×２",  "役満×３", "役満×４", "役満×５", "役満×６", "役満×７", "役満×８",
};

void digit_row(demo_canvas& p, int x, int y, int cw, int ch, int step, uint32_t ink)
{
    for (int d = 0; d < 10; ++d) {
        char t[2] = {char('0' + d), 0};
        p.text_in(t, x + step * d, y, cw, ch, ink);
    }
}

void digit_column(demo_canvas& p, int x, int y, int cw, int ch, int step, uint32_t ink)
{
    for (int d = 0; d < 10; ++d) {
        char t[2] = {char('0' + d), 0};
        p.text_in(t, x, y + step * d, cw, ch, ink);
    }
}

image_rgba yaku_win()
{
    // opaque: the seats' pictures and labels under it must not read through
    demo_canvas p(640, 320);
    p.fill(0, 0, 640, 320, 0xff102040u);
    p.frame(0, 0, 640, 320, 0xfff0e0a0u);
    p.frame(4, 4, 632, 312, 0xfff0e0a0u);
    return p.rgba();
}

image_rgba yaku_names()
{
    demo_canvas p(420, 24 * ((YAKU_COUNT + 2) / 3));
    p.fill(0, 0, p.w, p.h, 0x00000000u);
    for (int id = 0; id < YAKU_COUNT; ++id)
        p.text_in(yaku_name_tbl[id], (id % 3) * 140, (id / 3) * 24, id == 38 ? 198 : 138, 22, 0xffffffffu);
    return p.rgba();
}

image_rgba yaku_ten()
{
    demo_canvas p(256, 624);
    p.fill(0, 0, 256, 624, 0x00000000u);
    digit_row(p, 0, 0, 24, 24, 24, 0xffffff80u);   // han digits
    digit_row(p, 0, 24, 24, 24, 24, 0xffffffffu);  // point, han and fu digits
    p.text_in("点", 0, 48, 24, 24, 0xffffffffu);
    p.text_in("翻", 0, 72, 24, 24, 0xffffffffu);
    p.text_in("符", 0, 96, 24, 24, 0xffffffffu);
    for (int level = 1; level <= 20; ++level)
        p.text_in(limit_names[level], 0, (level + 4) * 24, 146, 24, 0xffffc040u);
    return p.rgba();
}

image_rgba result_bg()
{
    demo_canvas p(640, 416);
    p.fill(0, 0, 640, 416, 0x00000000u);
    // The two panels are plain: their digits run leftward over most of
    // them, and the unit cells (56 x 30: "QP", PIC_EMBER_WORD, the names the
    // menus give the two currencies) name them.
    p.fill(0, 0, 170, 42, 0xc0204060u);
    p.fill(0, 64, 170, 106, 0xc0603020u);
    digit_row(p, 0, 128, 20, 24, 24, 0xffffffffu);
    digit_row(p, 0, 160, 20, 24, 24, 0xffffd080u);
    p.text_in("QP", 256, 128, 56, 30, 0xffffffffu);
    p.text_in(PIC_EMBER_WORD, 256, 160, 56, 30, 0xffffd080u);
    // The match-won banner: the bond panel's members stand on it from its
    // 64th column, so its word keeps to the cell left of them.
    p.fill(0, 288, 640, 340, 0xd0802020u);
    p.text_in("勝利", 2, 290, 60, 26, 0xffffffffu);
    p.text_in("ボーナス", 2, 316, 60, 22, 0xffffffffu);
    // The prize row is a plain band: the prize's text is written over it
    // from its left.
    p.fill(0, 352, 640, 404, 0xd0206020u);
    digit_column(p, 384, 0, 12, 14, 16, 0xffffffffu);
    p.text_in("+", 384, 160, 14, 14, 0xffffffffu);
    for (int i = 0; i < 10; ++i)
        p.fill(16 * i + 2, 226, 16 * i + 14, 240, 0xffff6080u);
    p.fill(162, 226, 174, 240, 0xff404040u);
    p.fill(192, 224, 228, 258, 0xffffd040u);
    p.text_in("冠", 192, 224, 36, 34, 0xff804000u);
    return p.rgba();
}

image_rgba portrait(int id)
{
    // the bond panel's member: a card in the character's colour, its name
    // written down it
    demo_canvas p(52, 64);
    p.fill(0, 0, 52, 64, 0xff000000u | ((pic_chr_colour(id) >> 1) & 0x7f7f7f));
    p.frame(0, 0, 52, 64, 0xffffffffu);
    p.text_down(pic_chr_label(id), 2, 3, 48, 58, 18, 0xffffffffu);
    return p.rgba();
}

image_rgba effect_frame(const std::string& label, uint32_t argb)
{
    // A burst in the series' colour that widens frame by frame, so the
    // animation reads as one without words: rings out to the frame's number.
    demo_canvas p(256, 256);
    p.fill(0, 0, 256, 256, 0x00000000u);
    const size_t cut = label.rfind('_');
    const int frame = cut == std::string::npos ? 0 : std::atoi(label.c_str() + cut + 1);
    const int core = 24 + 8 * (frame % 8);
    p.fill(128 - core, 128 - core, 128 + core, 128 + core, (argb & 0x00ffffffu) | 0x80000000u);
    for (int r = 0; r <= frame % 8; ++r) {
        const int half = core + 10 * r;
        p.frame(128 - half, 128 - half, 2 * half, 2 * half, r == 0 ? argb : (argb & 0x00ffffffu) | 0x90000000u);
    }
    return p.rgba();
}

image_rgba stat_aura(uint32_t argb)
{
    demo_canvas p(120, 112);
    for (int y = 0; y < 112; ++y) {
        const uint32_t a = uint32_t(0xff - y * 2) << 24;
        p.fill(0, y, 120, y + 1, (argb & 0x00ffffffu) | a);
    }
    return p.rgba();
}

uint32_t series_colour(const std::string& label)
{
    uint32_t h = 2166136261u;
    for (char c : label.substr(0, label.rfind('_')))
        h = (h ^ uint8_t(c)) * 16777619u;
    return 0xff000000u | (0x60 + (h & 0x9f)) << 16 | (0x60 + (h >> 8 & 0x9f)) << 8 | (0x60 + (h >> 16 & 0x9f));
}

bool is_stat_eff(const std::string& label) { return label.rfind("CID_BTL_STAT_EFF", 0) == 0; }

}  // namespace

image_rgba demo_damege_sheet()
{
    demo_canvas p(512, 512);
    p.fill(0, 0, 512, 512, 0x00000000u);
    // the big numbers of the stacked popups: four styles of 28x30 digits
    const uint32_t styles[4] = {0xffffffffu, 0xff80ff80u, 0xffff8080u, 0xff80c0ffu};
    for (int s = 0; s < 4; ++s)
        digit_column(p, s * 32, 0, 28, 30, 32, styles[s]);
    // the small numbers: columns 128 (good), 160 (bad), 192 and 208 (labels)
    const int cols[4] = {128, 160, 192, 208};
    const uint32_t inks[4] = {0xff80ff80u, 0xffff8080u, 0xff80ff80u, 0xffff8080u};
    for (int c = 0; c < 4; ++c)
        digit_column(p, cols[c], 0, 15, 20, 32, inks[c]);
    for (int c : {128, 160, 208}) {
        p.text_in("+", c, 320, 14, 20, 0xffffffffu);
        p.text_in("-", c, 352, 14, 20, 0xffffffffu);
        if (c != 208)
            p.text_in("×", c, 384, 14, 20, 0xffffffffu);
    }
    // the unit after the labelled popups' numbers (a turn's poison, burn or
    // curse and regeneration are points), one column left of their digits
    for (int c : {191, 207})
        p.text_in("点", c, 384, 14, 20, 0xffffffffu);
    // the label rows: bad at 352, good at 416 (a turn's poison and
    // regeneration stand over the team's points: the ground hides them)
    p.fill(0, 352, 112, 398, 0xf8802020u);
    p.frame(0, 352, 112, 46, 0xffffc0c0u);
    p.fill(0, 416, 112, 462, 0xf8206080u);
    p.frame(0, 416, 112, 46, 0xffc0e0ffu);
    // the status names, by their place in the icon list
    for (int type = 0; type <= 245; ++type) {
        const int n = kouka_icon_no(type);
        if (n < 0)
            continue;
        p.text_in(kouka_disp_name(type), (n / 27) * 96 + 224, (n % 27) * 18, 96, 17, 0xffffffffu);
    }
    return p.rgba();
}

std::vector<std::string> demo_present_labels()
{
    std::set<std::string> table;
    for (const std::string& l : demo_table_labels())
        table.insert(l);
    std::vector<std::string> out;
    std::set<std::string> seen;
    auto add = [&](const std::string& l) {
        if (!table.count(l) && seen.insert(l).second)
            out.push_back(l);
    };
    for (const char* l : {"CID_MA_YAKU_WIN", "CID_MA_YAKU_NAME", "CID_MA_YAKU_TEN", "CID_MA_YAKU_PT_BG",
                          "CID_MA_YAKU_PT_KAZ", "CID_MA_RESULT_BG", "CID_TEX_ITEM_MARK"})
        add(l);
    for (int i = 0; i < EFF_TEX_MAX; ++i)
        add(eff_tex_label(i));
    for (int i = 1; i <= 6; ++i) {
        char l[32];
        std::snprintf(l, sizeof l, "CID_EFF_CALL_%d", i);
        add(l);
    }
    for (int id : demo_picture_cast()) {
        char l[64];
        std::snprintf(l, sizeof l, "CID_CHR_KZN_MJ_%s", chr_code_get(id));
        add(l);
    }
    return out;
}

image_rgba demo_present_picture(const std::string& label)
{
    // A sheet the menus share (the item marks): the menus' manifest draws it.
    if (const pic_entry* e = pic_find(label))
        return pic_make(*e);
    if (label == "CID_MA_YAKU_WIN")
        return yaku_win();
    if (label == "CID_MA_YAKU_NAME")
        return yaku_names();
    if (label == "CID_MA_YAKU_TEN")
        return yaku_ten();
    if (label == "CID_MA_RESULT_BG")
        return result_bg();
    if (label == "CID_BTL_DAMEGE_KAZ")
        return demo_damege_sheet();
    for (int id : demo_picture_cast()) {
        char l[64];
        std::snprintf(l, sizeof l, "CID_CHR_KZN_MJ_%s", chr_code_get(id));
        if (label == l)
            return portrait(id);
    }
    if (label == "CID_BTL_STAT_EFF")
        return stat_aura(0xffffffffu);
    if (is_stat_eff(label)) {
        const std::pair<const char*, uint32_t> colours[] = {
            {"_AO", 0xff4060ffu},   {"_MIZU", 0xff60d0ffu}, {"_MURA", 0xffb060ffu},
            {"_AKA", 0xffff4040u},  {"_KI", 0xffffe040u},   {"_MIDORI", 0xff40ff60u},
        };
        for (const auto& c : colours)
            if (label.size() >= std::string(c.first).size() &&
                label.compare(label.size() - std::string(c.first).size(), std::string::npos, c.first) == 0)
                return stat_aura(c.second);
        return stat_aura(0xffffffffu);
    }
    if (label.rfind("CID_EFF_", 0) == 0)
        return effect_frame(label, series_colour(label));
    demo_canvas p(64, 64);
    p.fill(0, 0, p.w, p.h, 0xc0303030u);
    p.frame(0, 0, p.w, p.h, 0xffe0e0e0u);
    return p.rgba();
}

bool demo_present_items(std::vector<arc_item>& items, std::string& error)
{
    for (const std::string& label : demo_present_labels()) {
        arc_item item;
        item.label = label;
        if (!texfile_write(demo_present_picture(label), 0, 0, true, item.data, error)) {
            error = label + ": " + error;
            return false;
        }
        items.push_back(std::move(item));
    }
    return true;
}

void demo_present_voices(std::vector<arc_item>& items)
{
    const uint32_t rate = 11025;
    for (int set = 1; set <= 4; ++set)
        for (int no = 0; no < 90; ++no) {
            char label[32];
            std::snprintf(label, sizeof label, "VID_MJ_SYS_%02d_%03d", set, no);
            // 0.2 s to 0.6 s by the number
            const uint32_t frames = rate * (20 + (no * 7) % 41) / 100;
            pcm_t pcm = pcm_tone(rate, 1, 220.0 + 40.0 * set + 3.0 * no, frames, 5000);
            arc_item item;
            item.label = label;
            item.data = wave_write(pcm);
            items.push_back(std::move(item));
        }
}
