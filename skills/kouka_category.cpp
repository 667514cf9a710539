// Type lists of the store (harmful, beneficial, draw choices, draw
// disturbances), the removal categories and the status-icon list.
#include "skills/kouka.h"

#include <cstring>

namespace {

// N is deduced from the array, so the scan covers exactly the declared length.
template <size_t N>
bool in(const int (&list)[N], int type)
{
    for (int t : list)
        if (t == type)
            return true;
    return false;
}

// The bound is written out: raising it without adding entries would leave zeros at the end, and
// type 0 would then match.
const int harmful_list[27] = {135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 171, 172, 146, 208,
                              209, 212, 3,   128, 228, 149, 150, 151, 152, 153, 154, 155, 156};
const int beneficial_list[32] = {147, 164, 165, 166, 167, 168, 169, 170, 226, 227, 213,
                                 40,  44,  41,  42,  43,  63,  64,  110, 112, 115, 1,
                                 116, 127, 130, 134, 207, 235, 145, 81,  82,  83};
const int tumo_choice_list[] = {10, 11, 16, 17, 18, 19, 21, 22, 24, 93, 94, 95, 96, 97,
                                98, 99, 100, 101, 102, 103, 104, 105, 232, 233, 234};
const int tumo_disturb_list[] = {12, 13, 14, 15, 20};

// Of these only 148 is absent from the beneficial list, so category 160, the union of both, is
// that list plus 148.
const int cat_159[] = {81, 82, 83, 145, 148};
const int cat_214[] = {210, 81};
const int cat_215[] = {211, 82, 83, 40};
const int cat_221[] = {138, 139, 140, 228, 143};
const int cat_222[] = {139, 140, 228};
const int cat_223[] = {3, 128};
const int cat_224[] = {168, 226, 169, 170, 1, 145};
const int cat_225[] = {164, 165, 166, 167, 227, 40, 44, 41, 42, 43, 63, 64, 110, 207, 235, 81, 82, 83};
const int cat_241[] = {82, 83, 40, 44, 41, 42, 43};
const int cat_243[] = {81, 235};

// Positions are the cells of the status-icon picture; the first match wins.
const int icon_list[71] = {3,   149, 150, 151, 152, 153, 154, 155, 156, 146, 128, 171, 172, 228, 135,
                           136, 137, 138, 139, 140, 141, 142, 143, 144, 208, 209, 212, 1,   110, 112,
                           115, 207, 40,  44,  41,  42,  43,  63,  64,  210, 211, 40,  63,  64,  81,
                           82,  83,  116, 127, 130, 134, 207, 235, 213, 145, 147, 148, 164, 165, 166,
                           167, 168, 169, 170, 226, 227, 58,  114, 113, 38,  35};

// The category guards: 210 protects the deal-break guards, 211 the point
// and han guards.
bool cat_guarded(const btl_member& m, int category)
{
    // Only categories 241 to 244 are held back. Others that list the same types, such as 214 and
    // 225 with 81, ignore the guards.
    if ((category == 243 || category == 244) && kouka_sum(m, KT_GUARD_A) != 0)
        return true;
    if ((category == 241 || category == 242) && kouka_sum(m, KT_GUARD_B) != 0)
        return true;
    return false;
}

// Counts types, not entries: live entries of types 135, 135 and 138 give 2 for the harmful list.
int distinct_count(const btl_member& m, bool (*member_of)(int))
{
    bool seen[256] = {};
    int count = 0;
    const int n = member_kouka_limit(m);
    for (int i = 0; i < n; ++i) {
        const kouka_rec& k = m.kouka[i];
        // member_of is tested before seen is indexed, so a stray type cannot reach outside the
        // array. The lists passed in hold nothing above 235; a listed type of 256 or more would
        // need a larger seen.
        if (kouka_live(k) && member_of(k.type) && !seen[k.type]) {
            seen[k.type] = true;
            ++count;
        }
    }
    return count;
}

}  // namespace

bool kouka_is_harmful(int type) { return in(harmful_list, type); }
bool kouka_is_beneficial(int type) { return in(beneficial_list, type); }
bool kouka_is_tumo_choice(int type) { return in(tumo_choice_list, type); }
bool kouka_is_tumo_disturb(int type) { return in(tumo_disturb_list, type); }

// An unknown category matches no type, so deleting by it removes nothing and counting gives 0.
bool kouka_cat_chk(int category, int type)
{
    switch (category) {
    // Categories sharing a line cover the same types; 239, 241 and 243 differ from their partners
    // in kouka_cat_del, which stops after one removal for them.
    case 157: case 239: case 240: return in(harmful_list, type);
    case 158: return in(beneficial_list, type);
    case 159: return in(cat_159, type);
    case 160: return in(cat_159, type) || in(beneficial_list, type);
    case 161: return type == 141;
    case 162: return type == 142;
    case 163: return type == 141 || type == 142;
    case 214: return in(cat_214, type);
    case 215: return in(cat_215, type);
    case 216: return type == 135;
    case 217: return type == 136;
    case 218: return type == 137;
    case 219: return type == 138;
    case 220: return type == 139 || type == 140;
    case 221: return in(cat_221, type);
    case 222: return in(cat_222, type);
    case 223: return in(cat_223, type);
    case 224: return in(cat_224, type);
    case 225: return in(cat_225, type);
    case 236: return type == 144;
    case 237: return type == 128;
    case 241: case 242: return in(cat_241, type);
    case 243: case 244: return in(cat_243, type);
    default: return false;
    }
}

// Returns how many entries were removed. A guarded category returns 0 and leaves the store
// untouched.
int kouka_cat_del(btl_member& m, int category)
{
    if (cat_guarded(m, category))
        return 0;
    // These categories take only the first match in store order: with harmful entries at slots 2
    // and 5, 239 clears slot 2 while 157 clears both.
    const bool just_one = category == 239 || category == 241 || category == 243;
    int removed = 0;
    const int n = member_kouka_limit(m);
    for (int i = 0; i < n; ++i) {
        if (just_one && removed > 0)
            break;
        kouka_rec& k = m.kouka[i];
        if (k.on != 1 || !kouka_cat_chk(category, k.type))
            continue;
        // Has to come before the memset, which wipes the type tested here.
        if (k.type == KT_HAI_KOTEI)
            kouka_sute_ban_clear(m);
        std::memset(&k, 0, sizeof k);
        ++removed;
    }
    // Packing waits until the loop is over, so that entries do not move while i is walking them.
    kouka_pack(m);
    return removed;
}

// Counts every matching entry, repeats of a type included, unlike the distinct counts below. It
// ignores the one-removal limit: three matches under 239 count as 3, though kouka_cat_del would
// remove one. A guarded category counts as 0, in line with what deletion would do.
int kouka_cat_count(btl_member& m, int category)
{
    if (cat_guarded(m, category))
        return 0;
    int count = 0;
    const int n = member_kouka_limit(m);
    for (int i = 0; i < n; ++i)
        if (m.kouka[i].on == 1 && kouka_cat_chk(category, m.kouka[i].type))
            ++count;
    return count;
}

int kouka_debuff_count(const btl_member& m) { return distinct_count(m, kouka_is_harmful); }
int kouka_buff_count(const btl_member& m) { return distinct_count(m, kouka_is_beneficial); }
int kouka_mental_count(const btl_member& m)
{
    return distinct_count(m, [](int t) { return in(cat_222, t); });
}
int kouka_atkdown_count(const btl_member& m)
{
    return distinct_count(m, [](int t) { return in(cat_223, t); });
}

// Returns the cell position, or -1 for a type without an icon. Types 40, 63, 64 and 207 are listed
// twice and give their earlier cell: 40 answers 32, not 41. Dropping a repeat would shift every
// later cell.
int kouka_icon_no(int type)
{
    // The bound repeats the size of icon_list, so both must change together.
    for (int i = 0; i < 71; ++i)
        if (icon_list[i] == type)
            return i;
    return -1;
}
