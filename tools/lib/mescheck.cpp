// The script checker.
#include "tools/lib/mescheck.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "app/act_mes.h"
#include "app/filectrl.h"
#include "app/mes_line.h"
#include "flow/evt_content.h"
#include "flow/mes_dat.h"
#include "flow/mes_parse.h"
#include "platform/records.h"
#include "tools/lib/mes_writer.h"

#include "cp932.h"

namespace {

// Checks event scripts and gathers a list of faults, each with its place and reason. The text and
// the built form of a script are both turned into the same list of events, with a place kept for
// each line, and one checker then runs over that list. The checker first walks each event line by
// line, carrying a little state from one line to the next, and after that follows CALL lines from
// event to event to measure nesting. The event tables must be filled before a lookup, which
// happens when the checker is constructed. A separate reader lists the labels of an archive, which
// a caller can use to answer whether a picture or sound exists.
struct ev {
    std::string label;
    std::vector<std::string> lines;
    std::vector<std::string> where;  // per line
    std::string label_where;
};

// Cuts command arguments at each colon and keeps empty fields in place, so field numbers hold:
// "a::b" gives "a", "" and "b", and "a:" gives "a" and "". Empty text gives no fields, not one
// empty field, so callers must test for that before they take the first.
std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> f;
    if (text.empty())
        return f;
    size_t pos = 0;
    for (;;) {
        const size_t c = text.find(':', pos);
        f.push_back(text.substr(pos, c == std::string::npos ? std::string::npos : c - pos));
        if (c == std::string::npos)
            break;
        pos = c + 1;
    }
    return f;
}

// Used for the wording of faults only; lengths and table lookups work on the stored Shift-JIS
// bytes.
std::string utf8(const std::string& s) { return cp932_to_utf8(s); }

// The text window keeps this many characters of a line's text (the
// speaker's name and the voice label apart, the opening bracket counted);
// the rest is cut.
constexpr int STORY_UNITS_MAX = ACT_MES_TEXT / 2 - 1;

// Characters of a story line's text as the window splits it, but for a
// closing bracket at the end, which the window drops anyway.
int story_units(const std::string& line)
{
    // Room for one unit per byte of the line and never less than 1024, so the split itself does
    // not shorten the text before it is counted.
    std::vector<uint16_t> text(std::max<size_t>(line.size(), 1024) + 2);
    char voice[ACT_MES_TEXT];
    int n = mes_line_split(line.c_str(), text.data(), int(text.size()), voice, sizeof voice, nullptr, 0, 0, 0);
    const char* close = "」";
    // Each unit packs a two-byte character with its first byte in the low half, so the bracket is
    // packed the same way for the comparison. The test of n comes first because a line without
    // text has no last unit.
    if (n > 0 && text[n - 1] == uint16_t(uint8_t(close[0]) | uint8_t(close[1]) << 8))
        --n;
    return n;
}

// The ranges take in every id between their ends, so a command id added inside one of them counts
// as a picture command here and must then carry a picture name.
bool is_picture_load(int id)
{
    return id == CMD_BG || id == CMD_XCG || id == CMD_WCG || id == CMD_WCGS || (id >= CMD_STM && id <= CMD_STR) ||
           (id >= CMD_CG0 && id <= CMD_CG3) || (id >= CMD_CG0_AIN && id <= CMD_CG3_AOUT) || id == CMD_MWCG ||
           id == CMD_MXCG;
}

class checker {
public:
    // Fills the event labels and flags before run looks anything up; without it the table searches
    // would have nothing of the game's to find.
    checker(const mescheck_opts& o) : o_(o) { evt_content_fill(); }

    void run(const std::vector<ev>& events)
    {
        // Holds pointers into the caller's list, which must not change during the run. Of two
        // events with the same label the later one is followed by CALL, while both are still
        // checked line by line.
        std::map<std::string, const ev*> by_label;
        for (const ev& e : events)
            by_label[e.label] = &e;
        for (const ev& e : events) {
            if (mes_label_find(e.label.c_str()) < 0)
                fault(e.label_where, "event label " + e.label + " is not in the event label table");
            check_event(e);
        }
        // Calls nested deeper than the runner's 8 return points.
        for (const ev& e : events)
            for (size_t i = 0; i < e.lines.size(); ++i) {
                const std::string target = call_target(e.lines[i]);
                if (target.empty())
                    continue;
                // The path starts with the calling event, so an event that calls itself is met as
                // a cycle at the first step.
                std::set<std::string> path{e.label};
                // The CALL on this line is itself one level, hence the added 1. If A calls B and B
                // calls nothing, depth gives 0 for B and the line counts 1; a chain that needs a
                // ninth return point is named.
                if (depth(target, by_label, path) + 1 > EVT_CALL_DEPTH)
                    fault(e.where[i], "CALL nests more than 8 deep: " + utf8(e.lines[i]));
            }
    }

    // Filled in the order of the checks: the line faults event by event, then the nesting faults.
    // Callers read it after run.
    std::vector<mescheck_fault> faults;

private:
    // A reference, so the options must outlive the checker.
    const mescheck_opts& o_;

    void fault(const std::string& where, const std::string& reason) { faults.push_back({where, reason}); }

    static std::string call_target(const std::string& line)
    {
        if (line.compare(0, 6, "#CALL:") != 0)
            return "";
        return split(line.substr(6)).front();
    }

    // Levels of CALL below an event (a cycle counts as too deep).
    int depth(const std::string& label, const std::map<std::string, const ev*>& by, std::set<std::string>& path)
    {
        const auto it = by.find(label);
        // Only the events handed to run are known, so a CALL to an event outside them adds no
        // levels below itself.
        if (it == by.end())
            return 0;
        // The answer is already past the limit, so each caller up the chain goes over it as well
        // and the recursion ends.
        if (path.count(label))
            return EVT_CALL_DEPTH + 1;
        path.insert(label);
        int d = 0;
        for (const std::string& l : it->second->lines) {
            const std::string t = call_target(l);
            if (!t.empty())
                d = std::max(d, 1 + depth(t, by, path));
            // Past the limit the exact depth no longer matters, so the remaining lines need no
            // walk.
            if (d > EVT_CALL_DEPTH)
                break;
        }
        // Takes the label off again, since the path holds only the events now being entered.
        // Otherwise two CALLs of the same event side by side would look like a cycle.
        path.erase(label);
        return d;
    }

    // One pass over the lines with state that starts afresh for each event, so a flash, queue,
    // caption or choice left by an earlier event has no effect here. Lines are taken in written
    // order; branches are not followed.
    void check_event(const ev& e)
    {
        int flash = 0;  // the flash duration this event has set (0 before any)
        int queued = 0;
        int caption = -1;  // story lines since TYPE_OP, -1 outside
        bool vsel_open = false, in_branch = false;
        int skipped_by = 0;  // DRAW or EVT_CHK_END: the next line is passed over
        for (size_t i = 0; i < e.lines.size(); ++i) {
            const std::string& line = e.lines[i];
            const std::string& at = e.where[i];
            const std::string shown = utf8(line);
            // The mark is read and cleared before anything else, so it lasts for exactly one line.
            // A command after DRAW uses it up without a fault, and only a story line is reported.
            const int skipper = skipped_by;
            skipped_by = 0;
            if (line.empty() || line[0] != '#') {
                // The test for equality names the caption once, at its 25th line, and not again
                // for each line after it. Outside a caption the count stays at -1 because the
                // first test stops the increment.
                if (caption >= 0 && ++caption == EVT_CAP_ROWS + 1)
                    fault(at, "caption longer than 24 rows: " + shown);
                if (skipper)
                    fault(at, std::string("story line never shows: the runner passes over the line after ") +
                                  (skipper == CMD_DRAW ? "#DRAW" : "#EVT_CHK_END") + ": " + shown);
                // Caption lines are exempt, as this limit belongs to the text window.
                if (caption < 0 && story_units(line) > STORY_UNITS_MAX)
                    fault(at, "story line longer than the text window's " + std::to_string(STORY_UNITS_MAX) +
                                  " characters: " + shown);
                continue;
            }
            // A line that starts with "#END" is passed without a table lookup, unless the next
            // letter is I, which makes it the start of another command name.
            if (line.compare(0, 4, "#END") == 0 && (line.size() == 4 || line[4] != 'I'))
                continue;
            if (line == "#PAGE")  // a page break of the explanation pages
                continue;
            // Only the first colon parts name from arguments: "#SE:a:b" gives the name "SE" and
            // the arguments "a:b", which split then cuts into two fields.
            const size_t colon = line.find(':');
            const std::string name = line.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
            const std::string args = colon == std::string::npos ? "" : line.substr(colon + 1);
            // Comes before the table lookup, so an overlong name or argument text gives one fault
            // and is not examined further.
            if (name.size() > 1023 || args.size() > 4095) {
                fault(at, "command line too long: " + shown.substr(0, 80));
                continue;
            }
            const int row = mes_cmd_find(name.c_str());
            if (row < 0) {
                fault(at, "unknown command: " + shown);
                continue;
            }
            const int id = mes_cmd_tbl[row].id;
            const std::vector<std::string> a = split(args);
            const std::string a0 = a.empty() ? "" : a[0];
            if (is_picture_load(id) && a0.empty())
                fault(at, "picture command without a picture name: " + shown);
            else if (is_picture_load(id) && o_.label_known) {
                // The archives are asked for the label made from the picture name, not for the
                // name as written in the script.
                char label[EVT_LABEL_TEXT];
                evt_pic_label(a0.c_str(), label, sizeof label);
                if (!o_.label_known(label))
                    fault(at, std::string("picture ") + label + " is in no archive: " + shown);
            }
            switch (id) {
            case CMD_SE: case CMD_SE_WAIT: case CMD_SE_LP_ON: case CMD_MSE: {
                const char* label = evt_se_find(a0.c_str());
                if (!label)
                    fault(at, "sound name not in the sound table: " + shown);
                else if (o_.label_known && !o_.label_known(label))
                    fault(at, std::string("sound ") + label + " is in no archive: " + shown);
                break;
            }
            // The music table answers 0 for a name it does not hold. BGM and BGM_FADE_IN may then
            // still find the name in the second table with a number above 0, but WORLD_BGM gets no
            // second lookup.
            case CMD_BGM: case CMD_BGM_FADE_IN: case CMD_WORLD_BGM:
                if (a0 != "ワールド" && evt_bgm_no_get(a0.c_str()) == 0 &&
                    (id == CMD_WORLD_BGM || evt_ext_find(a0.c_str()) <= 0))
                    fault(at, "music name not in the music table: " + shown);
                break;
            case CMD_CALL: case CMD_M_ADD: case CMD_WORK_MES: case CMD_NEXT_MES:
                if (mes_label_find(a0.c_str()) < 0)
                    fault(at, "event label not in the event label table: " + shown);
                break;
            case CMD_EVENT_FLAG_ON: case CMD_EVENT_FLAG_OFF: case CMD_EVENT_FLAG_END: case CMD_FSEL: {
                // FSEL must find its name in the flag table itself; the other three may fall back
                // to the second table.
                int f = mes_flag_find(a0.c_str());
                if (f < 0 && id != CMD_FSEL)
                    f = evt_ext_find(a0.c_str());
                if (f < 0)
                    fault(at, "flag name not in the flag tables: " + shown);
                else if (f >= EVT_FLAG_MAX)
                    fault(at, "flag number 128 or more: " + shown);
                break;
            }
            case CMD_CFL:
                // The duration is the fourth field, so with fewer than four the default of 30
                // applies. A written 0 is named here and also stays in force, so a later WCGS is
                // named too.
                flash = a.size() >= 4 ? std::atoi(a[3].c_str()) : 30;
                if (flash == 0)
                    fault(at, "flash of no length: " + shown);
                break;
            case CMD_WFL: case CMD_WFL_SPD: case CMD_WHITE_IN: case CMD_WHITE_OUT:
                // A missing, zero or negative duration becomes 30, so these commands never leave a
                // flash of 0 behind.
                flash = std::atoi(a0.c_str()) > 0 ? std::atoi(a0.c_str()) : 30;
                break;
            case CMD_WCGS:
                // The duration starts at 0 in each event, so a WCGS with no flash command before
                // it is named as well.
                if (flash == 0)
                    fault(at, "WCGS with a flash duration of 0: " + shown);
                break;
            case CMD_MWCG: case CMD_MXCG: case CMD_MWFL:
                // Named once, by the entry that overflows the queue; the count runs on until MCLR,
                // MEND or MWAIT empties it.
                if (++queued == EVT_FX_MAX + 1)
                    fault(at, "timed-effect queue past 64 entries: " + shown);
                break;
            case CMD_MCLR: case CMD_MEND: case CMD_MWAIT:
                queued = 0;
                break;
            case CMD_DRAW: case CMD_EVT_CHK_END:
                skipped_by = id;
                break;
            case CMD_TYPE_OP:
                caption = 0;
                break;
            case CMD_TYPE_OP_END:
                caption = -1;
                break;
            case CMD_NAME_INPUT:
                fault(at, "waits for an answer nothing gives: " + shown);
                break;
            case CMD_SEL_LOOP:
                fault(at, "SEL_LOOP: a SEL answer leads nowhere: " + shown);
                break;
            case CMD_YOME_SEL: case CMD_VSEL_LOOP:
                if (!in_branch)
                    fault(at, "outside a taken choice branch: " + shown);
                break;
            case CMD_SEL: case CMD_VSEL: case CMD_KEN_MAKE: {
                // "#SEL" and "#SEL:" both arrive here with no fields.
                if (a.empty() || (a.size() == 1 && a0.empty()))
                    fault(at, "a choice without options: " + shown);
                // The size is in stored bytes, so 31 two-byte characters (62 bytes) pass and 32
                // (64 bytes) are named. Each overlong option gets its own fault.
                for (const std::string& opt : a)
                    if (opt.size() > 63)
                        fault(at, "option text longer than 63 bytes: " + utf8(opt));
                if (id == CMD_VSEL) {
                    // An open VSEL alone is not yet a branch; one of VSEL_0 to VSEL_3 must follow
                    // before YOME_SEL or VSEL_LOOP is accepted, and a new VSEL closes the branch
                    // of the one before.
                    vsel_open = true;
                    in_branch = false;
                }
                break;
            }
            case CMD_VEND:
                vsel_open = in_branch = false;
                break;
            default:
                if (id >= CMD_VSEL_0 && id <= CMD_VSEL_3)
                    in_branch = vsel_open;
                else if (id >= CMD_PSEL && id <= CMD_PSEL_LES2)
                    fault(at, "party choice waits for an answer nothing gives: " + shown);
                break;
            }
            // MSE shares its case above with the other sound commands, so its queue entry is
            // counted here, whether or not its sound name was found.
            if (id == CMD_MSE && ++queued == EVT_FX_MAX + 1)
                fault(at, "timed-effect queue past 64 entries: " + shown);
        }
        if (caption > EVT_CAP_ROWS)
            return;
    }
};

}  // namespace

std::vector<mescheck_fault> mescheck_text(const std::string& text, const std::string& name, const mescheck_opts& o)
{
    mes_writer w;
    std::string err;
    mes_text_lines where;
    where.go_on = true;
    std::vector<mescheck_fault> bad;
    if (!mes_text_parse(text, w, err, &where))
        return {{name, err}};
    // Lines the parser could not read are reported here; the events built from the remaining lines
    // are still checked.
    for (const auto& [line, reason] : where.bad)
        bad.push_back({name + ":" + std::to_string(line), reason});
    std::vector<ev> events;
    // The parser's line numbers stand in the same order as the writer's events, so one index
    // serves both.
    for (size_t i = 0; i < w.events().size(); ++i) {
        ev e;
        e.label = w.events()[i].label;
        e.lines = w.events()[i].lines;
        e.label_where = name + ":" + std::to_string(where.label_line[i]);
        for (int n : where.line[i])
            e.where.push_back(name + ":" + std::to_string(n));
        events.push_back(std::move(e));
    }
    checker c(o);
    c.run(events);
    // The lines left out come first, then the faults of the lines read.
    bad.insert(bad.end(), c.faults.begin(), c.faults.end());
    return bad;
}

std::vector<mescheck_fault> mescheck_file(const bytes_t& data, const std::string& name, const mescheck_opts& o)
{
    std::string err;
    // Must come before the reads below, which follow the file's own counts and offsets without
    // bounds tests.
    if (!mes_dat_check(data.data(), data.size(), err, name.c_str()))
        return {{name, err}};
    const int32_t count = load_i32le(data.data() + 4);
    const uint32_t table = load_u32le(data.data() + 12);
    std::vector<ev> events;
    for (int32_t r = 0; r < count; ++r) {
        // A row is 12 bytes: the index of the event's first line, its number of lines and the
        // offset of its label. Offsets count from the start of the file.
        const uint8_t* row = data.data() + table + size_t(r) * 12;
        const uint32_t first = load_u32le(row);
        const int32_t lines = load_i32le(row + 4);
        ev e;
        e.label = reinterpret_cast<const char*>(data.data() + load_u32le(row + 8));
        e.label_where = name + ":" + e.label;
        for (int32_t k = 0; k < lines; ++k) {
            // The line-offset table starts after the 16-byte head with 4 bytes per line. For an
            // event whose first line is 5, its third line (k = 2) has its offset at 16 + 7 * 4 =
            // 44.
            const uint32_t ofs = load_u32le(data.data() + 16 + (size_t(first) + size_t(k)) * 4);
            e.lines.emplace_back(reinterpret_cast<const char*>(data.data() + ofs));
            e.where.push_back(name + ":" + e.label + ":" + std::to_string(k + 1));
        }
        events.push_back(std::move(e));
    }
    checker c(o);
    c.run(events);
    return c.faults;
}

// Appends to labels without clearing it, so the labels of several archives can be gathered in one
// list.
bool mescheck_arc_labels(const bytes_t& data, std::vector<std::string>& labels, std::string& error)
{
    if (data.size() < sizeof(cls_filectrl_head)) {
        error = "too short for an archive header";
        return false;
    }
    const uint32_t count = load_u32le(data.data() + 0x10);
    const uint32_t dir = load_u32le(data.data() + 0x18);
    // Worked out in 64 bits, since a large count times the entry size could wrap in 32 bits and
    // seem to fit.
    if (uint64_t(dir) + uint64_t(count) * sizeof(cls_filectrl_dir) > data.size()) {
        error = "directory of " + std::to_string(count) + " entries does not fit";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const char* n = reinterpret_cast<const char*>(data.data() + dir + size_t(i) * sizeof(cls_filectrl_dir));
        // A name that fills all 38 bytes has no NUL after it, so the length is bounded by the
        // field.
        labels.emplace_back(n, strnlen(n, 38));
    }
    return true;
}
