// The computer's discard chain and its plan handlers. The scratch lives in
// the table actor; this module owns only the plan name table.
#include "mahjong/cpu_sute.h"

#include "app/rand.h"
#include "mahjong/agari.h"
#include "mahjong/agari_quick.h"
#include "mahjong/cpu_nokori.h"
#include "mahjong/mati_ten.h"
#include "mahjong/naki.h"
#include "mahjong/rand_deck.h"
#include "mahjong/shape.h"
#include "mahjong/small_move.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"
#include "match/mjgamechr.h"
#include "platform/log.h"
#include "skills/skill_links.h"
#include "table/hand_draw.h"

#include <bit>
#include <cstring>

const char* const cpu_plan_name[CPU_PLAN_NAMES] = {
    "NORMAL", "4ANKO", "PLAN_2", "PLAN_3", "7TOITU", "PLAN_5", "PLAN_6", "KOKUSI", "PLAN_8", "PLAN_9",
    "PLAN_10", "PLAN_11", "PLAN_12", "PLAN_13", "PLAN_14", "PLAN_15", "PLAN_16", "PLAN_17", "PLAN_18",
    "PLAN_19", "PLAN_20", "NAKI_TOITOI", "PLAN_22", "PLAN_23", "PLAN_24", "NAKI_YAKUHAI", "PLAN_26", "PLAN_27",
};

namespace {

// The start of a walk over the kinds or the honours.
uint32_t walk_start() { return rand_get() & 0xFFFF; }
int kind_at(uint32_t s, int i) { return static_cast<int>((s + static_cast<uint32_t>(i)) % 35); }

bool slot_safe(const mjgamechr* a, int slot)
{
    const hai_code c = a->seat->hai[slot];
    return c && cpu_safe_kind(a, hai_kind_of(c));
}

bool choose_kind(mjgamechr* a, int kind)
{
    const int slot = cpu_first_safe_slot(a, kind);
    if (slot < 0)
        return false;
    a->sute_sel = slot;
    return true;
}

bool slot_barred(const seat_rec* s, int slot) { return s->slot_mark[slot] != 0 || sute_ban_chk(s, s->hai[slot]); }

}  // namespace

void cpu_hist(const mjgamechr* a, uint8_t hist[HAI_TABLE])
{
    std::memset(hist, 0, HAI_TABLE);
    for (int i = 0; i < 14; ++i) {
        const hai_code c = a->seat->hai[i];
        if (hai_valid(c))
            ++hist[hai_kind_of(c)];
    }
}

bool cpu_safe_kind(const mjgamechr* a, int kind)
{
    return !a->cpu.read_flag || a->cpu.ata_other[kind & 63] == 0;
}

int cpu_first_safe_slot(const mjgamechr* a, int kind)
{
    if (kind < 1 || kind > HAI_KIND_MAX || !cpu_safe_kind(a, kind))
        return -1;
    const int last = hand_last_slot(a);
    for (int i = 0; i <= last; ++i)
        if (a->seat->hai[i] && hai_kind_of(a->seat->hai[i]) == kind)
            return i;
    return -1;
}

void cpu_reset(mjgamechr* a)
{
    if (!a)
        return;
    std::memset(&a->cpu, 0, sizeof a->cpu);
    a->sute_sel = -1;
    a->chg = {-1, -1, -1};
}

// The full test of each kind the quick waits leave, with the slot's tile
// replaced by it.
static bool mati_sute_kinds(seat_rec* s, int slot, uint8_t kinds[HAI_TABLE], uint64_t waits)
{
    std::memset(kinds, 0, HAI_TABLE);
    const hai_code saved = s->hai[slot];
    bool any = false;
    for (uint64_t left = waits & AGARI_QUICK_KINDS; left; left &= left - 1) {
        const int k = std::countr_zero(left);
        s->hai[slot] = static_cast<hai_code>(k);
        if (agari_list(s) > 0) {
            kinds[k] = 1;
            any = true;
        }
    }
    if (!(waits >> HAI_KIND_MAX & 1)) {
        // As the last full test (kind 34, no arrangement) would leave it.
        small_clear(s->agari_sel);
        agari_list_cnt = 0;
    }
    s->hai[slot] = saved;
    return any;
}

bool mati_sute_chk(seat_rec* s, int slot, uint8_t kinds[HAI_TABLE])
{
    if (slot < 0 || slot >= 16) {
        std::memset(kinds, 0, HAI_TABLE);
        return false;
    }
    // Only kinds that can complete the tiles left without the slot's tile
    // need the full test; the rest make no arrangement.
    return mati_sute_kinds(s, slot, kinds, agari_quick_waits_without(s, slot));
}

void mati_sute_tbl(seat_rec* s, uint8_t table[MATI_SUTE_SIZE])
{
    std::memset(table, 0, MATI_SUTE_SIZE);
    const int last = tumo_slot(s);
    agari_quick_waits_by_kind quick;
    if (last >= 0 && quick.none(s, last < 16 ? last : 15)) {
        // As every slot's row, with no kind to test, leaves it.
        small_clear(s->agari_sel);
        agari_list_cnt = 0;
        return;
    }
    for (int slot = 0; slot <= last && slot < 16; ++slot) {
        if (mati_sute_kinds(s, slot, mati_sute_row(table, slot), quick.get(s, slot))) {
            table[1 + slot] = 1;
            table[0] = 1;
        }
    }
}

// The debug print does nothing in this program; the lines' tile names are
// only built when this is switched on for a debugging build.
constexpr bool CPU_TRACE = false;

void cpu_sute_log(const mjgamechr* a, const char* label)
{
    if (!CPU_TRACE)
        return;
    const seat_rec* s = a->seat;
    const int slot = a->sute_sel;
    DebugPrintf("%-10s %2d %s %s:%s:%s:%s:%s:%s:%s:%s:%s:%s:%s:%s:%s:%s\n", label, slot,
                slot >= 0 && slot < 16 ? hai_str(s->hai[slot]) : "", hai_str(s->hai[0]), hai_str(s->hai[1]),
                hai_str(s->hai[2]), hai_str(s->hai[3]), hai_str(s->hai[4]), hai_str(s->hai[5]), hai_str(s->hai[6]),
                hai_str(s->hai[7]), hai_str(s->hai[8]), hai_str(s->hai[9]), hai_str(s->hai[10]), hai_str(s->hai[11]),
                hai_str(s->hai[12]), hai_str(s->hai[13]));
}

void cpu_sute_tenpai(mjgamechr* a)
{
    seat_rec* s = a->seat;
    mati_sute_tbl(s, a->cpu.mati_sute);
    if (!a->cpu.mati_sute[0])
        return;
    for (int slot = 0; slot < 14; ++slot)
        if (a->cpu.mati_sute[1 + slot] && slot_safe(a, slot)) {
            a->sute_sel = slot;
            return;
        }
    if (!ritichk(s))
        return;
    tenpai_sute_flags(s);
    for (int slot = 0; slot < 14; ++slot)
        if (s->sute_ok[slot] && slot_safe(a, slot)) {
            a->sute_sel = slot;
            return;
        }
}

void cpu_sute_7toitu(mjgamechr* a)
{
    uint8_t hist[HAI_TABLE];
    cpu_hist(a, hist);
    const uint32_t st = walk_start();
    for (int i = 0; i < 35; ++i) {
        const int k = kind_at(st, i);
        if (hist[k] >= 3 && choose_kind(a, k))
            return;
    }
    for (int i = 0; i < 35; ++i) {
        const int k = kind_at(st, i);
        if (hist[k] == 1 && choose_kind(a, k))
            return;
    }
}

void cpu_sute_kokusi(mjgamechr* a)
{
    uint8_t hist[HAI_TABLE];
    cpu_hist(a, hist);
    uint32_t st = walk_start();
    for (int i = 0; i < 35; ++i) {
        const int k = kind_at(st, i);
        if (k && hai_class[k] == 0 && hist[k] && choose_kind(a, k))
            return;
    }
    for (int least = 4; least >= 2; --least) {
        st = walk_start();
        for (int i = 0; i < 35; ++i) {
            const int k = kind_at(st, i);
            if (k && hai_class[k] != 0 && hist[k] >= least && choose_kind(a, k))
                return;
        }
    }
}

void cpu_sute_4anko(mjgamechr* a)
{
    const seat_rec* s = a->seat;
    uint8_t hist[HAI_TABLE];
    cpu_hist(a, hist);
    uint8_t unseen[HAI_TABLE];
    hai_unseen_count(unseen, s, (a->team ? team_sub190_pct(*a->team) : 0) != 0 ? 1 : 0);
    uint32_t st = walk_start();
    for (int i = 0; i < 35; ++i) {
        const int k = kind_at(st, i);
        if (hist[k] == 4 && choose_kind(a, k))
            return;
    }
    // The shape's pon, closed-kan and open-kan counters count the seat's melds.
    int t = 0, p = 0;
    for (const naki_rec& n : s->naki)
        if (hai_valid(n.tiles[0]) && (n.type == NAKI_PON || n.type == NAKI_ANKAN || n.type == NAKI_MINKAN || n.type == NAKI_KAKAN))
            ++t;
    for (int k = 1; k <= HAI_KIND_MAX; ++k) {
        t += hist[k] >= 3;
        p += hist[k] == 2;
    }
    if (t == 3 && p == 2) {
        st = walk_start();
        for (int i = 0; i < 35; ++i) {
            const int k = kind_at(st, i);
            if (hist[k] == 2 && unseen[k] == 0 && choose_kind(a, k))
                return;
        }
    }
    for (int u = 0; u <= 3; ++u) {
        st = walk_start();
        for (int i = 0; i < 35; ++i) {
            const int k = kind_at(st, i);
            if (hist[k] == 1 && unseen[k] == u && choose_kind(a, k))
                return;
        }
    }
}

void cpu_sute_sel(mjgamechr* a)
{
    a->sute_sel = -1;
    seat_rec* s = a->seat;
    if (!s)
        return;
    const int last = hand_last_slot(a);
    if (s->riti) {
        a->sute_sel = last;
        cpu_sute_log(a, "riti");
        return;
    }
    atarihai(a);
    a->cpu.read_flag = (a->team ? team_sub189_pct(*a->team) : 0) != 0 || (is_vs_mode() && (a->team ? team_sub190_pct(*a->team) : 0) != 0);

    cpu_sute_tenpai(a);
    if (a->sute_sel >= 0) {
        cpu_sute_log(a, "tenpai");
        return;
    }

    shape_rec shape;
    hand_shape(s, shape);
    if (a->cpu.plan == CPU_PLAN_NORMAL) {
        if (s->kouho_cnt == 0) {
            if (shape.toitu_cnt >= 5)
                a->cpu.plan = CPU_PLAN_7TOITU;
            if (shape.yaochu_var >= 10)
                a->cpu.plan = CPU_PLAN_KOKUSI;
        }
        if (shape.anko_score >= 4)
            a->cpu.plan = CPU_PLAN_4ANKO;
    }
    if (CPU_TRACE)
        DebugPrintf("%s:%s:%s %s:%s:%s %s:%s:%s %s:%s:%s %s:%s\n", hai_str(s->hai[0]), hai_str(s->hai[1]),
                hai_str(s->hai[2]), hai_str(s->hai[3]), hai_str(s->hai[4]), hai_str(s->hai[5]), hai_str(s->hai[6]),
                hai_str(s->hai[7]), hai_str(s->hai[8]), hai_str(s->hai[9]), hai_str(s->hai[10]), hai_str(s->hai[11]),
                hai_str(s->hai[12]), hai_str(s->hai[13]));

    switch (a->cpu.plan) {
    case CPU_PLAN_4ANKO: cpu_sute_4anko(a); break;
    case CPU_PLAN_7TOITU: cpu_sute_7toitu(a); break;
    case CPU_PLAN_KOKUSI: cpu_sute_kokusi(a); break;
    default: break;
    }
    if (a->sute_sel >= 0) {
        cpu_sute_log(a, "ext");
        return;
    }

    cpu_sute_koritu(a, &shape);
    if (a->sute_sel >= 0) {
        cpu_sute_log(a, "type_yc");
        return;
    }
    cpu_sute_nokori(a);
    if (a->sute_sel >= 0) {
        cpu_sute_log(a, "type_ss");
        return;
    }
    cpu_sute_nokori2(a);
    if (a->sute_sel >= 0) {
        cpu_sute_log(a, "type_b");
        return;
    }

    a->sute_sel = rand_deck_a_get() % (last + 1);
    cpu_sute_log(a, "rand");
    cpu_sute_rand_fix(a);
    const int slot = a->sute_sel;
    if (s->hai[slot] && slot_safe(a, slot)) {
        cpu_sute_log(a, "end a");
        return;
    }
    for (int i = 0; i <= last; ++i)
        if (s->hai[i] && slot_safe(a, i)) {
            a->sute_sel = i;
            cpu_sute_log(a, "end b");
            return;
        }
    a->sute_sel = last;
}

int cpu_sute(mjgamechr* a)
{
    if (!a || !a->seat)
        return 0;
    cpu_sute_sel(a);
    const seat_rec* s = a->seat;
    int slot = a->sute_sel;
    if (slot >= 0 && slot < 16 && slot_barred(s, slot)) {
        // The drawn tile when it is free; else the lowest free slot; the drawn
        // tile again only when every tile is marked or barred.
        const int last = hand_last_slot(a);
        int free_slot = -1;
        if (s->hai[last] && !slot_barred(s, last))
            free_slot = last;
        for (int i = 0; i <= last && free_slot < 0; ++i)
            if (s->hai[i] && !slot_barred(s, i))
                free_slot = i;
        slot = free_slot >= 0 ? free_slot : last;
        a->sute_sel = slot;
    }
    return slot < 0 ? 0 : slot;
}
