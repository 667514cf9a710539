// The hand-valuation driver behind the mjhand tool and its tests.
#include "tools/lib/mjhand_eval.h"

#include "cp932.h"
#include "mahjong/agari.h"
#include "mahjong/naki.h"
#include "mahjong/ten.h"
#include "mahjong/tumo.h"
#include "mahjong/yaku.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// One parsed tile. `kind` runs 1..34: 1..9 for m, 10..18 for s, 19..27 for p and 28..34 for z, so
// tiles of one suit are adjacent and a run is three consecutive kinds.
struct Tile {
    int kind;
    char mark;  // '-', '=', '+' or 0
};

// Parses a run of the notation: suit letters followed by digits, with marks.
// Red fives are refused.
bool parse_tiles(const std::string& text, std::vector<Tile>& out, std::string& error, bool allow_red)
{
    // -1 means no suit letter has been read yet. A letter stays in force until the next one, so
    // "m123s4" reads as kinds 1, 2, 3 and 13.
    int base = -1;
    for (char c : text) {
        if (c == 'm' || c == 'p' || c == 's' || c == 'z') {
            base = c == 'm' ? 0 : c == 's' ? 9 : c == 'p' ? 18 : 27;
            continue;
        }
        if (c >= '0' && c <= '9') {
            if (base < 0)
                return error = "a digit before any suit letter", false;
            int d = c - '0';
            // Digit 0 is the red five. Where it is allowed it becomes a plain 5 of its suit; after
            // z it is refused in either case.
            if (d == 0) {
                if (!allow_red || base == 27)
                    return error = base == 27 ? "honour digit 0" : "a red five", false;
                d = 5;
            }
            if (base == 27 && d > 7)
                return error = "honour digit above 7", false;
            out.push_back({base + d, 0});
            continue;
        }
        if (c == '-' || c == '=' || c == '+') {
            if (out.empty())
                return error = "a call mark before any tile", false;
            // A mark belongs to the tile just before it, and a second mark on the same tile
            // replaces the first.
            out.back().mark = c;
            continue;
        }
        // These two characters are skipped and add no tile, so they do not count toward the hand's
        // size.
        if (c == '_' || c == '*')
            continue;
        return error = std::string("unexpected character '") + c + "'", false;
    }
    return true;
}

// Seats count upward from the winner: '+' is the next one, '=' the one opposite, and anything else
// the one before. For winner 2 that gives 3, 0 and 1.
int giver_of(int winner, char mark) { return (winner + (mark == '+' ? 1 : mark == '=' ? 2 : 3)) % 4; }

// Passing a null object through as null lets an absent "hupai" or "jicun" read as zero in `int_of`
// without a test at each use.
const json_value* member(const json_value* obj, const char* key) { return obj ? obj->get(key) : nullptr; }

// A number, or a boolean as 0/1.
int int_of(const json_value* v, int fallback = 0)
{
    if (v && v->kind == json_value::BOOL)
        return v->boolean ? 1 : 0;
    return v && v->is_number() ? static_cast<int>(v->number) : fallback;
}

}  // namespace

// Validates while it fills the table, so after a false return `t` is half built and must not be
// valued. `error` has to come in empty: the rongpai and indicator messages keep whatever text is
// already there.
bool mjhand_setup(const json_value& in, ru3_sys& t, int& winner, std::string& error)
{
    // Later steps rely on the zeroes: an unused hand slot reads as empty, and the meld count and
    // situation flags start from nothing.
    std::memset(&t, 0, sizeof t);
    const json_value* hand = in.get("shoupai");
    const json_value* param = in.get("param");
    if (!hand || !hand->is_string())
        return error = "no shoupai", false;
    if (!param || !param->is_object())
        return error = "no param", false;
    // The -1 fallback makes a missing wind fail the range test below instead of passing as east.
    const int seat_wind = int_of(param->get("menfeng"), -1);
    const int round_wind = int_of(param->get("zhuangfeng"), -1);
    if (seat_wind < 0 || seat_wind > 3 || round_wind < 0 || round_wind > 3)
        return error = "seat or round wind out of range", false;

    t.mode = MJ_LAYOUT_P4;
    t.seat_num = 4;
    t.seat_max = 4;
    // With dealer 0 and the identity seat map, record, seat and wind share one number. That is why
    // the seat wind can serve directly as the index of the winner's record.
    t.oya_no = 0;
    t.bakaze = static_cast<uint8_t>(round_wind);
    // The five indicator pairs fill positions 126..135, the end of the 136-tile wall.
    t.dead_pos = 126;
    t.tumo_max = 70;
    // A draw count and turn count from the middle of a hand; the haidi and tianhu branches below
    // move them to the end or the start.
    t.tumo_cnt = 10;
    t.naki_no = SEAT_NONE;
    for (int r = 0; r < 4; ++r) {
        seat_rec& s = t.seat[r];
        t.seki_map[r] = static_cast<uint8_t>(r);
        s.seat_id = static_cast<uint8_t>(r);
        s.seki = static_cast<uint8_t>(r);
        s.ba = static_cast<uint8_t>(r);
        s.oya = r == 0 ? 0 : 1;
        s.ten = 25000;
        s.turn_cnt = 5;
    }
    winner = seat_wind;
    t.agari_no = winner;
    seat_rec& w = t.seat[winner];

    // The hand: concealed part, then melds.
    const std::string& text = hand->text;
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits at commas. There is at least one part, and an empty part after a comma is refused
    // later as a meld of 0 tiles.
    for (;;) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (parts.size() > 5)
        return error = "more than four melds", false;
    // Melds and concealed tiles draw their copy numbers from this one count, so equal tiles get
    // the distinct copies 0..3 and a fifth tile of a kind is refused wherever it is written.
    int used[35] = {};
    auto code_of = [&](int kind, hai_code& c) {
        if (used[kind] >= 4)
            return error = "more than four tiles of a kind", false;
        c = hai_make(kind, used[kind]++);
        return true;
    };
    std::vector<Tile> concealed;
    if (!parse_tiles(parts[0], concealed, error, false))
        return false;
    const json_value* ron_tile = in.get("rongpai");
    std::vector<Tile> ron;
    // A JSON null counts as no ron tile, which makes the hand a self-draw.
    if (ron_tile && ron_tile->kind != json_value::NUL) {
        if (!ron_tile->is_string() || !parse_tiles(ron_tile->text, ron, error, false) || ron.size() != 1)
            return error = error.empty() ? "bad rongpai" : error, false;
        // Appended last, so `concealed.back()` is the winning tile for a ron too. Without a ron
        // tile, the last concealed tile as written is taken as the drawn one.
        concealed.push_back(ron[0]);
    }
    int tiles = static_cast<int>(concealed.size());
    for (size_t m = 1; m < parts.size(); ++m) {
        std::vector<Tile> mt;
        if (!parse_tiles(parts[m], mt, error, false))
            return false;
        if (mt.size() != 3 && mt.size() != 4)
            return error = "a meld of " + std::to_string(mt.size()) + " tiles", false;
        naki_rec& n = w.naki[w.naki_cnt++];
        int mark_at = -1;
        for (size_t j = 0; j < mt.size(); ++j)
            if (mt[j].mark)
                mark_at = static_cast<int>(j);
        // Equal kinds separate a pon from a chi, and are required of a kan.
        bool same = true;
        for (const Tile& x : mt)
            same = same && x.kind == mt[0].kind;
        if (mt.size() == 3) {
            if (mark_at < 0)
                return error = "an open meld without a call mark", false;
            if (same) {
                n.type = NAKI_PON;
            } else {
                n.type = NAKI_CHI;
                std::sort(mt.begin(), mt.end(), [](const Tile& a, const Tile& b) { return a.kind < b.kind; });
                int lo = mt[0].kind;
                // A run must start at rank 7 or lower in a number suit. Kind 8 gives (8 - 1) % 9 =
                // 7 and is refused, since 8, 9, 10 would cross into the next suit; kind 16 gives 6
                // and passes.
                if (lo > 27 || (lo - 1) % 9 > 6 || mt[1].kind != lo + 1 || mt[2].kind != lo + 2)
                    return error = "a chi that is not a run", false;
            }
        } else {
            if (!same)
                return error = "a kan of different tiles", false;
            // The mark's place tells the kans apart: none is concealed, a mark on the third tile
            // ("m111-1") is an added kan, and a mark elsewhere ("m1111-") is an open one.
            n.type = mark_at < 0 ? NAKI_ANKAN : mark_at == 2 ? NAKI_KAKAN : NAKI_MINKAN;
        }
        n.count = static_cast<uint8_t>(mt.size());
        n.from = static_cast<uint8_t>(mark_at < 0 ? winner : giver_of(winner, mt[mark_at].mark));
        // An added kan is recorded as the winner's own, whatever seat its mark names.
        if (n.type == NAKI_KAKAN)
            n.from = static_cast<uint8_t>(winner);
        for (size_t j = 0; j < mt.size(); ++j)
            if (!code_of(mt[j].kind, n.tiles[j]))
                return false;
        // The marked tile is the called one. An unmarked meld can only be a concealed kan here, so
        // index 3 exists.
        n.hai = n.tiles[mark_at < 0 ? 3 : mark_at];
        // A kan counts as three as well, because its fourth tile is made up for by the replacement
        // draw: one kan and 11 concealed tiles make 14.
        tiles += 3;
    }
    // 13 tiles without a ron tile: a hand waiting to draw, its drawn-tile
    // slot left empty.
    const bool waiting = tiles == 13 && ron.empty();
    // The ron tile is already in the count, so 13 tiles including one are refused.
    if (tiles != 14 && !waiting)
        return error = "not a hand of 14 tiles (" + std::to_string(tiles) + ")", false;
    // Concealed tiles in order, the winning tile last.
    std::vector<Tile> rest(concealed.begin(), concealed.end() - (waiting ? 0 : 1));
    // The winning tile is kept out of the sort, because its place at the end is what marks it. A
    // waiting hand has none and is sorted whole.
    std::sort(rest.begin(), rest.end(), [](const Tile& a, const Tile& b) { return a.kind < b.kind; });
    if (!waiting)
        rest.push_back(concealed.back());
    for (size_t i = 0; i < rest.size(); ++i)
        if (!code_of(rest[i].kind, w.hai[i]))
            return false;

    // Situation.
    const json_value* hupai = param->get("hupai");
    const int lizhi = int_of(member(hupai, "lizhi"));
    const bool yifa = int_of(member(hupai, "yifa")) != 0;
    const int haidi = int_of(member(hupai, "haidi"));
    const int tianhu = int_of(member(hupai, "tianhu"));
    const bool chankan = int_of(member(hupai, "qianggang")) != 0;
    w.first_turn = 0;
    if (lizhi) {
        w.riti = 1;
        w.riti_cnt = 1;
        // A `lizhi` of 2 is a riichi on the first turn. The turn count then lies one turn after
        // the riichi for ippatsu and three otherwise: plain riichi gives 2 and then 3 or 5.
        w.riti_turn = lizhi == 2 ? 0 : 2;
        w.w_riti_ok = lizhi == 2;
        w.turn_cnt = static_cast<uint8_t>(w.riti_turn + (yifa ? 1 : 3));
        w.ippatsu = yifa;
    }
    w.rinshan = int_of(member(hupai, "lingshang")) != 0;
    w.tyankan = chankan;
    if (ron.empty()) {
        w.tumo = 1;
    } else {
        w.ron = 1;
        // An unmarked ron tile is taken to come from the seat before the winner.
        int giver = giver_of(winner, ron[0].mark ? ron[0].mark : '-');
        if (chankan) {
            t.turn = static_cast<uint8_t>(giver);
        } else {
            // The log's single discard carries the same code as the winning tile. A robbed kan
            // takes the other branch and leaves the log empty, as its tile was not discarded.
            t.sute_log[0] = {w.hai[rest.size() - 1], SUTE_NORMAL, static_cast<uint8_t>(giver), 0};
            t.sute_cnt = 1;
            t.turn = static_cast<uint8_t>(giver);
        }
    }
    // Bringing the draw count to its maximum makes this the last tile.
    if (haidi)
        t.tumo_cnt = t.tumo_max;
    // Comes after the riichi block so that its turn count of 0 replaces the one set there.
    if (tianhu) {
        w.first_turn = 1;
        w.turn_cnt = 0;
    }

    // Indicators.
    const json_value* dora = param->get("baopai");
    const json_value* ura = param->get("fubaopai");
    auto put_indicators = [&](const json_value* list, int offset) {
        if (!list || !list->is_array())
            return true;
        if (list->items.size() > 5)
            return error = "more than five indicators", false;
        for (size_t k = 0; k < list->items.size(); ++k) {
            std::vector<Tile> one;
            if (!list->items[k].is_string() || !parse_tiles(list->items[k].text, one, error, true) || one.size() != 1)
                return error = error.empty() ? "bad indicator" : error, false;
            // Indicator k lies at 126 + 2k with its ura one further: the third ura is at 126 + 4 +
            // 1 = 131. Indicators are not added to `used`.
            t.yama[(t.dead_pos + 2 * static_cast<int>(k) + offset) % 136] =
                {hai_make(one[0].kind, 0), YAMA_TAKEN, YAMA_OWNER_WALL, 0};
        }
        return true;
    };
    if (!put_indicators(dora, 0) || !put_indicators(ura, 1))
        return false;
    // Only the dora list sets the number of indicators; the length of the ura list does not change
    // it.
    t.dora_cnt = dora && dora->is_array() ? static_cast<int>(dora->items.size()) : 0;
    const json_value* sticks = param->get("jicun");
    t.honba = static_cast<uint8_t>(int_of(member(sticks, "changbang")));
    t.riti_bou = static_cast<uint8_t>(int_of(member(sticks, "lizhibang")));
    return true;
}

// Works on the table in `ru3_sys_cur`, which the caller must have pointed at the prepared state.
// The best arrangement has to be chosen before the payment, and the payment made before the
// transfers are read.
bool mjhand_score(int winner, mjhand_result& out)
{
    seat_rec* w = &ru3_sys_cur->seat[winner & 3];
    out.ok = false;
    if (!agari_best(w)) {
        // The shape tests run again only after a failure, to tell a complete shape without yaku
        // from a hand that is not complete.
        out.error = agarichk_kokusi(w) || agarichk_7toitu(w) || agarichk_normal(w) ? "no yaku" : "not a winning hand";
        return false;
    }
    agari_ten_pay();
    const agari_rec& r = w->agari_sel;
    out.ok = true;
    out.yakuman = r.yakuman;
    out.han = r.yakuman ? 0 : r.han_code;
    out.fu = r.fu;
    for (int p = 0; p < 4; ++p) {
        // Read through the seat map, so the index is the seat and not the record. The winner's
        // entry still includes counters and sticks, which are taken off below: 10000 with honba 1
        // and two sticks leaves 7700.
        const seat_rec& s = ru3_sys_cur->seat[ru3_sys_cur->seki_map[p]];
        out.transfers[p] = s.ten_new - s.ten_old;
    }
    // What the payers give for the hand itself (a tsumo's rounded shares
    // included), without the counters and the sticks on the table.
    out.points = out.transfers[w->seki & 3] - 300 * ru3_sys_cur->honba - 1000 * ru3_sys_cur->riti_bou;
    out.yaku_cnt = r.yaku_cnt;
    std::memcpy(out.yaku, r.yaku, sizeof out.yaku);
    return true;
}

bool mjhand_setup_text(const std::string& text, ru3_sys& table, int& winner, std::string& error)
{
    json_value v;
    if (!json_parse(text, v, error)) {
        error = "bad JSON: " + error;
        return false;
    }
    // `in` points into `v`, so it is usable only while `v` lives; the setup copies what it needs
    // into the table.
    const json_value* in = v.get("in") ? v.get("in") : &v;
    if (!in->is_object()) {
        error = "not a JSON object";
        return false;
    }
    return mjhand_setup(*in, table, winner, error);
}

int mjhand_best_points(const std::string& text, std::string& error)
{
    // The table is static and shared between calls, so two calls must not overlap.
    static ru3_sys table;
    int winner = 0;
    if (!mjhand_setup_text(text, table, winner, error))
        return -1;
    // The current table is swapped for the valuation and put back after it. A failed setup returns
    // earlier and leaves the pointer untouched.
    ru3_sys* saved = ru3_sys_cur;
    ru3_sys_cur = &table;
    const int p = agari_best(&table.seat[winner]) ? table.seat[winner].agari_sel.points : 0;
    ru3_sys_cur = saved;
    return p;
}

mjhand_result mjhand_value_text(const std::string& line)
{
    mjhand_result r;
    static ru3_sys table;
    int winner = 0;
    if (!mjhand_setup_text(line, table, winner, r.error))
        return r;
    ru3_sys* saved = ru3_sys_cur;
    ru3_sys_cur = &table;
    // The return value can be dropped, since a failure has already set `ok` and `error` in `r`.
    mjhand_score(winner, r);
    ru3_sys_cur = saved;
    return r;
}

std::string mjhand_format(const mjhand_result& r)
{
    std::string out;
    if (!r.ok) {
        out = "{\"error\":";
        json_put_string(out, r.error);
        out += "}";
        return out;
    }
    out = "{\"han\":" + std::to_string(r.han) + ",\"fu\":" + std::to_string(r.fu) +
          ",\"yakuman\":" + std::to_string(r.yakuman) + ",\"points\":" + std::to_string(r.points) + ",\"transfers\":[";
    for (int p = 0; p < 4; ++p) {
        if (p)
            out += ',';
        out += std::to_string(r.transfers[p]);
    }
    out += "],\"yaku\":[";
    for (int i = 0; i < r.yaku_cnt; ++i) {
        const yaku_ent& y = r.yaku[i];
        out += i ? ",{\"id\":" : "{\"id\":";
        out += std::to_string(y.id) + ",\"han\":" + std::to_string(y.fan) + ",\"name\":";
        // An id outside the name table gives an empty name instead of an out-of-range read. The
        // names are stored in CP932 and need converting, because the JSON line is UTF-8.
        const char* name = y.id >= 0 && y.id < YAKU_COUNT ? yaku_name_tbl[y.id] : "";
        json_put_string(out, cp932_to_utf8(name));
        out += "}";
    }
    out += "]}";
    return out;
}
