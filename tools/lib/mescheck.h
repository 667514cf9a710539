// The script checker: reads event scripts (the text form of mes_text_parse,
// or a built script file) with the game's own line parser and command
// table, and names every line the game would stumble on: unknown commands,
// labels missing from the event label table, sound and music names the
// tables do not hold, pictures and sounds no archive holds, and every
// script fault the runner has to mend (a flash of no length, a full effect
// queue, an overlong caption, waits nothing answers, loops that lead
// nowhere, choices without options, overlong option texts, calls nested
// too deep, flag numbers past the flags). Also named: picture commands
// without a picture, story lines longer than the text window keeps, story
// lines right after DRAW or EVT_CHK_END (the runner passes over them), and
// in the text form lines it cannot read (no Shift-JIS form, a NUL byte,
// text before the first event), after which the check goes on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/lib/tool_io.h"

struct mescheck_fault {
    std::string where;  // "file:line" (text) or "file:LABEL:n" (built file, n from 1)
    std::string reason;
    std::string text() const { return where + ": " + reason; }
};

struct mescheck_opts {
    // Answers whether an archive holds a label; null: pictures and sounds
    // are not looked up.
    std::function<bool(const std::string&)> label_known;
};

// The game's event labels and flags are entered first (evt_content_fill).
// Text form, named `name` in the faults.
std::vector<mescheck_fault> mescheck_text(const std::string& text, const std::string& name, const mescheck_opts& o);
// A built script file.
std::vector<mescheck_fault> mescheck_file(const bytes_t& data, const std::string& name, const mescheck_opts& o);
// The labels of an archive file; false with the reason when it is no archive.
bool mescheck_arc_labels(const bytes_t& data, std::vector<std::string>& labels, std::string& error);
