// Waits of a 13-tile hand through the game's own routines, for the mjhand tool.
#include "tools/lib/mjhand_waits.h"

#include "mahjong/mati_ten.h"
#include "mahjong/tumo.h"
#include "tools/lib/mjhand_eval.h"

namespace {

// The hand object: the line itself or its "in" member.
const json_value* hand_object(const json_value& v) { return v.get("in") ? v.get("in") : &v; }

}  // namespace

std::string mjhand_tile_name(int kind)
{
    if (kind < 1 || kind > HAI_KIND_MAX)
        return "";
    const int suit = hai_suit[kind];
    const char letter = suit == SUIT_MAN ? 'm' : suit == SUIT_SOU ? 's' : suit == SUIT_PIN ? 'p' : 'z';
    // Honours count from HAI_TON, so the first of them becomes z1; kind 12 in a number suit gives
    // s3.
    const int digit = suit == SUIT_JI ? kind - HAI_TON + 1 : hai_num[kind];
    return std::string(1, letter) + static_cast<char>('0' + digit);
}

mjhand_waits_result mjhand_waits(const json_value& in)
{
    mjhand_waits_result r;
    static ru3_sys table;
    int winner = 0;
    if (!mjhand_setup(in, table, winner, r.error))
        return r;
    seat_rec* w = &table.seat[winner & 3];
    // The setup leaves this slot empty for a 13-tile hand only, so a tile here means a complete
    // 14-tile hand was given.
    if (w->hai[tumo_slot(w)]) {
        r.error = "not a hand of 13 tiles";
        return r;
    }
    ru3_sys* saved = ru3_sys_cur;
    // The private table is current just for the `mati_ten_get` call; the caller's pointer is put
    // back right after.
    ru3_sys_cur = &table;
    uint32_t points[MATI_TABLE];
    mati_ten_get(w, points);
    ru3_sys_cur = saved;
    // Kinds worth 0 points are left out, and the rest come in ascending order. At most 34 can be
    // added, the length of `waits`.
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        if (points[k])
            r.waits[r.count++] = {k, static_cast<int>(points[k])};
    r.ok = true;
    return r;
}

std::string mjhand_waits_format(const mjhand_waits_result& r)
{
    std::string out;
    if (!r.ok) {
        out = "{\"error\":";
        json_put_string(out, r.error);
        return out + "}";
    }
    out = "{\"waits\":[";
    for (int i = 0; i < r.count; ++i) {
        out += i ? ",{\"tile\":\"" : "{\"tile\":\"";
        out += mjhand_tile_name(r.waits[i].kind) + "\",\"points\":" + std::to_string(r.waits[i].points) + "}";
    }
    return out + "]}";
}

std::string mjhand_answer(const std::string& line)
{
    json_value v;
    std::string error;
    // Any failure here, bad JSON included, falls through to the valuation, which parses the line
    // again and supplies either the value or the error text.
    if (json_parse(line, v, error) && hand_object(v)->is_object()) {
        mjhand_waits_result w = mjhand_waits(*hand_object(v));
        if (w.ok)
            return mjhand_waits_format(w);
    }
    return mjhand_format(mjhand_value_text(line));
}
