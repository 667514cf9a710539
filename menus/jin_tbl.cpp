// The formation tables.
#include "menus/jin_tbl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "flow/party_rec.h"
#include "menus/menu_common.h"

namespace {

// Keeps a constant table indexed by formation id and answers lookups on it. The row, name and
// description getters check the id themselves and fall back to zero entries or empty strings, so a
// caller needs no range check of its own. Separate lists name the ids a party of two, three or
// four may pick, and jin_default tests a stored choice against those same lists. jin_desc_line
// joins name and description and leaves it to sjis_fit to find a split that does not cut a
// two-byte character.
struct jin_def {
    const char* name;
    const char* desc;
    jin_ent ent[JIN_ENTRIES];
};

// Expands to two initialisers, the name and the description, so a row that uses it supplies just
// its places after it. REN works the same way.
#define DUMMY "だみー", "だみー"
#define REN "連陣　", "特に良くも悪くもない普通の陣形"

// A row's position is its id; the index comments are labels, so inserting or moving a row shifts
// the ids behind it. Places left out are zero-filled and therefore read as doll 0 at (0, 0).
const jin_def tbl[JIN_COUNT] = {
    /* 0 */ {"なし", "x", {}},
    /* 1 */ {REN, {{69, 25, 0}}},
    /* 2 */ {DUMMY, {}},
    /* 3 */ {DUMMY, {}},
    /* 4 */ {REN, {{39, 25, 0}, {95, 25, 1}}},
    /* 5 */ {"突撃陣", "裏ドラが乗りやすくなる", {{39, 25, 0}, {79, 1, 1}}},
    /* 6 */ {"雀鬼陣", "特機　主人公：テンパイ　Ａ：１発の数値が１．５倍", {{39, 25, 1}, {95, 25, 0}}},
    /* 7 */ {DUMMY, {}},
    /* 8 */ {DUMMY, {}},
    /* 9 */ {REN, {{23, 25, 0}, {71, 25, 1}, {119, 25, 2}}},
    /* 10 */
    {"破砕陣", "特機　主人公：ＳＰ回復　Ａ：チャージ力１．５倍　Ｂ：消費ＳＰ８０％", {{71, 25, 1}, {31, 13, 0}, {111, 1, 2}}},
    /* 11 */ {"突撃陣", "裏ドラがのりやすくなる", {{31, 25, 0}, {111, 13, 2}, {71, 1, 1}}},
    /* 12 */
    {"雀鬼陣", "特機　主人公：テンパイ　Ａ：１発　Ｂ：ハイパイの数値が１．５倍", {{31, 25, 1}, {111, 13, 0}, {71, 1, 2}}},
    /* 13 */ {DUMMY, {{23, 25, 1}, {71, 25, 0}, {119, 25, 2}}},
    /* 14 */ {DUMMY, {{23, 25, 1}, {71, 25, 2}, {119, 25, 0}}},
    /* 15 */ {DUMMY, {}},
    /* 16 */ {REN, {{2, 25, 0}, {46, 25, 1}, {90, 25, 2}, {134, 25, 3}}},
    /* 17 */
    {"雀鬼陣", "特機　主人公：テンパイ　Ａ：１発　Ｂ：ハイパイ　Ｃ：ツモアガリの数値が１．５倍",
     {{23, 25, 1}, {56, 13, 2}, {119, 13, 0}, {88, 1, 3}}},
    /* 18 */
    {"破砕陣", "特機　主人公：ＳＰ回復　Ａ：チャージ力１．５倍　Ｂ：消費ＳＰ８０％　Ｃ：ＳＰ１．５倍",
     {{55, 25, 1}, {23, 13, 0}, {87, 13, 2}, {119, 1, 3}}},
    /* 19 */ {"突撃陣", "裏ドラがのりやすくなる", {{23, 25, 0}, {87, 25, 2}, {55, 1, 1}, {119, 1, 3}}},
    /* 20 */
    {"王陣　", "主人公のＳＰ回復、消費ＳＰ８０％、Ｃゲージ消費８０％になる代わりに、仲間の能力が全て半減する",
     {{15, 25, 1}, {79, 13, 0}, {127, 13, 3}, {47, 1, 2}}},
    /* 21 */
    {"疾風陣", "麻雀能力を半減し、全員のチャージ力を１．５倍にする", {{55, 25, 1}, {23, 13, 0}, {111, 25, 3}, {79, 1, 2}}},
    /* 22 */ {"東場陣", "東場につよくなり、南場によわくなる", {{5, 1, 0}, {46, 9, 1}, {92, 17, 2}, {134, 25, 3}}},
    /* 23 */
    {"背水陣", "相手の方が得点が大きいときや捨て牌が多い時、あるいは南場になると麻雀能力が向上する",
     {{5, 25, 0}, {46, 17, 1}, {91, 9, 2}, {134, 1, 3}}},
    /* 24 */ {"ｘ", "x", {{87, 25, 2}, {23, 13, 1}, {63, 13, 0}, {119, 1, 3}}},
    /* 25 */ {"魔陣　", "麻雀能力を半減し、全員のＳＰの消費を８０％にする", {{87, 25, 2}, {23, 13, 0}, {63, 13, 1}, {119, 1, 3}}},
    /* 26 */ {"ＳＰ陣", "ＳＰが毎局回復する。チャージ力が半減する", {{55, 25, 2}, {23, 13, 1}, {111, 13, 0}, {79, 1, 3}}},
    /* 27 */ {"ｘ", "x", {{5, 25, 1}, {46, 25, 2}, {91, 25, 3}, {134, 25, 0}}},
    /* 28 */ {DUMMY, {}},
    /* 29 */ {DUMMY, {}},
    /* 30 */ {DUMMY, {}},
    /* 31 */ {DUMMY, {}},
};

#undef DUMMY
#undef REN

const int list2[] = {4, 5, 6};
const int list3[] = {9, 10, 11, 12};
// Ids 24 and 27 have places in the table but are not offered here.
const int list4[] = {16, 17, 18, 19, 20, 21, 22, 23, 25, 26};

const jin_ent no_row[JIN_ENTRIES] = {};

}  // namespace

const jin_ent* jin_row(int id) { return id >= 0 && id < JIN_COUNT ? tbl[id].ent : no_row; }
const char* jin_name(int id) { return id >= 0 && id < JIN_COUNT ? tbl[id].name : ""; }
const char* jin_desc(int id) { return id >= 0 && id < JIN_COUNT ? tbl[id].desc : ""; }

int jin_list(int size, int* out)
{
    const int* src = size == 2 ? list2 : size == 3 ? list3 : size == 4 ? list4 : nullptr;
    // These counts repeat the array lengths by hand and must change with them. None may exceed
    // JIN_LIST_MAX, the size of the buffer jin_default passes in.
    const int n = size == 2 ? 3 : size == 3 ? 4 : size == 4 ? 10 : 0;
    for (int k = 0; k < n; ++k)
        out[k] = src[k];
    return n;
}

int jin_doll_at(int id, int doll, int* x, int* y)
{
    const jin_ent* row = jin_row(id);
    // The id test keeps an outside id from searching the all-zero row, where doll 0 would match
    // the first entry. For formation 11, doll 2 is found in entry 1 and gives (111, 13).
    for (int e = 0; e < JIN_ENTRIES && id >= 0 && id < JIN_COUNT; ++e)
        if (row[e].doll == doll) {
            *x = row[e].x;
            *y = row[e].y;
            return e;
        }
    *x = 4;
    *y = 4;
    return 4;
}

int jin_default(party_rec& row, int size)
{
    if (size < 1 || size > 4)
        return 0;
    // Only the unset sizes take their first formation: a formation the
    // player chose for another size stays. A size's word holding a formation
    // that size does not offer (an empty row is set up with formation 4 for
    // four members) counts as unset.
    static const uint32_t first[5] = {0, 1, 4, 9, 16};
    const auto unset = [&row](int n) {
        const uint32_t f = row.form[n];
        if (f == 0)
            return true;
        int ids[JIN_LIST_MAX];
        const int count = jin_list(n, ids);
        // Size 1 has no list, so its count is 0 and a nonzero value there is kept. For size 4, a
        // stored 4 is not in the list and so becomes 16.
        return count > 0 && std::find(ids, ids + count, int(f)) == ids + count;
    };
    if (unset(size))
        for (int n = 1; n <= 4; ++n)
            if (unset(n))
                row.form[n] = first[n];
    return int(row.form[size]);
}

int jin_desc_line(int id, char* out, size_t cap, int cut)
{
    if (!out || cap == 0)
        return 0;
    out[0] = 0;
    if (id < 0 || id >= JIN_COUNT)
        return 0;
    char line[512];
    std::snprintf(line, sizeof line, "%s：%s", tbl[id].name, tbl[id].desc);
    const int len = int(std::strlen(line));
    if (len <= cut) {
        std::snprintf(out, cap, "%s", line);
        return 1;
    }
    // When a two-byte character would straddle the limit, the head comes out one byte short: with
    // cut 100 and such a character starting at offset 99, head is 99 and "CR" is added.
    const int head = sjis_fit(line, cut);
    std::snprintf(out, cap, "%.*s%s　　　　%s", head, line, head < cut ? "CR" : "", line + head);
    return 2;
}
