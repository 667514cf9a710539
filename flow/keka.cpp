// The match result step: the outcome words of the save become counters,
// beaten flags, releases, the follow-up story event and the news slots.
// One routine serves both data forms; the v2 form reads and writes the v2
// area and the v2 progression records where the base form uses the base
// ones.
#include "flow/keka.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/sys_file.h"
#include "flow/chr_make.h"
#include "flow/content.h"
#include "flow/match_set.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/unlock.h"
#include "platform/log.h"

namespace {

// Ceiling of the save's win and lose totals and of the counters in the character records, in both
// data forms. V2_CAP bounds only the per-opponent wins and losses of the v2 records.
constexpr int64_t BASE_CAP = 999999;
constexpr int V2_CAP = 9999;
constexpr int EVT_COUNT = 1024;

// News slots: save byte 28024 + 4 i is info_slot[i].
constexpr int info_at(int byte) { return (byte - 28024) / 4; }
// Each constant is an index into info_slot worked out from a save byte: NEWS_RELEASE is (28032 -
// 28024) / 4 = 2, so its flag is word 2 and its id word 3.
constexpr int NEWS_ENTRY = info_at(28024);    // flag, id
constexpr int NEWS_RELEASE = info_at(28032);  // flag, id
constexpr int NEWS_ALL_BEATEN = info_at(28072);
constexpr int NEWS_CODE = info_at(28076);     // flag, code
constexpr int NEWS_CLEAR = info_at(28120);    // flag, character, 6 + difficulty
static_assert(offsetof(gameflag, info_slot) + 4 * NEWS_CLEAR == 28120);

// Counts one up in 64 bits, so the step cannot overflow a narrower T, and stops at the cap: with
// V2_CAP, 9998 becomes 9999 and 9999 stays. A stored value already above the cap is pulled down to
// it.
template <class T>
void cap_inc(T& v, int64_t cap)
{
    if (int64_t(v) < cap)
        v = T(int64_t(v) + 1);
    if (int64_t(v) > cap)
        v = T(cap);
}

void total_inc(uint32_t& v) { cap_inc(v, BASE_CAP); }

// Takes the position of a mark as a save byte, not an index: prog(693) is prog_flag[5]. Neither
// the range nor save_rec is checked here, so callers test save_rec first.
uint8_t& prog(int byte) { return save_rec->prog_flag[byte - 688]; }

// An id outside the chosen form's array gives null, which callers must test. The two forms keep
// separate flags, and with v2 set save_v2 must exist.
uint32_t* released_flag(bool v2, int id)
{
    if (v2)
        return id >= 0 && id < GAMEFLAG_TEKI_V2 ? &save_v2->released[id] : nullptr;
    return id >= 0 && id < GAMEFLAG_TEKI_BASE ? &save_rec->released[id] : nullptr;
}

uint32_t* release_note(bool v2, int id)
{
    if (v2)
        return id >= 0 && id < GAMEFLAG_TEKI_V2 ? &save_v2->release_info[id] : nullptr;
    return id >= 0 && id < GAMEFLAG_TEKI_BASE ? &save_rec->release_info[id] : nullptr;
}

uint32_t* entry_state(bool v2, int id)
{
    if (v2)
        return id >= 0 && id < GAMEFLAG_TEKI_V2 ? &save_v2->teki_state[id] : nullptr;
    return id >= 0 && id < GAMEFLAG_TEKI_BASE ? &save_rec->teki_state[id] : nullptr;
}

// Released flag and release notice, once.
void release(bool v2, int id)
{
    uint32_t* flag = released_flag(v2, id);
    uint32_t* note = release_note(v2, id);
    // A flag already set ends it here, so a notice that entry_release_news has moved to 2 is not
    // raised again by the next win.
    if (!flag || !note || *flag)
        return;
    *flag = 1;
    *note = 1;
}

bool released_chk(bool v2, int id)
{
    const uint32_t* flag = released_flag(v2, id);
    return flag && *flag;
}

// The global beaten flag at difficulty index d: the v2 flag, then the base
// flag for ids below 128.
bool beaten_at(bool v2, int id, int d)
{
    if (v2 && id >= 0 && id < GAMEFLAG_TEKI_V2 && save_v2->beaten[id][d])
        return true;
    return id >= 0 && id < GAMEFLAG_TEKI_BASE && save_rec->beaten[id][d];
}

// Asks the win counts where beaten_at reads the save-wide flags. An id from GAMEFLAG_TEKI_BASE up
// has no base count, so the v2 count alone decides it.
bool beaten_any(bool v2, int c, int id, int d)
{
    if (v2 && teki_win_count_v2(c, id, d))
        return true;
    if (v2 && id >= GAMEFLAG_TEKI_BASE)
        return false;
    return teki_win_count(c, id, d) != 0;
}

// Every id of the list beaten at difficulty index 2 (an empty list counts).
bool list_beaten_d2(bool v2, const int* ids, int n)
{
    for (int i = 0; i < n; ++i)
        if (!beaten_at(v2, ids[i], 2))
            return false;
    return true;
}

const int* roster_order()
{
    if (save_rec->content_a && save_rec->content_b)
        return roster_ab_list;
    if (save_rec->content_b)
        return roster_b_list;
    return sys_file.waza_old == 0 ? roster_a2_list : roster_a_list;
}

int follow_event(int k, int step)
{
    for (int i = 0; i < EVT_PAIR_ROWS && evt_pair_tbl[i].lead >= 0; ++i)
        if (evt_pair_tbl[i].chr_id == k && evt_pair_tbl[i].number == step)
            return evt_pair_tbl[i].evt_a;
    return -1;
}

// Runs before the later steps of the same pass refill the slots. Words 22 to 30 are not cleared,
// so a notice at NEWS_CLEAR (word 24) survives a win and still keeps clear_and_bond_step from
// writing over it.
void news_clear_after_win()
{
    uint32_t* s = save_rec->info_slot;
    s[info_at(28048)] = s[info_at(28052)] = 0;
    save_rec->info_limit[0] = save_rec->info_limit[1] = 0;
    std::fill(std::begin(save_rec->evt_pending), std::end(save_rec->evt_pending), 0u);
    // Both ends are save bytes, the second being the last byte of the last word: {28024, 28047}
    // gives words 0 to 5, as 23 / 4 rounds down to 5.
    const int ranges[][2] = {{28160, 28171}, {28148, 28159}, {28024, 28047}, {28056, 28079}, {28080, 28111}};
    for (const auto& r : ranges)
        std::fill(s + info_at(r[0]), s + info_at(r[1]) + 1, 0u);
}

void story_slot_set(int k, int step)
{
    save_rec->evt_pending[0] = 1;
    save_rec->evt_pending[1] = uint32_t(k);
    save_rec->evt_pending[2] = uint32_t(step);
    const int e = follow_event(k, step);
    if (e < 0 || e >= EVT_COUNT)
        return;
    // Events are marked seen only with this option at 1. The mark is tested before it is set, so
    // the first win keeps the event pending and a later one withdraws it.
    if (sys_file.replay_option[1] == 1) {
        if (save_rec->evt_seen[e])
            save_rec->evt_pending[0] = 0;
        save_rec->evt_seen[e] = 1;
    }
}

// Releases that follow from the marks and, with v2 data, from beaten
// opponents.
void release_step(bool v2)
{
    // This comes before news_code_step, so a code still waiting from an earlier pass holds back
    // the release of 36; a win has just zeroed that word.
    if (save_rec->info_slot[NEWS_CODE] == 0 && save_rec->expert_a == 2 && !released_chk(v2, 36))
        release(v2, 36);
    if (!v2)
        return;
    // Each row is a beaten opponent and the id it releases: 130 beaten at difficulty index 0
    // releases 12.
    const int by_beaten[][2] = {{130, 12}, {139, 207}, {140, 208}};
    for (const auto& r : by_beaten)
        if (beaten_at(true, r[0], 0))
            release(true, r[1]);
    if (save_rec->content_b && !save_rec->content_a && !released_chk(true, 38) &&
        (beaten_at(true, 131, 0) || beaten_at(true, 132, 0))) {
        chr_pair_sync(213);
        release(true, 38);
    }
}

// The v2 form judges two cast lists, each with its own mark that switches its notice off. The
// second is written last, so with both lists beaten and both marks at 0 the word ends as 2.
void all_cast_step(bool v2)
{
    int ids[CHR_REC_COUNT];
    if (!v2) {
        const int n = chr_list_get(ids);
        if (list_beaten_d2(false, ids, n) && prog(753) == 0)
            save_rec->info_slot[NEWS_ALL_BEATEN] = 1;
        return;
    }
    int n = chr_list_get_a(ids);
    if (list_beaten_d2(true, ids, n) && prog(753) == 0)
        save_rec->info_slot[NEWS_ALL_BEATEN] = 1;
    n = chr_list_get_b(ids);
    if (list_beaten_d2(true, ids, n) && prog(774) == 0)
        save_rec->info_slot[NEWS_ALL_BEATEN] = 2;
}

template <class F>
void scan_cast(bool v2, F&& f)
{
    for (int id = 1; id <= 40; ++id)
        f(id);
    if (v2)
        for (int id = 180; id <= 220; ++id)
            f(id);
}

void entry_release_news(bool v2)
{
    uint32_t* s = save_rec->info_slot;
    scan_cast(v2, [&](int id) {
        const uint32_t* st = entry_state(v2, id);
        if (s[NEWS_ENTRY] == 0 && st && *st == 1) {
            s[NEWS_ENTRY] = 1;
            s[NEWS_ENTRY + 1] = uint32_t(id);
        }
    });
    scan_cast(v2, [&](int id) {
        uint32_t* note = release_note(v2, id);
        // With the slot taken the notice is left as it is, so a later pass can still announce it.
        if (!note || *note != 1 || s[NEWS_RELEASE] != 0)
            return;
        if (v2) {
            // A pair released together is announced once, by its second form.
            const uint32_t* pair = release_note(true, chr_pair_id(id));
            // The first of the pair to be scanned goes to 2 and leaves the slot free. When the
            // scan reaches the other, its partner no longer reads 1, so that one takes the slot.
            if (chr_pair_id(id) && pair && *pair == 1) {
                *note = 2;
                return;
            }
        }
        s[NEWS_RELEASE] = 1;
        s[NEWS_RELEASE + 1] = uint32_t(id);
    });
}

// Picks at most one code per pass, and the order of the rules is their priority: with wars_open
// and prog(695) both at 1 the code is 23, not 21. A code already in the slot ends the step and is
// not overwritten.
void news_code_step(bool v2)
{
    uint32_t* s = save_rec->info_slot;
    if (s[NEWS_CODE] != 0)
        return;
    const bool both = save_rec->content_a && save_rec->content_b;
    // With v2 data and both content flags, the codes that add this move up by 1000: prog(696) at 1
    // gives 1025 instead of 25.
    const int plus = v2 && both ? 1000 : 0;
    int code = 0;
    const auto rule = [&](bool hit, int value) {
        if (code == 0 && hit)
            code = value;
    };
    rule(save_rec->wars_open == 1, 23);
    rule(save_rec->wars_cleared == 1, 24);
    rule(prog(695) == 1, 21);
    rule(prog(694) == 1, 22);
    rule(prog(696) == 1, 25 + plus);
    if (v2)
        rule(prog(769) == 1, 125 + plus);
    rule(save_rec->sp14_a == 1, 26 + plus);
    if (v2)
        rule(save_rec->sp14_b == 1, 126 + plus);
    rule(prog(693) == 2 && prog(753) != 0 && save_rec->expert_a == 1, 27 + plus);
    if (v2)
        rule(prog(766) == 2 && prog(774) != 0 && save_rec->expert_b == 1, 127 + plus);
    rule(prog(697) == 1, 28 + plus);
    rule(prog(698) == 1, 29 + plus);
    if (v2) {
        rule(prog(767) == 1, 128 + plus);
        rule(prog(768) == 1, 129 + plus);
        // Code is still 0 here only if none of prog(697), prog(698), prog(767) and prog(768) is 1,
        // as the rules above would have caught it. A mark that counts as done has therefore moved
        // past 1. prog(775) keeps 999 from being chosen twice.
        if (code == 0 && prog(775) == 0) {
            const bool a_done = prog(697) && prog(698), b_done = prog(767) && prog(768);
            const bool done = both ? a_done && b_done
                              : save_rec->content_a ? a_done
                              : save_rec->content_b ? b_done
                                                    : false;
            if (done) {
                code = 999;
                prog(775) = 1;
            }
        }
    }
    if (code == 0 && all_beaten_chk())
        code = 2;
    if (code != 0) {
        s[NEWS_CODE] = 1;
        s[NEWS_CODE + 1] = uint32_t(code);
    }
}

// Finds the first character in roster order with a new difficulty clear and the first whose bond
// points reach the next step; they may be different characters. A slot already filled is left
// alone.
void clear_and_bond_step(bool v2)
{
    uint32_t* s = save_rec->info_slot;
    // The v2 form looks at only one of 38 and 213: the one in pair_last or, when that holds
    // neither, 38 with content_a and 213 without.
    const int pair_kept = save_rec->pair_last == 38 || save_rec->pair_last == 213 ? int(save_rec->pair_last)
                          : save_rec->content_a                                    ? 38
                                                                                   : 213;
    for (const int* p = roster_order(); *p >= 0; ++p) {
        const int id = *p;
        if (v2 && (id == 38 || id == 213) && id != pair_kept)
            continue;
        if (s[NEWS_CLEAR] == 0) {
            if (const int r = chr_clear_chk(id)) {
                s[NEWS_CLEAR] = 1;
                s[NEWS_CLEAR + 1] = uint32_t(id);
                s[NEWS_CLEAR + 2] = uint32_t(r);
            }
        }
        if (save_rec->info_kizuna[0] == 0) {
            const chr_rec* rec = chr_rec_get(id);
            // The level is bounded before it indexes kizuna_step_tbl, and at the cap nothing is
            // announced. Only the notice is set; the level itself does not change here.
            if (rec && rec->bond_lv >= 0 && rec->bond_lv < kizuna_lv_cap() &&
                kizuna_step_tbl[rec->bond_lv] <= rec->bond_pt) {
                save_rec->info_kizuna[0] = 1;
                save_rec->info_kizuna[1] = uint32_t(id);
            }
        }
    }
}

// Consumes one outcome per call, a loss first. A loss returns before the news steps; these run
// after a win and also when no outcome is waiting. Zeroing the outcome word keeps the same match
// from being counted again.
void keka_apply_run(bool v2)
{
    if (!save_rec)
        return;
    const int c = save_rec->lead;
    const int k = save_rec->last_teki;
    if (save_rec->match_lost) {
        if (v2)
            keka_record_v2(c, k, 0, 1);
        else
            keka_record_base(c, k, 0, 1);
        save_rec->match_lost = 0;
        save_rec->result_applied = 1;
        return;
    }
    if (save_rec->match_won) {
        if (!wars_mode_flag) {
            if (v2)
                keka_record_v2(c, k, 1, 0);
            else
                keka_record_base(c, k, 1, 0);
        }
        save_rec->match_won = 0;
        save_rec->result_applied = 1;
        // Has to come before story_slot_set and the news steps, since it zeroes evt_pending and
        // the slots they fill.
        news_clear_after_win();
        const int step = keka_follow_step(k);
        if (wars_mode_flag) {
            wars_win_set(k);
        } else {
            win_unlock_chk_a(k);
            sp_unlock_chk_a(k);
            if (step >= 1)
                story_slot_set(k, step);
        }
    }
    release_step(v2);
    all_cast_step(v2);
    entry_release_news(v2);
    news_code_step(v2);
    // These marks set the word whatever all_cast_step found in the lists, and the v2 one has the
    // last say.
    if (prog(693) == 1)
        save_rec->info_slot[NEWS_ALL_BEATEN] = 1;
    if (v2 && prog(766) == 1)
        save_rec->info_slot[NEWS_ALL_BEATEN] = 2;
    clear_and_bond_step(v2);
}

bool diff_ok(int d, const char* what)
{
    if (d >= 0 && d < CHR_DIFFS)
        return true;
    LogTxtPrintf("%s: difficulty %d is outside 0..7\n", what, d);
    return false;
}

}  // namespace

// The first row for the opponent decides. keka_apply_run raises a story event only for a step of 1
// or more, so -1 raises none.
int keka_follow_step(int k)
{
    for (int i = 0; i < EVT_PAIR_ROWS && evt_pair_tbl[i].lead >= 0; ++i)
        if (evt_pair_tbl[i].chr_id == k)
            return evt_pair_tbl[i].number;
    return -1;
}

void keka_apply()
{
    if (save_v2_on())
        keka_apply_v2();
    else
        keka_apply_base();
}

void keka_apply_base() { keka_apply_run(false); }
void keka_apply_v2() { keka_apply_run(true); }

void keka_record_base(int c, int k, int won, int lost)
{
    chr_rec* rec = chr_rec_get(c);
    const int d = save_rec ? save_rec->difficulty : -1;
    if (!save_rec || !rec || !diff_ok(d, "keka_record_base"))
        return;
    if (k < 0 || k >= GAMEFLAG_TEKI_BASE) {
        LogTxtPrintf("keka_record_base: opponent %d has no place in the base area\n", k);
        return;
    }
    if (won) {
        save_rec->beaten[k][d] = 1;
        cap_inc(rec->win_total, BASE_CAP);
        cap_inc(rec->win_diff[d], BASE_CAP);
        rec->fought[k][d] = 1;
        cap_inc(rec->wins[k][d], BASE_CAP);
        if (chr_roster_chk(k)) {
            rec->teki_roster[k] = 1;
            release(false, k);
        }
        // Read after the release above, so a roster opponent released by this very win already
        // gets comp_c.
        if (save_rec->released[k]) {
            if (chr_rec* opp = chr_rec_get(k)) {
                opp->comp_c = 1;
                if ((prog(701) || prog(700)) && opp->comp_a == 0)
                    nakama_add(k);
            }
        }
        // Member words 3..5 of the party row: members 2 and 3 and the hero.
        if (const party_rec* p = party_cur_get()) {
            for (uint32_t id : {p->member[1], p->member[2], p->hero})
                if (id != 0)
                    if (chr_rec* m = chr_rec_get(int(id)))
                        cap_inc(m->party_win, BASE_CAP);
        }
        total_inc(save_rec->win_total);
    }
    if (lost) {
        total_inc(save_rec->lose_total);
        cap_inc(rec->losses[k][d], BASE_CAP);
    }
    rec->teki_played[k] = 1;
}

// Win totals per character go to the same chr_rec as in the base form; what is kept per opponent
// goes to the v2 area and the v2 record.
void keka_record_v2(int c, int k, int won, int lost)
{
    chr_rec* rec = chr_rec_get(c);
    chr_rec_v2* rv = chr_rec_v2_get(c);
    int d = save_rec ? save_rec->difficulty : -1;
    // Opponents 160 to 173 are filed under index 2 whatever the save's difficulty: a win over 165
    // at difficulty 5 sets beaten[165][2] and raises win_diff[2].
    if (k >= 160 && k <= 173)
        d = 2;
    if (!save_rec || !save_v2 || !rec || !rv || !diff_ok(d, "keka_record_v2"))
        return;
    if (k < 0 || k >= GAMEFLAG_TEKI_V2) {
        LogTxtPrintf("keka_record_v2: opponent %d has no place in the v2 area\n", k);
        return;
    }
    if (won) {
        save_v2->beaten[k][d] = 1;
        cap_inc(rec->win_total, BASE_CAP);
        cap_inc(rec->win_diff[d], BASE_CAP);
        rv->fought[k][d] = 1;
        cap_inc(rv->wins[k][d], V2_CAP);
        if (chr_roster_chk(k)) {
            rv->teki_roster[k] = 1;
            release(true, k);
        }
        if (save_v2->released[k]) {
            if (chr_rec* opp = chr_rec_get(k)) {
                opp->comp_c = 1;
                if ((prog(701) || prog(700)) && opp->comp_a == 0)
                    nakama_add(k);
            }
        }
        // Called after the lead's counters are raised, as it is for the party members below, so
        // the sync finds the new numbers.
        chr_pair_sync(c);
        if (const party_rec* p = party_cur_get()) {
            for (uint32_t id : {p->member[0], p->member[1], p->member[2], p->hero}) {
                if (id == 0)
                    continue;
                if (chr_rec* m = chr_rec_get(int(id)))
                    cap_inc(m->party_win, BASE_CAP);
                chr_pair_sync(int(id));
            }
        }
        total_inc(save_rec->win_total);
    }
    if (lost) {
        total_inc(save_rec->lose_total);
        cap_inc(rv->losses[k][d], V2_CAP);
    }
    rv->teki_played[k] = 1;
}

int all_beaten_chk()
{
    if (!save_rec)
        return 0;
    const bool v2 = save_v2_on();
    int ids[CHR_REC_COUNT];
    const int n = chr_list_get2(ids);
    if (!list_beaten_d2(v2, ids, n))
        return 0;
    // One win at some difficulty is enough for a special opponent, so -1 is passed instead of an
    // index, while the cast above needs index 2.
    const int m = sp_list_get_a(ids);
    for (int i = 0; i < m; ++i)
        if (!beaten_any(v2, -1, ids[i], -1))
            return 0;
    return prog(701) == 0 ? 1 : 0;
}

int chr_clear_chk(int c)
{
    const chr_rec* rec = chr_rec_get(c);
    if (!save_rec || !rec)
        return 0;
    // The four marks are cap_bytes[6] to cap_bytes[9], one for each difficulty index 0..3.
    const uint8_t* mark = &rec->cap_bytes[54190 - 54184];
    if (mark[0] && mark[1] && mark[2] && mark[3])
        return 0;
    const bool v2 = save_v2_on();
    int opp[CHR_REC_COUNT];
    int n = 0;
    int cast[CHR_REC_COUNT];
    const int nc = chr_list_get(cast);
    for (int i = 0; i < nc; ++i)
        if (cast[i] != c)
            opp[n++] = cast[i];
    int sp[32];
    for (int half = 0; half < 2; ++half) {
        // The second part of the special opponents is required only once prog(724) is set.
        if (half == 1 && !prog(724))
            break;
        const int ns = sp_list_part_a(sp, half);
        for (int i = 0; i < ns; ++i)
            if (chr_differ_chk(c, sp[i]))
                opp[n++] = sp[i];
    }
    // Answers the lowest unmarked difficulty that is complete: with 0 marked, 1 unfinished and 2
    // complete the result is 8. The mark is not set here, so the same answer returns until it is.
    for (int d = 0; d < 4; ++d) {
        if (mark[d])
            continue;
        bool all = true;
        for (int i = 0; i < n && all; ++i)
            all = beaten_any(v2, c, opp[i], d);
        if (all)
            return 6 + d;
    }
    return 0;
}
