// mjskill (see mjskill.h).
#include "tools/lib/mjskill.h"

#include <time.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "app/filectrl.h"
#include "app/mem_tag.h"
#include "app/rand.h"
#include "flow/rand_deck_b.h"
#include "mahjong/cpu_sute.h"
#include "mahjong/tumo.h"
#include "cp932.h"
#include "flow/chr_rec.h"
#include "flow/content.h"
#include "flow/para2.h"
#include "skills/kouka.h"
#include "skills/kouka_type.h"
#include "skills/schk.h"
#include "skills/team_turn.h"
#include "skills/waza_conv.h"
#include "skills/waza_cpu.h"
#include "skills/waza_kouka.h"
#include "tools/lib/match_check.h"
#include "skills/waza_list.h"
#include "tools/lib/demo_chr.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/json_lite.h"
#include "tools/lib/skill_fixture.h"
#include "tools/lib/tool_io.h"

namespace {

// Runs skills of the demo teams on seeded fixture tables and reports each outcome as JSON lines.
// mjskill_run picks a subcommand by the first argument; each one appends to `out`, leaves a
// message in `err` and returns the exit code. The use and all commands share skill_use, which sets
// one skill up, runs the engine and checks the tiles afterwards, while cpu plays turns through
// cpu_table and lets the computer choose in cpu_decide. The cast command needs no table and only
// converts master rows to ask whether they can act. The master rows, the candidate list, the
// random state and the table-state stack are globals, so the order of set-up, run and check
// matters throughout.
bool parse_int(const std::string& s, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // strtol clamps an overflowing number to the limits of long, which lie beyond the billion
    // allowed here, so errno need not be read. The empty string is tested by itself because it too
    // leaves `end` on the terminator; "12x" stops at the x and is refused.
    if (s.empty() || *end != '\0' || v < -1000000000L || v > 1000000000L)
        return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// The master file of a game folder: the label's data in DIR/TAV_BASE.DAT.
bool data_master_file(const std::string& dir, bytes_t& image, std::string& err)
{
    const std::string path = dir + "/TAV_BASE.DAT";
    cls_filectrl_file arc{};
    if (!cls_filectrl_arc_open(&arc, path.c_str())) {
        err = path + ": not a data archive";
        return false;
    }
    bool found = false;
    uint32_t offset = 0, size = 0;
    for (uint32_t i = 0; i < arc.count; ++i) {
        const cls_filectrl_dir& d = arc.dir[i];
        // The comparison is bounded by the field, so a name that fills it without a terminator is
        // still read within bounds. Links are passed over, and with no break a later entry of the
        // same label replaces an earlier one.
        if (std::strncmp(d.name, PARA2_LABEL, sizeof d.name) == 0 && d.type != CLS_FILECTRL_TYPE_LINK) {
            found = true;
            offset = d.offset;
            size = d.size;
        }
    }
    // The offset and size were copied out in the loop because `d` refers into the directory that
    // is released here. Both blocks go before the first return that follows, so neither outcome
    // leaks them.
    mem_tag_free(arc.head);
    mem_tag_free(arc.dir);
    if (!found) {
        err = path + ": no entry " + PARA2_LABEL;
        return false;
    }
    bytes_t whole;
    // The offset is tested first so that the subtraction cannot wrap. In a file of 100 bytes,
    // offset 90 with size 20 is refused since 20 is more than the 10 left; adding the two 32-bit
    // values instead could overflow and pass.
    if (!tool_read_file(path, whole) || offset > whole.size() || size > whole.size() - offset) {
        err = path + ": entry " + PARA2_LABEL + " lies outside the file";
        return false;
    }
    image.assign(whole.begin() + offset, whole.begin() + offset + size);
    return true;
}

namespace {

// Lists the non-zero slots only, so gaps in the hand vanish: slots 0, 5, 0, 7 give [5,7]. The
// comma hangs on `first` and not on the index because slot 0 may itself be empty.
std::string tiles_json(const uint8_t* hand, int n)
{
    std::string o = "[";
    bool first = true;
    for (int i = 0; i < n; ++i)
        if (hand[i]) {
            o += (first ? "" : ",") + std::to_string(hand[i]);
            first = false;
        }
    return o + "]";
}

// Summed over every member slot of the team. Callers take it before and after a skill and report
// only the difference.
int effect_total(mjbtlteam& t)
{
    int n = 0;
    for (int i = 0; i < TEAM_MEMBER_SLOTS; ++i)
        n += member_kouka_limit(t.member[i]);
    return n;
}

// What one skill_use produced. `found` false means the id has no usable entry and the other fields
// keep their defaults; an empty `fault` means the tile and stack checks passed. A `ret` of 0 is an
// error to mjskill_all but not to mjskill_use.
struct use_result {
    bool found = false;
    int ret = 0;
    std::string json;
    std::string fault;
    std::string line;
};

// The engine's entry the game takes for the skill: a counter is applied by
// the short variant in the referee's counter states, every other skill (a
// skill of the counter's timing class that no counter state acts on among
// them) by the whole engine.
int skill_apply(const waza_rec& w)
{
    return w.timing == TIMING_CLASS_COUNTER && waza_is_counter(w) ? waza_kouka_on_b(nullptr) : waza_kouka_on();
}

// The action a guard answers, as the referee's skill phase names it when it
// asks the guard's timing class: a ron (classes 9 and 15), a call (10), a
// tsumo (16), a riichi (19); 0 for the other classes.
int answered_phase(int timing_class)
{
    switch (timing_class) {
    case 9:
    case 15: return 14;
    case 10: return 10;
    case 16: return 15;
    case 19: return 6;
    default: return 0;
    }
}

// A heal (effect line 35) meets its own seat below the starting score, as
// a seat behind uses it: at the starting score it has nothing to heal.
bool heals(const waza_rec& w)
{
    for (int i = 0; i < w.sub_num && i < WAZA_SUB_MAX; ++i)
        if (w.sub[i].code == 35)
            return true;
    return false;
}

// The first member's entry of the demo skill. A member holds the first
// MEMBER_WAZA_MAX rows; a later row takes its last slot.
waza_rec* skill_entry(skill_fixture& fx, int id)
{
    btl_member& m = fx.member(0, 0);
    for (int k = 0; k < member_waza_limit(m); ++k)
        if (m.waza[k].waza_id == id)
            return &m.waza[k];
    // An id without a master row, or with a row whose name is empty, counts as no skill, and the
    // caller reports it as not found.
    if (!para2_waza_has(id) || !para2_waza_get(id).name[0])
        return nullptr;
    static const chr_rec blank{};
    // Count and last slot are kept because the conversion below writes over them; a conversion
    // that gives nothing, or another id, puts both back so the member is unchanged.
    const int32_t count = m.waza_count;
    const waza_rec last = m.waza[MEMBER_WAZA_MAX - 1];
    // Lowering the count by hand makes room in a full member, so that the new entry lands in the
    // last slot.
    m.waza_count = MEMBER_WAZA_MAX - 1;
    waza_rec* w = waza_conv(m, blank, id, 0);
    if (!w || w->waza_id != id) {
        m.waza_count = count;
        m.waza[MEMBER_WAZA_MAX - 1] = last;
        return nullptr;
    }
    // The converted entry takes the owner's ids and the unique id of the entry it displaced, so it
    // stands in for that entry. On success the displaced skill is not put back here; mjskill_all
    // relies on restoring the fixture before the next skill.
    w->member_id = m.member_id;
    w->team_id = m.team_id;
    w->uniq_id = last.uniq_id;
    if (w->cost_type != WAZA_COST_FREE)
        w->np_lv_max = 15;
    return w;
}

// Sets the demo skill up as a seat would and runs the engine on the fixture.
use_result skill_use(skill_fixture& fx, int id)
{
    use_result r;
    waza_rec* w = skill_entry(fx, id);
    if (!w)
        return r;
    r.found = true;
    ser_game& g = fx.game();
    mjbtlteam& own = fx.team(0);
    mjbtlteam& oth = fx.team(1);
    // The exchange record from the table: two own hand tiles for the first
    // river tile and the next wall tile.
    own.xchg.pairs = 2;
    own.xchg.own[0] = fx.seat(0).hai[0];
    own.xchg.own[1] = fx.seat(0).hai[1];
    // With an empty discard log there is no river tile to take, and the slot is 0.
    own.xchg.take[0] = g.sys.sute_cnt > 0 ? g.sys.sute_log[0].hai : 0;
    // The remainder is taken twice because % keeps the sign in C++: a position of -1 becomes 135,
    // and 136 becomes 0, so the index stays within the 136 wall tiles.
    own.xchg.take[1] = g.sys.yama[((g.sys.tumo_pos % 136) + 136) % 136].hai;
    waza_count_set(&fx.seat(0), &own, w);
    g.skill_phase = answered_phase(w->timing);
    // The score is lowered before `ten0` is read below, so score_change shows only what the engine
    // gave back. A starting score of 25000 would stand at 17000 when the skill runs.
    if (heals(*w))
        fx.seat(0).ten = fx.seat(0).ten_start - 8000;
    // The rule changer's rule is chosen before the skill runs, by the
    // player or, as here, the computer's aim.
    if (w->waza_id == 388)
        cc_waza_set(w, &own, &fx.seat(0), &oth, &fx.seat(1), nullptr);
    cc_set_waza(*w, own, &oth, nullptr, 0);
    // The engine entries in skill_apply are given no request, so it travels through the game
    // record. The copy has to come after cc_set_waza has set the team's action up and before
    // skill_apply runs.
    g.req = own.act;
    // The snapshots are taken after all the set-up and directly before the engine, so the
    // differences reported below belong to the skill alone.
    uint8_t before0[16], before1[16];
    std::memcpy(before0, fx.seat(0).hai, 16);
    std::memcpy(before1, fx.seat(1).hai, 16);
    const int ten0 = fx.seat(0).ten, ten1 = fx.seat(1).ten;
    const int gauge0 = own.gauge, gauge1 = oth.gauge;
    const int eff0 = effect_total(own), eff1 = effect_total(oth);
    // Only the balance matters: a skill may push and pop table states while it runs, but the depth
    // has to be back at this value afterwards.
    const int depth = ru3_sys_stack.depth;
    r.ret = skill_apply(*w);
    // The checks run in turn and the first fault found is kept, so a misplaced tile hides a wall
    // or stack fault behind it.
    r.fault = tile_places_fault(&g.sys);
    if (r.fault.empty())
        r.fault = yama_perm_fault(&g.sys);
    if (r.fault.empty() && ru3_sys_stack.depth != depth)
        r.fault = "table-state stack at depth " + std::to_string(ru3_sys_stack.depth);
    // strnlen stops at the end of the buffer if the log text has no terminator. The text is CP932
    // and has to become UTF-8 before it goes into JSON.
    r.line = cp932_to_utf8(std::string_view(own.log.text, strnlen(own.log.text, sizeof own.log.text)));
    std::string& o = r.json;
    o = "{\"id\":" + std::to_string(id) + ",\"kind\":" + std::to_string(w->kind) +
        ",\"type\":" + std::to_string(w->kouka_type) + ",\"result\":" + std::to_string(r.ret) +
        ",\"log_result\":" + std::to_string(own.log.result) + ",\"line\":";
    json_put_string(o, r.line);
    o += ",\"hand_before\":[" + tiles_json(before0, 16) + "," + tiles_json(before1, 16) + "]";
    o += ",\"hand_after\":[" + tiles_json(fx.seat(0).hai, 16) + "," + tiles_json(fx.seat(1).hai, 16) + "]";
    o += ",\"effects_added\":[" + std::to_string(effect_total(own) - eff0) + "," +
         std::to_string(effect_total(oth) - eff1) + "]";
    o += ",\"score_change\":[" + std::to_string(fx.seat(0).ten - ten0) + "," + std::to_string(fx.seat(1).ten - ten1) +
         "]";
    o += ",\"gauge_change\":[" + std::to_string(own.gauge - gauge0) + "," + std::to_string(oth.gauge - gauge1) + "]";
    o += ",\"tiles\":";
    json_put_string(o, r.fault.empty() ? "ok" : r.fault);
    o += "}\n";
    return r;
}

// Returns 1 for bad arguments, an unknown id or a tile fault, and 2 when the master file is
// refused. The JSON line is written even with a fault, so the state that broke can be read from
// it.
int mjskill_use(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    int id = 0, seed = 1;
    if (args.size() < 2 || !parse_int(args[1], id)) {
        err = "usage: mjskill use ID [--seed N]";
        return 1;
    }
    for (size_t i = 2; i < args.size(); ++i) {
        // The value is parsed inside the condition, so a missing or malformed one falls to the
        // else branch, and the message names the option: "--seed x" is reported as bad argument
        // --seed.
        if (args[i] == "--seed" && i + 1 < args.size() && parse_int(args[i + 1], seed)) {
            ++i;
        } else {
            err = "mjskill: bad argument " + args[i];
            return 1;
        }
    }
    skill_fixture fx(static_cast<uint32_t>(seed));
    if (!fx.ok()) {
        err = "mjskill: the demo master file was refused";
        return 2;
    }
    use_result r = skill_use(fx, id);
    if (!r.found) {
        err = "mjskill: no demo skill " + std::to_string(id);
        return 1;
    }
    out += r.json;
    return r.fault.empty() ? 0 : 1;
}

// A passive ability (master kind 5 and above) is never used: the effect
// queries sum its lines. Its line names what its lines give, and the engine
// does not run it.
bool passive_line(int id, std::string& line)
{
    if (!para2_waza_has(id) || para2_waza_get(id).kind < 5)
        return false;
    const para2_waza& row = para2_waza_get(id);
    line = cp932_to_utf8(std::string_view(row.name, strnlen(row.name, sizeof row.name))) + cp932_to_utf8("：常に");
    const para2_waza_lv& lv = row.lv[0];
    for (int i = 0, n = 0; i < PARA2_LINES; ++i)
        if (lv.line[i].code != 0)
            line += (n++ ? cp932_to_utf8("、") : "") + cp932_to_utf8(kouka_type_name(lv.line[i].code));
    return true;
}

// Runs every demo skill on every seed and stops at the first failure, whose JSON line is then the
// only thing written. The list of log lines is written only once all seeds have passed.
int mjskill_all(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    int seeds = 20;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--seeds" && i + 1 < args.size() && parse_int(args[i + 1], seeds) && seeds > 0) {
            ++i;
        } else {
            err = "mjskill: bad argument " + args[i];
            return 1;
        }
    }
    std::vector<std::string> lines;
    const auto& list = demo_skill_list();
    // Indexed in step with the skill list. Each seed writes over the entry, so the line printed at
    // the end is the one from the last seed.
    lines.resize(list.size());
    long tables = 0;
    auto now = [] {
        // The monotonic clock is not moved by changes to the system time, so the elapsed time
        // cannot turn negative.
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
    };
    const double t0 = now();
    // One table per seed, kept and put back before each skill: every skill
    // meets the same table a new one would give.
    for (int s = 1; s <= seeds; ++s) {
        skill_fixture fx(static_cast<uint32_t>(s));
        if (!fx.ok()) {
            err = "mjskill: the demo master file was refused";
            return 2;
        }
        // Saved before the first skill touches the table; every restore in the loop comes back to
        // this state.
        fx.save();
        for (size_t k = 0; k < list.size(); ++k) {
            // Passive abilities are not run and not counted in `tables`, which therefore holds
            // engine runs, not seeds times skills.
            if (passive_line(list[k].id, lines[k]))
                continue;
            // The first skill meets the table as built, so nothing has to be put back yet.
            if (k > 0)
                fx.restore();
            use_result r = skill_use(fx, list[k].id);
            ++tables;
            const std::string which = "mjskill: skill " + std::to_string(list[k].id) + " seed " + std::to_string(s);
            if (!r.found) {
                err = which + ": no demo row to run";
                return 1;
            }
            if (!r.fault.empty()) {
                out += r.json;
                err = which + ": " + r.fault;
                return 1;
            }
            // A tidy table is not enough here: a skill the engine declined would pass the tile
            // checks without having been tried at all.
            if (r.ret == 0) {
                out += r.json;
                err = which + ": the engine did not run it";
                return 1;
            }
            lines[k] = r.line;
        }
    }
    const double secs = now() - t0;
    for (size_t k = 0; k < list.size(); ++k) {
        out += "{\"id\":" + std::to_string(list[k].id) + ",\"line\":";
        json_put_string(out, lines[k]);
        out += "}\n";
    }
    // The rate is cut to a whole number, 500 tables in 3 seconds giving 166, and a zero elapsed
    // time gives 0 and no division. "ok" can be a constant because any fault has already returned.
    out += "{\"tables\":" + std::to_string(tables) + ",\"tables_per_second\":" +
           std::to_string(secs > 0 ? static_cast<long>(tables / secs) : 0) + ",\"tiles\":\"ok\"}\n";
    return 0;
}

// ---------------------------------------------------------------------------
// mjskill cpu: the computer's list, pick, aim and the engine for both teams.

const int cpu_timings[] = {1, 2, 3, 13, 14, 16, 22, 23, 24};
// The moments of play that ask for skills: the computer's and the riichi's.
const int play_timings[] = {1, 2, 3, 12, 13, 14, 16, 22, 23, 24};

// Totals carried across the tables of one run. A choice that got no aim counts in `chosen` but not
// in `used`. `fault` also tells the seeds loop why a table failed: filled for a broken table,
// empty for a refused master file.
struct cpu_stats {
    long tables = 0;
    long decisions = 0;
    std::map<int, long> chosen;  // by skill id
    std::map<int, long> used;    // aimed and run
    std::string fault;
};

// The list's scores as a dry run: the random state and the targets are put
// back, so the pick that follows draws exactly what it would without it.
std::string cpu_candidates(mjbtlteam& own, seat_rec* os, mjbtlteam& oth, seat_rec* ts)
{
    const rand_state rs = g_rand;
    const rand_deck deck = g_rand_deck_b;
    std::string o = "[";
    // Reads the global list, so waza_list must have been called for the same team and timing just
    // before.
    for (int i = 0; i < g_waza_list.count; ++i) {
        waza_list_ent& e = g_waza_list.ent[i];
        const member_key tgt = e.waza->cpu_tgt;
        // Scoring may write a target, and the entry is the member's own record, not a copy. It is
        // cleared so that an earlier target cannot colour the score, then put back.
        e.waza->cpu_tgt = {};
        const int score = waza_cpu_score(*e.waza, own, os, &oth, ts);
        e.waza->cpu_tgt = tgt;
        o += std::string(i ? "," : "") + "{\"id\":" + std::to_string(e.waza->waza_id) +
             ",\"member\":" + std::to_string(e.waza->member_id) + ",\"priority\":" + std::to_string(e.priority) +
             ",\"chance\":" + std::to_string(e.chance) + ",\"score\":" + std::to_string(score) + "}";
    }
    g_rand = rs;
    g_rand_deck_b = deck;
    return o + "]";
}

// Must be called after the aim and before cpu_decide runs the engine and clears the team's action,
// as it reads the target and the tile pairs from the live team record. Without a current table
// state the rule mode is given as 0.
std::string cpu_aim_json(const mjbtlteam& own, int answer)
{
    std::string o = "{\"answer\":" + std::to_string(answer) + ",\"target\":" +
                    std::to_string(own.act.tgt_member) + ",\"named_kind\":" + std::to_string(own.named_kind) +
                    ",\"limit\":" + std::to_string(own.xchg.limit) + ",\"want\":" + std::to_string(own.xchg.want) +
                    ",\"pairs\":[";
    const int n = waza_xchg_count(own.xchg);
    for (int i = 0; i < n; ++i)
        o += std::string(i ? "," : "") + "[" + std::to_string(own.xchg.own[i]) + "," +
             std::to_string(own.xchg.take[i]) + "]";
    o += "],\"rule_mode\":" + std::to_string(ru3_sys_cur ? ru3_sys_cur->rule_mode : 0) + "}";
    return o;
}

// One decision of team k at asked timing t; false on a tile fault.
bool cpu_decide(skill_fixture& fx, uint32_t seed, int turn, int k, int t, cpu_stats& st, std::string* lines)
{
    ser_game& g = fx.game();
    mjbtlteam& own = fx.team(k);
    mjbtlteam& oth = fx.team(k + 1);
    seat_rec* os = &fx.seat(k);
    seat_rec* ts = &fx.seat(k + 1);
    mjgamechr& actor = fx.actor(k);
    ++st.decisions;
    std::string cands;
    // The list is built here for the printed candidates only. The runs over many seeds pass no
    // `lines` and go straight to the pick, so the pick must not come to depend on this call.
    if (lines) {
        waza_list(t, own, os, &oth, ts);
        cands = cpu_candidates(own, os, oth, ts);
    }
    const int depth = ru3_sys_stack.depth;
    // -1 stands for "did not happen". A skill picked but not aimed prints its id as the choice and
    // null as the result, whereas an engine result of 0 prints as 0.
    int choice = 0, answer = -1, result = -1;
    std::string aim = "null";
    if (vlt_waza_list_set(&own, t)) {
        choice = own.act.waza.waza_id;
        ++st.chosen[choice];
        answer = cc_waza_set(&own.act.waza, &own, os, &oth, ts, &actor);
        if (lines)
            aim = cpu_aim_json(own, answer);
        if (answer) {
            ++st.used[choice];
            // The id indexes the team's use table, so it is held to the table's range before the
            // count is raised.
            if (choice >= 0 && choice < TEAM_WAZA_IDS)
                ++own.waza_use[choice];
            g.req = own.act;
            result = skill_apply(own.act.waza);
        }
        // Both copies of the request are wiped whether or not the skill ran, so the next decision
        // starts without it. This has to stay after the aim is printed and the engine has run,
        // since both read the action.
        std::memset(&own.act, 0, sizeof own.act);
        std::memset(&g.req, 0, sizeof g.req);
    }
    // Checked even when no skill was chosen, so each decision ends with the table verified, and a
    // fault is pinned to the seed, turn, timing and team where it first showed.
    std::string fault = tile_places_fault(&g.sys);
    if (fault.empty())
        fault = yama_perm_fault(&g.sys);
    if (fault.empty() && ru3_sys_stack.depth != depth)
        fault = "table-state stack at depth " + std::to_string(ru3_sys_stack.depth);
    if (lines) {
        std::string& o = *lines;
        o += "{\"seed\":" + std::to_string(seed) + ",\"turn\":" + std::to_string(turn) + ",\"timing\":" +
             std::to_string(t) + ",\"team\":" + std::to_string(k) + ",\"candidates\":" + cands + ",\"choice\":" +
             (choice ? std::to_string(choice) : "null") + ",\"aim\":" + aim + ",\"result\":" +
             (result >= 0 ? std::to_string(result) : "null") + ",\"tiles\":";
        json_put_string(o, fault.empty() ? "ok" : fault);
        o += "}\n";
    }
    if (!fault.empty()) {
        st.fault = "seed " + std::to_string(seed) + " turn " + std::to_string(turn) + " timing " +
                   std::to_string(t) + " team " + std::to_string(k) + " skill " + std::to_string(choice) + ": " + fault;
        return false;
    }
    return true;
}

// One seeded table: turns of draw, decisions at the asked timings for both
// teams (the team at the turn first), and the computer's discard; 0 turns
// play until the wall ends.
bool cpu_table(uint32_t seed, const std::vector<int>& timings, int turns, cpu_stats& st, std::string* lines,
               std::string& err)
{
    skill_fixture fx(seed);
    if (!fx.ok()) {
        err = "mjskill: the demo master file was refused";
        return false;
    }
    fx.charge(400);
    // Both sides are marked as computer teams and their players reset before the first draw, since
    // either side may be asked to decide from the first turn on.
    for (int k = 0; k < 2; ++k) {
        fx.team(k).cpu_flag = 1;
        cpu_reset(&fx.actor(k));
    }
    ++st.tables;
    for (int turn = 0; turns == 0 || turn < turns; ++turn) {
        const int k = turn & 1;
        seat_rec* seat = &fx.seat(k);
        // A refused draw is the normal end of a table and returns true. With `turns` 0 the loop
        // has no limit of its own and depends on this exit or on the discard below.
        if (!tumo_set(seat))
            break;
        mjgamechr& actor = fx.actor(k);
        // The discard is selected before the skill decisions so that the team record can say
        // whether the drawn tile is the one to go while skills are being weighed.
        cpu_sute_sel(&actor);
        fx.team(k).drawn_chosen = actor.sute_sel == tumo_slot(seat);
        // Each timing is asked of both teams before the next one. `k ^ side` puts the team at the
        // turn first: on turn 1, `k` is 1 and the order is team 1, then team 0.
        for (int t : timings)
            for (int side = 0; side < 2; ++side)
                if (!cpu_decide(fx, seed, turn, k ^ side, t, st, lines))
                    return false;
        // The discard is asked for again because the skills in between may have changed the hand.
        // A slot outside 0 to 13, or an empty one, falls back to the drawn tile.
        const int slot = cpu_sute(&actor);
        hai_code tile = slot >= 0 && slot < 14 ? seat->hai[slot] : 0;
        if (!tile)
            tile = seat->hai[tumo_slot(seat)];
        // With no tile to discard, or a discard that is refused, the table ends quietly and still
        // counts as played.
        if (!tile || !sute_set(seat, tile, 0))
            break;
        team_turn(fx.team(k), seat);
        actor.sute_sel = -1;
    }
    return true;
}

// Two modes. Without --seeds it plays the one table of --seed, a single turn unless --turns says
// otherwise, and writes a line per decision. With --seeds N it plays seeds 1 to N, to the wall's
// end by default, writes only totals, and --seed has no effect.
int mjskill_cpu(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    // 0 for `timing` and `seeds` and -1 for `turns` mean "not given". `turns` needs the negative
    // mark because 0 is a real value there, playing until the wall ends.
    int seed = 1, timing = 0, seeds = 0, turns = -1;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--seed" && has_value && parse_int(args[i + 1], seed)) {
            ++i;
        } else if (a == "--timing" && has_value && parse_int(args[i + 1], timing) && timing > 0) {
            ++i;
        } else if (a == "--seeds" && has_value && parse_int(args[i + 1], seeds) && seeds > 0) {
            ++i;
        } else if (a == "--turns" && has_value && parse_int(args[i + 1], turns) && turns >= 0) {
            ++i;
        } else {
            err = "mjskill: bad argument " + a;
            return 1;
        }
    }
    std::vector<int> timings;
    if (timing)
        timings.push_back(timing);
    else
        timings.assign(std::begin(cpu_timings), std::end(cpu_timings));
    cpu_stats st;
    if (seeds == 0) {
        if (!cpu_table(static_cast<uint32_t>(seed), timings, turns < 0 ? 1 : turns, st, &out, err))
            return err.empty() ? 1 : 2;
        if (!st.fault.empty()) {
            err = "mjskill: " + st.fault;
            return 1;
        }
        return 0;
    }
    for (int s = 1; s <= seeds; ++s) {
        if (!cpu_table(static_cast<uint32_t>(s), timings, turns < 0 ? 0 : turns, st, nullptr, err)) {
            // No recorded fault means that the fixture was refused, and cpu_table has already set
            // the message.
            if (st.fault.empty())
                return 2;
            err = "mjskill: " + st.fault;
            return 1;
        }
    }
    // The demo skills some asked timing can list.
    std::set<int> askable;
    {
        // A fresh table is used because skills can change the members during play. Only the first
        // member is asked, so a skill that member does not hold never shows up as never chosen.
        skill_fixture fx(1);
        btl_member& m = fx.member(0, 0);
        for (int k = 0; k < member_waza_limit(m); ++k)
            for (int t : timings)
                if (waza_timing_chk(t, m.waza[k]))
                    askable.insert(m.waza[k].waza_id);
    }
    // JSON keys have to be strings, hence the quotes round the ids; the map gives them in
    // ascending order.
    auto counts = [](const std::map<int, long>& c) {
        std::string o = "{";
        bool first = true;
        for (const auto& [id, n] : c) {
            o += std::string(first ? "" : ",") + "\"" + std::to_string(id) + "\":" + std::to_string(n);
            first = false;
        }
        return o + "}";
    };
    std::string never = "[";
    // The length test stands in for a first-item flag: the text is one character long, the bracket
    // alone, until an id has been added.
    for (int id : askable)
        if (!st.chosen.count(id))
            never += std::string(never.size() > 1 ? "," : "") + std::to_string(id);
    never += "]";
    out += "{\"tables\":" + std::to_string(st.tables) + ",\"decisions\":" + std::to_string(st.decisions) +
           ",\"chosen\":" + counts(st.chosen) + ",\"used\":" + counts(st.used) + ",\"never_chosen\":" + never +
           ",\"tiles\":\"ok\"}\n";
    return 0;
}

}  // namespace

// A passive ability counts as acting without any timing, since its lines are in force without
// being used. Any other skill needs at least one moment in play_timings that accepts it; an id
// with no master row goes by the timings alone.
bool skill_can_act(const waza_rec& w)
{
    if (para2_waza_has(w.waza_id) && para2_waza_get(w.waza_id).kind >= 5)
        return true;
    for (int t : play_timings)
        if (waza_timing_chk(t, w))
            return true;
    return false;
}

// Gathers the ids from the character's default, grade and extra rows and its own skill. The set
// drops repeats between rows and gives the result in ascending order.
std::vector<int> cast_skill_ids(int chr_id)
{
    std::set<int> ids;
    auto put = [&ids](const int* row) {
        // A missing row adds nothing, a negative number ends the row and a zero is stepped over:
        // 12, 0, 30, -1, 5 gives 12 and 30. A row without an end mark stops after 16 entries.
        for (int i = 0; row && i < 16 && row[i] >= 0; ++i)
            if (row[i] > 0)
                ids.insert(row[i]);
    };
    for (int r = 0; r < 4; ++r)
        put(chr_waza_def_get(chr_id, r));
    for (int k = 0; k < 5; ++k)
        put(chr_waza_grade_get(chr_id, k));
    for (int x = 0; x < 2; ++x)
        put(chr_waza_extra_get(chr_id, x));
    // Only a positive number is taken as a skill, as with the entries of the rows above.
    if (const int own = chr_own_waza_get(chr_id); own > 0)
        ids.insert(own);
    return {ids.begin(), ids.end()};
}

namespace {

// Goes through the whole cast even after a skill that cannot act, so one run shows every such
// skill; the exit code is then 1.
int mjskill_cast(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    if (args.size() > 1) {
        err = "mjskill: bad argument " + args[1];
        return 1;
    }
    // No fixture is built here, so the master rows are loaded directly and have to stay loaded
    // until the loop is done.
    const bytes_t image = demo_para2_image();
    if (!para2_load_buffer(image.data(), image.size(), err))
        return 2;
    auto member = std::make_unique<btl_member>();
    auto chr = std::make_unique<chr_rec>();
    bool all = true;
    for (int id = 1; id < CHR_ID_COUNT; ++id) {
        const bool partner = std::find(std::begin(DEMO_START_PARTNERS), std::end(DEMO_START_PARTNERS), id) !=
                             std::end(DEMO_START_PARTNERS);
        const bool opponent = chr_waza_grade_get(id, 0) != nullptr;
        // Ids that are neither a start partner nor have a first grade row are left out of the
        // output.
        if (!partner && !opponent)
            continue;
        out += "{\"chr\":" + std::to_string(id) + ",\"name\":";
        json_put_string(out, cp932_to_utf8(chr_name_tbl[id]));
        out += std::string(",\"partner\":") + (partner ? "true" : "false") + ",\"opponent\":" +
               (opponent ? "true" : "false") + ",\"skills\":[";
        bool all_act = true, first = true;
        for (int waza_id : cast_skill_ids(id)) {
            // Both records are zeroed for each skill, so every conversion starts from an empty
            // member. Reusing them as they are would let earlier skills fill the member's slots.
            std::memset(member.get(), 0, sizeof(btl_member));
            std::memset(chr.get(), 0, sizeof(chr_rec));
            // An id without a master row is still listed, with an empty name and acts false, and
            // it makes the whole character fail all_act.
            const waza_rec* w = para2_waza_has(waza_id) ? waza_conv(*member, *chr, waza_id, 0) : nullptr;
            const bool acts = w && skill_can_act(*w);
            all_act = all_act && acts;
            out += std::string(first ? "" : ",") + "{\"id\":" + std::to_string(waza_id) + ",\"name\":";
            json_put_string(out, w ? cp932_to_utf8(std::string_view(w->name, strnlen(w->name, sizeof w->name))) : "");
            out += std::string(",\"acts\":") + (acts ? "true" : "false") + "}";
            first = false;
        }
        out += std::string("],\"all_act\":") + (all_act ? "true" : "false") + "}\n";
        all = all && all_act;
    }
    para2_unload();
    if (!all)
        err = "mjskill: a skill of the cast cannot act";
    return all ? 0 : 1;
}

}  // namespace

// The subcommand is the first argument, and each handler reads its options from the second on.
// Whatever matches no other name has to be list; anything else, or no argument, gets the usage
// text and 1.
int mjskill_run(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    if (!args.empty() && args[0] == "cast")
        return mjskill_cast(args, out, err);
    if (!args.empty() && args[0] == "use")
        return mjskill_use(args, out, err);
    if (!args.empty() && args[0] == "all")
        return mjskill_all(args, out, err);
    if (!args.empty() && args[0] == "cpu")
        return mjskill_cpu(args, out, err);
    if (args.empty() || args[0] != "list") {
        err = "usage: mjskill list [--seed N] [--timing T] [--data DIR] | use ID [--seed N] | all [--seeds N] | "
              "cpu [--seed N | --seeds N] [--timing T] [--turns K] | cast";
        return 1;
    }
    int seed = 1, timing = 2;
    std::string data;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--seed" && has_value && parse_int(args[i + 1], seed)) {
            ++i;
        } else if (a == "--timing" && has_value && parse_int(args[i + 1], timing)) {
            ++i;
        } else if (a == "--data" && has_value) {
            data = args[++i];
        } else {
            err = "mjskill: bad argument " + a;
            return 1;
        }
    }

    std::unique_ptr<skill_fixture> fx;
    if (data.empty()) {
        fx = std::make_unique<skill_fixture>(static_cast<uint32_t>(seed));
    } else {
        bytes_t image;
        if (!data_master_file(data, image, err))
            return 2;
        fx = std::make_unique<skill_fixture>(static_cast<uint32_t>(seed), image, err);
    }
    if (!fx->ok()) {
        // A fixture made from --data may already have said why it refused the file; the general
        // message is used only when nothing more exact is there.
        if (err.empty())
            err = "mjskill: the master file was refused";
        return 2;
    }

    mjbtlteam& team = fx->team(0);
    // Fills the global list that the loop below searches, so no other list may be built before the
    // loop ends.
    const int n = waza_list(timing, team, &fx->seat(0), &fx->team(1), &fx->seat(1));
    btl_member& m = fx->member(0, 0);
    for (int k = 0; k < m.waza_count && k < MEMBER_WAZA_MAX; ++k) {
        waza_rec& w = m.waza[k];
        bool listed = false;
        for (int i = 0; i < n; ++i)
            listed = listed || g_waza_list.ent[i].waza == &w;
        out += "{\"id\":" + std::to_string(w.waza_id) + ",\"name\":";
        json_put_string(out, cp932_to_utf8(std::string_view(w.name, strnlen(w.name, sizeof w.name))));
        out += ",\"kind\":" + std::to_string(w.kind) + ",\"type\":" + std::to_string(w.kouka_type) +
               ",\"timing\":" + std::to_string(w.timing) + ",\"schk\":" + std::to_string(schk(w, team)) +
               ",\"listed\":" + (listed ? "true" : "false") + ",\"acts\":" +
               (skill_can_act(w) ? "true" : "false") + "}\n";
    }
    return 0;
}
