// The demo table pictures and speech-line voices (see table_pictures.h).
#include "tools/lib/table_pictures.h"
#include "tools/lib/demo_chr.h"
#include "tools/lib/present_pictures.h"
#include "tools/lib/demo_canvas.h"
#include "tools/lib/pic_manifest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <tuple>

#include "app/mem_tag.h"
#include "app/tex.h"
#include "app/tga_text.h"
#include "flow/content.h"
#include "table/chr_para.h"
#include "table/hud.h"
#include "table/serifu.h"
#include "table/table_lay.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/sound_writer.h"
#include "tools/lib/texfile_writer.h"

namespace {


using painter = demo_canvas;

// What the table's ground says beside the counters and the dora stacks the
// head-up display lays over it (table layout 1: two seats, 2: four), from
// the display's own records: the riichi and honba counters are a stick, a
// times sign and two digits; the dora stacks stand from record 0, five of
// them, raised 10 dots while the ura-dora shows.
void table_ground_captions(painter& p, int layout)
{
    const lay_rec* r = hud_lay_get(layout);
    if (!r)
        return;
    constexpr uint32_t ink = 0xffe8e0b0u;
    const int riichi_end = r[3].x + r[3].w, honba_end = r[7].x + r[7].w;
    if (layout == 1) {
        // Two seats: room right of the digits, before the hand, and above
        // the stacks.
        p.text_in("リーチ棒", riichi_end + 6, r[3].y, 70, r[3].h, ink);
        p.text_in("本場", honba_end + 6, r[7].y, 70, r[7].h, ink);
        p.text_in("ドラ表示牌", r[0].x, r[0].y - 30, 150, 18, ink);
        return;
    }
    // Four seats: the side river starts 20 dots right of the digits and the
    // left river 22 dots left of the stacks: a character a row, and the
    // stacks' name down their left.
    p.text_in("供", riichi_end + 2, r[3].y, 16, r[3].h, ink);
    p.text_in("本", honba_end + 2, r[7].y, 16, r[7].h, ink);
    p.text_down("ドラ表示", r[0].x - 20, r[0].y, 18, 68, 17, ink);
}

uint32_t hue(const std::string& label)
{
    uint32_t h = 2166136261u;
    for (char c : label)
        h = (h ^ uint8_t(c)) * 16777619u;
    return 0xff000000u | (0x28 + (h & 0x5f)) << 16 | (0x28 + (h >> 8 & 0x5f)) << 8 | (0x40 + (h >> 16 & 0x5f));
}

// A panel with its cells outlined and numbered.
void grid_paint(painter& p, const std::string& label, int w, int h, int cw, int ch)
{
    p.fill(0, 0, w, h, hue(label));
    p.frame(0, 0, w, h, 0xffe0e0e0);
    if (cw > 0 && ch > 0 && (w / cw) * (h / ch) <= 256) {
        int n = 0;
        for (int y = 0; y + ch <= h; y += ch)
            for (int x = 0; x + cw <= w; x += cw) {
                p.frame(x, y, cw, ch, 0xffa0a0a0);
                char num[8];
                std::snprintf(num, sizeof num, "%d", n++);
                p.text_in(num, x, y, cw, ch, 0xffffffff);
            }
    } else {
        p.text_in(label.c_str(), 0, 0, w, std::min(h, 40), 0xffffffff);
    }
}

image_rgba grid(const std::string& label, int w, int h, int cw, int ch)
{
    painter p(w, h);
    grid_paint(p, label, w, h, cw, ch);
    return p.rgba();
}

// The card button of the two-seat table (CID_MA_HIT_AUTO, 100 x 100 at
// (1164, 612)) stands over its plate, the parts sheet's 100 x 100 at
// (384, 288) laid at the same place. The table blackens the button while
// no card can be used, hides it while one can and shows it lit under the
// pointer. So the plate names the button, and the button repeats the word
// at the same place over a veil: blackened, it dims the plate and inks the
// word; lit, it brightens both.
constexpr uint32_t card_plate_ground = 0xffe8dcb0u;
// Where the four-seat table lays its turn column (250 wide, the whole height).
constexpr int TURN_COLUMN_X = 1030;

void card_button_word(painter& p, int x, int y, uint32_t ink)
{
    p.text_in("カード", x + 8, y + 18, 84, 36, ink);
    p.text_in("を使う", x + 20, y + 58, 60, 24, ink);
}

image_rgba card_button(int w, int h)
{
    painter p(w, h);
    p.fill(0, 0, w, h, 0x70fff0a0u);
    for (int i = 0; i < 3; ++i)
        p.frame(i, i, w - 2 * i, h - 2 * i, 0xffffd040u);
    card_button_word(p, 0, 0, 0xffb02000u);
    return p.rgba();
}

// The parts sheet, clear but for what the panels take from it: free
// skills' icons (160 + 32 usable, 32 I) and NP skills' (224 + 40 usable,
// 40 I) for the eight icon numbers I, and the panel mode's 20 x 20 icons
// (320 / 352 and 384 / 416 usable, 24 I); the NP mark (16, 160) and digits
// (16, 16 d); the wait mark (80, 160) and digits (80, 16 d); the level pips
// (0 and 16, 288) and the top-level mark (32, 288); the rows' disabled-turns
// mark (0, 0), wait mark (32, 176) and digits (32, 16 d), NP mark (64, 160)
// and NP bars empty (0, 304) and full (16, 304); the bonus pips 11 x 17 at
// (16 r, 256) and the payment pips 16 x 16 spent (64, 256) and left
// (80, 256); the charge log's card frames 45 x 72 at ((k + 5) 64, 216); the
// plate under the card button (384, 288); the member tags 72 x 62 by slot
// at (96 k, 320) and (96 k, 384).
image_rgba parts_sheet(const std::string& label, int w, int h)
{
    painter p(w, h);
    p.fill(0, 0, w, h, 0x00000000u);
    const uint32_t white = 0xffffffffu, clear = 0x00000000u;
    static const uint32_t icon_hue[8] = {0xffc04040u, 0xff40a040u, 0xff4060c0u, 0xffc0a020u,
                                         0xffa040c0u, 0xff40a0a0u, 0xffc07030u, 0xff808080u};
    // (a skill's icon says スキル in its kind's colour, the word the skill
    // windows and the help use: a bare number beside a skill read as a
    // count)
    const char* const skill = "スキル";
    for (int i = 0; i < 8; ++i) {
        for (int usable = 0; usable < 2; ++usable) {
            const uint32_t edge = usable ? white : 0xff606060u;
            int x = 160 + 32 * usable, y = 32 * i;
            p.fill(x, y, x + 32, y + 32, clear);
            p.fill(x + 2, y + 2, x + 30, y + 30, icon_hue[i]);
            p.frame(x + 2, y + 2, 28, 28, edge);
            p.text_narrowed(skill, x + 3, y + 4, 26, 24, white);
            x = 224 + 40 * usable, y = 40 * i;
            p.fill(x, y, x + 40, y + 40, clear);
            p.fill(x + 3, y + 3, x + 37, y + 37, icon_hue[i]);
            p.frame(x + 3, y + 3, 34, 34, edge);
            p.frame(x + 5, y + 5, 30, 30, edge);
            p.text_narrowed(skill, x + 5, y + 7, 30, 26, white);
        }
    }
    // the rows' disabled-turns mark: a red disc with a white bar, 28 x 24
    p.fill(0, 0, 28, 24, clear);
    p.fill(4, 2, 24, 22, 0xffc02020u);
    p.fill(2, 5, 26, 19, 0xffc02020u);
    p.fill(6, 10, 22, 14, white);
    // digit columns, white on clear: NP (16, 10 wide), the rows' wait (32,
    // 10 wide); the panels' wait (80, 12 wide) on a dark ground, as the
    // panel lays them over the skill's icon, under the wait mark
    const int cols[3][2] = {{16, 10}, {32, 10}, {80, 12}};
    for (const auto& c : cols) {
        p.fill(c[0], 0, c[0] + c[1], 160, c[0] == 80 ? 0xff182030u : clear);
        for (int d = 0; d < 10; ++d) {
            const char t[2] = {char('0' + d), 0};
            p.text_in(t, c[0], 16 * d, c[1], 15, white);
        }
    }
    // wait marks, read with the turns left beside or under them: 待 on a
    // blue plate (the rows' 24 x 16, the panels' 20 x 15)
    const int marks[2][4] = {{32, 176, 24, 16}, {80, 160, 20, 15}};
    for (const auto& m : marks) {
        p.fill(m[0], m[1], m[0] + m[2], m[1] + m[3], 0xff3060c0u);
        p.frame(m[0], m[1], m[2], m[3], white);
        p.text_in("待", m[0] + 1, m[1], m[2] - 2, m[3], white);
    }
    // NP marks: the panels' 16 x 15, the rows' 16 x 16
    for (const int x : {16, 64}) {
        p.fill(x, 160, x + 16, 176, 0xff208040u);
        p.text_in("NP", x, 160, 16, 16, white);
    }
    // level pips 8 x 8 (empty, full) and the top-level mark 28 x 14
    p.fill(0, 288, 8, 296, 0xff404040u);
    p.fill(16, 288, 24, 296, 0xffffd040u);
    p.fill(32, 288, 60, 302, 0xffd08020u);
    p.text_in("最大", 32, 288, 28, 14, white);
    // the rows' NP bars, 8 x 16: empty (an outline), full (green)
    p.fill(0, 304, 24, 320, clear);
    p.frame(0, 304, 8, 16, 0xff80c080u);
    p.fill(16, 304, 24, 320, 0xff40e060u);
    // the panel mode's small icons, 20 x 20
    for (int i = 0; i < 8; ++i) {
        for (int col = 0; col < 4; ++col) {
            const int x = 320 + 32 * col, y = 24 * i;
            const bool usable = col % 2 == 1;
            p.fill(x, y, x + 20, y + 20, icon_hue[i]);
            p.frame(x, y, 20, 20, usable ? white : 0xff606060u);
            if (col >= 2)
                p.frame(x + 2, y + 2, 16, 16, usable ? white : 0xff606060u);
            p.text_narrowed(skill, x + 1, y + 2, 18, 16, white);
        }
    }
    // bonus pips by counter, payment pips spent and left
    const uint32_t bonus[3] = {0xffe04040u, 0xff40c0e0u, 0xffe0c040u};
    // (inked in the left 7 of their 11 columns: the panel lays them 12
    // apart, and the member tag's word stands right of the fifth)
    for (int r = 0; r < 3; ++r) {
        p.fill(16 * r + 1, 257, 16 * r + 6, 272, bonus[r]);
        p.frame(16 * r, 256, 7, 17, white);
    }
    p.fill(66, 258, 78, 270, 0xff505050u);
    p.frame(64, 256, 16, 16, 0xff909090u);
    p.fill(82, 258, 94, 270, 0xffffd040u);
    p.frame(80, 256, 16, 16, white);
    // the charge log's card frames by kind
    for (int k = 0; k < 11; ++k) {
        const int x = (k + 5) * 64;
        if (x + 45 > w)
            break;
        p.fill(x, 216, x + 45, 288, 0xe0000000u | (icon_hue[k % 8] & 0x00ffffffu));
        p.frame(x, 216, 45, 72, 0xfff0e0a0u);
    }
    // the plate under the card button, naming it
    p.fill(384, 288, 484, 388, card_plate_ground);
    for (int i = 0; i < 3; ++i)
        p.frame(384 + i, 288 + i, 100 - 2 * i, 100 - 2 * i, 0xff806030u);
    card_button_word(p, 384, 288, 0xff402810u);
    // The member tags: the seat's (from (0, 320)) and the opponent's (from
    // (0, 384)), one a member place, named by the place in the team's order.
    // The seat's fourth cell is the hero's wherever the hero stands; the
    // hero's place is the party's last, so the hero is its captain (大将)
    // and the word holds for both. The panel lays up to five card pips a row
    // over a tag, rows 19 apart from (4, 4) and 12 dots a pip, so the word
    // runs down the 13 columns right of the fifth pip, in the game's small
    // text size.
    static const char* const tags[4] = {"先鋒", "次鋒", "中堅", "大将"};
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 4; ++k) {
            const int x = 96 * k, y = 320 + 64 * side;
            p.fill(x, y, x + 72, y + 62, side ? 0xc0602020u : 0xc0204060u);
            p.frame(x, y, 72, 62, 0xfff0e0a0u);
            // the five places of each row's pips, dimly in the row's colour
            for (int r = 0; r < 3; ++r)
                for (int i = 0; i < 5; ++i)
                    p.frame(x + 4 + 12 * i, y + 4 + 19 * r, 7, 17, 0x80000000u | (bonus[r] & 0x00ffffffu));
            p.fill(x + 59, y + 1, x + 72, y + 61, side ? 0xff401010u : 0xff102440u);
            p.text_down(tags[k], x + 58, y + 3, 14, 56, 14, white);
        }
    return p.rgba();
}

// A window: a ground inside a double rim.
image_rgba window(const std::string& label, int w, int h, uint32_t argb)
{
    painter p(w, h);
    // The speech and info windows stand over the panels' names and the
    // opponent's picture: their ground hides what lies under it.
    const bool over_names = label.rfind("CID_MA_SERIFU_BG_P", 0) == 0 || label.rfind("CID_MA_TALK_INFO", 0) == 0;
    p.fill(0, 0, w, h, (argb & 0x00ffffff) | (over_names ? 0xff000000u : 0xd0000000u));
    p.frame(0, 0, w, h, 0xfff0e0a0);
    p.frame(3, 3, w - 6, h - 6, 0xfff0e0a0);
    return p.rgba();
}

const char* const kind_names[35] = {
    "裏", "一萬", "二萬", "三萬", "四萬", "五萬", "六萬", "七萬", "八萬", "九萬",
    "一索", "二索", "三索", "四索", "五索", "六索", "七索", "八索", "九索",
    "一筒", "二筒", "三筒", "四筒", "五筒", "六筒", "七筒", "八筒", "九筒",
    "東", "南", "西", "北", "白", "發", "中"};

// A face's name drawn once per cell size and copied into every set.
struct face_cache {
    int w = 0, h = 0;
    std::vector<uint8_t> px[35];  // BGRA rows of each kind's cell
};

void face_put(painter& p, face_cache& cache, const hai_cell& k, int c, uint32_t body, uint32_t ink)
{
    if (cache.w != k.w || cache.h != k.h || cache.px[c].empty()) {
        if (cache.w != k.w || cache.h != k.h) {
            cache = face_cache{};
            cache.w = k.w;
            cache.h = k.h;
        }
        painter cell(k.w, k.h);
        cell.fill(0, 0, k.w, k.h, body);
        cell.frame(0, 0, k.w, k.h, 0xff404040u);
        cell.text_in(kind_names[c], 1, 1, k.w - 2, k.h - 2, ink);
        cache.px[c].assign(tga_pixels(cell.tga), tga_pixels(cell.tga) + size_t(k.w) * k.h * 4);
    }
    for (int y = 0; y < k.h; ++y)
        std::memcpy(p.px(k.u, k.v + y), cache.px[c].data() + size_t(y) * k.w * 4, size_t(k.w) * 4);
}

image_rgba tile_sheet()
{
    painter p(1024, 1152);
    face_cache caches[5];
    p.fill(0, 0, 1024, 1152, 0x00000000u);
    for (int s = 0; s < HAI_ATLAS_SETS; ++s) {
        const hai_atlas& a = *hai_atlas_get(s);
        for (int c = 0; c < HAI_ATLAS_CELLS; ++c) {
            const hai_cell& k = a.cell[c];
            if (k.w <= 0 || k.h <= 0)
                continue;
            uint32_t body = c == 0 ? 0xff305070u : c >= 35 ? 0xffd8c8a0u : 0xfff4f0e4u;
            if (c >= 1 && c <= 34 && k.u + k.w <= 1024 && k.v + k.h <= 1152) {
                const uint32_t ink = c <= 9 ? 0xffb01010u : c <= 18 ? 0xff107020u : c <= 27 ? 0xff102080u : 0xff202020u;
                // One cache per cell shape in use.
                face_cache* cache = &caches[0];
                for (face_cache& f : caches)
                    if ((f.w == k.w && f.h == k.h) || f.w == 0) {
                        cache = &f;
                        break;
                    }
                face_put(p, *cache, k, c, body, ink);
                continue;
            }
            p.fill(k.u, k.v, k.u + k.w, k.v + k.h, body);
            p.frame(k.u, k.v, k.w, k.h, 0xff404040u);
        }
    }
    return p.rgba();
}

// Digits 0..9 in cells of cw x ch stepped by (dx, dy) from (x, y).
void digits(painter& p, int x, int y, int cw, int ch, int dx, int dy, uint32_t ink)
{
    for (int d = 0; d < 10; ++d) {
        char t[2] = {char('0' + d), 0};
        p.text_in(t, x + dx * d, y + dy * d, cw, ch, ink);
    }
}

image_rgba digit_sheet(const std::string& label, int w, int h)
{
    painter p(w, h);
    p.fill(0, 0, w, h, 0x00000000u);
    const uint32_t ink = 0xffffffffu;
    if (label == "CID_MA_BOW") {
        digits(p, 0, 0, 8, 16, 8, 0, ink);
        p.text_in("x", 80, 0, 8, 8, ink);
        p.fill(0, 16, 32, 24, 0xfff0f0f0u);
        p.fill(14, 18, 18, 22, 0xffd02020u);
        p.fill(0, 24, 32, 32, 0xfff0f0f0u);
        for (int i = 0; i < 4; ++i)
            p.fill(4 + 7 * i, 26, 6 + 7 * i, 30, 0xff202020u);
    } else if (label == "CID_MA_NOKORI_KAZ") {
        digits(p, 0, 0, 10, 16, 0, 16, ink);
    } else if (label == "CID_MA_TEN") {
        digits(p, 0, 0, 16, 23, 0, 24, ink);
        digits(p, 24, 0, 12, 20, 0, 24, ink);
        p.text_in("-", 0, 240, 16, 23, ink);
        p.text_in("-", 24, 240, 12, 20, ink);
        p.text_in("点", 0, 264, 24, 24, ink);
        p.text_in("点", 24, 264, 24, 24, ink);  // after the small digits
    } else if (label == "CID_MA_MAHI") {
        digits(p, 0, 0, 28, 24, 0, 24, ink);
        p.fill(28, 0, 56, 240, 0x80404080u);
    } else if (label == "CID_MA_MATI_KAZ") {
        // The wait hint: copies left, 14 x 20 digits at (0, 20 n); the best
        // marks 32 x 20 at (20, 20 (mark - 1)).
        digits(p, 0, 0, 14, 20, 0, 20, ink);
        static const char* const marks[6] = {"◎", "○", "△", "▲", "×", "－"};
        for (int m = 0; m < 6; ++m) {
            p.fill(20, 20 * m, 52, 20 * m + 20, 0xc0803010u);
            p.text_in(marks[m], 20, 20 * m, 32, 20, ink);
        }
    } else if (label == "CID_MA_V4_TEN_KAZ") {
        digits(p, 32, 0, 18, 18, 0, 20, ink);
        digits(p, 0, 0, 16, 16, 0, 20, 0xffc0c0c0u);
        p.text_in("-", 32, 200, 18, 18, ink);
        p.text_in("点", 32, 220, 18, 18, ink);
        p.text_in("-", 0, 200, 16, 16, ink);
        // the difference's unit: its caption already says 差
        p.text_in("点", 0, 220, 16, 16, ink);
        // The caption stands on the panel's last 20 rows, whose bottom rows
        // the panel's rim takes: it keeps to the 14 rows above the rim.
        p.text_in("トップとの差", 128, 1, 96, 14, ink);
        // the rank badges, by place
        static const char* const places[4] = {"１位", "２位", "３位", "４位"};
        for (int r = 0; r < 4; ++r) {
            p.fill(64, 64 * r, 127, 64 * r + 58, 0xffa08020u);
            p.text_in(places[r], 64, 64 * r, 63, 58, ink);
        }
    }
    return p.rgba();
}

// The round-name plate's frame (366 x 102, CID_MA_RWAKU) is drawn in its
// middle 190 columns only, and its name cells inside them: the four-seat
// table lays the side seats' plates 200 dots either side of its own.
constexpr int rname_plate_span[2] = {(RNAME_FRAME_W - 190) / 2, (RNAME_FRAME_W + 190) / 2};

image_rgba rname_frame(int w, int h)
{
    painter p(w, h);
    p.fill(0, 0, w, h, 0x00000000u);
    const int x = rname_plate_span[0], pw = rname_plate_span[1] - rname_plate_span[0];
    p.fill(x, 0, x + pw, h, 0xd0303848u);
    p.frame(x, 0, pw, h, 0xfff0e0a0);
    p.frame(x + 3, 3, pw - 6, h - 6, 0xfff0e0a0);
    return p.rgba();
}

image_rgba plate_sheet(const std::string& label, int w, int h)
{
    painter p(w, h);
    p.fill(0, 0, w, h, 0x00000000u);
    if (label == "CID_MA_BA_BG") {
        const char* const winds[4] = {"東場", "南場", "西場", "北場"};
        for (int i = 0; i < 4; ++i) {
            p.fill(0, 72 * i, 128, 72 * i + 72, 0xe0203040u);
            p.frame(0, 72 * i, 128, 72, 0xffe0c060u);
            p.text_in(winds[i], 0, 72 * i, 128, 72, 0xffffffffu);
        }
    } else if (label == "CID_MA_BA_BG_P4") {
        const char* const winds[4] = {"東", "南", "西", "北"};
        const char* const nums[4] = {"一局", "二局", "三局", "四局"};
        for (int i = 0; i < 16; ++i) {
            char t[16];
            std::snprintf(t, sizeof t, "%s%s", winds[i / 4], nums[i % 4]);
            p.fill(0, 64 * i, 224, 64 * i + 64, 0xe0203040u);
            p.frame(0, 64 * i, 224, 64, 0xffe0c060u);
            p.text_in(t, 0, 64 * i, 224, 64, 0xffffffffu);
        }
    } else if (label == "CID_MA_OYAKO" || label == "CID_MA_MUKI" || label == "CID_MA_OYAKO_P4" ||
               label == "CID_MA_MUKI_P4") {
        const bool big = label.find("_P4") == std::string::npos;
        const int cw = big ? 32 : 20, ch = big ? 32 : 24;
        const bool oya = label.find("OYAKO") != std::string::npos;
        const char* const t[4] = {oya ? "親" : "東", oya ? "子" : "南", oya ? "子" : "西", oya ? "子" : "北"};
        for (int i = 0; i < 4; ++i) {
            p.fill(cw * i, 0, cw * i + cw, ch, oya && i == 0 ? 0xffc02020u : 0xff303030u);
            p.text_in(t[i], cw * i, 0, cw, ch, 0xffffffffu);
        }
    } else if (label == "CID_MA_RITI") {
        p.fill(0, 0, 64, 8, 0xfff0f0f0u);
        p.fill(30, 2, 34, 6, 0xffd02020u);
        p.fill(40, 40, 56, 60, 0xffd02020u);
    } else if (label == "CID_MA_RNAME") {
        // Each cell's plate keeps to the frame's narrow middle (see
        // rname_plate_span): at four seats the side seats' plates stand 200
        // dots either side of the table's own, in the same rows.
        static const char* const names[42] = {
            "ノーテン", "テンパイ", "", "", "", "", "オーラス", "", "", "ガード",
            "ガード", "流局", "ガード", "", "東一局", "東二局", "東三局", "東四局", "南一局", "南二局",
            "南三局", "南四局", "", "ガード", "", "ガード", "ガード", "ガード", "西一局", "西二局",
            "西三局", "西四局", "北一局", "北二局", "北三局", "北四局", "ガード", "ガード", "", "ガード",
            "ガード", "ガード"};
        for (int n = 0; n < 42; ++n) {
            if (!names[n][0])
                continue;
            const int x = RNAME_CELL_W * (n / 14) + rname_plate_span[0] - RNAME_CELL_IN + 6,
                      y = RNAME_CELL_H * (n % 14);
            const int pw = rname_plate_span[1] - rname_plate_span[0] - 12;
            p.fill(x, y, x + pw, y + RNAME_CELL_H, 0xe0402020u);
            p.frame(x, y, pw, RNAME_CELL_H, 0xffe0c060u);
            p.text_in(names[n], x + 6, y, pw - 12, RNAME_CELL_H, 0xffffffffu);
        }
    } else if (label == "CID_MA_CHR_NAME") {
        // Two sheets side by side: the seat's name plate (160 x 20 cells, a
        // row of 20 per id) and the score panel's name (168 x 23 cells at
        // x 256, a row of 24 per id); the same again from x 512 for the
        // other cast, row id - 180.
        for (int id : demo_picture_cast()) {
            const char* name = pic_chr_label(id);
            const int side = id >= 128 ? 512 : 0, row = id >= 128 ? id - 180 : id;
            p.fill(side, 20 * row, side + 160, 20 * row + 20, 0xff406080u);
            p.text_in(name, side, 20 * row, 160, 20, 0xffffffffu);
            p.fill(side + 256, 24 * row, side + 256 + 168, 24 * row + 23, 0xff204060u);
            p.text_in(name, side + 256, 24 * row, 168, 23, 0xffffffffu);
        }
    } else if (label == "CID_MA_AUTO_TUMO") {
        // The riichi seat's automatic discard switch, 24 x 82 cells: off,
        // off under the pointer, on, on under the pointer. 自動 down the
        // top, the state below it.
        for (int c = 0; c < 4; ++c) {
            const int x = 32 * c;
            const bool on = c >= 2, hover = c % 2 == 1;
            p.fill(x, 0, x + 24, 82, on ? 0xff1a6a30u : 0xff404040u);
            p.frame(x, 0, 24, 82, hover ? 0xffffff80u : 0xffb0a080u);
            p.text_down("自動", x, 4, 24, 44, 20, 0xffffffffu);
            p.fill(x + 2, 52, x + 22, 78, on ? 0xff30c060u : 0xff707070u);
            p.text_in(on ? "入" : "切", x + 2, 52, 20, 26, 0xffffffffu);
        }
    } else if (label == "CID_MA_RITI_YAZI") {
        // The arrow under a riichi candidate, 32 x 8: two seats from (0, 0),
        // four seats from (0, 8). Under the two-seat hand only 8 rows are
        // left above the screen's rim: a flat gold wedge pointing up at the
        // tile reads in that strip.
        for (int cell = 0; cell < 2; ++cell)
            for (int r = 0; r < 8; ++r) {
                const int half = 2 + 2 * r;
                p.fill(16 - half, 8 * cell + r, 16 + half, 8 * cell + r + 1, r == 7 ? 0xffa06010u : 0xfff0c030u);
            }
    } else if (label == "CID_MA_PAI_YAMI") {
        p.fill(0, 0, w, h, 0xa0000000u);
    } else if (label == "CID_MA_PUSH") {
        // The prompt over the drawn tile, "ツモ" down it: two seats 32 x 56
        // at (0, 0), four seats 24 x 44 at (32, 0).
        const int boxes[2][4] = {{0, 0, 32, 56}, {32, 0, 24, 44}};
        for (const auto& b : boxes) {
            p.fill(b[0], b[1], b[0] + b[2], b[1] + b[3], 0xb0802000u);
            p.frame(b[0], b[1], b[2], b[3], 0xfffff080u);
            p.text_in("ツ", b[0] + 1, b[1] + 2, b[2] - 2, b[3] / 2 - 2, 0xffffffffu);
            p.text_in("モ", b[0] + 1, b[1] + b[3] / 2, b[2] - 2, b[3] / 2 - 2, 0xffffffffu);
        }
    }
    return p.rgba();
}

// Pictures of a character of the cast: a panel in the character's colour
// with its name (see-through around it where the picture stands over the
// table). The hero's pictures carry no name: the player names the hero, and
// the table writes that name into its name plates.
image_rgba chr_picture(const std::string& label, int id, int w, int h, bool cut_out)
{
    painter p(w, h);
    const bool hero = id == 39 || id == 40;
    const char* name = hero ? "" : pic_chr_label(id);
    if (label.rfind("CID_CHR_V4_FACE_EX_", 0) == 0) {
        // The four-seat score panel's face, over the panel at its place:
        // the name plate (60, 4) names the seat, the rank badge stands at
        // (154, 50) and the points run along y 120 and 140, so the face is
        // a figure in the panel's left middle and clear elsewhere.
        p.fill(0, 0, w, h, 0x00000000u);
        pic_chr_paint(p, 24, 30, 112, 88, id, true, false);
        return p.rgba();
    }
    if (label.rfind("CID_CHR_V4_FACE_S_", 0) == 0) {
        // The four-seat seat face: its top 28 rows lie under the seat's
        // name plate and marks, which name it; the figure stands below.
        p.fill(0, 0, w, h, 0xff000000u | ((pic_chr_colour(id) >> 2) & 0x3f3f3f));
        pic_chr_paint(p, 0, 26, w, h - 26, id, true, false);
        p.frame(0, 0, w, h, 0xffe0e0e0u);
        return p.rgba();
    }
    if (label.rfind("CID_CHR_BTL_P", 0) == 0) {
        // A two-seat member panel's picture: the member's status lines run
        // over it from row 42, x 61 on (red and light blue, 12 dots a line),
        // and the next member's picture covers it from row 85. The name
        // stands above the lines; below it a darker ground carries them and
        // a figure keeps to their left.
        const uint32_t ground = hue(label), dark = 0xff000000u | ((ground & 0x00fefefeu) >> 1);
        p.fill(0, 0, w, h, ground);
        p.fill(0, 40, w, h, dark);
        pic_chr_paint(p, 4, 44, 52, 80, id, true, false);
        p.frame(0, 0, w, h, 0xffe0e0e0u);
        p.text_in(pic_chr_label(id), 0, 3, w, 34, 0xffffffffu);  // the table writes the hero's over it
        return p.rgba();
    }
    if (label.rfind("CID_CHR_STAND_B_", 0) == 0) {
        // The two-seat opponent's figure, over the table's middle third
        // under the rivers: see-through, its name plate solid.
        p.fill(0, 0, w, h, 0x00000000u);
        pic_chr_paint(p, w / 3, h / 8, w / 3, h - h / 8, id, true, true);
        const uint32_t colour = pic_chr_colour(id);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* q = p.px(x, y);
                if (q[3] == 255 && q[0] == uint8_t(colour) && q[1] == uint8_t(colour >> 8) &&
                    q[2] == uint8_t(colour >> 16))
                    q[3] = 0x60;
            }
        return p.rgba();
    }
    if (label.rfind("CID_CHR_STAND_P4_", 0) == 0) {
        // The turn column's figure, over the column's slice and under its
        // rim (the upper layer's), with its name; the hero's plate takes
        // the typed name at load.
        p.fill(0, 0, w, h, 0x00000000u);
        pic_chr_paint(p, 0, 160, w, h - 170, id, true, true);
        return p.rgba();
    }
    p.fill(0, 0, w, h, cut_out ? 0x00000000u : hue(label));
    // Standing pictures are half see-through, the table shows under them.
    const uint32_t body = (hue(std::to_string(id) + "chr") & 0x00ffffffu) | (cut_out ? 0x60000000u : 0xff000000u);
    if (cut_out)
        p.fill(w / 3, h / 8, w - w / 3, h, body);
    p.frame(0, 0, w, h, 0xffe0e0e0u);
    p.text_in(name, 0, h / 2 - 20, w, std::min(40, h), 0xffffffffu);
    return p.rgba();
}

image_rgba card_sheet()
{
    painter p(498, 976);
    p.fill(0, 0, 498, 976, 0x00000000u);
    // each character's card in the cell the charge log cuts, its name down
    // the card
    for (int id : demo_picture_cast()) {
        int x = 0, y = 0;
        if (!para_card_face_cell(id, x, y) || y + 61 > 976 || x + 41 > 498)
            continue;
        p.fill(x, y, x + 41, y + 61, 0xff000000u | ((pic_chr_colour(id) >> 1) & 0x7f7f7f));
        p.frame(x, y, 41, 61, 0xffe0e0e0u);
        p.text_down(pic_chr_label(id), x + 2, y + 3, 37, 55, 18, 0xffffffffu);
    }
    return p.rgba();
}

struct pic_size {
    const char* label;
    int w, h, cw, ch;
};
// Sizes of the table pictures, and the cells a placeholder shows.
const pic_size sizes[] = {
    {"CID_MA_BG_SITA", 1280, 720, 0, 0}, {"CID_MA_BG_UE", 1280, 720, 0, 0},
    {"CID_MA_BG_V4_SITA", 1280, 720, 0, 0}, {"CID_MA_BG_V4_UE", 1280, 720, 0, 0},
    {"CID_MA_BG_V4_NAKA", 1000, 720, 250, 720}, {"CID_MA_PAI_FULL", 1024, 1152, 0, 0},
    {"CID_MA_BA_BG", 128, 288, 0, 0}, {"CID_MA_BA_BG_P4", 224, 1024, 0, 0}, {"CID_MA_BOW", 88, 32, 0, 0},
    {"CID_MA_NOKORI_BG_VS", 56, 56, 0, 0}, {"CID_MA_NOKORI_BG", 56, 56, 0, 0},
    {"CID_MA_NOKORI_NAME", 48, 48, 0, 0}, {"CID_MA_NOKORI_KAZ", 10, 160, 0, 0},
    {"CID_MA_OYAKO", 128, 32, 0, 0}, {"CID_MA_MUKI", 128, 32, 0, 0}, {"CID_MA_OYAKO_P4", 80, 24, 0, 0},
    {"CID_MA_MUKI_P4", 80, 24, 0, 0}, {"CID_MA_RITI", 64, 60, 0, 0}, {"CID_MA_TEN", 48, 288, 0, 0},
    {"CID_MA_VS_BG_P1_UE", 306, 124, 0, 0}, {"CID_MA_VS_BG_P2_UE", 300, 100, 0, 0},
    {"CID_MA_VS_BG_P2_UE1", 8, 8, 0, 0}, {"CID_MA_VS_BG_P2_UE2", 8, 8, 0, 0},
    {"CID_MA_V4_BG_P1_EX", 144, 144, 0, 0}, {"CID_MA_V4_BG_P2_EX", 144, 144, 0, 0},
    {"CID_MA_V4_BG_P3_EX", 144, 144, 0, 0}, {"CID_MA_V4_BG_P4_EX", 144, 144, 0, 0},
    {"CID_MA_V4_BG_UE_EX", 144, 944, 144, 200}, {"CID_MA_CHR_NAME", 936, 24 * 40 + 23, 0, 0},
    {"CID_MA_NAKI_SEL", 160, 126, 0, 0}, {"CID_MA_NAKI_SEL_V4", 160, 126, 0, 0},
    {"CID_MA_RITI_YAZI", 32, 16, 0, 0}, {"CID_MA_PUSH", 56, 56, 0, 0},
    {"CID_MA_TALK_INFO", 800, 228, 0, 0}, {"CID_MA_TALK_INFO_P4", 800, 228, 0, 0},
    {"CID_MA_MARK_PAI", 40, 40, 0, 0}, {"CID_MA_MAHI", 56, 240, 0, 0}, {"CID_MA_SUB_ICON", 48, 88, 48, 44},
    {"CID_MA_CHR_WIN", 320, 152, 0, 0}, {"CID_MA_AUTO_TUMO", 128, 82, 0, 0}, {"CID_MA_HIT_AUTO", 100, 100, 0, 0},
    {"CID_MA_V4_TEN_KAZ", 224, 256, 0, 0}, {"CID_MA_V4_TEN_BG_P1", 224, 160, 0, 0},
    {"CID_MA_V4_TEN_BG_P2", 224, 160, 0, 0}, {"CID_MA_V4_TEN_BG_P3", 224, 160, 0, 0},
    {"CID_MA_V4_TEN_BG_P4", 224, 160, 0, 0}, {"CID_MA_MATI_WAKU", 256, 64, 0, 0},
    {"CID_MA_MATI_KAZ", 64, 128, 16, 16}, {"CID_ICON_SKL28", 28, 28, 0, 0}, {"CID_MA_PAI_YAMI", 72, 112, 0, 0},
    {"CID_MA_PARTS", 1024, 512, 64, 64}, {"CID_CARD_SD_B", 498, 976, 0, 0},
    {"CID_BTL_DAMEGE_KAZ", 512, 512, 64, 64}, {"CID_BTL_DAMEGE_BG", 112, 68, 0, 0},
    {"CID_BTL_DAMEGE_BG2", 112, 68, 0, 0}, {"CID_BTL_DAMEGE_KAISIN", 112, 68, 0, 0},
    {"CID_BTL_DAMEGE_MISS", 112, 68, 0, 0}, {"CID_BTL_DAMEGE_TUKON", 112, 68, 0, 0},
    {"CID_BTL_KAIFUKU_BG", 112, 68, 0, 0}, {"CID_BTL_KAIFUKU_ZENKAI", 112, 68, 0, 0},
    {"CID_MA_LV_KAZ", 8, 8, 0, 0}, {"CID_MA_STAT_NAME", 8, 8, 0, 0}, {"CID_MA_GAGE", 8, 8, 0, 0},
    {"CID_MA_CHR_NAME_VS", 8, 8, 0, 0}, {"CID_MA_DAME_PAI", 8, 8, 0, 0}, {"CID_MA_CHR_WIN2", 8, 8, 0, 0},
    {"CID_MA_CLVBAR_BG", 8, 8, 0, 0}, {"CID_MA_SD_BG", 8, 8, 0, 0}, {"CID_ICON_SKL24", 8, 8, 0, 0},
    {"CID_ICON_ST32", 8, 8, 0, 0},
    {"CID_MA_TALK_INFO3", 640, 110, 0, 0}, {"CID_MA_TALK_INFO2W", 610, 256, 0, 0},
    {"CID_MA_RWAKU", 366, 102, 0, 0}, {"CID_MA_RNAME", 960, 1008, 0, 0},
    // The speech balloons: the four-player result lays its fourth at x 668,
    // so a balloon is no wider than the 612 left of the screen there.
    {"CID_MA_SERIFU_BG_P1", 600, 160, 0, 0}, {"CID_MA_SERIFU_BG_P2", 600, 160, 0, 0},
    {"CID_MA_SERIFU_BG_P3", 600, 160, 0, 0}, {"CID_MA_SERIFU_BG_P4", 600, 160, 0, 0},
};

struct chr_pic {
    const char* fmt;
    int w, h;
    bool cut_out;
};
const chr_pic chr_pics[] = {
    {"CID_CHR_STAND_B_%s", 1024, 512, true}, {"CID_CHR_STAND_P4_%s", 250, 720, true},
    {"CID_CHR_V4_FACE_S_%s", 144, 96, false}, {"CID_CHR_V4_FACE_EX_%s", 224, 160, false},
    {"CID_CHR_BTL_P1_%s", 128, 128, false}, {"CID_CHR_BTL_P2_%s", 128, 128, false},
    {"CID_CHR_S_FACE_%s", 32, 32, false}, {"CID_MJ_FACE_%s", 128, 160, false},
};

bool parse_chr(const std::string& label, int& id, const chr_pic*& pic)
{
    for (const chr_pic& c : chr_pics)
        for (int cid : demo_picture_cast()) {
            char want[64];
            std::snprintf(want, sizeof want, c.fmt, chr_code_get(cid));
            if (label == want) {
                id = cid;
                pic = &c;
                return true;
            }
        }
    return false;
}

}  // namespace

std::vector<std::string> demo_table_labels()
{
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const pic_size& s : sizes)
        if (seen.insert(s.label).second)
            out.push_back(s.label);
    for (int id : demo_picture_cast())
        for (const chr_pic& c : chr_pics) {
            char label[64];
            std::snprintf(label, sizeof label, c.fmt, chr_code_get(id));
            if (seen.insert(label).second)
                out.push_back(label);
        }
    return out;
}

image_rgba demo_table_picture(const std::string& label)
{
    int id = 0;
    const chr_pic* cp = nullptr;
    if (parse_chr(label, id, cp))
        return chr_picture(label, id, cp->w, cp->h, cp->cut_out);
    const pic_size* s = nullptr;
    for (const pic_size& e : sizes)
        if (label == e.label)
            s = &e;
    if (!s)
        return grid(label, 8, 8, 0, 0);
    const int w = s->w, h = s->h;
    if (label == "CID_MA_PAI_FULL")
        return tile_sheet();
    if (label == "CID_BTL_DAMEGE_KAZ")
        return demo_damege_sheet();
    if (label == "CID_MA_BOW" || label == "CID_MA_NOKORI_KAZ" || label == "CID_MA_TEN" || label == "CID_MA_MAHI" ||
        label == "CID_MA_V4_TEN_KAZ" || label == "CID_MA_MATI_KAZ")
        return digit_sheet(label, w, h);
    if (label == "CID_MA_V4_BG_UE_EX") {
        // The four-seat seat frames, cell P of 144 x 200 at (0, 200 P), and
        // the turn frame 144 x 144 at (0, 800): frames with clear middles,
        // so that the seat's name, marks and melds show through. A seat
        // shows 144 x 144 of its cell, and its hand and melds start 115
        // rows down it (the player's at y 644 under the cell at 529): the
        // frames keep to the top 112 rows, clear of the tiles.
        constexpr int FRAME_H = 112;
        painter p(w, h);
        p.fill(0, 0, w, h, 0x00000000u);
        for (int c = 0; c < 4; ++c) {
            p.frame(0, 200 * c, 144, FRAME_H, 0xc0a0b0d0u);
            p.frame(1, 200 * c + 1, 142, FRAME_H - 2, 0x80a0b0d0u);
        }
        for (int i = 0; i < 4; ++i)
            p.frame(i, 800 + i, 144 - 2 * i, FRAME_H - 2 * i, i < 2 ? 0xfffff060u : 0xc0f0a020u);
        return p.rgba();
    }
    if (label == "CID_MA_BA_BG" || label == "CID_MA_BA_BG_P4" || label.rfind("CID_MA_OYAKO", 0) == 0 ||
        label.rfind("CID_MA_MUKI", 0) == 0 || label == "CID_MA_RITI" || label == "CID_MA_RNAME" ||
        label == "CID_MA_CHR_NAME" || label == "CID_MA_AUTO_TUMO" || label == "CID_MA_PAI_YAMI" ||
        label == "CID_MA_PUSH" || label == "CID_MA_RITI_YAZI")
        return plate_sheet(label, w, h);
    if (label == "CID_CARD_SD_B")
        return card_sheet();
    if (label == "CID_MA_RWAKU")
        return rname_frame(w, h);
    if (label == "CID_MA_HIT_AUTO")
        return card_button(w, h);
    if (label == "CID_MA_PARTS")
        return parts_sheet(label, w, h);
    if (label == "CID_MA_NAKI_SEL" || label == "CID_MA_NAKI_SEL_V4") {
        // The call-variant window's highlight: a gold rim 8 dots round the
        // hovered candidate's 144 x 112 cell, clear inside so its tiles show.
        painter p(w, h);
        p.fill(0, 0, w, h, 0x00000000u);
        for (int i = 0; i < 4; ++i)
            p.frame(i, i, w - 2 * i, h - 2 * i, i < 2 ? 0xfffff060u : 0xc0f0a020u);
        return p.rgba();
    }
    if (label == "CID_MA_NOKORI_BG" || label == "CID_MA_NOKORI_BG_VS") {
        // The remaining-tile counter's frame (56 x 56): its caption and
        // digits lie over its middle.
        painter p(w, h);
        p.fill(0, 0, w, h, 0xe0203040u);
        p.frame(0, 0, w, h, 0xffe0c060u);
        p.frame(2, 2, w - 4, h - 4, 0x80e0c060u);
        return p.rgba();
    }
    if (label == "CID_MA_NOKORI_NAME") {
        // The counter's caption (48 x 48, 16 dots in from the frame, so
        // its last 8 columns lie past the frame): the digits stand 18 (two
        // seats) or 24 (four seats) dots down it, 20 wide, so the word keeps
        // to the rows above them and the unit to their right, both inside
        // the frame.
        painter p(w, h);
        p.fill(0, 0, w, h, 0x00000000u);
        p.text_in("残り", 0, 0, 36, 18, 0xffffffffu);
        p.text_in("枚", 26, 22, 14, 16, 0xffffffffu);
        return p.rgba();
    }
    if (label == "CID_MA_BG_V4_NAKA") {
        // The turn column, a 250-dot slice by the turn seat under the seat's
        // figure and name: a plain ground (the upper layer rims it).
        painter p(w, h);
        p.fill(0, 0, w, h, 0xff1a2a3au);
        return p.rgba();
    }
    if (label.rfind("CID_MA_V4_BG_P", 0) == 0) {
        // The four-seat seat panels: the table turns them with the seat and
        // moves them off the seat's frame, over the seat's river, so they
        // are left clear and the frame and face mark the seat.
        painter p(w, h);
        p.fill(0, 0, w, h, 0x00000000u);
        return p.rgba();
    }
    if (label == "CID_MA_BG_V4_UE") {
        // The upper layer: the edges of the table, and the turn column's
        // rim (x 1030 on), over the turn seat's figure.
        painter p(w, h);
        p.fill(0, 0, w, h, 0x00000000u);
        p.fill(0, 0, w, 4, 0xff604020u);
        p.fill(0, h - 4, w, h, 0xff604020u);
        for (int i = 0; i < 3; ++i)
            p.frame(TURN_COLUMN_X + 4 + i, 4 + i, 242 - 2 * i, h - 8 - 2 * i, 0xffa0b0c8u);
        return p.rgba();
    }
    if (label == "CID_MA_BG_SITA" || label == "CID_MA_BG_V4_SITA") {
        painter p(w, h);
        p.fill(0, 0, w, h, 0xff145a32u);
        // The rim's top edge keeps above row 8, where the seats' status
        // lists begin their first line.
        p.frame(8, 4, w - 16, h - 12, 0xff0c3a20u);
        // The two-seat table shows each team's gauge as bare digits by its
        // points: the ground names them above the digits and rims the pair.
        para_gauge_place g{};
        for (int pos = 0; label == "CID_MA_BG_SITA" && pos < 2 && para_gauge_at(pos, g); ++pos) {
            const int cx = g.x + g.step / 2 + g.w / 2, top = g.y - 22;
            p.frame(cx - 30, top - 2, 60, g.y + g.h + 4 - (top - 2), 0xff3c8a5au);
            p.text_in("ゲージ", cx - 28, top, 56, 18, 0xffe8e0b0u);
        }
        table_ground_captions(p, label == "CID_MA_BG_SITA" ? 1 : 2);
        return p.rgba();
    }
    if (label == "CID_MA_BG_UE") {
        painter p(w, h);
        p.fill(0, 0, w, h, 0x00000000u);
        p.fill(0, 0, w, 4, 0xff604020u);
        p.fill(0, h - 4, w, h, 0xff604020u);
        return p.rgba();
    }
    // The damage and healing popups: grounds for the digits drawn over
    // them, and the words of the special outcomes.
    static const struct {
        const char* label;
        const char* word;
    } popups[] = {{"CID_BTL_DAMEGE_BG", ""},       {"CID_BTL_DAMEGE_BG2", ""},      {"CID_BTL_KAIFUKU_BG", ""},
                  {"CID_BTL_DAMEGE_KAISIN", "会心"}, {"CID_BTL_DAMEGE_MISS", "ミス"}, {"CID_BTL_DAMEGE_TUKON", "痛恨"},
                  {"CID_BTL_KAIFUKU_ZENKAI", "全快"}};
    for (const auto& pop : popups)
        if (label == pop.label) {
            painter p(w, h);
            p.fill(0, 0, w, h, (hue(label) & 0x00ffffff) | 0xc0000000u);
            p.frame(0, 0, w, h, 0xfff0e0a0);
            if (pop.word[0])
                p.text_in(pop.word, 0, 0, w, h, 0xffffffff);
            return p.rgba();
        }
    if (label == "CID_MA_CHR_WIN") {
        // The member windows, 320 x 72: the own seat's row (v 0) stands at
        // x 1005, so its window ends 275 in, at the screen's edge; the
        // opponent's row (v 80) stands at x -23, so its window starts 23 in.
        painter p(w, h);
        p.fill(0, 0, w, h, 0x00000000u);
        const uint32_t body = (hue(label) & 0x00ffffff) | 0xd0000000u;
        for (const auto& [x, y, bw] : {std::tuple{0, 0, 275}, std::tuple{23, 80, 297}}) {
            p.fill(x, y, x + bw, y + 72, body);
            p.frame(x, y, bw, 72, 0xfff0e0a0);
            p.frame(x + 3, y + 3, bw - 6, 66, 0xfff0e0a0);
        }
        return p.rgba();
    }
    if (label.rfind("CID_MA_SERIFU_BG_P", 0) == 0 || label.rfind("CID_MA_TALK_INFO", 0) == 0 ||
        label == "CID_MA_MATI_WAKU" || label.rfind("CID_MA_V4_BG_P", 0) == 0 ||
        label.rfind("CID_MA_V4_TEN_BG_P", 0) == 0 || label.rfind("CID_MA_VS_BG_P", 0) == 0)
        return window(label, w, h, hue(label));
    return grid(label, w, h, s->cw, s->ch);
}

bool demo_table_items(std::vector<arc_item>& items, std::string& error)
{
    for (const std::string& label : demo_table_labels()) {
        arc_item item;
        item.label = label;
        if (!texfile_write(demo_table_picture(label), 0, 0, true, item.data, error)) {
            error = label + ": " + error;
            return false;
        }
        items.push_back(std::move(item));
    }
    return true;
}

void demo_table_voices(std::vector<arc_item>& items)
{
    const uint32_t rate = 11025;
    for (int id : demo_picture_cast())
        for (int type = 0; type < SERIFU_TYPES; ++type) {
            const char* line = serifu_line_get(id, type);
            const char* v = line ? std::strstr(line, "[V") : nullptr;
            if (!v)
                continue;
            std::string label(v + 2);
            label = label.substr(0, label.find(']'));
            // Clips of differing lengths: 0.15 s to 0.55 s.
            const uint32_t frames = rate * (15 + (id * 7 + type * 3) % 41) / 100;
            pcm_t pcm = pcm_tone(rate, 1, 300.0 + 20.0 * (type % 12) + 5.0 * id, frames, 6000);
            arc_item item;
            item.label = label;
            item.data = wave_write(pcm);
            items.push_back(std::move(item));
        }
}
