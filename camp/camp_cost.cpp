// The camp's cost dialog.
#include "camp/camp_cost.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/rend.h"
#include "app/se.h"
#include "app/vg_font.h"
#include "camp/camp_shell.h"
#include "flow/item.h"
#include "flow/menu_modes.h"
#include "flow/para2.h"
#include "flow/roster.h"
#include "flow/save.h"

namespace {

// Builds and runs the confirmation box for spending a currency. camp_cost_text picks the title,
// question and label set by kind and reads the amounts from the two triples in camp_work->cost;
// camp_cost_open hands the result to the yes/no box, and camp_cost_poll turns the box's answer
// into a yes or no and closes it. No currency is subtracted here: the left amount must stand in
// camp_work before the box opens, and the spending is up to the caller after a 1.
struct cost_labels {
    const char* have;
    const char* need;
    const char* left;
};
// Each label is five full-width characters, the left ones padded with a full-width space, so the
// amounts behind them line up over the three rows.
const cost_labels EMBER = {"現在の種火", "必要な種火", "残る種火　"};
const cost_labels PT = {"現在のＰＴ", "必要なＰＴ", "残るＰＴ　"};
const cost_labels QP = {"現在のＱＰ", "必要なＱＰ", "残るＱＰ　"};

// Amounts are shown in seven characters: 0..9,999,999, a negative left as
// its size.
int shown(int v)
{
    // INT32_MIN has no positive counterpart, so it becomes INT32_MAX before the cap. -250 gives
    // 250 and 12,000,000 gives 9,999,999.
    if (v < 0)
        v = v == INT32_MIN ? INT32_MAX : -v;
    return v > 9999999 ? 9999999 : v;
}

std::string amount_text(const char* label, int amount)
{
    char num[64] = "";
    fullwidth_num_cat(num, shown(amount), 7);
    return std::string(label) + num;
}

void put(char* out, int cap, const std::string& s) { sjis_copy(out, s.c_str(), cap); }

void triple_lines(camp_cost_text_t& t, const cost_labels& l, const int32_t* v)
{
    camp_cost_line(t.line[0], YESNO_LINE_BYTES, l.have, v[0], true);
    camp_cost_line(t.line[1], YESNO_LINE_BYTES, l.need, v[1], true);
    camp_cost_line(t.line[2], YESNO_LINE_BYTES, l.left, v[2], true);
    t.lines = 3;
}

const char* chosen_name()
{
    const char* n = camp_work ? chr_name_get(camp_work->chosen) : nullptr;
    return n ? n : "";
}

}  // namespace

std::string camp_item_name(int item_id)
{
    // The length is bounded by the field size, since a name that fills its field need not end in a
    // zero.
    const char* n = item_id > 0 ? item_name_get(uint32_t(item_id)) : nullptr;
    return n ? std::string(n, strnlen(n, PARA2_NAME_LEN)) : std::string();
}

void camp_cost_line(char* out, int cap, const char* label, int amount, bool spaces)
{
    std::string s;
    if (spaces)
        for (int i = 0; i < 12; ++i)
            s += "　";
    s += amount_text(label, amount);
    put(out, cap, s);
}

bool camp_cost_text(int kind, camp_cost_text_t& t)
{
    std::memset(&t, 0, sizeof t);
    int32_t zero[6] = {};
    // cost holds two have/need/left triples, a at 0..2 and b at 3..5. The stand-by array has six
    // entries so that b stays in range without camp_work.
    const int32_t* a = camp_work ? camp_work->cost : zero;
    const int32_t* b = a + 3;
    const int cost_item = camp_work ? camp_work->item_row : 0;
    switch (kind) {
    case 0:
        put(t.title, YESNO_TITLE_BYTES, chosen_name());
        put(t.text, YESNO_LINE_BYTES, "種火を消費して、強化してよろしいですか？");
        triple_lines(t, EMBER, a);
        break;
    case 1: {
        put(t.title, YESNO_TITLE_BYTES, chosen_name());
        char need[64] = "";
        // The needed amount is part of the sentence here, so it is written with width 1 instead of
        // the 7 of the amount lines.
        fullwidth_num_cat(need, shown(b[1]), 1);
        put(t.text, YESNO_LINE_BYTES,
            std::string(need) + "ＰＴと" + camp_item_name(cost_item) + "を１個消費して、" + "上限解放しますか？");
        triple_lines(t, PT, b);
        break;
    }
    case 2:
        put(t.title, YESNO_TITLE_BYTES, camp_item_name(cost_item).c_str());
        put(t.text, YESNO_LINE_BYTES, "ＰＴを消費して、購入してよろしいですか？");
        triple_lines(t, PT, a);
        break;
    case 3: {
        const char* n = camp_ship_name_get(camp_work ? camp_work->ship_idx : 0);
        put(t.title, YESNO_TITLE_BYTES, n ? n : "");
        put(t.text, YESNO_LINE_BYTES, "ＰＴを消費して、購入してよろしいですか？");
        triple_lines(t, PT, a);
        break;
    }
    case 4: {
        // This kind spends an item and no currency, so lines stays 0 from the memset and
        // camp_cost_open passes null for all three lines.
        const char* n = camp_job_name_get(camp_work ? camp_work->job_group : 0);
        put(t.title, YESNO_TITLE_BYTES, n ? n : "");
        put(t.text, YESNO_LINE_BYTES, std::string("を１個消費して、") + "ランクアップしますか？");
        break;
    }
    case 6:
        put(t.title, YESNO_TITLE_BYTES, chosen_name());
        put(t.text, YESNO_LINE_BYTES, "ＱＰを消費して、強化してよろしいですか？");
        triple_lines(t, QP, a);
        break;
    case 7:
        put(t.title, YESNO_TITLE_BYTES, camp_item_name(cost_item).c_str());
        put(t.text, YESNO_LINE_BYTES, "ＱＰを消費して、購入してよろしいですか？");
        triple_lines(t, QP, a);
        break;
    case 10: {
        const char* n = chr_name_get(camp_work ? camp_work->selected : 0);
        put(t.title, YESNO_TITLE_BYTES, n ? n : "");
        t.wide = 1;
        // The needed amounts decide which currencies are named: both non-zero gives paired lines,
        // only a[1] gives embers, and everything else, both zero included, gives QP from b.
        if (a[1] != 0 && b[1] != 0) {
            put(t.text, YESNO_LINE_BYTES, "種火とＱＰを消費して、紋章を刻んでよろしいですか？");
            const cost_labels* l[2] = {&EMBER, &QP};
            for (int i = 0; i < 3; ++i) {
                const char* la[2] = {i == 0 ? l[0]->have : i == 1 ? l[0]->need : l[0]->left,
                                     i == 0 ? l[1]->have : i == 1 ? l[1]->need : l[1]->left};
                // Line i joins the same label of both currencies, so i = 1 shows a[1] and b[1] as
                // the two needs. The twelve leading spaces are left out to make room for two
                // columns.
                put(t.line[i], YESNO_LINE_BYTES, amount_text(la[0], a[i]) + "　" + amount_text(la[1], b[i]));
            }
            t.lines = 3;
        } else if (a[1] != 0) {
            put(t.text, YESNO_LINE_BYTES, "種火を消費して、紋章を刻んでよろしいですか？");
            triple_lines(t, EMBER, a);
        } else {
            put(t.text, YESNO_LINE_BYTES, "ＱＰを消費して、紋章を刻んでよろしいですか？");
            triple_lines(t, QP, b);
        }
        break;
    }
    default:
        return false;
    }
    return true;
}

void camp_cost_open(int kind)
{
    camp_cost_text_t t;
    if (!camp_cost_text(kind, t))
        return;
    yesno_open_cost(t.wide, t.title, t.text, t.lines ? t.line[0] : nullptr, t.lines ? t.line[1] : nullptr,
                    t.lines ? t.line[2] : nullptr);
}

int camp_cost_poll()
{
    const int r = yesno_poll();
    // A negative result means the box still waits. Of the answers only 1 is a yes; any other ends
    // as -1.
    if (r < 0)
        return 0;
    camp_se(0);
    yesno_close();
    return r == 1 ? 1 : -1;
}

void camp_cost_close()
{
    yesno_close();
    popwin_close();
}
