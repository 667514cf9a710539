// The picture manifest: the shared menu widgets' block, the root menu, the
// new game and the guide, the merge of every block and the placeholders.
#include "tools/lib/pic_manifest.h"
#include "tools/lib/demo_chr.h"
#include "tools/lib/demo_skills.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

#include "flow/content.h"
#include "menus/guide.h"
#include "table/hero_name.h"
#include "tools/lib/demo_canvas.h"

namespace {

uint32_t hash_of(const std::string& s)
{
    uint32_t h = 2166136261u;
    for (char c : s)
        h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

uint32_t panel_colour(const std::string& label)
{
    const uint32_t h = hash_of(label);
    return 0xff000000u | (0x30 + (h & 0x3f)) << 16 | (0x30 + (h >> 8 & 0x3f)) << 8 | (0x40 + (h >> 16 & 0x3f));
}

// What each root plate opens, by its number in the family's labels (the
// mixed family lists the two special matches as 7 and 8).
const char* root_plate_text(int n)
{
    switch (n) {
    case 1: return "対戦";
    case 2: return "スペシャルマッチ";
    case 3: return "ウォーズ";
    case 4: return "四人打ち";
    case 5: return "キャンプ";
    case 6: return "ヘルプ";
    case 7: return "スペシャルマッチ";
    case 8: return "スペシャルマッチ２";
    case 9: return "上級対戦";
    default: return "";
    }
}

// What opens a plate the root menu shows locked until then ("" for plates
// open from the start).
const char* root_plate_opens(int n)
{
    switch (n) {
    case 2: case 7: case 8: return "マップの全員に勝つと開く";
    case 3: return "マップで七人に勝つと開く";
    case 4: return "マップで四人に勝つと開く";
    default: return "";
    }
}

// The plates: the caption; the lit form; and for a plate that opens later,
// its locked form, which says what opens it (the open plate does not).
void root_family(pic_block& b, const char* prefix, std::initializer_list<int> numbers)
{
    for (int n : numbers) {
        char label[64];
        std::snprintf(label, sizeof label, "%s_%d", prefix, n);
        b.push_back(pic_say(pic_plate(label, 216, 76), {root_plate_text(n)}));
        std::snprintf(label, sizeof label, "%s_ACT_%d", prefix, n);
        b.push_back(pic_say(pic_plate(label, 216, 76), {root_plate_text(n)}));
        if (root_plate_opens(n)[0]) {
            std::snprintf(label, sizeof label, "%s_OFF_%d", prefix, n);
            b.push_back(pic_say(pic_plate(label, 216, 76), {root_plate_text(n), root_plate_opens(n)}));
        }
    }
}

const char* glyph_text(uint32_t g)
{
    static const char* const marks[] = {".", "%", ":", "*", "/", "+", "-", "#"};
    static char digit[4];
    if (g < 10) {
        std::snprintf(digit, sizeof digit, "%u", g);
        return digit;
    }
    return marks[(g - 10) % 8];
}

// The item marks: type t's filter icon at (20 (t mod 8), 20 (t / 8)); item
// icon n at (20 (n mod 8), 20 (n / 8 + 5)), which is also the lit form of
// filter n (the weapons page shows the current filter five rows lower), so
// icon n is type n's word lit; the filter's hover rim at (140, 160); the
// weapons page's compare arrows, 16 x 32 at (160 + 16 (m - 1), 200): better,
// worse, the same, worn by this character (a tag in the upper half, so
// that the face it stands on shows).
pic_entry item_marks()
{
    // A character of each item category's name (the guide's item sets):
    // 片手剣, 細剣, 短剣, 曲刀, カタナ, 両手剣, 両手斧, 槌, 爪, 鞭, 弓, 主銃,
    // 副銃, 盾, 服, 軽鎧, 重鎧, アクセ, 素材; 0 is every type.
    static const char* const types[20] = {"全", "剣", "細", "短", "曲", "刀", "両", "斧", "槌", "爪",
                                          "鞭", "弓", "銃", "副", "盾", "服", "軽", "重", "飾", "材"};
    pic_entry e = pic_clear("CID_TEX_ITEM_MARK", 256, 512);
    e.text_h = 14;
    for (uint32_t t = 0; t < 20; ++t) {
        const uint32_t x = 20 * (t % 8), y = 20 * (t / 8);
        e.marks.push_back({x, y, 20, 20, types[t], true, 0xff303848u});
        pic_rim(e, x, y, 20, 20, 1, 0xff8890a8u);
        e.marks.push_back({x, y + 100, 20, 20, types[t], true, 0xff906818u});
        pic_rim(e, x, y + 100, 20, 20, 1, 0xfffff0c0u);
    }
    pic_rim(e, 140, 160, 20, 20, 2, 0xffffe080u);
    static const std::pair<const char*, uint32_t> arrows[4] = {
        {"↑", 0xff208040u}, {"↓", 0xffa02828u}, {"＝", 0xff505868u}, {"装", 0xff906818u}};
    for (uint32_t m = 0; m < 4; ++m)
        e.marks.push_back({160 + 16 * m, 200, 16, 16, arrows[m].first, true, arrows[m].second});
    return e;
}

}  // namespace

pic_entry pic_say(pic_entry entry, std::vector<std::string> texts)
{
    entry.texts = std::move(texts);
    return entry;
}

int pic_chr_id(const std::string& label)
{
    const size_t cut = label.rfind('_');
    if (cut == std::string::npos || label.size() - cut != 5 || label[cut + 1] != 'C')
        return 0;
    const int id = std::atoi(label.c_str() + cut + 2);
    const char* code = chr_code_get(id);
    return code[0] && label.compare(cut + 1, std::string::npos, code) == 0 ? id : 0;
}

const char* pic_chr_label(int id)
{
    if (id == 39 || id == 40)
        return "あなた";
    return id >= 0 && id < CHR_ID_COUNT ? chr_name_tbl[id] : "";
}

const char* pic_chr_name(const std::string& label)
{
    const int id = pic_chr_id(label);
    return id > 0 ? pic_chr_label(id) : nullptr;
}

uint32_t pic_chr_colour(int id)
{
    // Fourteen hues, neighbouring ids five hues apart, each in three shades
    // (light, dark, plain) by the id's run of fourteen: no two of ids
    // 0..41 (set A and the heroes) share a colour. The other cast (ids from
    // 128) takes the hues half-way between, muted towards grey, so that its
    // guests in the special-match units differ from every member of set A.
    static const uint8_t wheel[6][3] = {{220, 60, 60}, {220, 200, 50}, {60, 190, 70},
                                        {50, 190, 210}, {70, 90, 220}, {200, 70, 200}};
    const bool other = id >= 128;
    const int turn = (id % 14 * 5 % 14 * 2 + (other ? 1 : 0)) * 360 / 28, part = turn / 60, within = turn % 60;
    const int shade = (id / 14 + 1) % 3;
    const uint8_t* a = wheel[part];
    const uint8_t* b = wheel[(part + 1) % 6];
    uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c) {
        int v = a[c] + (b[c] - a[c]) * within / 60;
        v = shade == 1 ? v + (255 - v) * 45 / 100 : shade == 2 ? v * 60 / 100 : v;
        if (other)
            v = (v * 3 + 128 * 2) / 5;
        rgb = rgb << 8 | uint32_t(v);
    }
    return 0xff000000u | rgb;
}

void pic_chr_paint(demo_canvas& c, int x, int y, int w, int h, int id, bool cut_out, bool named, bool name_on_top)
{
    const uint32_t colour = pic_chr_colour(id);
    const uint32_t dark = 0xff000000u | ((colour >> 1) & 0x7f7f7f);
    if (!cut_out)
        c.fill(x, y, x + w, y + h, dark);
    // A figure: a round head over a body, in the character's colour.
    const int cx = x + w / 2, r = std::max(2, std::min(w, h) / 6);
    const int hy = y + h / 4;
    for (int dy = -r; dy <= r; ++dy) {
        const int half = int(std::sqrt(double(r * r - dy * dy)));
        c.fill(cx - half, hy + dy, cx + half + 1, hy + dy + 1, colour);
    }
    for (int row = hy + r + 2; row < y + h; ++row) {
        const int half = std::min(w / 2 - 1, r + (row - hy - r) * 2 / 3);
        c.fill(cx - half, row, cx + half + 1, row + 1, colour);
    }
    if (!cut_out)
        c.frame(x, y, w, h, 0xffe0e0e0);
    const char* name = named ? pic_chr_label(id) : nullptr;
    if (name && name[0]) {
        // The plate the game writes the hero's typed name on: over the head
        // (the special list covers its members' feet with its card), or
        // along the foot, a standing figure's on its right side (the
        // selection scenes lay their lists over its left side).
        const hero_name_cell p = chr_name_plate(x, y, w, h, cut_out, name_on_top);
        c.fill(p.x, p.y, p.x + p.w, p.y + p.h, 0xc0000000);
        c.text_in(name, p.x, p.y, p.w, p.h, 0xffffffff);
    }
}

pic_entry pic_names(pic_entry entry)
{
    entry.texts.clear();
    for (uint32_t id = 0; id < entry.cells; ++id)
        entry.texts.push_back(pic_chr_label(int(id)));
    return entry;
}

// The titles the selection rows and name cards show under a name, for
// the cast of set A and the hero.
const char* pic_chr_title(int id)
{
    static const char* const titles[39] = {
        nullptr,
        "旅立ちの相棒", "春風の雀士", "紅葉の打ち手", "棗の薬師",
        "陽だまりの娘", "水辺の歌い手", "椿の剣士", "菖蒲の舞姫",
        "疾風の剣士", "瑠璃の魔導士", "蒼馬の騎士", "柚子の商人",
        "鉄壁の戦士", "蛍火の巫女", "海辺の船乗り", "港町の勝負師",
        "千尋の学者", "迅雷の拳士", "茜空の弓使い", "光の巫女",
        "庵の書家", "蓮の僧侶", "匠の鍛冶師", "蒼天の打ち手",
        "雪見の娘", "大地の守人", "霞の忍び", "若き挑戦者",
        "渚の踊り子", "灯火の旅人", "雫の詩人", "風花の画家",
        "鈴の音の歌姫", "勇気の守り手", "森の案内人", "菫の占い師",
        "聖夜の魔法使い", "風読みの雀士",
    };
    // The guests from the other cast who stand in the special-match units
    // the demo offers.
    static const struct {
        int id;
        const char* title;
    } guests[] = {{185, "彼方の旅人"}, {189, "紫苑の術士"}, {193, "日向の守り手"}, {197, "神楽の語り部"}, {203, "皐月の剣士"}};
    if (id == 39 || id == 40)
        return "主人公";
    for (const auto& g : guests)
        if (g.id == id)
            return g.title;
    return id > 0 && id < 39 ? titles[id] : nullptr;
}

pic_entry pic_name_sheet(const std::string& label, uint32_t w, uint32_t h, uint32_t cw, uint32_t ch, uint32_t step,
                         uint32_t b_x, uint32_t title_x, uint32_t title_w)
{
    pic_entry e = pic_clear(label, w, h);
    for (int id = 1; id < CHR_ID_COUNT; ++id) {
        const char* name = pic_chr_label(id);
        if (!name || !name[0] || (id >= 128 && (id < 180 || b_x == 0)))
            continue;
        const uint32_t x = id < 128 ? 0 : b_x, y = step * uint32_t(id < 128 ? id : id - 180);
        if (y + std::max(ch, title_w ? step : 0) > h || x + cw > w)
            continue;
        e.marks.push_back({x, y, cw, ch, name, true, 0xe0283048u});
        if (const char* title = title_w ? pic_chr_title(id) : nullptr; title && x + title_x + title_w <= w)
            e.marks.push_back({x + title_x, y, title_w, step, title, false});
    }
    return e;
}

void pic_name_rows(pic_entry& entry, int first, int last, uint32_t x, uint32_t cw, uint32_t ch, uint32_t step)
{
    for (int id = first; id <= last && id < CHR_ID_COUNT; ++id) {
        const uint32_t y = step * uint32_t(id - first);
        if (x + cw <= entry.w && y + ch <= entry.h && chr_name_tbl[id][0])
            entry.marks.push_back({x, y, cw, ch, chr_name_tbl[id], true, 0xe0283048u});
    }
}

pic_entry pic_unit_icons(const std::string& label, int first, int last)
{
    pic_entry e = pic_clear(label, 1024, 1024);
    for (int id = first; id <= last; ++id) {
        const int* members = sp_member_get(id);
        if (!members)
            continue;
        std::vector<uint32_t> colours;
        for (int k = 0; k < 4; ++k)
            if (members[k] > 0)
                colours.push_back(0xff000000u | pic_chr_colour(members[k]));
        if (colours.empty())
            continue;
        const uint32_t n = uint32_t(id - first), k = uint32_t(colours.size());
        // The list's icon: a band per member over the unit's name.
        const uint32_t x = 128 * (n % 3), y = 40 * (n / 3);
        for (uint32_t i = 0; i < k; ++i)
            e.marks.push_back({x + 100 * i / k, y, 100 * (i + 1) / k - 100 * i / k, 39, "", true, colours[i]});
        e.marks.push_back({x, y + 19, 100, 20, chr_name_tbl[id], true, 0xe0101828u});
        // The rank screen's faces, the bands alone: 40 dots at (512 + 40
        // (n mod 3), 40 (n / 3)) and 28 dots at (28 (n mod 3), 344 + 28 (n /
        // 3)). The 28-dot faces of the first six units lie on the list icons
        // of the 25th and 28th (y 344..399) and those of the 7th to 15th on
        // the list frame (0, 416) 106 x 45: the icons and the frame keep
        // those places, so the frame stays clear inside.
        const uint32_t fx = 512 + 40 * (n % 3), fy = 40 * (n / 3);
        for (uint32_t i = 0; i < k; ++i)
            e.marks.push_back({fx + 40 * i / k, fy, 40 * (i + 1) / k - 40 * i / k, 40, "", true, colours[i]});
        const uint32_t small_y = 344 + 28 * (n / 3);
        if (n >= 6 && (small_y >= 416 + 45 || small_y + 28 <= 416)) {
            const uint32_t sx = 28 * (n % 3), sy = 344 + 28 * (n / 3);
            for (uint32_t i = 0; i < k; ++i)
                e.marks.push_back({sx + 28 * i / k, sy, 28 * (i + 1) / k - 28 * i / k, 28, "", true, colours[i]});
        }
    }
    // The list frame, clear inside where the icon lies.
    pic_rim(e, 0, 416, 106, 45, 2, 0xffe0c080u);
    return e;
}

pic_entry pic_faces(pic_entry entry)
{
    entry.faces = true;
    return entry;
}

pic_entry pic_panel(const std::string& label, uint32_t w, uint32_t h)
{
    return {label, w, h, pic_shape::panel, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

pic_entry pic_plate(const std::string& label, uint32_t w, uint32_t h)
{
    return {label, w, h, pic_shape::plate, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

const char* const pic_back_words = "右クリックかＥＳＣキーで戻ります";

void pic_back_line(pic_entry& entry, uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    entry.marks.push_back({x, y, w, h, pic_back_words, true, 0xe0101418u});
}

void pic_rim(pic_entry& entry, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t t, uint32_t argb)
{
    for (const pic_mark& edge : {pic_mark{x, y, w, t, "", true, argb}, pic_mark{x, y + h - t, w, t, "", true, argb},
                                 pic_mark{x, y, t, h, "", true, argb}, pic_mark{x + w - t, y, t, h, "", true, argb}})
        entry.marks.push_back(edge);
}

pic_entry pic_glow(const std::string& label, uint32_t w, uint32_t h)
{
    pic_entry e = pic_plate(label, w, h);
    e.glow = true;
    return e;
}

pic_entry pic_clear(const std::string& label, uint32_t w, uint32_t h)
{
    return {label, w, h, pic_shape::clear, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

pic_entry pic_glyphs(const std::string& label, uint32_t w, uint32_t h, uint32_t cw, uint32_t ch, uint32_t sx,
                     uint32_t sy, uint32_t cells, uint32_t ox, uint32_t oy)
{
    return {label, w, h, pic_shape::glyphs, cw, ch, sx, sy, cells, ox, oy, 0, 0};
}

pic_entry pic_captions(const std::string& label, uint32_t w, uint32_t h, uint32_t cw, uint32_t ch, uint32_t sy,
                       uint32_t cells)
{
    return {label, w, h, pic_shape::captions, cw, ch, 0, sy, cells, 0, 0, 0, 0};
}

bool pic_plate_opaque(uint32_t w, uint32_t h, uint32_t x, uint32_t y)
{
    if (x >= w || y >= h)
        return false;
    const uint32_t c = h / 3;
    const uint32_t rx = w - 1 - x, ry = h - 1 - y;
    return !(x + y < c || rx + y < c || x + ry < c || rx + ry < c);
}

const pic_block& pic_block_menus1()
{
    static const pic_block block = [] {
        pic_block b;
        // Root menu.
        b.push_back(pic_panel("CID_BG_00", 1280, 720));
        b.push_back(pic_panel("CID_ROOT_BG", 1280, 720));
        root_family(b, "CID_ROOT_ITA", {1, 2, 3, 4, 5, 6, 9});
        root_family(b, "CID_R2_ROOT_ITA", {1, 2, 3, 4, 5, 6, 9});
        root_family(b, "CID_MIX_ROOT_ITA", {1, 3, 4, 5, 6, 7, 8, 9});
        // The status plate (380 x 60 at the top left) over a strip of 13
        // glyphs of 12 x 16 from y 64, 16 apart: digits, then the decimal
        // point, the rate mark and the hours mark.
        // The plate's labels stand left of the values the menu writes over
        // it (from x 135 and x 292 of the plate, on rows at y 11 and 33).
        {
            pic_entry kaz = pic_glyphs("CID_ROOT_KAZ", 512, 128, 12, 16, 16, 0, 13, 0, 64);
            kaz.marks = {{6, 9, 96, 20, "プレイ時間", false},
                         {196, 9, 80, 20, "クリア率", false},
                         {6, 31, 96, 20, "仲間", false},
                         {196, 31, 80, 20, "イベント", false}};
            b.push_back(kaz);
        }
        // Button list: the plate, and over the hovered one a lit rim that
        // lets its caption read (an opaque plate hid it).
        b.push_back(pic_plate("CID_BTN_BG", 120, 34));
        b.push_back(pic_glow("CID_BTN_ACT", 120, 34));
        // Captions by button id: 1 back to the root menu, 2 the camp, 4 the
        // rank panel, 5 give up the wars.
        b.push_back(pic_say(pic_captions("CID_BTN_NAME", 128, 256, 120, 34, 36, 7),
                            {"", "戻る", "キャンプ", "", "ランク", "ギブアップ", ""}));
        // The shared window picture: the frame at (80, 80); above it, at
        // (80, 4) 400 x 76, the chosen card's header, which continues the
        // card's own top edge (its rim, border and ground) and marks it with
        // a gold line. The card (256 wide, the header at its x 88) ends at
        // the header's x 168: its right border goes on there.
        pic_entry gamewin{"CID_TEX_GAMEWIN", 512, 512, pic_shape::frame16, 0, 0, 0, 0, 0, 0, 0, 80, 80};
        gamewin.marks = {{80, 4, 400, 3, "", true, 0xffd8dcf0u},   {80, 7, 400, 13, "", true, 0xff303850u},
                         {80, 20, 400, 60, "", true, 0xc0102040u}, {80, 18, 400, 2, "", true, 0xfff0d070u},
                         {232, 7, 16, 73, "", true, 0xff303850u},  {245, 4, 3, 76, "", true, 0xffd8dcf0u}};
        b.push_back(gamewin);
        // Skill info window, parameter panel. Right of the 300-wide frame
        // the window's tag cells: the panel's kind at (352, 16 kind), 48 x 15,
        // and the value tags at (416, 0) (a skill's use interval, in turns, as the
        // command window names it) and
        // (416, 16) (an NP skill's level), 68 x 15.
        {
            pic_entry info = pic_panel("CID_WAZA_INFO_BG", 512, 512);
            const uint32_t skill = 0xff2c6a3cu, np = 0xff30407cu;
            info.marks = {{352, 16, 48, 15, "陣", true, 0xff7a5a20u},
                          {352, 32, 48, 15, "スキル", true, skill},
                          {352, 48, 48, 15, "宝具", true, np},
                          {352, 64, 48, 15, "宝具", true, np},
                          {352, 80, 48, 15, "常時", true, 0xff5e3070u},
                          {416, 0, 68, 15, "使用間隔", true, skill},
                          {416, 16, 68, 15, "レベル", true, np}};
            b.push_back(info);
        }
        // The wars bonus window, 300 x 96 drawn: its rows are 12-dot text,
        // grey while a bonus is not earned, so its ground is dark.
        pic_entry bonus = pic_panel("CID_WAZA_BB_BG", 512, 128);
        bonus.marks.push_back({0, 0, 300, 96, "", true, 0xffe0c080u});
        bonus.marks.push_back({2, 2, 296, 92, "", true, 0xff0a0c14u});
        b.push_back(bonus);
        b.push_back(pic_panel("CID_VS_INFO_BG", 512, 128));
        // The opponent card's name strips, one per scene that reads it: the
        // opponents' scenes read characters at row id, the special matches
        // their units at row id - 80, the third special list at row id - 160
        // (with set A alone, as the demo installs: units 160..164). Set B's
        // units (id - 129 at x 320, and 165..173) are not in the demo.
        b.push_back(pic_names(pic_captions("CID_CHRSEL_VIEW_PARA_NAME_V2", 640, 1024, 320, 25, 25, 40)));
        {
            pic_entry sp = pic_clear("CID_CHRSEL_VIEW_PARA_NAME_SP", 640, 1024);
            pic_name_rows(sp, 80, 107, 0, 320, 25, 25);
            b.push_back(sp);
            pic_entry up = pic_clear("CID_CHRSEL_VIEW_PARA_NAME_UP", 640, 1024);
            pic_name_rows(up, 160, 164, 0, 320, 25, 25);
            b.push_back(up);
        }
        // The opponent card's sheet: points digits 20 x 22 at (0, 24 d); to
        // their right the unit (32, 0), the points and strength tags (32, 32)
        // and (32, 64), and the strength star (32, 96).
        {
            pic_entry ten = pic_glyphs("CID_CHRSEL_VIEW_PARA_TEN", 128, 256, 20, 22, 0, 24, 10);
            ten.marks = {{32, 0, 26, 26, "点", false},
                         {32, 32, 48, 26, "点数", true, 0xe0283048u},
                         {32, 64, 48, 26, "強さ", true, 0xe0283048u},
                         {32, 96, 24, 24, "★", false}};
            b.push_back(ten);
        }
        b.push_back(pic_panel("CID_CHRSEL_VIEW_PARA_TUYOSA", 128, 128));
        b.push_back(pic_panel("CID_CHRSEL_WIN_MARK", 64, 32));
        // Detail windows: the shell's digit sheet (12 x 20 digits at (0, 24 d);
        // its glyphs, marks and grade marks lie to their right and below),
        // the item icons (20 x 20, icon n at ((n mod 8) 20, (n / 8 + 5) 20)),
        // the skill-kind icons (32 x 16 at (0, 18 k)) and a name per 24-pixel
        // row for the cast.
        {
            pic_entry kaz = pic_glyphs("CID_CHRSEL_STAT_KAZ", 128, 512, 12, 20, 0, 24, 10);
            // The marks after the points (32, 240), the record's pt (32, 264)
            // and the wins (32, 360); the chart grades (38 x 15 at (64, 16 g),
            // g a value's tens); the friendship's small glyphs (10 x 15 at
            // (104, 16 g): digits, then "(" 11, ")" 12 and "%" 15).
            kaz.marks = {{32, 240, 20, 20, "点", false}, {32, 264, 24, 24, "Ｐ", false}, {32, 360, 24, 24, "勝", false}};
            static const char* const grades[11] = {"Ｆ", "Ｅ", "Ｄ", "Ｃ", "Ｂ", "Ａ", "Ｓ", "ＳＳ", "ＳＳＳ", "ＥＸ", "ＭＡＸ"};
            for (uint32_t g = 0; g < 11; ++g)
                kaz.marks.push_back({64, 16 * g, 38, 15, grades[g], false});
            static const char* const small[16] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                                  "8", "9", "",  "(", ")", "",  "",  "%"};
            for (uint32_t g = 0; g < 16; ++g)
                if (small[g][0])
                    kaz.marks.push_back({104, 16 * g, 10, 15, small[g], false});
            b.push_back(kaz);
        }
        b.push_back(item_marks());
        b.push_back(pic_glyphs("CID_CHRSEL_VIEW_WAZA_TYPE", 32, 512, 32, 16, 0, 18, 19));
        b.push_back(pic_names(pic_captions("CID_CHRSEL_STAT_CHR_NAME", 256, 1024, 248, 22, 24, 42)));
        // Explanation window, guide, FAQ.
        b.push_back(pic_panel("CID_CHRSEL_SETU_INFO", 1280, 720));
        b.push_back(pic_panel("CID_CHRSEL_SETU_INFO2", 1280, 720));
        // Topic plates: the lit form of topic t at (0, 48 t), the plain one
        // at (320, 48 t), each named as the page it opens is titled.
        for (const char* l : {"CID_CHRSEL_SETU_ITA", "CID_CHRSEL_SETU_ITA2"}) {
            pic_entry ita = pic_say(pic_captions(l, 1024, 1024, 320, 48, 48, 20),
                                    {"", "麻雀の基本", "パーティ", "主人公", "キャンプ", "スペシャルマッチ", "ランク",
                                     "スキルの種類", "ゲージ", "絆", "アイテム", "対戦相手", "四人打ち", "ウォーズ",
                                     "セーブ", "操作", "追加の遊び方", "追加の遊び方（二）", "二つの綴り（一）",
                                     "二つの綴り（二）"});
            ita.frame_x = 320;
            // The item-set views' plates at x 800, 200 x 32: the set row's
            // highlight (y 0) and plate (y 40), the item row's highlight
            // (y 80) and plate (y 120); the highlights let the words show.
            ita.marks = {{800, 0, 200, 32, "", true, 0x60ffd060u},
                         {800, 40, 200, 32, "", true, 0xc0203048u},
                         {800, 80, 200, 32, "", true, 0x6060d0ffu},
                         {800, 120, 200, 32, "", true, 0xc0283040u}};
            b.push_back(ita);
        }
        b.push_back(pic_plate("CID_CHRSEL_SETU_SEL", 176, 16));
        b.push_back(pic_panel("CID_CHRSEL_SETU_WAZA", 256, 256));
        // The dictionary's name plates: skill id's name in the 176 x 20 cell
        // at (204 (id / 50), 20 (id mod 50)) on a clear ground (the cursor
        // shows under it); cell 0, a hidden entry's, asks.
        {
            pic_entry names = pic_clear("CID_CHRSEL_SETU_WAZA_NAME", 2048, 1024);
            names.marks.push_back({0, 0, 176, 20, "？？？？？？", false, 0});
            for (const int* id = waza_dict_tbl; *id >= -99; ++id)
                if (const char* name = *id > 0 && *id < 500 ? demo_skill_name(*id) : nullptr)
                    names.marks.push_back({204 * uint32_t(*id / 50), 20 * uint32_t(*id % 50), 176, 20, name, false, 0});
            b.push_back(names);
        }
        // The help's page behind the list (the list keeps to x 480..800),
        // 1280 x 720 shown; below it the strip that says how to go back,
        // which the screen lays in the page's top-right corner where a
        // right click does go back.
        for (const char* l : {"CID_FAQ_BG", "CID_FAQ_BG3"}) {
            pic_entry page = pic_panel(l, 1280, 720 + GUIDE_BACK_H);
            page.marks.push_back({0, 718, 1280, 2, "", true, 0xffe0e0e0u});  // the panel's foot
            page.marks.push_back({0, 720, 1280, GUIDE_BACK_H, "", true, 0x00ffffffu});
            pic_back_line(page, 0, GUIDE_BACK_SRC_Y, GUIDE_BACK_W, GUIDE_BACK_H);
            b.push_back(page);
        }
        b.push_back(pic_panel("CID_FAQ_BG2", 1280, 720));
        // New game's option menu (labels of our own).
        b.push_back(pic_panel("CID_NEW_OPT", 1024, 512));
        b.push_back(pic_plate("CID_NEW_OPT_ACT", 320, 400));
        // Rank screen.
        b.push_back(pic_panel("CID_CHRSEL_BG_RANK", 1280, 720));
        {
            // The rank rows' names, the difficulties as the game's notices
            // and the match history name them: the small one at (0, 528 +
            // 40 r) over the row's top, the large one at (680, 128 r) left
            // of its faces. The screen shows ranks 0..3. The hovered row lies
            // under a half-opaque blue: white on a near-black plate still
            // reads there at 4.5:1 or more.
            static const char* const ranks[4] = {"ＥＡＳＹ", "ＮＯＲＭＡＬ", "ＨＡＲＤ", "ＥＸＰＥＲＴ"};
            pic_entry mode = pic_clear("CID_CHRSEL_RANK_MODE", 1024, 1024);
            constexpr uint32_t plate = 0xff050508u;
            for (uint32_t r = 0; r < 4; ++r) {
                mode.marks.push_back({0, 528 + 40 * r, 96, 34, ranks[r], true, plate});
                mode.marks.push_back({680, 128 * r + 24, 330, 80, ranks[r], true, plate});
            }
            b.push_back(mode);
        }
        {
            // The complete plate (0, 416), 186 x 32: its word keeps to the
            // first 64 dots, which the match history shows alone.
            pic_entry chr = pic_clear("CID_CHRSEL_RANK_CHR", 256, 512);
            chr.marks = {{0, 416, 186, 32, "", true, 0xffb08018u}, {2, 416, 60, 32, "制覇", false}};
            b.push_back(chr);
        }
        b.push_back(pic_panel("CID_CHRSEL_RANK_BG", 1024, 256));
        b.push_back(pic_panel("CID_CHRSEL_RANK_BG2", 1024, 256));
        b.push_back(pic_panel("CID_CHR_FACE40_MAX", 40, 40));
        b.push_back(pic_panel("CID_CHR_FACE28_MAX", 28, 28));
        // What the menu shell loads for every selection scene whether or not
        // a screen of the demo shows it: clear, so that nothing stands in
        // a place the demo does not fill.
        for (const char* l : {"CID_CHRSEL_PP_KAZ", "CID_CHRSEL_SEL", "CID_CHRSEL_WIN_VSX", "CID_CHR_WAKU_BG",
                              "CID_CHR_WAKU_R", "CID_CHR_WAKU_SR", "CID_CHR_WAKU_SSR", "CID_COM_ITA", "CID_PARTY_WIN",
                              "CID_VS_PARA_KAZ"})
            b.push_back(pic_clear(l, 16, 16));
        b.push_back(pic_unit_icons("CID_SP_ICON", 80, 107));
        b.push_back(pic_unit_icons("CID_SP_ICON_V2", 129, 156));
        b.push_back(pic_unit_icons("CID_SP_ICON_V3", 160, 164));
        // The shell's face tables, filled for the ids 1..40 and 180..220:
        // every id a face.
        for (int id = 1; id <= 220; id = id == 40 ? 180 : id + 1) {
            const std::string code = chr_code_get(id);
            for (const char* family : {"CID_CHR_FACE58_", "CID_CHR_FACE_CV_", "CID_CHR_FACE_ST_"})
                b.push_back(pic_panel(family + code, 48, 48));
        }
        // Per character of the demo cast.
        for (int id : demo_picture_cast()) {
            const char* code = chr_code_get(id);
            if (!code || !code[0])
                continue;
            // Read up to 1000 wide by the selection rows. The opponent board
            // stands it at x 110 right of board A (to x 535) and at x -110
            // left of board B (from x 745), and the staff roll's pairs show
            // its columns from 320: the figure stands between x 425 and 855,
            // clear beside it, its name above its head (the special list
            // covers its members' feet with its card).
            pic_entry stand = pic_panel(std::string("CID_CHR_STAND_") + code, 1024, 576);
            stand.origin_x = PIC_STAND_FIGURE_X;
            stand.cell_w = PIC_STAND_FIGURE_W;
            stand.name_on_top = true;
            b.push_back(stand);
            // The detail windows and the hero page name the figure on their
            // own strips, beside it: it goes bare. A detail window writes its
            // gauge line from 2 dots left of the figure's right edge, so the
            // last ten columns stay clear.
            pic_entry sd = pic_panel(std::string("CID_CHR_S_SD_00_") + code, 128, 128);
            sd.bare = true;
            sd.cell_w = 118;
            b.push_back(sd);
            b.push_back(pic_panel(std::string("CID_CHR_FACE32_") + code, 32, 32));
            b.push_back(pic_panel(std::string("CID_CHR_FACE40_") + code, 40, 40));
        }
        return b;
    }();
    return block;
}

const std::vector<pic_entry>& pic_manifest()
{
    static const std::vector<pic_entry> all = [] {
        std::vector<pic_entry> out;
        std::set<std::string> seen;
        for (const pic_block* b : {&pic_block_menus1(), &pic_block_menus2(), &pic_block_camp(), &pic_block_after(),
                                 &pic_block_roll()})
            for (const pic_entry& e : *b)
                if (seen.insert(e.label).second)
                    out.push_back(e);
        return out;
    }();
    return all;
}

const pic_entry* pic_find(const std::string& label)
{
    for (const pic_entry& e : pic_manifest())
        if (e.label == label)
            return &e;
    return nullptr;
}

uint32_t pic_panel_colour(const std::string& label) { return panel_colour(label); }


image_rgba pic_make(const pic_entry& e)
{
    demo_canvas c{int(e.w), int(e.h)};
    const uint32_t panel = panel_colour(e.label);
    const auto cell_text = [&](uint32_t g) -> const char* {
        return g < e.texts.size() ? e.texts[g].c_str() : nullptr;
    };
    const int chr = pic_chr_id(e.label);
    // White text, rimmed in black for a sheet laid over other pictures.
    const auto say_in = [&](const char* text, int x, int y, int w, int h) {
        if (e.outline)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx || dy)
                        c.text_in(text, x + dx, y + dy, w, h, 0xff000000, e.text_h);
        c.text_in(text, x, y, w, h, 0xffffffff, e.text_h);
    };
    switch (e.shape) {
    case pic_shape::panel:
        if (chr > 0 && e.texts.empty()) {
            // Standing pictures stand over other things: the figure alone.
            pic_chr_paint(c, int(e.origin_x), int(e.origin_y), e.cell_w ? int(e.cell_w) : c.w,
                          e.cell_h ? int(e.cell_h) : c.h, chr, e.label.find("_STAND_") != std::string::npos, !e.bare,
                          e.name_on_top);
            break;
        }
        c.fill(0, 0, c.w, c.h, 0xffe0e0e0);
        c.fill(2, 2, c.w - 2, c.h - 2, panel);
        if (e.scene_chr > 0) {
            // A far ground and a near one, the figure standing between, the
            // title on a dark band at the top.
            c.fill(2, c.h * 2 / 3, c.w - 2, c.h - 2, (panel & 0xff000000u) | ((panel >> 1) & 0x7f7f7f));
            pic_chr_paint(c, c.w / 3, c.h / 6, c.w / 3, c.h * 5 / 6 - 2, e.scene_chr);
            const int th = std::clamp(c.h / 12, 8, 48);
            c.fill(2, 2, c.w - 2, th * 2 + 12, 0xc0101018u);
            if (!e.texts.empty())
                c.text_centred(e.texts[0].c_str(), 6, th, 0xffffffff);
            if (e.texts.size() > 1)
                c.text_centred(e.texts[1].c_str(), th + 8, th * 3 / 4, 0xffd0d0d0);
            break;
        }
        if (!e.texts.empty()) {
            const int th = std::clamp(c.h / 4, 8, 40);
            c.text_centred(e.texts[0].c_str(), c.h / 2 - th, th, 0xffffffff);
            if (e.texts.size() > 1)
                c.text_centred(e.texts[1].c_str(), c.h / 2 + 4, std::max(8, th * 2 / 3), 0xffd0d0d0);
        }
        break;
    case pic_shape::plate: {
        // Lit forms (shown over the hovered plate) in gold; locked forms
        // slate grey, their caption light grey and what opens them in pale
        // gold, both well apart from the ground.
        const bool locked = e.label.find("_OFF_") != std::string::npos;
        const uint32_t fill = e.label.find("_ACT") != std::string::npos ? 0xffb08018u : locked ? 0xff25282fu : panel;
        constexpr uint32_t rim = 3;
        const auto inner = [&](uint32_t x, uint32_t y) {
            return x >= rim && y >= rim && pic_plate_opaque(e.w, e.h, x - rim, y - rim) &&
                   pic_plate_opaque(e.w, e.h, x + rim, y - rim) && pic_plate_opaque(e.w, e.h, x - rim, y + rim) &&
                   pic_plate_opaque(e.w, e.h, x + rim, y + rim);
        };
        for (uint32_t y = 0; y < e.h; ++y)
            for (uint32_t x = 0; x < e.w; ++x)
                if (pic_plate_opaque(e.w, e.h, x, y)) {
                    const uint32_t argb = !e.glow ? fill : inner(x, y) ? 0x40ffd060u : 0xffe0b030u;
                    c.fill(int(x), int(y), int(x) + 1, int(y) + 1, argb);
                }
        if (e.glow)
            break;
        if (const char* say = chr > 0 && e.texts.empty() ? pic_chr_label(chr) : cell_text(0)) {
            // A second text: a smaller line under the caption.
            const bool below = e.texts.size() > 1 && !e.texts[1].empty();
            const int x = int(e.h / 3), w = int(e.w - 2 * (e.h / 3)), h = below ? int(e.h) / 2 + 2 : int(e.h);
            c.text_in(say, x, below ? 4 : 0, w, h - (below ? 4 : 0), locked ? 0xffc4c8d0u : 0xffffffffu);
            // The line under it runs nearly the plate's width, clear of
            // its cut corners.
            if (below)
                c.text_in(e.texts[1].c_str(), int(e.h) / 4, h, int(e.w) - int(e.h) / 2, int(e.h) - h - 6,
                          locked ? 0xfff0d890u : 0xffe0e0e0u);
        }
        break;
    }
    case pic_shape::glyphs:
        if (e.origin_y > 0)
            c.fill(0, 0, c.w, int(e.origin_y), panel);
        for (uint32_t g = 0; g < e.cells; ++g) {
            const int x = int(e.origin_x + e.step_x * g), y = int(e.origin_y + e.step_y * g);
            if (e.faces) {  // eight a row
                const int id = g < 40 ? int(g) + 1 : 180 + int(g) - 40;
                if (id < CHR_ID_COUNT && chr_name_tbl[id] && chr_name_tbl[id][0])
                    pic_chr_paint(c, int(e.origin_x + e.step_x * (g % 8)), int(e.origin_y + e.step_y * (g / 8)),
                                  int(e.cell_w), int(e.cell_h), id, true);
                continue;
            }
            const char* say = cell_text(g);
            say_in(say ? say : glyph_text(g), x, y, int(e.cell_w), int(e.cell_h));
        }
        break;
    case pic_shape::captions:
        for (uint32_t g = 0; g < e.cells; ++g) {
            const int x = int(e.origin_x + e.step_x * g), y = int(e.origin_y + e.step_y * g);
            char number[16];
            std::snprintf(number, sizeof number, "%u", g);
            const char* say = cell_text(g);
            const char* text = say ? say : number;
            if (!text[0])
                continue;  // a cell nothing shows
            c.fill(x, y, x + int(e.cell_w), y + int(e.cell_h), panel);
            c.text_in(text, x, y, int(e.cell_w), int(e.cell_h), 0xffffffff);
            if (e.frame_x > 0) {  // the second column: the plain or the lit forms
                const int x2 = x + int(e.frame_x);
                const uint32_t second = e.second_lit ? 0xffb08018u : (panel & 0xff000000u) | ((panel >> 1) & 0x7f7f7f);
                c.fill(x2, y, x2 + int(e.cell_w), y + int(e.cell_h), second);
                c.frame(x2, y, int(e.cell_w), int(e.cell_h), e.second_lit ? 0xfffff0c0 : second);
                c.text_in(text, x2, y, int(e.cell_w), int(e.cell_h), e.second_lit ? 0xffffffff : 0xffd0d0d0);
            }
        }
        break;
    case pic_shape::frame16: {
        const int fx = int(e.frame_x), fy = int(e.frame_y), s = 240, b = 16;
        c.fill(fx, fy, fx + s, fy + s, 0xffd8dcf0);
        c.fill(fx + 3, fy + 3, fx + s - 3, fy + s - 3, 0xff303850);
        c.fill(fx + b, fy + b, fx + s - b, fy + s - b, 0xc0102040);
        break;
    }
    case pic_shape::clear:
        break;
    }
    for (const pic_mark& m : e.marks) {
        const int x = int(m.x), y = int(m.y), w = int(m.w), h = int(m.h);
        if (m.filled)
            c.fill(x, y, x + w, y + h, m.fill ? m.fill : panel);
        say_in(m.text.c_str(), x, y, w, h);
    }
    return c.rgba();
}
