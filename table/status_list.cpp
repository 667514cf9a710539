// The team and member status lists of the table (see kouka_disp.h).
#include <cstdio>
#include <cstring>

#include "app/rend.h"
#include "app/vg_font.h"
#include "match/team_rec.h"
#include "skills/kouka_query.h"
#include "skills/member_rec.h"
#include "table/kouka_disp.h"

namespace {

// Turns the live effects of a team or a member into short coloured lines and draws them into a
// text target. The two line builders write through a bounded sink in a fixed group order, so when
// the caller's array is full it is the later groups that drop out. The draw callbacks clear the
// target, take the team or member from its owner pointer, build the lines afresh and draw them 12
// pixels apart, squeezing wide ones to the column.
constexpr spr_rgba COL_GOOD{23, 209, 255, 255};
constexpr spr_rgba COL_BAD{231, 8, 8, 255};
constexpr spr_rgba COL_CHOSEN{64, 255, 64, 255};
constexpr spr_rgba COL_SUKI{144, 255, 144, 255};
constexpr spr_rgba COL_RAN{32, 208, 32, 255};

const char* const FW_SPACE = "　";

// The effect types of the member list, in the order shown.
constexpr int MEMBER_GOOD[] = {210, 211, 40, 63, 64, 81, 82, 83, 116, 127, 130, 134, 207, 235,
                               213, 145, 147, 148, 164, 165, 166, 167, 168, 169, 170, 226, 227};
constexpr int MEMBER_BAD[] = {146, 128, 171, 172, 228, 135, 136, 137, 138, 139, 140, 141, 142,
                              143, 144, 208, 209, 212};

// The team list's first group (type 1 and the guards are good) and its
// seals with the team counter that stands for each when no entry is live.
constexpr int TEAM_GOOD[] = {1, 110, 112, 115, 207, 40, 44, 41, 42, 43, 63, 64};
struct seal_pair {
    int type, counter;
};
constexpr seal_pair TEAM_SEALS[] = {{149, TEAM_CNT_BAN_AGARI}, {150, TEAM_CNT_BAN_RITI},
                                    {151, TEAM_CNT_BAN_NAKI},  {152, TEAM_CNT_SEAL_CHI},
                                    {153, TEAM_CNT_SEAL_PON},  {154, TEAM_CNT_SEAL_KAN},
                                    {155, TEAM_CNT_SEAL_RON},  {156, TEAM_CNT_SEAL_TUMO}};

struct label {
    int type;
    const char* text;
};
constexpr label CHOICE_LABELS[] = {
    {10, "ツモ選択２枚"},       {11, "ツモ選択３枚"},       {16, "ツモ選択索子牌"},
    {17, "ツモ選択筒子牌"},     {18, "ツモ選択萬子牌"},     {19, "ツモ選択字牌"},
    {21, "ツモ選択対子"},       {93, "ツモ選択対子"},       {22, "ツモ選択刻子"},
    {94, "ツモ選択刻子"},       {24, "ツモ選択複製"},       {95, "ツモ選択白　"},
    {96, "ツモ選択黒色"},       {97, "ツモ選択三元"},       {98, "ツモ選択ドラ"},
    {99, "ツモ選択河味方"},     {100, "ツモ選択河敵　"},    {101, "ツモ選択河敵味方"},
    {102, "ツモ選択河味方ない牌"}, {103, "ツモ選択カード色"}, {104, "ツモ選択手牌ない牌"},
    {105, "ツモ選択捨て牌同種類"}, {232, "ツモ選択中　"},    {233, "ツモ選択東西南北"},
    {234, "ツモ選択無い牌"}};
constexpr label RAN_LABELS[] = {{12, "ツモ乱れ索子"}, {13, "ツモ乱れ筒子"}, {14, "ツモ乱れ萬子"},
                                {15, "ツモ乱れ字牌"}, {20, "ツモ乱れテンパイ"}};

// A linear search that returns null for a type not in the list; the team list uses that null to
// skip entries belonging to another group.
const char* label_of(const label* list, int n, int type)
{
    for (int i = 0; i < n; ++i)
        if (list[i].type == type)
            return list[i].text;
    return nullptr;
}

// A number in full-width digits ("－" before a negative one).
void fw_number(char* dst, int size, int32_t v)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", v);
    int at = 0;
    // The loop test leaves room for a two-byte character and the terminator. For example, -12
    // becomes "－１２".
    for (const char* p = digits; *p && at + 2 < size; ++p) {
        const char* fw = *p == '-' ? "－" : nullptr;
        char buf[4] = {};
        if (!fw) {
            static const char* const fw_digits[10] = {"０", "１", "２", "３", "４",
                                                      "５", "６", "７", "８", "９"};
            fw = fw_digits[*p - '0'];
        }
        std::snprintf(buf, sizeof buf, "%s", fw);
        const int len = int(std::strlen(buf));
        // This check uses the character's real length, so the last byte of dst stays free for the
        // terminator even if a character takes more than two bytes.
        if (at + len >= size)
            break;
        std::memcpy(dst + at, buf, len);
        at += len;
    }
    dst[at] = 0;
}

// Appends lines to a caller's array. Once max is reached further lines are dropped silently, so
// count stays within the array and can be returned as the number of lines written.
struct line_sink {
    status_line* out;
    int max;
    int count = 0;

    // name, then (when `with_count`) a full-width space, the number and the unit
    void add(const char* name, bool with_count, int32_t n, const char* unit, spr_rgba colour)
    {
        if (count >= max)
            return;
        status_line& l = out[count++];
        char num[32] = {};
        if (with_count)
            fw_number(num, sizeof num, n);
        // Without a count, num is still empty and the space and unit are left out, so only the
        // name remains. Text too long for the line is cut by snprintf.
        std::snprintf(l.text, sizeof l.text, "%s%s%s%s", name, with_count ? FW_SPACE : "", num,
                      with_count ? unit : "");
        l.colour = colour;
    }
};

// The largest turn count among the live entries of a type, or -1 when none
// is live.
int live_turns(const btl_member& m, int type)
{
    // Starting at -1 lets a live entry with 0 turns left still count as found. Live entries of 3
    // and 7 turns give 7.
    int best = -1;
    // The stored count is clamped to the array's size, so a negative or oversized value cannot run
    // the loop outside kouka[].
    const int n = m.kouka_count < 0 ? 0 : (m.kouka_count > MEMBER_KOUKA_MAX ? MEMBER_KOUKA_MAX : m.kouka_count);
    for (int i = 0; i < n; ++i)
        if (kouka_live(m.kouka[i]) && m.kouka[i].type == type && m.kouka[i].turn > best)
            best = m.kouka[i].turn;
    return best;
}

int kouka_used(const btl_member& m)
{
    return m.kouka_count < 0 ? 0 : (m.kouka_count > MEMBER_KOUKA_MAX ? MEMBER_KOUKA_MAX : m.kouka_count);
}

void add_turns(line_sink& s, int type, int32_t turns, spr_rgba colour)
{
    // From 100 turns up only the name is shown; 99 is the highest number printed.
    s.add(kouka_disp_name(type), turns < 100, turns, "Ｔ", colour);
}

}  // namespace

int team_status_lines(mjbtlteam& team, status_line* out, int max)
{
    line_sink s{out, max};
    // Entries are read from the holder slot alone; the other members' own effects do not appear in
    // the team list.
    const btl_member& h = team.member[TEAM_HOLDER_SLOT];
    for (int type : TEAM_GOOD) {
        const int t = live_turns(h, type);
        if (t >= 0)
            add_turns(s, type, t, COL_GOOD);
    }
    if (const int t = live_turns(h, 3); t >= 0)
        add_turns(s, 3, t, COL_BAD);
    for (const seal_pair& p : TEAM_SEALS) {
        const int t = live_turns(h, p.type);
        // A live entry takes precedence over the counter, so a seal yields at most one line. With
        // 2 turns live and a counter of 5, the line shows 2.
        if (t >= 0)
            add_turns(s, p.type, t, COL_BAD);
        else if (team.team_cnt[p.counter] != 0)
            add_turns(s, p.type, team.team_cnt[p.counter], COL_BAD);
    }
    if (const int32_t n = allstop_sum(team); n != 0)
        s.add("ツモ切り", true, n, "回", COL_BAD);
    if (const int32_t n = team.tumo_sel[TUMO_SEL_COUNT]; n != 0)
        s.add("好きな牌ツモ", true, n, "回", COL_CHOSEN);
    const int n = kouka_used(h);
    // This pass and the two after it add a line per entry, so two live entries of one type give
    // two lines, where the groups above merge them into the largest. A val of 0 is shown as 1.
    // Separate passes keep each colour group together whatever the order of the entries.
    for (int i = 0; i < n; ++i) {
        const kouka_rec& k = h.kouka[i];
        if (kouka_live(k) && k.type == 23)
            s.add("ツモ選択好きな", true, k.val ? k.val : 1, "回", COL_SUKI);
    }
    for (int i = 0; i < n; ++i) {
        const kouka_rec& k = h.kouka[i];
        const char* text = kouka_live(k) ? label_of(CHOICE_LABELS, int(std::size(CHOICE_LABELS)), k.type) : nullptr;
        if (text)
            s.add(text, true, k.val ? k.val : 1, "Ｔ", COL_CHOSEN);
    }
    for (int i = 0; i < n; ++i) {
        const kouka_rec& k = h.kouka[i];
        const char* text = kouka_live(k) ? label_of(RAN_LABELS, int(std::size(RAN_LABELS)), k.type) : nullptr;
        if (text)
            s.add(text, true, k.val ? k.val : 1, "Ｔ", COL_RAN);
    }
    return s.count;
}

// Walks the type lists instead of the member's entries, so the order is fixed and several live
// entries of one type give a single line. Turn counts only decide whether the type is live; they
// are not printed.
int member_status_lines(const btl_member& m, status_line* out, int max)
{
    line_sink s{out, max};
    for (int type : MEMBER_GOOD)
        if (live_turns(m, type) >= 0)
            s.add(kouka_disp_name(type), false, 0, "", COL_GOOD);
    for (int type : MEMBER_BAD)
        if (live_turns(m, type) >= 0)
            s.add(kouka_disp_name(type), false, 0, "", COL_BAD);
    return s.count;
}

void text_fit_draw(rend_obj* target, const char* text, int width, int x, int y, int r, int g, int b)
{
    if (!target || !text)
        return;
    rend_text run{};
    sjis_copy(run.text, text, REND_TEXT_BYTES);
    const int bytes = int(std::strlen(run.text));
    // Two bytes are taken as one full-width character, 12 pixels wide, so widths are right only
    // for full-width text.
    const int text_w = bytes / 2 * 12;
    int pct = 100;
    // Ten characters are 120 pixels wide; in a width of 76 that gives 7600 / 120 = 63 percent and
    // a step of 12 * 63 / 100 = 7. Both divisions round down, so the ten steps take 70 pixels and
    // stay inside. A width of 0 or less turns squeezing off.
    if (width > 0 && text_w > width)
        pct = width * 100 / text_w;
    run.x = x + 3;
    run.y = y;
    run.chars = bytes / 2 + 1;
    run.x_step = 12 * pct / 100;
    run.line_step = 12;
    run.scale_w = pct;
    run.scale_h = 100;
    run.font = vg_font12w;
    run.word0 = -1;
    run.colour = spr_rgba{uint8_t(r), uint8_t(g), uint8_t(b), 255};
    rend_text_draw(target, &run, 0);
}

namespace {

// Draws an empty text with 1 as the last argument, where text_fit_draw passes 0. The callbacks
// call it before checking the owner, so a target without one does not keep its old lines.
void target_clear(rend_obj* o)
{
    rend_text empty{};
    empty.colour = spr_rgba{255, 255, 255, 255};
    rend_text_draw(o, &empty, 1);
}

void lines_draw(rend_obj* o, const status_line* lines, int n, int x, int width)
{
    // The first line sits at y = 8, and line index 3 at 8 + 36 = 44.
    for (int i = 0; i < n; ++i)
        text_fit_draw(o, lines[i].text, width, x, 8 + 12 * i, lines[i].colour.r, lines[i].colour.g,
                      lines[i].colour.b);
}

}  // namespace

void team_status_cb(rend_obj* o)
{
    if (!o)
        return;
    target_clear(o);
    auto* team = static_cast<mjbtlteam*>(o->owner);
    if (!team)
        return;
    status_line lines[TEAM_STATUS_LINES];
    const int n = team_status_lines(*team, lines, TEAM_STATUS_LINES);
    // user[0] holds the screen position stored by mjgamechr_draw_init. Position 0 starts at the
    // left edge and all others at 134.
    lines_draw(o, lines, n, o->user[0] == 0 ? 0 : 134, 200);
}

void member_status_cb(rend_obj* o)
{
    if (!o)
        return;
    target_clear(o);
    const auto* m = static_cast<const btl_member*>(o->owner);
    if (!m)
        return;
    status_line lines[MEMBER_STATUS_LINES];
    const int n = member_status_lines(*m, lines, MEMBER_STATUS_LINES);
    // As in the team list, only position 0 uses the left column; the narrower width of 76 makes
    // squeezing set in from seven characters (84 pixels).
    lines_draw(o, lines, n, o->user[0] == 0 ? 27 : 204, 76);
}
