// The yaku table and the detectors of one arrangement.
#include "mahjong/yaku.h"

#include "mahjong/agari.h"
#include "mahjong/rule_choices.h"

#include <algorithm>
#include <array>
#include <cstring>

// Names the yaku and finds them in one arrangement of a winning hand, an agari_rec already cut
// into typed blocks of tile bytes. Each detector appends an id and a fan value through yaku_add;
// none reads or removes earlier entries, so overlapping yaku can stand side by side in the list.
// The colour checks take a block_tally, which block_tally_make must have filled from the same
// record, while the other block-based checks walk the blocks themselves. Round state comes from
// ru3_sys_cur and yama_left, seat state from the seat_rec, and only the agari_rec or the tally is
// written.
const char yaku_name_tbl[YAKU_COUNT][20] = {
    "無し", "ノーテン", "テンパイ", "フリテン", "チョンボ", "リーチ", "Ｗリーチ", "一発", "ツモ",
    "海底撈月", "河底撈魚", "嶺山開花", "役牌", "平和", "タンヤオ", "一盃口", "対々和", "三色同順",
    "一気通貫", "七対子", "チャンタ", "混一色", "三暗刻", "三連刻", "小三元", "純チャンタ", "二盃口",
    "混老頭", "三色同刻", "三槓子", "清一色", "槍槓", "流し満貫", "人和", "一色三順", "十三不塔", "ドラ",
    "国士無双", "国士無双１３面待ち", "八連荘", "四暗刻", "四暗刻単騎", "四連刻", "大三元", "大車輪",
    "小四喜", "大四喜", "四槓子", "字一色", "清老頭", "緑一色", "九蓮宝燈", "純正九蓮宝燈", "天和", "地和",
};

// Indexed by yaku id, so a new id needs its place here, in the name table and in the enum alike.
// Ids 38 and 52 hold 2, the other marked ids 1.
const uint8_t yakuman_tbl[YAKU_COUNT] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0..19
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 2, 1,  // 20..39
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1,                 // 40..54
};

void yaku_add(agari_rec& r, int id, int fan)
{
    // A full list drops further entries silently; the caller gets no sign of it.
    if (r.yaku_cnt >= 32)
        return;
    r.yaku[r.yaku_cnt].id = id;
    r.yaku[r.yaku_cnt].fan = fan;
    ++r.yaku_cnt;
}

// Clamped to 0..14, so a count out of range cannot send the block loops astray. Fourteen blocks of
// three tiles is also the bound that the packed tally fields rely on.
static int blocks_of(const agari_rec& r) { return r.block_cnt < 0 ? 0 : r.block_cnt > 14 ? 14 : r.block_cnt; }
// The low six bits are the kind; the two upper bits are masked away. Only the first tile is read,
// which names a triplet, kan or pair but not necessarily the lowest tile of a run.
static int block_kind(const agari_rec& r, int i) { return r.block_hai[i][0] & 63; }

// A concealed kan is not in the list, so a hand whose only melds are concealed kans still counts
// as closed.
bool agari_is_open(const agari_rec& r)
{
    for (int i = 0; i < blocks_of(r); ++i) {
        uint8_t t = r.block_type[i];
        if (t == NAKI_CHI || t == NAKI_PON || t == NAKI_MINKAN || t == NAKI_KAKAN)
            return true;
    }
    return false;
}

// Per kind (a tile byte's low six bits), what one tile adds to a block
// tally, packed a byte a field: the suit counts 0..3, then the simples and
// the greens. No field passes 42 (14 blocks of three tiles).
static const std::array<uint64_t, 64> tally_step = [] {
    // Entry 0 and the entries above HAI_KIND_MAX stay zero, so an empty byte or a stray kind adds
    // to no suit, simple or green count.
    std::array<uint64_t, 64> step{};
    for (int k = 1; k <= HAI_KIND_MAX; ++k)
        step[k] = uint64_t{1} << (8 * hai_suit[k]) | uint64_t{hai_simple[k] != 0} << 32 |
                  uint64_t{hai_green[k] != 0} << 40;
    return step;
}();

// Only three bytes of each block are read, so a kan weighs the same as a triplet and a hand of
// four sets and a pair totals 4 * 3 + 2 = 14 tiles. The checks that compare with 14 depend on
// this.
void block_tally_make(const agari_rec& r, block_tally& t)
{
    std::memset(t.cnt, 0, sizeof t.cnt);
    uint64_t sum = 0, types = 0;
    for (int i = 0; i < blocks_of(r); ++i) {
        for (int j = 0; j < 3; ++j) {
            const int k = r.block_hai[i][j] & 63;
            ++t.cnt[k];
            sum += tally_step[k];
        }
        // Shifting a 64-bit value by 64 or more is undefined, so larger type values are left out
        // of the set.
        if (r.block_type[i] < 64)
            types |= uint64_t{1} << r.block_type[i];
    }
    // Empty bytes, such as the unused third byte of a pair, were counted under kind 0; clearing it
    // keeps them out of the tally.
    t.cnt[0] = 0;
    for (int g = 0; g < 4; ++g)
        t.suit[g] = static_cast<int>(sum >> (8 * g) & 255);
    t.simple = static_cast<int>(sum >> 32 & 255);
    t.green = static_cast<int>(sum >> 40 & 255);
    constexpr uint64_t open = 1u << NAKI_CHI | 1u << NAKI_PON | 1u << NAKI_MINKAN | 1u << NAKI_KAKAN;
    // Adds the concealed kan: meld is true for it while open stays false. The fan values look at
    // open, the nine gates rule at meld.
    constexpr uint64_t meld = open | 1u << NAKI_ANKAN;
    t.open = (types & open) != 0;
    t.meld = (types & meld) != 0;
}

static bool is_dragon(int k) { return k >= HAI_HAKU && k <= HAI_TYUN; }

// bakaze and ba are offsets from the east wind, 0 being east. A value honour is a dragon, the
// round wind or the seat's own wind.
static bool is_value_honour(int k, const seat_rec* s)
{
    return is_dragon(k) || k == HAI_TON + ru3_sys_cur->bakaze || k == HAI_TON + s->ba;
}

// Applies only before the seat's turn count has moved, on its first turn and without melds. A
// self-drawn win is tenhou for the dealer (oya 0) and chiihou for the others; a win on a discard
// adds renhou, at mangan value, only when that rule is on.
void yaku_chk_tenhou(agari_rec& r, const seat_rec* s)
{
    if (s->turn_cnt != 0 || ru3_sys_cur->rule_mode == RULE_NO_TENHOU || !s->first_turn || s->naki_cnt != 0)
        return;
    if (s->tumo)
        yaku_add(r, s->oya == 0 ? YAKU_TENHOU : YAKU_CHIIHOU, YAKU_FAN_YAKUMAN);
    else if (RULE_RENHOU_MANGAN)
        yaku_add(r, YAKU_RENHOU, YAKU_FAN_MANGAN);
}

void yaku_chk_riti(agari_rec& r, const seat_rec* s)
{
    if (!agari_is_open(r)) {
        if (s->riti || s->riti_req) {
            // A riichi still being requested counts as double only while turn_cnt is 0. With
            // riti_req set and turn_cnt 3 the entry falls back to plain riichi, even if riti_turn
            // is still 0.
            if (s->w_riti_ok && s->riti_turn == 0 && !(s->riti_req && s->turn_cnt != 0))
                yaku_add(r, YAKU_WRITI, 2);
            else
                yaku_add(r, YAKU_RITI, 1);
            // The win must come exactly one turn after the riichi turn: riti_turn 5 needs turn_cnt
            // 6. The ippatsu flag must also still be set.
            if (s->riti_turn + 1 == s->turn_cnt && s->ippatsu)
                yaku_add(r, YAKU_IPPATSU, 1);
        }
        // Still inside the closed-hand branch, so an open hand gets no entry for a self-draw.
        if (s->tumo && !s->tyankan)
            yaku_add(r, YAKU_TUMO, 1);
    }
    // From here on open hands count too. With the wall empty, a self-draw adds haitei and a win on
    // a discard houtei, the latter not when rinshan is set.
    if (yama_left() <= 0) {
        if (s->tumo)
            yaku_add(r, YAKU_HAITEI, 1);
        else if (!s->rinshan)
            yaku_add(r, YAKU_HOUTEI, 1);
    }
    if (s->rinshan)
        yaku_add(r, YAKU_RINSHAN, 1);
    if (s->tyankan)
        yaku_add(r, YAKU_CHANKAN, 1);
}

void yaku_chk_tanyao(agari_rec& r, const block_tally& t)
{
    // All 14 counted tiles must be simples. Openness is not tested, so open hands qualify, and so
    // do seven pairs of simples (7 * 2 = 14).
    if (t.simple >= 14)
        yaku_add(r, YAKU_TANYAO, 1);
}

void yaku_chk_iro(agari_rec& r, const block_tally& t)
{
    const int* suit = t.suit;
    int honours = suit[SUIT_JI];
    // Needs at least two honours plus one suit making up the rest, for example 9 + 5 = 14. A hand
    // of 14 honours passes as well, since 0 + 14 reaches the limit, and so gets this entry beside
    // tsuuiisou.
    if (honours >= 2 && (suit[0] + honours >= 14 || suit[1] + honours >= 14 || suit[2] + honours >= 14))
        yaku_add(r, YAKU_HONITSU, t.open ? 2 : 3);
    int yaochu = 0;
    for (int k : yaochu_list)
        if (t.cnt[k] >= 2)
            yaochu += t.cnt[k];
    if (yaochu == 14)
        yaku_add(r, YAKU_HONROUTOU, 2);
    if (suit[0] >= 14 || suit[1] >= 14 || suit[2] >= 14)
        yaku_add(r, YAKU_CHINITSU, t.open ? 5 : 6);
    if (honours >= 14)
        yaku_add(r, YAKU_TSUUIISOU, YAKU_FAN_YAKUMAN);
}

void yaku_chk_daisharin(agari_rec& r)
{
    int simple = 0, pin = 0;
    for (int i = 0; i < blocks_of(r); ++i) {
        // Only pair blocks count, so the same tiles arranged as runs give nothing; 14 tiles here
        // means seven pairs.
        if (r.block_type[i] != BLOCK_PAIR)
            continue;
        for (int j = 0; j < 3; ++j) {
            int k = r.block_hai[i][j] & 63;
            // Skips the empty third byte of a pair and keeps k within the range of the kind tables
            // read below.
            if (!r.block_hai[i][j] || k > HAI_KIND_MAX)
                continue;
            if (hai_simple[k])
                ++simple;
            if (hai_suit[k] == SUIT_PIN)
                ++pin;
        }
    }
    if (simple >= 14 && pin == 14 && RULE_LOCAL_YAKU)
        yaku_add(r, YAKU_DAISHARIN, YAKU_FAN_YAKUMAN);
}

void yaku_chk_koutu(agari_rec& r, const seat_rec* s)
{
    int w = agari_hai_kind(s);
    int ankan = 0, pon = 0, kan = 0, ankou = 0;
    // H holds 3 for each triplet or kan and 2 for each pair; Hp holds the triplets and kans alone.
    // Runs enter neither, so H[w] == 2 later means that the winning kind stands as a pair among
    // these blocks.
    uint8_t H[64] = {}, Hp[64] = {};
    for (int i = 0; i < blocks_of(r); ++i) {
        int k = block_kind(r, i);
        uint8_t t = r.block_type[i];
        if (t == NAKI_ANKAN)
            ++ankan;
        if (t == NAKI_PON)
            ++pon;
        if (t == NAKI_ANKAN || t == NAKI_MINKAN || t == NAKI_KAKAN)
            ++kan;
        if (t == BLOCK_ANKOU)
            ++ankou;
        if (t == NAKI_ANKAN || t == NAKI_PON || t == NAKI_MINKAN || t == NAKI_KAKAN || t == BLOCK_ANKOU) {
            H[k] = static_cast<uint8_t>(H[k] + 3);
            Hp[k] = static_cast<uint8_t>(Hp[k] + 3);
        } else if (t == BLOCK_PAIR) {
            H[k] = static_cast<uint8_t>(H[k] + 2);
        }
    }
    const int round = HAI_TON + ru3_sys_cur->bakaze, own = HAI_TON + s->ba;
    int n = 0;
    for (int k = HAI_HAKU; k <= HAI_TYUN; ++k)
        if (H[k] == 3)
            ++n;
    // Round and own wind are tested separately, so a triplet of a wind that is both adds 2 to n.
    // The yakuhai entry is a single one carrying the total.
    if (round <= HAI_PEI && H[round] == 3)
        ++n;
    if (own <= HAI_PEI && H[own] == 3)
        ++n;
    if (n > 0)
        yaku_add(r, YAKU_YAKUHAI, n);
    if (kan == 3)
        yaku_add(r, YAKU_SANKANTSU, 2);
    else if (kan == 4)
        yaku_add(r, YAKU_SUUKANTSU, YAKU_FAN_YAKUMAN);
    int T = ankan + ankou;
    if (T == 3) {
        // Only concealed triplets, runs and the pair count the winning tile.
        int m_trip = 0, m_run = 0, m_pair = 0;
        for (int i = 0; i < blocks_of(r); ++i) {
            const uint8_t t = r.block_type[i];
            for (int j = 0; j < 3 && (t == BLOCK_ANKOU || t == BLOCK_SHUNTSU || t == BLOCK_PAIR); ++j) {
                int tk = r.block_hai[i][j] & 63;
                if (!r.block_hai[i][j] || tk != w)
                    continue;
                if (t == BLOCK_ANKOU)
                    ++m_trip;
                else if (t == BLOCK_SHUNTSU)
                    ++m_run;
                else if (t == BLOCK_PAIR)
                    ++m_pair;
            }
        }
        // A discard that can only have completed a concealed triplet makes that triplet not
        // concealed, leaving two. If the winning tile also fits a run or the pair, it is taken to
        // have gone there. With triplets of 3, 5 and 7 and a run 345 of the same suit, a win on 3
        // gives m_trip 3 and m_run 1, so the three triplets stand.
        if (!(s->ron && m_trip > 0 && m_run == 0 && m_pair == 0))
            yaku_add(r, YAKU_SANANKOU, 2);
    } else if (T == 4 && s->ron) {
        // On a discard, four concealed triplets survive only if the tile completed the pair.
        // Otherwise it completed one of the triplets, and three concealed ones remain.
        if (H[w] == 2)
            yaku_add(r, YAKU_SUUANKOU_TANKI, YAKU_FAN_DOUBLE);
        else
            yaku_add(r, YAKU_SANANKOU, 2);
    } else if (T == 4) {
        // On a self-draw all four triplets stay concealed. Four kans leave only the pair to wait
        // on, so they take the pair-wait entry whatever yaku_flag says; without them a set
        // yaku_flag gives the plain one.
        if (kan == 4 || (!s->yaku_flag && H[w] == 2))
            yaku_add(r, YAKU_SUUANKOU_TANKI, YAKU_FAN_DOUBLE);
        else
            yaku_add(r, YAKU_SUUANKOU, YAKU_FAN_YAKUMAN);
    }
    // Concealed kans are already part of kan, so ankan is not added again.
    if (pon + ankou + kan == 4) {
        yaku_add(r, YAKU_TOITOI, 2);
        // The six terminal kinds must hold everything: 4 * 3 + 2 = 14.
        if (H[1] + H[9] + H[10] + H[18] + H[19] + H[27] == 14)
            yaku_add(r, YAKU_CHINROUTOU, YAKU_FAN_YAKUMAN);
    }
    int drag3 = 0, drag2 = 0;
    for (int k = HAI_HAKU; k <= HAI_TYUN; ++k) {
        if (H[k] >= 3)
            ++drag3;
        else if (H[k] == 2)
            ++drag2;
    }
    // Two dragon triplets and a dragon pair. The triplets were already counted as yakuhai above,
    // so that entry stands beside this one.
    if (drag3 == 2 && drag2 == 1)
        yaku_add(r, YAKU_SHOUSANGEN, 2);
    else if (drag3 == 3)
        yaku_add(r, YAKU_DAISANGEN, YAKU_FAN_YAKUMAN);
    int wind3 = 0, wind2 = 0;
    for (int k = HAI_TON; k <= HAI_PEI; ++k) {
        if (H[k] == 3)
            ++wind3;
        else if (H[k] == 2)
            ++wind2;
    }
    if (wind3 == 3 && wind2 == 1)
        yaku_add(r, YAKU_SHOUSUUSHI, YAKU_FAN_YAKUMAN);
    else if (wind3 == 4)
        yaku_add(r, YAKU_DAISUUSHI, YAKU_FAN_DOUBLE);
    // The checks below need three triplets or kans at least.
    if (pon + kan + ankou < 3)
        return;
    bool three = false, four = false;
    for (int base : {HAI_MAN1, HAI_SOU1, HAI_PIN1}) {
        // Seven starts for three in a row and six for four keep every index inside the suit's nine
        // kinds. Four in a row also sets three, so both entries are added.
        for (int n0 = 0; n0 < 7; ++n0)
            if (Hp[base + n0] >= 3 && Hp[base + n0 + 1] >= 3 && Hp[base + n0 + 2] >= 3)
                three = true;
        for (int n0 = 0; n0 < 6; ++n0)
            if (Hp[base + n0] >= 3 && Hp[base + n0 + 1] >= 3 && Hp[base + n0 + 2] >= 3 && Hp[base + n0 + 3] >= 3)
                four = true;
    }
    if (three && RULE_LOCAL_YAKU)
        yaku_add(r, YAKU_SANRENKOU, 2);
    if (four && RULE_LOCAL_YAKU)
        yaku_add(r, YAKU_SUURENKOU, YAKU_FAN_YAKUMAN);
    for (int num = 0; num < 9; ++num)
        if (Hp[HAI_MAN1 + num] >= 3 && Hp[HAI_SOU1 + num] >= 3 && Hp[HAI_PIN1 + num] >= 3) {
            yaku_add(r, YAKU_SANSHOKU_DOUKOU, 2);
            break;
        }
}

// The lowest kind of a run block.
static int run_low(const agari_rec& r, int i)
{
    int lo = 63;  // an empty byte names no kind
    for (int j = 0; j < 3; ++j) {
        const uint8_t b = r.block_hai[i][j];
        const int k = b ? b & 63 : 63;
        lo = k < lo ? k : lo;
    }
    return lo;
}

void yaku_chk_jyuntu(agari_rec& r)
{
    // Closed runs by lowest kind (for the equal runs); per number suit, the
    // lowest numbers of its closed and of its open runs as bit sets; the
    // blocks holding a terminal (X closed, Y open) and an honour (Xh, Yh).
    uint8_t CR[64] = {};
    uint16_t closed_low[3] = {}, open_low[3] = {};
    int closed_runs = 0, doubles = 0;
    int X = 0, Y = 0, Xh = 0, Yh = 0;
    constexpr uint64_t terminals = 1ull << 1 | 1ull << 9 | 1ull << 10 | 1ull << 18 | 1ull << 19 | 1ull << 27;
    // Sets the bits from HAI_TON to HAI_TYUN: all bits up to the last dragon, less those below the
    // east wind.
    constexpr uint64_t honours = ((1ull << (HAI_TYUN + 1)) - 1) & ~((1ull << HAI_TON) - 1);
    auto terminal = [](int k) { return static_cast<int>(terminals >> k & 1); };
    auto honour = [](int k) { return static_cast<int>(honours >> k & 1); };
    for (int i = 0; i < blocks_of(r); ++i) {
        uint8_t t = r.block_type[i];
        int k = block_kind(r, i);
        if (t == BLOCK_SHUNTSU || t == NAKI_CHI) {
            const int lo = run_low(r, i);
            const bool closed = t == BLOCK_SHUNTSU;
            if (closed) {
                // Counts a kind at the moment its second run appears, so a third or fourth equal
                // run adds nothing more.
                if (++CR[lo] == 2 && lo >= 1 && lo <= HAI_KIND_MAX)
                    ++doubles;  // a kind with two closed runs
                ++closed_runs;
            }
            // Keeps honours and empty runs away from the three-entry suit arrays.
            if (lo >= HAI_MAN1 && lo <= HAI_PIN9) {
                const int num = hai_num[lo] - 1;
                (closed ? closed_low : open_low)[hai_suit[lo]] |= static_cast<uint16_t>(1u << num);
                // A run holds a terminal only when it starts at 1 (123) or at 7 (789).
                if (num == 0 || num == 6)
                    ++(closed ? X : Y);
            }
        } else if (t == NAKI_ANKAN || t == BLOCK_ANKOU || t == BLOCK_PAIR) {
            X += terminal(k);
            Xh += honour(k);
        } else if (t == NAKI_PON || t == NAKI_MINKAN || t == NAKI_KAKAN) {
            Y += terminal(k);
            Yh += honour(k);
        }
    }
    bool open = agari_is_open(r);
    // Two equal runs need two closed runs.
    if (!open && closed_runs >= 2) {
        if (doubles == 1)
            yaku_add(r, YAKU_IIPEIKOU, 1);
        else if (doubles == 2)
            yaku_add(r, YAKU_RYANPEIKOU, 3);
    }
    // A set of runs counts 2 when every run of it can be a closed one, 1
    // when some can only be open.
    const uint16_t any_low[3] = {static_cast<uint16_t>(closed_low[0] | open_low[0]),
                                 static_cast<uint16_t>(closed_low[1] | open_low[1]),
                                 static_cast<uint16_t>(closed_low[2] | open_low[2])};
    // Bit n stands for a run starting at number n + 1, and no run starts above 7, hence seven
    // bits. With 234 in all three suits, bit 1 survives the AND.
    const unsigned same = any_low[0] & any_low[1] & any_low[2] & 0x7Fu;
    // The first test looks at the whole hand, so an open meld elsewhere lowers the value to 1 even
    // when the three runs are closed.
    if (same)
        yaku_add(r, YAKU_SANSHOKU, open ? 1 : (same & closed_low[0] & closed_low[1] & closed_low[2]) ? 2 : 1);
    int best = 0;
    // Runs starting at 1, 4 and 7, that is 123, 456 and 789.
    constexpr unsigned STRAIGHT = 1u << 0 | 1u << 3 | 1u << 6;
    for (int g = 0; g < 3; ++g)
        if ((any_low[g] & STRAIGHT) == STRAIGHT)
            best = std::max(best, (closed_low[g] & STRAIGHT) == STRAIGHT ? 2 : 1);
    if (best)
        yaku_add(r, YAKU_ITTSU, open ? 1 : best);
    // With four sets and a pair, 5 means that every block holds a terminal.
    if (X + Y == 5) {
        yaku_add(r, YAKU_JUNCHAN, (Y != 0 || open) ? 2 : 3);
    } else if (X + Y != 0) {
        // Folds the terminal blocks into the honour ones: X 3 and Xh 2 give 5. At least one
        // terminal block is required, so honours alone do not pass. No run is asked for, so a hand
        // of terminal and honour triplets can get this beside honroutou.
        Xh += X;
        Yh += Y;
        if (Xh + Yh == 5)
            yaku_add(r, YAKU_CHANTA, (Yh != 0 || open) ? 1 : 2);
    }
}

void yaku_chk_ryuiso(agari_rec& r, const seat_rec* s, const block_tally& t)
{
    const uint8_t* cnt = t.cnt;
    if (t.green >= 14)
        yaku_add(r, YAKU_RYUUIISOU, YAKU_FAN_YAKUMAN);
    // Comes after the green check, which melds do not affect. Under this rule even a concealed kan
    // rules out nine gates.
    if (RULE_NINE_GATES_CLOSED_ONLY && t.meld)
        return;
    for (int base : {HAI_MAN1, HAI_PIN1, HAI_SOU1}) {
        bool all = true;
        for (int n = 0; n < 9 && all; ++n)
            all = cnt[base + n] != 0;
        if (!all)
            continue;
        // e is the kind holding the tile beyond the 3-1-1-1-1-1-1-1-3 pattern: an end with 4
        // copies or a middle number with 2. Zero means none was found, which is unambiguous
        // because kinds start at 1.
        int e = 0;
        if (cnt[base] == 4)
            e = base;
        for (int n = 1; n <= 7; ++n)
            if (cnt[base + n] == 2)
                e = base + n;
        if (cnt[base + 8] == 4)
            e = base + 8;
        int sum = 0;
        for (int n = 0; n < 9; ++n) {
            // Capping each count at the pattern's own makes the sum 13 only when the pattern is
            // complete. Counts 3,1,1,2,1,1,1,1,3 give 3 + 7 + 3 = 13 with e on number 4.
            int lim = (n == 0 || n == 8) ? 3 : 1;
            sum += cnt[base + n] < lim ? cnt[base + n] : lim;
        }
        if (sum == 13 && e) {
            // If the winning tile is the extra one, the 13 tiles before it were the bare pattern,
            // which waits on all nine numbers; otherwise the plain entry is added.
            if (!s->yaku_flag && agari_hai_kind(s) == e)
                yaku_add(r, YAKU_JUNSEI_CHUUREN, YAKU_FAN_DOUBLE);
            else
                yaku_add(r, YAKU_CHUUREN, YAKU_FAN_YAKUMAN);
        }
    }
}

// Cuts runs greedily from one suit's nine counts (up to four runs per start
// number, lowest start first); true when no tile of the suit is left.
static bool suit_runs_only(const uint8_t* suit)
{
    uint8_t c[9];
    std::memcpy(c, suit, sizeof c);
    for (int k = 0; k <= 6; ++k)
        for (int n = 0; n < 4 && c[k] > 0 && c[k + 1] > 0 && c[k + 2] > 0; ++n) {
            --c[k];
            --c[k + 1];
            --c[k + 2];
        }
    for (int k = 0; k < 9; ++k)
        if (c[k])
            return false;
    return true;
}

void yaku_chk_pinfu(agari_rec& r, const seat_rec* s)
{
    int w = agari_hai_kind(s);
    // Rules out melds, a set yaku_flag and a winning kind that is out of range or a value honour;
    // the next test drops the remaining honours.
    if (s->naki_cnt != 0 || s->yaku_flag || w < 1 || w > HAI_KIND_MAX || is_value_honour(w, s))
        return;
    if (hai_suit[w] > SUIT_PIN)
        return;
    int runs = 0, pairs = 0, plain_pairs = 0;
    bool w_in_run = false;
    uint8_t cnt[64] = {};
    for (int i = 0; i < blocks_of(r); ++i) {
        if (r.block_type[i] == BLOCK_SHUNTSU) {
            ++runs;
            for (int j = 0; j < 3; ++j) {
                int k = r.block_hai[i][j] & 63;
                // Only run tiles are counted, so the pair cannot help to form a run in the test
                // below.
                ++cnt[k];
                if (k == w)
                    w_in_run = true;
            }
        } else if (r.block_type[i] == BLOCK_PAIR) {
            ++pairs;
            if (!is_value_honour(block_kind(r, i), s))
                ++plain_pairs;
        }
    }
    if (runs < 4 || pairs != 1 || plain_pairs != 1 || !w_in_run)
        return;
    // The runs read again with the winning tile three kinds away must cut
    // into runs alone. Each suit cuts on its own, and the move stays in the
    // winning tile's suit, so the other suits and the kinds past the number
    // suits are read once.
    const int base = w - (hai_num[w] - 1);
    bool rest = true;
    for (int b : {HAI_MAN1, HAI_SOU1, HAI_PIN1})
        if (b != base)
            rest = rest && suit_runs_only(cnt + b);
    // The kinds past the number suits (28..63), read a word at a time.
    static_assert(HAI_PIN9 + 1 == 28);
    // Four bytes cover kinds 28..31 and four 8-byte words 32..63. They are only compared with
    // zero, so byte order does not matter, and memcpy avoids any alignment demand.
    uint32_t past_low;
    uint64_t past[4];
    std::memcpy(&past_low, cnt + 28, sizeof past_low);
    std::memcpy(past, cnt + 32, sizeof past);
    rest = rest && !(past_low | past[0] | past[1] | past[2] | past[3]);
    bool two_sided = false;
    int num = hai_num[w];
    // The two candidates are the other ends of a possible two-sided wait, 0 where the step would
    // leave the suit. Holding 45 and winning on 6, w - 3 gives 345, which still cuts. Holding 12
    // and winning on 3, only 6 is tried, and 1, 2, 6 does not cut.
    for (int other : {num > 3 ? w - 3 : 0, num < 7 ? w + 3 : 0}) {
        if (!other || two_sided || !rest)
            continue;
        uint8_t c[9];
        std::memcpy(c, cnt + base, sizeof c);
        // Cannot drop below zero, since w_in_run guarantees that the winning kind is among the
        // counted run tiles.
        --c[w - base];
        ++c[other - base];
        two_sided = suit_runs_only(c);
    }
    if (two_sided)
        yaku_add(r, YAKU_PINFU, 1);
}
