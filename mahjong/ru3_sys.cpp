// The table state: allocation, the current pointer and its stack, seating,
// the per-hand reset and the read-only queries.
#include "mahjong/ru3_sys.h"

#include "app/mem_tag.h"
#include "app/rand.h"
#include "mahjong/rand_deck.h"

#include <cstring>

// Holds the process-wide pointer to the current table, a small stack of displaced pointers, and
// the routines that reset and query that table. ru3_sys_init zeroes the table and sets the seat
// count, seki_set then ties positions to seat records, and kyoku_init clears what belongs to a
// single hand. Seats are reached either by position through seki_map or directly by record index,
// and the two must not be mixed. The queries read the current table without a null check, so one
// has to exist first.
ru3_sys* ru3_sys_cur = nullptr;
ru3_sys_stack_t ru3_sys_stack = {};

// Indexed by rule_mode, so the order must match rule_mode_value.
const char* const rule_mode_name[11] = {
    "なし", "リーチ禁止", "ツモあがりを禁止", "ツミコミ禁止", "配牌破壊禁止", "スキル使用禁止",
    "宝具使用禁止", "アガリ役満以上禁止", "アガリ役満未満禁止", "天和禁止", nullptr,
};

ru3_sys* ru3_sys_alloc()
{
    std::memset(&ru3_sys_stack, 0, sizeof ru3_sys_stack);
    auto* sys = static_cast<ru3_sys*>(mem_tag_alloc(sizeof(ru3_sys), "ru3_sys"));
    if (sys)
        std::memset(sys, 0, sizeof *sys);
    ru3_sys_cur = sys;
    return sys;
}

void ru3_sys_free()
{
    // With a push outstanding, the table freed is the one saved by that push, not the pushed one.
    if (ru3_sys_stack.depth > 0)
        ru3_sys_pop();
    mem_tag_free(ru3_sys_cur);
    ru3_sys_cur = nullptr;
}

bool ru3_sys_push(ru3_sys* sys)
{
    if (ru3_sys_stack.depth >= RU3_STACK_MAX)
        return false;
    ru3_sys_stack.saved[ru3_sys_stack.depth++] = ru3_sys_cur;
    ru3_sys_cur = sys;
    return true;
}

void ru3_sys_pop()
{
    if (ru3_sys_stack.depth <= 0)
        return;
    ru3_sys_cur = ru3_sys_stack.saved[--ru3_sys_stack.depth];
}

void ru3_sys_init(int mode)
{
    if (!ru3_sys_cur && !ru3_sys_alloc())
        return;
    rand_deck_a_make(rand_get() & 0xFFFF);
    ru3_sys* t = ru3_sys_cur;
    std::memset(t, 0, sizeof *t);
    t->mode = static_cast<uint8_t>(mode);
    // Any other layout gets 0 seats, which makes kyoku_init skip the seat records.
    int seats = mode == MJ_LAYOUT_VS ? 2 : mode == MJ_LAYOUT_P4 ? 4 : 0;
    t->seat_max = static_cast<uint8_t>(seats);
    t->seat_num = static_cast<int8_t>(seats);
}

void seki_set(int pos_a, int pos_b)
{
    ru3_sys* t = ru3_sys_cur;
    // Record 0 and record 1 take positions 0 and 1 between them.
    if (!((pos_a == 0 && pos_b == 1) || (pos_a == 1 && pos_b == 0))) {
        pos_a = 0;
        pos_b = 1;
    }
    t->seki_map[pos_a] = 0;
    t->seki_map[pos_b] = 1;
    t->seki_map[2] = 2;
    t->seki_map[3] = 3;
    t->seat[0].seki = static_cast<uint8_t>(pos_a);
    t->seat[0].oya = 0;
    t->seat[1].seki = static_cast<uint8_t>(pos_b);
    t->seat[1].oya = 1;
    t->seat[2].seki = 2;
    t->seat[2].oya = 1;
    t->seat[3].seki = 3;
    t->seat[3].oya = 1;
    t->reserved3960[1] = 0;
    // kyoku_init redoes the winds only for seats in play; with two seats, records 2 and 3 keep
    // these.
    for (int k = 0; k < 4; ++k)
        t->seat[t->seki_map[k]].ba = static_cast<uint8_t>(k);
    t->tumo_max = 0;
    t->tumo_cnt = 0;
    kyoku_init();
}

// Scores, riti_bou, honba, rule_mode and the fuin seals carry over from hand to hand.
void kyoku_init()
{
    ru3_sys* t = ru3_sys_cur;
    t->turn = t->oya_no;
    t->yama_top = 0;
    t->tumo_pos = 0;
    // Old log entries stay in place; the zero count alone makes sute_last return null.
    t->sute_cnt = 0;
    t->jogai_cnt = 0;
    t->tumo_max = 0;
    t->tumo_cnt = 0;
    t->kakan_wait = 0;
    t->kakan_hai = 0;
    t->naki_flag = 0;
    t->dora_cnt = 0;
    t->dora_hide = 0;
    std::memset(t->ura_open, 0, sizeof t->ura_open);
    t->dora_hide_fix = 0;
    // Zero would name a real position, so "no seat" is 100.
    t->naki_no = SEAT_NONE;
    t->naki_list.cursor = SEAT_NONE;
    t->agari_no = SEAT_NONE;
    std::memset(t->yama, 0, sizeof t->yama);
    int n = t->seat_num < 0 ? 0 : t->seat_num > 4 ? 4 : t->seat_num;
    for (int r = 0; r < n; ++r) {
        seat_rec& s = t->seat[r];
        std::memset(s.hai, 0, sizeof s.hai);
        std::memset(s.sute_ok, 0, sizeof s.sute_ok);
        s.naki_cnt = 0;
        s.mark_cnt = 0;
        s.skill_flag = 0;
        s.ban_cnt = 0;
        s.ban_arg = 0;
        s.ten_bai = 0;
        std::memset(s.naki, 0, sizeof s.naki);
        s.oya = 1;
        s.riti = 0;
        s.riti_req = 0;
        s.riti_turn = 0;
        s.turn_cnt = 0;
        s.riti_sute = 0;
        s.sute_hai = 0;
        s.tenpai = 0;
        s.first_turn = 1;
        s.w_riti_ok = 1;
        s.tumo = 0;
        s.rinshan = 0;
        s.ron = 0;
        s.ippatsu = 0;
        s.ron_grd = 0;
        s.naki_skip = 0;
        s.tumo_ban = 0;
        s.ten_new = 0;
        s.yaku_flag = 0;
        s.tyankan = 0;
        s.nagashi = 0;
        std::memset(&s.agari_sel, 0, sizeof s.agari_sel);
        std::memset(s.fuin2, 0, sizeof s.fuin2);
    }
    if (n > 0) {
        for (int k = 0; k < n; ++k)
            t->seat[t->seki_map[k] & 3].ba = static_cast<uint8_t>((k - t->oya_no + n * 4) % n);
        // Must follow the loop above, which marks each seat as non-dealer.
        t->seat[t->seki_map[t->oya_no & 3] & 3].oya = 0;
    }
}

int yama_left() { return ru3_sys_cur->tumo_max - ru3_sys_cur->tumo_cnt; }
int dora_hide_get() { return ru3_sys_cur->dora_hide; }
int dora_hide_fix_get() { return ru3_sys_cur->dora_hide_fix; }
bool is_vs_mode() { return ru3_sys_cur->mode == MJ_LAYOUT_VS; }
bool is_p4_mode() { return ru3_sys_cur->mode == MJ_LAYOUT_P4; }
seat_rec* turn_seat() { return seat_at_pos(ru3_sys_cur->turn); }

seat_rec* naki_seat()
{
    int p = ru3_sys_cur->naki_no;
    return p >= SEAT_NONE || p < 0 ? nullptr : seat_at_pos(p);
}

seat_rec* agari_seat()
{
    int p = ru3_sys_cur->agari_no;
    return p >= SEAT_NONE || p < 0 ? nullptr : seat_at_pos(p);
}

seat_rec* sute_seat()
{
    const sute_ent* e = sute_last();
    // The log stores a record index, so seki_map is bypassed.
    return e ? seat_at_rec(e->from) : nullptr;
}

hai_code sute_last_hai()
{
    const sute_ent* e = sute_last();
    return e ? e->hai : 0;
}

hai_code yama_next_hai()
{
    int p = ru3_sys_cur->tumo_pos;
    // Wraps both ways: 136 reads entry 0 and -1 reads entry 135.
    return ru3_sys_cur->yama[((p % 136) + 136) % 136].hai;
}
