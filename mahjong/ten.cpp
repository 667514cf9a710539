// Dora, fu, han and points. The valuation follows the game's own rules with
// the mended and kept choices of rule_choices.h.
#include "mahjong/ten.h"

#include "app/sys_file.h"
#include "mahjong/agari.h"
#include "mahjong/agari_quick.h"
#include "mahjong/rule_choices.h"
#include "mahjong/small_move.h"
#include "platform/log.h"

#include <cstring>

// Dealer values by level; from one yakuman on, each further yakuman adds the
// same step.
constexpr int32_t YAKUMAN_VALUE = 48000, YAKUMAN_STEP = RULE_EXTRA_YAKUMAN_STEP;
const int32_t limit_tbl[14] = {
    0, 12000, 18000, 24000, 36000, YAKUMAN_VALUE, YAKUMAN_VALUE + YAKUMAN_STEP, YAKUMAN_VALUE + 2 * YAKUMAN_STEP,
    YAKUMAN_VALUE + 3 * YAKUMAN_STEP, YAKUMAN_VALUE + 4 * YAKUMAN_STEP, YAKUMAN_VALUE + 5 * YAKUMAN_STEP,
    YAKUMAN_VALUE + 6 * YAKUMAN_STEP, YAKUMAN_VALUE + 7 * YAKUMAN_STEP, YAKUMAN_VALUE,
};

// The dora (which 0) or ura-dora (which 1) count of tiles counted by kind.
static int dora_of_counts(const uint8_t cnt[64], int which)
{
    const ru3_sys* t = ru3_sys_cur;
    int shown = t->dora_cnt < 0 ? 0 : t->dora_cnt > 5 ? 5 : t->dora_cnt;
    int n = 0;
    for (int i = 0; i < shown; ++i) {
        int p = ((t->dead_pos + 2 * i + which) % 136 + 136) % 136;
        int k = t->yama[p].hai & 63;
        if (k >= 1 && k <= HAI_KIND_MAX)
            n += cnt[dora_next[k]];
    }
    return n;
}

// Adds the seat's meld tiles to counts by kind.
static void meld_tile_counts(const seat_rec* s, uint8_t cnt[64])
{
    int melds = s->naki_cnt < 0 ? 0 : s->naki_cnt > 4 ? 4 : s->naki_cnt;
    for (int m = 0; m < melds; ++m)
        for (int j = 0; j < 4; ++j)
            if (s->naki[m].tiles[j])
                ++cnt[s->naki[m].tiles[j] & 63];
}

// The seat's hand and meld tiles by kind.
static void seat_tile_counts(const seat_rec* s, uint8_t cnt[64])
{
    std::memset(cnt, 0, 64);
    for (int i = 0; i < 16; ++i)
        if (s->hai[i])
            ++cnt[s->hai[i] & 63];
    meld_tile_counts(s, cnt);
}

int dora_seat_count(const seat_rec* s, int which)
{
    if (which == 1 && !s->riti)
        return 0;
    uint8_t cnt[64];
    seat_tile_counts(s, cnt);
    return dora_of_counts(cnt, which);
}

void dora_seat_counts(const seat_rec* s, int& dora, int& ura)
{
    uint8_t cnt[64];
    seat_tile_counts(s, cnt);
    dora = dora_of_counts(cnt, 0);
    ura = s->riti ? dora_of_counts(cnt, 1) : 0;
}

void dora_hand_counts(const seat_rec* s, const uint8_t hand_cnt[64], int& dora, int& ura)
{
    // Entry 0 (the empty slots) names no dora: the kinds a dora can be are 1..34.
    uint8_t cnt[64];
    std::memcpy(cnt, hand_cnt, sizeof cnt);
    meld_tile_counts(s, cnt);
    dora = dora_of_counts(cnt, 0);
    ura = s->riti ? dora_of_counts(cnt, 1) : 0;
}

static int round_up(int v, int step) { return (v + step - 1) / step * step; }

static int level_of_x(int x)
{
    static const int from[] = {128, 112, 96, 80, 64, 48, 32, 16, 13, 10, 8};
    static const int level[] = {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    for (int i = 0; i < 11; ++i)
        if (x >= from[i])
            return level[i];
    return 1;
}

static int limit_points(int level, bool dealer)
{
    int v = limit_tbl[level < 0 ? 0 : level > 13 ? 13 : level];
    return dealer ? v : v / 3 * 2;
}

// Fu of a standard or seven-pairs arrangement below 5 han.
static int agari_fu(const seat_rec* s, const agari_rec& r, const ten_work& w)
{
    const int round = HAI_TON + ru3_sys_cur->bakaze, own = HAI_TON + s->ba;
    const int win = agari_hai_kind(s);
    const bool open = agari_is_open(r);
    int fu = 20;
    if ((!s->tumo && !open) || r.block_cnt == 0)
        fu = 30;
    // A triplet only the ron tile could have completed is an open one.
    int ron_triplet = -1;
    if (RULE_RON_TRIPLET_IS_OPEN && !s->tumo) {
        bool other = false;
        for (int i = 0; i < r.block_cnt; ++i) {
            uint8_t t = r.block_type[i];
            if (t == BLOCK_PAIR && (r.block_hai[i][0] & 63) == win)
                other = true;
            if (t == BLOCK_SHUNTSU)
                for (int j = 0; j < 3; ++j)
                    if ((r.block_hai[i][j] & 63) == win)
                        other = true;
        }
        for (int i = 0; i < r.block_cnt && !other; ++i)
            if (r.block_type[i] == BLOCK_ANKOU && (r.block_hai[i][0] & 63) == win) {
                ron_triplet = i;
                break;
            }
    }
    for (int i = 0; i < r.block_cnt; ++i) {
        int k = r.block_hai[i][0] & 63;
        bool yaochu = k <= HAI_KIND_MAX && hai_class[k] != 0;
        switch (r.block_type[i]) {
        case NAKI_ANKAN:
            fu += yaochu ? 32 : 16;
            break;
        case NAKI_MINKAN:
        case NAKI_KAKAN:
            fu += yaochu ? 16 : 8;
            break;
        case BLOCK_ANKOU:
            fu += i == ron_triplet ? (yaochu ? 4 : 2) : (yaochu ? 8 : 4);
            break;
        case NAKI_PON:
            fu += yaochu ? 4 : 2;
            break;
        case BLOCK_PAIR:
            if (k >= HAI_HAKU)
                fu += 2;
            if (k == round && k == own)
                fu += RULE_DOUBLE_WIND_PAIR_FU;
            else if (k == round || k == own)
                fu += 2;
            break;
        default:
            break;
        }
    }
    if (s->tumo)
        fu += 2;
    bool wait_fu = !(r.shanpon || r.ryanmen);
    if (RULE_WAIT_FU_BEST_READING && (r.kanchan || r.penchan || r.tanki))
        wait_fu = true;
    if (wait_fu)
        fu += 2;
    if (w.han[YAKU_PINFU]) {
        if (s->tumo && w.han[YAKU_TUMO])
            fu = 20;
        else if (!s->tumo)
            fu = 30;
    }
    fu = round_up(fu, 10);
    if (open && fu < RULE_OPEN_HAND_MIN_FU)
        fu = RULE_OPEN_HAND_MIN_FU;
    return fu;
}

// What valuing one arrangement writes back into its record.
struct ten_score {
    int32_t points, yakuman, fu, limit_level, han, han_code;
    bool dora_cancel;  // the dora were shown but sealed away
};

// Writes a valued arrangement's score into its record.
static void ten_score_put(agari_rec& r, const ten_score& sc)
{
    if (sc.dora_cancel)
        r.dora_cancel = 1;
    r.fu = sc.fu;
    r.limit_level = sc.limit_level;
    r.han = sc.han;
    r.han_code = sc.han_code;
    r.points = sc.points;
    r.yakuman = sc.yakuman;
}

// Values one arrangement without touching it: false when it has no yaku
// that counts (`sc` is then not written).
static bool ten_value(const seat_rec* s, ten_work& w, const agari_rec& r, ten_score& sc)
{
    small_clear(w);
    if (r.yaku_cnt == 0)
        return false;
    int32_t* han = w.han;
    // The yaku ids whose entry may be nonzero (every other entry stays 0),
    // walked in ascending order like the whole table.
    static_assert(YAKU_COUNT <= 64);
    uint64_t live = 0;
    auto each_live = [&](auto f) {
        for (uint64_t m = live; m; m &= m - 1)
            f(__builtin_ctzll(m));
    };
    for (int i = 0; i < r.yaku_cnt && i < 32; ++i) {
        int id = r.yaku[i].id;
        if (id >= 0 && id < YAKU_COUNT) {
            han[id] = r.yaku[i].fan;
            live |= uint64_t{1} << id;
        }
    }
    if (han[YAKU_HONROUTOU])
        han[YAKU_CHANTA] = 0;
    if (s->nagashi) {
        han[YAKU_NAGASHI] = YAKU_FAN_MANGAN;
        live |= uint64_t{1} << YAKU_NAGASHI;
    }
    const bool seal_yakuman = s->fuin[FUIN_YAKUMAN] != 0;
    auto clear_class = [&](bool yakuman_class) {
        each_live([&](int id) {
            if ((yakuman_tbl[id] != 0) == yakuman_class)
                han[id] = 0;
        });
    };
    if (!seal_yakuman) {
        if (han[YAKU_TENHOU] == YAKU_FAN_YAKUMAN || han[YAKU_CHIIHOU] == YAKU_FAN_YAKUMAN)
            clear_class(false);
    } else {
        clear_class(true);
    }
    bool any_yakuman = false;
    each_live([&](int id) { any_yakuman = any_yakuman || (yakuman_tbl[id] && han[id]); });
    if (any_yakuman)
        clear_class(false);
    if (RULE_NO_YAKU_IS_NO_WIN) {
        bool any = false;
        each_live([&](int id) { any = any || (id >= 1 && id != YAKU_DORA && han[id]); });
        if (!any)
            return false;
    }
    int d = r.dora + r.ura;
    if (ru3_sys_cur->dora_hide)
        d = 0;
    han[YAKU_DORA] = d;
    live |= uint64_t{1} << YAKU_DORA;
    sc.dora_cancel = s->fuin[FUIN_DORA] && d;
    if (s->fuin[FUIN_DORA])
        han[YAKU_DORA] = 0;
    if (han[YAKU_NAGASHI] == YAKU_FAN_MANGAN)
        each_live([&](int id) {
            if (id != YAKU_NAGASHI)
                han[id] = 0;
        });
    int total = 0, yakuman = 0;
    bool renhou = false, mangan_yaku = false;
    each_live([&](int id) {
        if (id < 1)
            return;
        int v = han[id];
        if (v < YAKU_FAN_MANGAN) {
            total += v;
        } else if (v == YAKU_FAN_MANGAN) {
            if (id == YAKU_RENHOU) {
                renhou = true;
            } else {
                mangan_yaku = true;
                total = 5;
            }
        } else if (id != YAKU_DORA) {
            yakuman += v == YAKU_FAN_DOUBLE ? 2 : 1;
        }
    });
    int level = 0, points = 0, fu = 0, han_total = 0, han_code = 0;
    const bool dealer = s->oya == 0;
    if (yakuman > 0) {
        each_live([&](int id) {
            if (han[id] < YAKU_FAN_YAKUMAN)
                han[id] = 0;
        });
        han_total = 16 * yakuman;
        han_code = 1000 + 16 * yakuman;
    } else {
        if (renhou && total < 5) {
            each_live([&](int id) {
                if (id != YAKU_RENHOU)
                    han[id] = 0;
            });
            han_total = 5;
        } else if (renhou) {
            han[YAKU_RENHOU] = 0;
            han_total = total;
        } else if (mangan_yaku) {
            each_live([&](int id) {
                if (han[id] != YAKU_FAN_MANGAN)
                    han[id] = 0;
            });
            han_total = 5;
        } else {
            han_total = total;
        }
        han_code = han_total;
        if (han_total >= 13)
            han_total = 15;
    }
    if (han_total <= 4) {
        fu = agari_fu(s, r, w);
        int base = fu << (han_total + 2);
        points = round_up(base * (dealer ? 6 : 4), 100);
        const int mangan_fu_4 = RULE_KIRIAGE ? 30 : 40, mangan_fu_3 = RULE_KIRIAGE ? 60 : 70;
        if ((han_total == 4 && fu >= mangan_fu_4) || (han_total == 3 && fu >= mangan_fu_3)) {
            level = LIMIT_MANGAN;
            points = limit_points(level, dealer);
        }
    } else {
        if (yakuman > 0)
            level = level_of_x(16 * yakuman + 2);
        else if (han_code >= 13)
            level = seal_yakuman ? LIMIT_SANBAIMAN : LIMIT_KAZOE;
        else if (mangan_yaku)
            level = LIMIT_MANGAN;
        else
            level = level_of_x(han_total + 2);
        points = limit_points(level, dealer);
    }
    if (yakuman == 0 && han[YAKU_7TOITU]) {
        if (han_total <= 4) {
            static const int pts[5] = {0, 0, 2400, 4800, 9600};
            int p = pts[han_total < 0 ? 0 : han_total];
            points = dealer ? p : p / 3 * 2;
            level = 0;
            fu = RULE_CHIITOI_FU_SHOWN;
        } else {
            int x = han_code + 2;
            level = x >= 15 ? LIMIT_KAZOE : x >= 13 ? 4 : x >= 10 ? 3 : x >= 8 ? 2 : 1;
            points = limit_points(level, dealer);
            fu = 0;
        }
    }
    if (s->ten_bai)
        points *= 2;
    sc.fu = fu;
    sc.limit_level = level;
    sc.han = han_total;
    sc.han_code = han_code;
    sc.points = points;
    sc.yakuman = yakuman;
    w.fu = fu;
    w.limit_level = level;
    w.han_total = han_total;
    w.points = points;
    w.han_code = han_code;
    return true;
}

int ten_calc(const seat_rec* s, ten_work& w, agari_rec& r)
{
    ten_score sc;
    if (!ten_value(s, w, r, sc))
        return 0;
    ten_score_put(r, sc);
    return sc.han_code;
}

static void ten_log_yaku(const agari_rec& r, const ten_work& w)
{
    for (int id = 0; id < YAKU_COUNT; ++id) {
        if (!w.han[id])
            continue;
        if (id == YAKU_DORA) {
            LogTxtPrintf("     #c_yaku %-16s %d\n", yaku_name_tbl[id], w.han[id]);
            continue;
        }
        for (int i = 0; i < r.yaku_cnt; ++i)
            if (r.yaku[i].id == id)
                LogTxtPrintf("     #c_yaku %-16s %d\n", yaku_name_tbl[id], r.yaku[i].fan);
    }
}

// Values every arrangement of the seat's hand in the list, leaving the list
// as it is, and returns the index of the best one that counts under the
// table's rule mode, -1 when none does; `best_sc` receives the best one's
// score and `best_w` (when given) its working values. The line log is
// written only when asked.
static int agari_best_pick(seat_rec* s, ten_work& w, bool log, ten_score& best_sc, ten_work* best_w)
{
    agari_list_cnt = 0;
    if (!hand_valid(s))
        return -1;
    agari_decompose(s);
    const int n = agari_list_cnt;
    int best = -1;
    for (int i = 0; i < n; ++i) {
        const agari_rec& r = agari_list_rec[i];
        ten_score sc;
        if (!ten_value(s, w, r, sc))
            continue;
        int mode = ru3_sys_cur->rule_mode;
        if ((mode == RULE_NO_YAKUMAN && sc.limit_level >= LIMIT_YAKUMAN) ||
            (mode == RULE_YAKUMAN_ONLY && sc.limit_level < LIMIT_YAKUMAN))
            continue;
        if (log) {
            LogTxtPrintf("   #ten:%8d fan:%3d fu::%3d  :%x:%x\n", sc.points, sc.han_code, sc.fu, i + 1,
                         best < 0 ? 0 : best + 1);
            ten_log_yaku(r, w);
        }
        if (best < 0 || sc.points > best_sc.points ||
            (sc.points == best_sc.points && (sc.fu > best_sc.fu || sc.han_code > best_sc.han_code))) {
            best = i;
            best_sc = sc;
            if (best_w)
                small_copy(*best_w, w);
        }
    }
    return best;
}

bool agari_win_chk(seat_rec* s)
{
    agari_quick_t q;
    agari_quick_load(s, q);
    if (!agari_quick_possible(q))
        return false;  // no shape completes these tiles
    if (!agarichk_kokusi(s) && !agarichk_7toitu(s) && !agarichk_normal(s))
        return false;
    ten_work w;
    ten_score sc;
    return agari_best_pick(s, w, false, sc, nullptr) >= 0;
}

bool agari_best(seat_rec* s)
{
    const bool log = sys_file.log_on != 0;  // the line log is written only when switched on
    ten_work scratch, w;
    ten_score sc;
    // Nothing reads the seat's agari_sel while the arrangements are valued:
    // it is cleared when none wins and written whole when one does.
    int best = agari_best_pick(s, scratch, log, sc, &w);
    if (best < 0) {
        small_clear(s->agari_sel);
        return false;
    }
    // Valuing an arrangement again gives the same values: the best one's
    // were kept when it was picked. Only the chosen record takes its score.
    const agari_rec& b = agari_list_rec[best];
    if (log) {
        LogTxtPrintf("#set_ten:%8d fan:%3d fu::%3d  :%x\n", sc.points, sc.han_code, sc.fu, best + 1);
        ten_log_yaku(b, w);
    }
    agari_rec& sel = s->agari_sel;
    small_copy(sel, b);
    ten_score_put(sel, sc);
    sel.yaku_cnt = 0;
    // Only the dora and the arrangement's own yaku can be listed: walked in
    // ascending id order.
    uint64_t listed = uint64_t{1} << YAKU_DORA;
    for (int i = 0; i < b.yaku_cnt && i < 32; ++i)
        if (b.yaku[i].id >= 0 && b.yaku[i].id < YAKU_COUNT)
            listed |= uint64_t{1} << b.yaku[i].id;
    for (uint64_t m = listed; m; m &= m - 1) {
        const int id = __builtin_ctzll(m);
        if (!w.han[id])
            continue;
        if (id == YAKU_DORA) {
            yaku_add(sel, YAKU_DORA, w.han[id]);
            continue;
        }
        for (int i = 0; i < b.yaku_cnt; ++i)
            if (b.yaku[i].id == id) {
                yaku_add(sel, id, b.yaku[i].fan);
                break;
            }
    }
    if (log)
        for (int i = 0; i < sel.yaku_cnt; ++i)
            LogTxtPrintf("#t_yaku %d %-16s %d ten:%d fu:%d fan:%d yt:%d\n", i, yaku_name_tbl[sel.yaku[i].id],
                         sel.yaku[i].fan, sel.points, sel.fu, sel.han_code, sel.limit_level);
    return true;
}
