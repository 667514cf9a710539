// The wall of the current table state: shuffle, plain deal, stacking, and
// the queries on where each tile is.
#include "mahjong/yama.h"

#include "app/rand.h"
#include "platform/log.h"

#include <cstring>

// Keeps the 136-place wall of the current table state and answers where a tile code is. yama_reset
// shuffles, yama_stack_hand may then swap codes so that chosen tiles lie where the deal will look,
// and haipai_kubari copies codes into the hands and marks their places taken. Stacking and dealing
// both walk from tumo_pos, so they agree only while tumo_pos equals the wrapped yama_top. The
// queries combine wall owner and state, shown indicators, discard log, hands, melds and the jogai
// list, and hai_copy_fix uses them to refill the hidden places.
static int wrap136(int p) { return ((p % 136) + 136) % 136; }

// Gives each code of kinds 1..HAI_KIND_MAX and copies 0..3 its own random place. Places are drawn
// copy by copy, then kind by kind, so another loop order would turn the same random numbers into a
// different wall.
void yama_reset()
{
    ru3_sys* t = ru3_sys_cur;
    t->yama_top = 0;
    t->tumo_pos = 0;
    t->dead_pos = 126;
    t->tumo_max = 0;
    t->tumo_cnt = 0;
    std::memset(t->yama, 0, sizeof t->yama);
    uint8_t place[136] = {};
    for (int copy = 0; copy < 4; ++copy) {
        for (int kind = 1; kind <= HAI_KIND_MAX; ++kind) {
            int p = 0;
            bool found = false;
            for (int tries = 0; tries < 100; ++tries) {
                p = static_cast<int>((rand_get() & 0xFFFF) % 136);
                if (!place[p]) {
                    found = true;
                    break;
                }
            }
            // After 100 occupied draws, one more draw gives a start and the search steps to the
            // next gap, which bounds the draws for the last tiles. With 134, 135 and 0 filled and
            // 1 empty, a start at 134 ends at 1.
            if (!found) {
                p = static_cast<int>((rand_get() & 0xFFFF) % 136);
                while (place[p])
                    p = (p + 1) % 136;
            }
            place[p] = hai_make(kind, copy);
        }
    }
    for (int i = 0; i < 136; ++i)
        t->yama[i] = {place[i], YAMA_HIDDEN, YAMA_OWNER_WALL, 0};
}

// Only the low two bits of k count, and a seat_num of 0 or less becomes 1 so that the remainder is
// defined. With oya_no 2, four seats and seki_map[3] equal to 3, k = 3 gives (3 + 2) % 4 = record
// 1.
int haipai_order(int k)
{
    const ru3_sys* t = ru3_sys_cur;
    int n = t->seat_num > 0 ? t->seat_num : 1;
    return (t->seki_map[k & 3] + t->oya_no) % n;
}

// Walks the deal: for each of the 13 tiles of each receiving seat in deal
// order, calls f(record, tile index, wall position).
template <typename F>
static void haipai_walk(F&& f)
{
    const ru3_sys* t = ru3_sys_cur;
    int n = t->seat_num;
    int pos = t->tumo_pos;
    // Three rounds of four tiles per seat, then one each. With four seats the first receiver gets
    // offsets 0..3, 16..19 and 32..35 for slots 0..11, and offset 48 for slot 12.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < 4; ++j)
                f(haipai_order(k), 4 * r + j, wrap136(pos++));
    for (int k = 0; k < n; ++k)
        f(haipai_order(k), 12, wrap136(pos++));
}

// Walks the deal of all seats but acts only on the places bound for this seat's record. Codes are
// exchanged, never overwritten, so the wall keeps its set of tiles, and a seat stacked earlier
// keeps its hand as long as the two target hands share no code.
int yama_stack_hand(const seat_rec* seat, const uint8_t tiles[13])
{
    ru3_sys* t = ru3_sys_cur;
    int rec = seat_index(seat);
    int placed = 0;
    haipai_walk([&](int r, int i, int p) {
        if (r != rec)
            return;
        if (t->yama[p].hai != tiles[i])
            yama_swap(t->yama[p].hai, tiles[i]);
        // Tested again after the swap, because yama_swap changes nothing when a code is 0, on the
        // jogai list or absent from the wall. Such a tile is left out of the count.
        if (t->yama[p].hai == tiles[i])
            ++placed;
    });
    return placed;
}

// The dealt codes stay in the wall array; only state and owner change there, and that is how the
// queries tell a taken place from a live one.
void haipai_kubari()
{
    ru3_sys* t = ru3_sys_cur;
    t->sute_cnt = 0;
    if (t->mode == MJ_LAYOUT_VS) {
        t->tumo_max = 36;
        t->tumo_cnt = 0;
    } else if (t->mode == MJ_LAYOUT_P4) {
        t->tumo_max = 70;
        t->tumo_cnt = 0;
    }
    t->turn = t->oya_no;
    // Has to come before haipai_walk, which starts from tumo_pos.
    t->tumo_pos = wrap136(t->yama_top);
    for (int k = 0; k < t->seat_num; ++k) {
        seat_rec& s = t->seat[haipai_order(k)];
        std::memset(s.hai, 0, sizeof s.hai);
        s.naki_cnt = 0;
        s.turn_cnt = 0;
        std::memset(s.naki, 0, sizeof s.naki);
    }
    haipai_walk([&](int r, int i, int p) {
        seat_rec& s = t->seat[r];
        s.hai[i] = t->yama[p].hai;
        t->yama[p].state = YAMA_TAKEN;
        t->yama[p].owner = s.seat_id;
    });
    // The walk advances a local copy, so the position is moved here. Four seats dealt from place
    // 100 give 100 + 52 = 152, wrapped to 16.
    t->tumo_pos = wrap136(t->tumo_pos + 13 * t->seat_num);
}

// ---------------------------------------------------------------------------
// Wall queries.

// The wall places of the shown indicators: each open dora indicator and,
// where it is open, the ura indicator below it. Their count.
static int shown_indicator_places(const ru3_sys* t, int places[10])
{
    // While dora_hide is set no place counts as shown, so yama_in_wall treats the indicator places
    // like other wall places.
    if (t->dora_hide)
        return 0;
    // The clamp to 5 keeps the result within places[10]: five dora places and at most five ura
    // places.
    const int n = t->dora_cnt < 0 ? 0 : t->dora_cnt > 5 ? 5 : t->dora_cnt;
    int m = 0;
    for (int k = 0; k < n; ++k) {
        // Each pair has its dora at the even offset and its ura at the odd one. With dead_pos 126,
        // k = 4 gives places 134 and 135.
        places[m++] = wrap136(t->dead_pos + 2 * k);
        if (t->ura_open[k])
            places[m++] = wrap136(t->dead_pos + 2 * k + 1);
    }
    return m;
}

bool yama_shown_indicator(int p)
{
    int places[10];
    const int m = shown_indicator_places(ru3_sys_cur, places);
    for (int i = 0; i < m; ++i)
        if (places[i] == p)
            return true;
    return false;
}

// A code can lie at more than one place once duplicates exist, so the scan goes on past a match
// that is not a shown indicator.
bool dora_indicator_chk(hai_code c)
{
    const ru3_sys* t = ru3_sys_cur;
    if (t->dora_hide || t->dora_cnt <= 0)
        return false;
    for (int i = 0; i < 136; ++i)
        if (t->yama[i].hai == c && yama_shown_indicator(i))
            return true;
    return false;
}

// The list holds codes, not wall places, so a listed code counts as removed wherever it lies.
bool jogai_chk(hai_code c)
{
    const ru3_sys* t = ru3_sys_cur;
    int n = t->jogai_cnt < 0 ? 0 : t->jogai_cnt > 160 ? 160 : t->jogai_cnt;
    for (int i = 0; i < n; ++i)
        if (t->jogai[i] == c)
            return true;
    return false;
}

// In the live wall: owner 15 and not a shown indicator.
static bool yama_in_wall(int p)
{
    return ru3_sys_cur->yama[p].owner == YAMA_OWNER_WALL && !yama_shown_indicator(p);
}

bool yama_kind_chk(int kind)
{
    const ru3_sys* t = ru3_sys_cur;
    for (int i = 0; i < 136; ++i)
        if (hai_kind_of(t->yama[i].hai) == kind && t->yama[i].hai && yama_in_wall(i))
            return true;
    return false;
}

// Searches from yama_top instead of place 0, so the finders get the first match counted from
// there. With yama_top 130 the order is 130..135, then 0..129. Empty places are skipped, which
// lets the finders return 0 for "not found".
template <typename Pred>
static int yama_walk_find(Pred&& pred)
{
    const ru3_sys* t = ru3_sys_cur;
    for (int j = 0; j < 136; ++j) {
        int p = wrap136(t->yama_top + j);
        hai_code c = t->yama[p].hai;
        if (c && pred(c) && yama_in_wall(p) && !jogai_chk(c))
            return p;
    }
    return -1;
}

hai_code yama_kind_find(int kind)
{
    int p = yama_walk_find([&](hai_code c) { return hai_kind_of(c) == kind; });
    return p < 0 ? 0 : ru3_sys_cur->yama[p].hai;
}

hai_code yama_hai_find(hai_code code)
{
    int p = yama_walk_find([&](hai_code c) { return c == code; });
    return p < 0 ? 0 : ru3_sys_cur->yama[p].hai;
}

// Counts places, not distinct codes, so a code that lies twice in the live wall counts twice.
int yama_kind_count(int kind)
{
    const ru3_sys* t = ru3_sys_cur;
    int n = 0;
    for (int p = 0; p < 136; ++p) {
        hai_code c = t->yama[p].hai;
        if (c && hai_kind_of(c) == kind && yama_in_wall(p) && !jogai_chk(c))
            ++n;
    }
    return n;
}

// Exchanges only the codes; state and owner stay with their places, and a hand already dealt keeps
// its own copies. Both places are found before anything is written, so a failure leaves the wall
// unchanged. If a code occurs twice, the highest place is used.
int yama_swap(hai_code a, hai_code b)
{
    if (!a || !b || jogai_chk(a) || jogai_chk(b))
        return 0;
    ru3_sys* t = ru3_sys_cur;
    int pa = -1, pb = -1;
    for (int i = 0; i < 136; ++i) {
        if (t->yama[i].hai == a)
            pa = i;
        if (t->yama[i].hai == b)
            pb = i;
    }
    if (pa < 0 || pb < 0)
        return 0;
    t->yama[pa].hai = b;
    t->yama[pb].hai = a;
    return 1;
}

int yama_swap_hai(hai_code a, hai_code b) { return yama_swap(a, b); }

// Counts each place once, even if several reasons apply to it. Two dealt tiles and one shown
// indicator of the kind give 3.
int hai_used_count(int kind)
{
    const ru3_sys* t = ru3_sys_cur;
    int n = 0;
    for (int p = 0; p < 136; ++p) {
        hai_code c = t->yama[p].hai;
        if (!c || hai_kind_of(c) != kind)
            continue;
        if (jogai_chk(c) || yama_shown_indicator(p) || t->yama[p].owner != YAMA_OWNER_WALL)
            ++n;
    }
    return n;
}

bool hai_used_chk(hai_code c)
{
    const ru3_sys* t = ru3_sys_cur;
    for (int p = 0; p < 136; ++p)
        if (t->yama[p].hai == c && (t->yama[p].state == YAMA_TAKEN || yama_shown_indicator(p)))
            return true;
    return false;
}

// Seen nowhere: not an indicator, not in the log, in no hand or meld, not removed.
static bool hai_unseen(hai_code c)
{
    return !dora_indicator_chk(c) && sute_hai_state(c) == 0 && !tehai_naki_chk(c) && !jogai_chk(c);
}

// A hidden place alone is not enough, since a duplicate of its code may be in a hand or river, so
// the candidate must also pass hai_unseen. The lowest place wins, and 0 means none.
hai_code yama_kind_pick(int kind)
{
    const ru3_sys* t = ru3_sys_cur;
    for (int p = 0; p < 136; ++p) {
        hai_code c = t->yama[p].hai;
        if (c && hai_kind_of(c) == kind && t->yama[p].state == YAMA_HIDDEN && hai_unseen(c))
            return c;
    }
    return 0;
}

int dora_count(int kind)
{
    const ru3_sys* t = ru3_sys_cur;
    int n = 0;
    int shown = t->dora_cnt < 0 ? 0 : t->dora_cnt > 5 ? 5 : t->dora_cnt;
    for (int k = 0; k < shown; ++k) {
        int ind = hai_kind_of(t->yama[wrap136(t->dead_pos + 2 * k)].hai);
        // The range check comes first because ind indexes dora_next. Each matching indicator adds
        // one, so a kind pointed to by two of them counts 2.
        if (ind <= HAI_KIND_MAX && dora_next[ind] == kind)
            ++n;
        int ura = hai_kind_of(t->yama[wrap136(t->dead_pos + 2 * k + 1)].hai);
        if (t->ura_open[k] && ura <= HAI_KIND_MAX && dora_next[ura] == kind)
            ++n;
    }
    return n;
}

// ---------------------------------------------------------------------------
// Visibility queries.

int sute_hai_state(hai_code c)
{
    const ru3_sys* t = ru3_sys_cur;
    int n = t->sute_cnt < 0 ? 0 : t->sute_cnt > 136 ? 136 : t->sute_cnt;
    for (int i = 0; i < n; ++i) {
        const sute_ent& e = t->sute_log[i];
        if (e.hai != c)
            continue;
        // The first log entry with the code decides. Bit 7 of kind is dropped, so 131 is treated
        // as 3 and gives 2. hai_code_places leaves the melds out for a 2 but counts them for a 1.
        switch (e.kind & 127) {
        case 0: case 3: case 4: case 5: case 9: case 10: case 11:
            return 2;
        default:
            return 1;
        }
    }
    return 0;
}

static int seat_count(const ru3_sys* t) { return t->seat_num < 0 ? 0 : t->seat_num > 4 ? 4 : t->seat_num; }

// Also true when one hand holds four tiles of the kind but not c itself: copies 0, 0, 1 and 2
// answer true for copy 3. The count restarts for each seat, so four tiles spread over two hands do
// not qualify.
bool tehai_chk(hai_code c)
{
    const ru3_sys* t = ru3_sys_cur;
    for (int r = 0; r < seat_count(t); ++r) {
        int same = 0;
        for (int i = 0; i < 14; ++i) {
            if (t->seat[r].hai[i] == c)
                return true;
            if (t->seat[r].hai[i] && hai_kind_of(t->seat[r].hai[i]) == hai_kind_of(c))
                ++same;
        }
        if (same >= 4)
            return true;
    }
    return false;
}

// Adds to same instead of setting it, so a caller can carry in the count from the hand. On an
// early true, same is incomplete and must not be used.
static bool meld_has(const seat_rec& s, hai_code c, int& same)
{
    int n = s.naki_cnt < 0 ? 0 : s.naki_cnt > 4 ? 4 : s.naki_cnt;
    for (int m = 0; m < n; ++m)
        for (int j = 0; j < 4; ++j) {
            hai_code h = s.naki[m].tiles[j];
            if (!h)
                continue;
            if (h == c)
                return true;
            if (hai_kind_of(h) == hai_kind_of(c))
                ++same;
        }
    return false;
}

// Counts hand and melds of a seat together. Three melded tiles and one in the hand make four here,
// while tehai_chk and naki_hai_chk would each see fewer than four.
bool tehai_naki_chk(hai_code c)
{
    const ru3_sys* t = ru3_sys_cur;
    for (int r = 0; r < seat_count(t); ++r) {
        int same = 0;
        for (int i = 0; i < 14; ++i) {
            if (t->seat[r].hai[i] == c)
                return true;
            if (t->seat[r].hai[i] && hai_kind_of(t->seat[r].hai[i]) == hai_kind_of(c))
                ++same;
        }
        if (meld_has(t->seat[r], c, same) || same >= 4)
            return true;
    }
    return false;
}

bool naki_hai_chk(hai_code c)
{
    const ru3_sys* t = ru3_sys_cur;
    for (int r = 0; r < seat_count(t); ++r) {
        int same = 0;
        if (meld_has(t->seat[r], c, same) || same >= 4)
            return true;
    }
    return false;
}

// Counts the sorts of place that claim the code, not the tiles. A code logged with state 2 that is
// also in a hand gives 2.
static int hai_code_places(hai_code c)
{
    int n = dora_indicator_chk(c) ? 1 : 0;
    switch (sute_hai_state(c)) {
    case 0:
        n += tehai_chk(c) + naki_hai_chk(c);
        break;
    case 1:
        n += 1 + tehai_chk(c) + naki_hai_chk(c);
        break;
    default:
        n += 1 + tehai_chk(c);
        break;
    }
    return n;
}

// A sum over places, so it can exceed 4 when copies are found in more than one place.
int hai_use_count(int kind)
{
    if (kind < 1 || kind > HAI_KIND_MAX)
        return 0;
    int n = 0;
    for (int copy = 0; copy < 4; ++copy)
        n += hai_code_places(hai_make(kind, copy));
    return n;
}

// Mode 0 reads the melds only; any other value adds the hands. Entries are 0 or 1, which
// hai_seen_count relies on when it adds them up.
void hai_seen_map(uint8_t out[256], const seat_rec* seat, int mode)
{
    std::memset(out, 0, 256);
    // The shown indicators and the logged discards in one pass each (the
    // same answers as dora_indicator_chk and sute_hai_state per code).
    const ru3_sys* t = ru3_sys_cur;
    uint8_t shown[256] = {};
    int places[10];
    const int shown_places = shown_indicator_places(t, places);
    for (int i = 0; i < shown_places; ++i)
        shown[t->yama[places[i]].hai] = 1;
    const int logged = t->sute_cnt < 0 ? 0 : t->sute_cnt > 136 ? 136 : t->sute_cnt;
    for (int i = 0; i < logged; ++i)
        shown[t->sute_log[i].hai] = 1;
    // The melds (and with mode, the hands) of every seat in one pass each:
    // a code is seen when some seat holds it, or when some seat holds four
    // tiles of its kind (the answers of naki_hai_chk and tehai_naki_chk).
    uint8_t held[256] = {};
    bool kind_full[64] = {};
    for (int r = 0; r < seat_count(t); ++r) {
        const seat_rec& sr = t->seat[r];
        uint8_t same[64] = {};
        auto hold = [&](hai_code h) {
            if (!h)
                return;
            held[h] = 1;
            const int k = hai_kind_of(h);
            // A full kind makes all four of its codes seen, even one this seat lacks. same is
            // declared inside the seat loop so that tiles of different seats are not added
            // together.
            if (++same[k] == 4)  // the seat's fourth tile of the kind
                kind_full[k] = true;
        };
        if (mode)
            for (int i = 0; i < 14; ++i)
                hold(sr.hai[i]);
        const int n = sr.naki_cnt < 0 ? 0 : sr.naki_cnt > 4 ? 4 : sr.naki_cnt;
        for (int m = 0; m < n; ++m)
            for (int j = 0; j < 4; ++j)
                hold(sr.naki[m].tiles[j]);
    }
    for (int copy = 0; copy < 4; ++copy)
        for (int kind = 1; kind <= HAI_KIND_MAX; ++kind) {
            const hai_code c = hai_make(kind, copy);
            out[c] = static_cast<uint8_t>(shown[c] | held[c] | kind_full[kind]);
        }
    // Matters most with mode 0, where the hands were left out: the asking seat still sees its own
    // tiles.
    if (seat)
        for (int i = 0; i < 14; ++i)
            if (seat->hai[i])
                out[seat->hai[i]] = 1;
}

void hai_seen_count(uint8_t out[HAI_TABLE], const seat_rec* seat, int mode)
{
    uint8_t map[256];
    hai_seen_map(map, seat, mode);
    std::memset(out, 0, HAI_TABLE);
    for (int kind = 1; kind <= HAI_KIND_MAX; ++kind)
        for (int copy = 0; copy < 4; ++copy)
            out[kind] = static_cast<uint8_t>(out[kind] + map[hai_make(kind, copy)]);
}

// Each count is a sum of four flags, so the subtraction stays within 0..4; three seen copies leave
// 1.
void hai_unseen_count(uint8_t out[HAI_TABLE], const seat_rec* seat, int mode)
{
    hai_seen_count(out, seat, mode);
    out[0] = 0;
    for (int kind = 1; kind <= HAI_KIND_MAX; ++kind)
        out[kind] = static_cast<uint8_t>(4 - out[kind]);
}

// First collects the codes found in no hand, meld, log or shown indicator, then deals them at
// random over the hidden places. Codes lying only in the hidden wall count as free. Collecting
// must finish before the first write, because dora_indicator_chk reads the wall.
void hai_copy_fix()
{
    ru3_sys* t = ru3_sys_cur;
    int per_kind[HAI_TABLE] = {};
    uint8_t places[256] = {};
    for (int kind = 1; kind <= HAI_KIND_MAX; ++kind)
        for (int copy = 0; copy < 4; ++copy) {
            hai_code c = hai_make(kind, copy);
            places[c] = static_cast<uint8_t>(hai_code_places(c));
            if (places[c])
                ++per_kind[kind];
        }
    hai_code free_list[136];
    int free_n = 0;
    for (int copy = 0; copy < 4; ++copy)
        for (int kind = 1; kind <= HAI_KIND_MAX; ++kind) {
            hai_code c = hai_make(kind, copy);
            // A tile removed from play stays removed.
            if (!places[c] && per_kind[kind] < 4 && !jogai_chk(c)) {
                free_list[free_n++] = c;
                ++per_kind[kind];
            }
        }
    int hidden = 0;
    for (int p = 0; p < 136; ++p)
        if (t->yama[p].state == YAMA_HIDDEN)
            ++hidden;
    if (hidden == 0)
        return;
    if (hidden > free_n) {
        // Too few codes out of play to deal the hidden wall afresh: the
        // duplicates stay where they are, for the tile checks to find.
        LogTxtPrintf("hai_copy_fix: %d hidden wall tiles but %d free codes; duplicates left in place\n", hidden,
                     free_n);
        return;
    }
    bool taken[136] = {};
    for (int p = 0; p < 136; ++p) {
        if (t->yama[p].state != YAMA_HIDDEN)
            continue;
        // Here free_n is at least hidden and above 0, so the remainder is defined and the probe
        // finds an untaken entry. With free_n 60, a taken entry 59 leads on to 0.
        int i = static_cast<int>((rand_get() & 0xFFFF) % free_n);
        while (taken[i])
            i = (i + 1) % free_n;
        taken[i] = true;
        t->yama[p].hai = free_list[i];
    }
}
