// Battle-log texts of the engine: the bounded Shift-JIS append, the team's
// "は"/"達は" ending, the bonus text (which may add the bonuses) and the
// stat-cut text.
#include <cstring>

#include "app/vg_font.h"
#include "mahjong/ru3_sys.h"
#include "platform/sjis.h"
#include "skills/act_jk.h"
#include "skills/kouka.h"
#include "skills/waza_kouka.h"

// Composes battle-log texts in bounded Shift-JIS buffers and applies a skill's bonuses to the
// team. All pieces go through sj_cat, which appends whole characters and drops what does not fit,
// so the longer builders chain their parts without checking space. waza_bonus_text also adds the
// bonuses, but only while g_waza_eng.bonus_state is 0; it then sets 2, so later calls produce text
// alone until the state returns to 0.
waza_eng_words g_waza_eng = {};

namespace {

}  // namespace

// Returns the bytes added, not the characters, and leaves buf terminated. With cap 6 and "ab"
// inside, two double-byte characters add only 2 bytes: the second would need byte 6, which the
// terminator must have.
size_t sj_cat(char* buf, size_t cap, const char* s)
{
    if (!buf || !s || cap == 0)
        return 0;
    size_t len = strnlen(buf, cap);
    if (len >= cap) {  // not terminated: end it on a character boundary
        len = 0;
        // The walk has to begin at the start, since a trail byte can have the same value as a lead
        // byte and a boundary cannot be told from the end.
        for (size_t i = 0; i + 1 < cap;) {
            size_t w = sjis_lead(static_cast<uint8_t>(buf[i])) ? 2 : 1;
            if (i + w > cap - 1)
                break;
            i += w;
            len = i;
        }
        buf[len] = 0;
    }
    size_t added = 0;
    for (size_t i = 0; s[i];) {
        // A lead byte right before the terminator is taken as one byte; two would copy the
        // terminator and step past the end of s.
        size_t w = sjis_lead(static_cast<uint8_t>(s[i])) && s[i + 1] ? 2 : 1;
        if (len + w > cap - 1)
            break;
        std::memcpy(buf + len, s + i, w);
        len += w;
        added += w;
        i += w;
    }
    buf[len] = 0;
    return added;
}

size_t sj_num_cat(char* buf, size_t cap, int n)
{
    uint16_t digits[12];
    const int count = fullwidth_digits(n, digits);
    // Large enough for the sign, 12 digits of two bytes and the terminator: 2 + 24 + 1 = 27.
    char tmp[32] = {};
    size_t k = 0;
    if (n < 0) {
        std::memcpy(tmp, "－", 2);
        k = 2;
    }
    for (int i = 0; i < count; ++i) {
        // Each digit is stored with its first text byte in the low half, so the low byte is
        // written first.
        tmp[k++] = static_cast<char>(digits[i] & 0xff);
        tmp[k++] = static_cast<char>(digits[i] >> 8);
    }
    tmp[k] = 0;
    return sj_cat(buf, cap, tmp);
}

// Two or more members take the plural ending; a null team gets the singular one.
void team_ha_cat(char* buf, size_t cap, const mjbtlteam* team)
{
    sj_cat(buf, cap, team && team->member_count >= 2 ? "達はCR" : "はCR");
}

// Limits the power to 1..10: 0 gives 1, 14 gives 10.
int waza_power_get(const waza_rec& w) { return w.power <= 1 ? 1 : w.power >= 10 ? 10 : w.power; }

namespace {

// The four bonus values in text order: tenpai, riichi-ippatsu, tsumo, ura-dora.
void bonus_values(const waza_rec& w, int out[4])
{
    // The text and waza_bonus_add both read this order, so a change here affects labels and added
    // values together. lv_param[3] is left out because it is the dora count that waza_bonus_text
    // handles.
    out[0] = w.lv_param[4];
    out[1] = w.lv_param[1];
    out[2] = w.lv_param[0];
    out[3] = w.lv_param[2];
}

// Appends to out, which must already be terminated, and returns how many values were nonzero.
// Values 10, 0, 20, 0 give the first and third label with a separator between them, and the result
// 2.
int bonus_parts(const waza_rec& w, char* out, size_t cap)
{
    static const char* const label[4] = {"テンパイが＋", "リーチ１発が＋", "ツモアガリが＋", "裏ドラが＋"};
    int v[4];
    bonus_values(w, v);
    int parts = 0;
    for (int i = 0; i < 4; ++i) {
        if (!v[i])
            continue;
        if (parts)
            sj_cat(out, cap, "、");
        sj_cat(out, cap, label[i]);
        sj_num_cat(out, cap, v[i]);
        sj_cat(out, cap, "％");
        ++parts;
    }
    return parts;
}

}  // namespace

// Adds on top of what the team has, multiplied by power: value 5 at power 3 adds 15, while the
// text shows the plain 5.
void waza_bonus_add(const waza_rec& w, mjbtlteam* team, int power)
{
    if (!team)
        return;
    int v[4];
    bonus_values(w, v);
    team->bonus_tenpai += v[0] * power;
    team->bonus_ippatsu += v[1] * power;
    team->bonus_tsumo += v[2] * power;
    team->luck[4] += v[3] * power;  // the ura bonus word
}

int waza_bonus_text(const waza_rec* w, char* out, size_t cap, mjbtlteam* team, seat_rec* seat, int power,
                    int no_dora)
{
    if (!out || cap == 0)
        return 0;
    out[0] = 0;
    if (!w)
        return 0;
    int parts = bonus_parts(*w, out, cap);
    const int d = no_dora == 1 ? 0 : w->lv_param[3];
    const bool hidden = ru3_sys_cur && dora_hide_get();
    if (hidden || d == 0) {
        // With nothing to tell, the function ends before the bonus step, so bonus_state keeps its
        // value.
        if (!parts)
            return 0;
        sj_cat(out, cap, "された！！");
    } else {
        if (parts)
            sj_cat(out, cap, "、");
        sj_cat(out, cap, "ドラ山が");
        sj_num_cat(out, cap, d);
        sj_cat(out, cap, "枚めくれた！！");
        ++parts;
    }
    if (g_waza_eng.bonus_state != 0)
        return parts;
    waza_bonus_add(*w, team, power);
    // The state changes even for a null team, for which nothing was added.
    g_waza_eng.bonus_state = 2;
    if (team)
        act_jk(team, seat);
    return parts;
}

// The result tells what was written: 0 nothing, 1 only the bonus part, 2 only the effect on the
// target, 3 both.
int waza_cut_text(const waza_rec* w, const btl_member* target, char* out, size_t cap)
{
    if (!out || cap == 0)
        return 0;
    out[0] = 0;
    if (!w)
        return 0;
    const bool bonus = bonus_parts(*w, out, cap) > 0;
    if (bonus)
        sj_cat(out, cap, "された！！CR");
    const int b = bonus ? 3 : 2;
    const char* name = target ? target->name : "";
    const int cg = w->lv_param[14], sp = w->lv_param[15], dmg = w->lv_param[17];
    const int stop = w->lv_param[8], poison = w->lv_param[9];
    // With this parameter set, the cuts are listed first and share one closing phrase, which may
    // continue into the stop or poison text. Otherwise each cut below becomes a finished sentence,
    // and stop and poison are not mentioned.
    if (w->lv_param[11]) {
        if (cg) {
            sj_cat(out, cap, name);
            sj_cat(out, cap, "のＣゲージを");
            sj_num_cat(out, cap, cg);
            sj_cat(out, cap, "％");
        }
        if (sp) {
            sj_cat(out, cap, name);
            sj_cat(out, cap, "のＳＰを");
            sj_num_cat(out, cap, sp);
            sj_cat(out, cap, "％");
        }
        if (dmg) {
            sj_cat(out, cap, name);
            sj_cat(out, cap, "のＳＰを");
            sj_num_cat(out, cap, dmg);
        }
        if (!cg && !sp && !dmg) {
            if (stop || poison) {
                sj_cat(out, cap, name);
                sj_cat(out, cap, "を");
                // Stop takes precedence: stop 2 with poison 3 writes 2 and the stop ending.
                sj_num_cat(out, cap, stop ? stop : poison);
                sj_cat(out, cap, stop ? "回ツモる間、行動を停止させた！！" : "回ツモる間、毒の状態にさせた！！");
                return b;
            }
            return bonus ? 1 : 0;
        }
        if (stop || poison) {
            sj_cat(out, cap, "削り、");
            sj_num_cat(out, cap, stop ? stop : poison);
            sj_cat(out, cap, stop ? "回ツモる間、行動を停止させた！！" : "回ツモる間、毒の状態にさせた！！");
        } else {
            sj_cat(out, cap, "削った！！");
        }
        return b;
    }
    bool any = false;
    if (cg) {
        sj_cat(out, cap, name);
        sj_cat(out, cap, "のＣゲージを");
        sj_num_cat(out, cap, cg);
        sj_cat(out, cap, "％削った！！");
        any = true;
    }
    if (sp) {
        sj_cat(out, cap, name);
        sj_cat(out, cap, "のＳＰを");
        sj_num_cat(out, cap, sp);
        sj_cat(out, cap, "％削った！！");
        any = true;
    }
    if (dmg) {
        sj_cat(out, cap, name);
        sj_cat(out, cap, "のＳＰを");
        sj_num_cat(out, cap, dmg);
        sj_cat(out, cap, "削った！！");
        any = true;
    }
    return any ? b : bonus ? 1 : 0;
}
