// The seal tables.
#include "camp/camp_sirei_tbl.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Holds the fixed data for seals 0..138 and answers lookups by id, slot or group. Names are joined
// once, on the first lookup, from a low block, four suit families sharing one set of texts, and a
// high block. The group lists are built the same way and take their suit seals from the slot rows,
// so a change to a slot row can alter a group. Prices go in two steps, from id to class and from
// class to price. Nothing changes once built, so the pointers handed out stay valid while the
// program runs.
const char* const NAMES_LOW[27] = {
    "未装備",
    "初期ＮＰ＋３０",
    "初期ＮＰ＋２００",
    "ツモＮＰ＋１",
    "ツモＮＰ＋５",
    "自身の毒耐性＋４０％",
    "自身のやけど耐性＋４０％",
    "自身の呪い耐性＋４０％",
    "自身のスタン耐性＋４０％",
    "自身の魅了耐性＋４０％",
    "自身の即死耐性＋４０％",
    "自身のスキル封印耐性＋４０％",
    "自身の宝具封印耐性＋４０％",
    "自身の弱体耐性＋４０％",
    "自身のＮＰ獲得量ダウン耐性＋４０％",
    "自身のＮＰ削除耐性＋４０％",
    "自身への毒を無効",
    "自身へのやけどを無効",
    "自身への呪いを無効",
    "自身へのスタンを無効",
    "自身への魅了を無効",
    "自身への即死を無効",
    "自身へのスキル封印を無効",
    "自身への宝具封印を無効",
    "自身への弱体を無効",
    "自身へのＮＰ獲得量ダウンを無効",
    "自身へのＮＰ削除を無効",
};

// One suit family: the same 21 texts with the suit's name at %s.
const char* const FAMILY[21] = {
    "捨て牌が%sの数分ＮＰ獲得量１０％増加",
    "手牌の%sの数分ＮＰ獲得量１０％増加",
    "%sを捨てるとＮＰを５増やす",
    "%sを捨てるとスターを５増やす",
    "%sを捨てると敵のスターが１０減少",
    "%sを捨てると１０００点回復",
    "%sを捨てると自分の青カード＋１",
    "%sを捨てると自分の赤カード＋１",
    "%sを捨てると自分の緑カード＋１",
    "%sを捨てると自分のスキルのチャージタイム－１",
    "%sを捨てると自身の毒が回復する",
    "%sを捨てると自身のやけどが回復する",
    "%sを捨てると自身の呪いが回復する",
    "%sを捨てると自身のスタンが回復する",
    "%sを捨てると自身の魅了が回復する",
    "%sを捨てると自身の即死が回復する",
    "%sを捨てると自身のスキル封印が回復する",
    "%sを捨てると自身の宝具封印が回復する",
    "%sを捨てると自身の弱体効果が１つ回復する",
    "%sを捨てると自身のＮＰ獲得量ダウンが回復する",
    "%sを捨てると自身のＮＰ削除が回復する",
};
// Suit s owns the ids 27 + 21 * s to 47 + 21 * s, so this order must match that of CAND0..CAND3.
const char* const SUITS[4] = {"萬子牌", "索子牌", "筒子牌", "字牌"};
// The families fill 27..110, since 27 + 4 * 21 = 111. One more text in FAMILY would shift the
// later suits and the high block, and the literal ids in the tables below would then name other
// seals.
constexpr int FAMILY_FIRST = 27, FAMILY_SIZE = 21, HIGH_FIRST = 111;

const char* const NAMES_HIGH[28] = {
    "自身のカードの枚数分テンパイアップ",
    "自身のカードの枚数分ＮＰ獲得量増加",
    "自身のカードスキル使用時にチャージタイム－１",
    "自身のカードスキル使用時にＮＰを１０増やす",
    "自身のカードスキル使用時に自身の弱体効果１つ回復",
    "自身のスキルの基本のチャージタイム－１",
    "スキル／宝具のスター獲得量２倍",
    "スキル／宝具の〇〇付与成功率２０アップ",
    "スキル／宝具の効果時間＋１",
    "スキル使用時に自身にＮＰ＋２０",
    "スキル使用時に自身の弱体効果１つ回復",
    "スキル使用時にテンパイアップ",
    "スキル使用時に敵の翻ガード／点数ガードを１つ破壊",
    "宝具使用時に自身にＮＰリチャージ＋５０",
    "宝具使用時に自身に配牌破壊６枚ガードを付与",
    "宝具使用時に自身に無敵貫通を付与",
    "宝具使用時に自身の弱体効果全回復",
    "宝具使用時に味方にツモ切り無効１ターン",
    "宝具使用時に味方全体の弱体効果１つ回復",
    "宝具使用時に味方全体のＮＰを３０増やす",
    "宝具使用時に敵全体のＮＰ削除",
    "宝具使用時に敵の翻ガード／点数ガードを全て破壊",
    "宝具使用時に敵の配牌破壊ガードを破壊する",
    "宝具使用時に敵のテンパイダウン",
    "自身の行動不能耐性＋４０％",
    "自身の行動不能を無効",
    "自身の残りカード枚数分ツモ切りガード２％増加",
    "捨て牌の数分ツモ切りガード４％増加",
};

struct name_table {
    std::string name[SEAL_COUNT];
    name_table()
    {
        for (int i = 0; i < FAMILY_FIRST; ++i)
            name[i] = NAMES_LOW[i];
        for (int s = 0; s < 4; ++s)
            for (int o = 0; o < FAMILY_SIZE; ++o) {
                char buf[128];
                // Puts the suit's name in place of %s; the size argument cuts a longer text to fit
                // the buffer.
                std::snprintf(buf, sizeof buf, FAMILY[o], SUITS[s]);
                // For s = 2 and o = 18 the id is 27 + 42 + 18 = 87.
                name[FAMILY_FIRST + FAMILY_SIZE * s + o] = buf;
            }
        for (int i = HIGH_FIRST; i < SEAL_COUNT; ++i)
            name[i] = NAMES_HIGH[i - HIGH_FIRST];
    }
};
const name_table& names()
{
    // Built on the first call, once even with several threads, and kept so that c_str() pointers
    // into it stay good.
    static const name_table t;
    return t;
}

// The common tail of slots 0..3, after each suit's first 20 seals.
#define SEAL_TAIL 1, 3, 5, 6, 7, 8, 9, 135, 10, 11, 12, 14, 15
// A suit row lists offsets 2..19 first and offsets 0 and 1 after them. group_table relies on that
// split. Offset 20, here id 47, is not offered.
const int CAND0[] = {29, 30, 31, 32, 34, 35, 33, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 27, 28, SEAL_TAIL};
const int CAND1[] = {50, 51, 52, 53, 55, 56, 54, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 48, 49, SEAL_TAIL};
const int CAND2[] = {71, 72, 73, 74, 76, 77, 75, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 69, 70, SEAL_TAIL};
const int CAND3[] = {92, 93, 94, 95, 97, 98, 96, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 90, 91,
                     SEAL_TAIL};
#undef SEAL_TAIL
const int CAND4[] = {117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133,
                     134, 116, 111, 112, 113, 114, 115, 137, 138, 2,   4,   16,  17,  18,  19,  20,  21,
                     136, 22,  23,  25,  26};
struct row_ref {
    const int* ids;
    int n;
};
// The counts come from the arrays, so a row can grow or shrink without a second edit.
const row_ref CANDS[SEAL_SLOTS] = {{CAND0, int(std::size(CAND0))},
                                   {CAND1, int(std::size(CAND1))},
                                   {CAND2, int(std::size(CAND2))},
                                   {CAND3, int(std::size(CAND3))},
                                   {CAND4, int(std::size(CAND4))}};

// Collects the four id lists, with n[g] as both the count and the next free place. The longest,
// group 0, takes 4 * 18 = 72 of the 80 places; nothing checks the limit while filling.
struct group_table {
    int ids[SEAL_GROUPS][80];
    int n[SEAL_GROUPS] = {};
    group_table()
    {
        // The first 18 entries are the suit's offsets 2..19; offsets 0 and 1 go to group 3
        // instead.
        for (int s = 0; s < 4; ++s)
            for (int k = 0; k < 18; ++k)
                ids[0][n[0]++] = CANDS[s].ids[k];
        for (int id = 117; id <= 123; ++id)
            ids[1][n[1]++] = id;
        // These three texts name both skill and treasure (スキル／宝具), so they stand in groups 1 and
        // 2. sirusi_group_get answers 1 for them, as it searches upwards.
        for (int id : {117, 118, 119})
            ids[2][n[2]++] = id;
        for (int id = 124; id <= 134; ++id)
            ids[2][n[2]++] = id;
        const int g3[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  135, 10,  11,  12,  14,  15,  16,  17,  18,  19, 20, 136,
                          21, 22, 23, 25, 26, 27, 28, 48, 49, 69,  70,  90,  91,  111, 112, 113, 114, 115, 116, 137, 138};
        for (int id : g3)
            ids[3][n[3]++] = id;
    }
};
const group_table& groups()
{
    static const group_table t;
    return t;
}

const seal_price PRICES[20] = {{0, 0},     {0, 200},    {0, 600},    {200, 0},    {200, 0},
                               {200, 0},   {500, 0},    {300, 0},    {1000, 0},   {0, 0},
                               {0, 0},     {300, 3000}, {1000, 5000}, {300, 2000}, {300, 2000},
                               {300, 2000}, {300, 2000}, {500, 2000}, {2000, 5000}, {4000, 8000}};

}  // namespace

const char* seal_name(int id)
{
    return id >= 0 && id < SEAL_COUNT ? names().name[id].c_str() : "";
}

// Counts bytes of the encoded text, not characters, so a full-width character adds more than one.
int seal_name_bytes(int id)
{
    return id >= 0 && id < SEAL_COUNT ? int(names().name[id].size()) : 0;
}

// Hands out a pointer into static data that the caller must not free. ids is written on both paths
// and must not be null.
int seal_cand_row(int slot, const int** ids)
{
    if (slot < 0 || slot >= SEAL_SLOTS) {
        *ids = nullptr;
        return 0;
    }
    *ids = CANDS[slot].ids;
    return CANDS[slot].n;
}

int seal_group_row(int g, const int** ids)
{
    if (g < 0 || g >= SEAL_GROUPS) {
        *ids = nullptr;
        return 0;
    }
    *ids = groups().ids[g];
    return groups().n[g];
}

// Searches the group's list from the start. A group outside 0..3 gives a count of 0, so the loop
// is skipped and the answer is -1.
int sirusi_group_chk(int id, int g)
{
    const int* ids = nullptr;
    const int n = seal_group_row(g, &ids);
    for (int i = 0; i < n; ++i)
        if (ids[i] == id)
            return g;
    return -1;
}

// Tries the groups in rising order, so the lowest wins for a seal listed twice. Seals such as 13,
// 24 and 47 are in no list and give 4.
int sirusi_group_get(int id)
{
    for (int g = 0; g < SEAL_GROUPS; ++g)
        if (sirusi_group_chk(id, g) >= 0)
            return g;
    return SEAL_GROUPS;
}

// Sorts the id through range tests whose order matters, since later tests rely on earlier ones
// having taken their ids.
int seal_price_class(int id)
{
    if (id < 0 || id >= SEAL_COUNT)
        return -1;
    if (id == 0)
        return 0;
    if (id == 1 || id == 3)
        return 1;
    if (id == 2 || id == 4)
        return 11;
    if ((id >= 5 && id <= 15) || id == 135)
        return 2;
    if ((id >= 16 && id <= 26) || id == 136)
        return 12;
    if (id >= FAMILY_FIRST && id < HIGH_FIRST) {
        // Must come before the offset rule: 87 has offset 18, which would give class 7.
        if (id == 87)
            return 8;
        // The suit drops out here, so a text costs the same in the other suits: 46 and 67 both
        // have offset 19 and get class 7.
        const int o = (id - FAMILY_FIRST) % FAMILY_SIZE;
        return o <= 1 ? 3 : o <= 5 ? 4 : o <= 8 ? 5 : o == 9 ? 6 : 7;
    }
    if (id == 111 || id == 112 || id == 137 || id == 138)
        return 13;
    if (id >= 113 && id <= 116)
        return 14 + (id - 113);
    // Only 117..123 can still satisfy this, as the lower ids have returned above.
    if (id <= 123)
        return 18;
    return 19;  // 124..134
}

seal_price seal_price_get(int id)
{
    const int c = seal_price_class(id);
    return c < 0 ? seal_price{0, 0} : PRICES[c];
}
