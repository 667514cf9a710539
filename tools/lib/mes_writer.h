// Writer of the event-script files ("DID_MES_00_DAT", "DID_MES_01_DAT"):
// events of a label and lines become the file image. Layout: the 16-byte
// head, the line-offset table, the event table, the labels, then the lines;
// each event's lines are contiguous in the line-offset table.
//
// Lines and labels are taken as the bytes to store (Shift-JIS lines, ASCII
// labels). A line or label holding a NUL byte would be cut by the reader, so
// it throws std::invalid_argument.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "flow/mes_dat.h"
#include "tools/lib/tool_io.h"

struct mes_event {
    std::string label;
    std::vector<std::string> lines;
};

class mes_writer {
public:
    mes_writer& event(const std::string& label, std::vector<std::string> lines);
    const std::vector<mes_event>& events() const { return events_; }
    bytes_t build() const;

private:
    std::vector<mes_event> events_;
};

// Reads the text form of a script: a line "*LABEL" starts an event, every
// other non-empty line is a line of the current event (a line "\*..." stores
// "*..."), lines of only spaces and tabs are skipped. Text is UTF-8 and is
// stored as Shift-JIS. False with the reason (and its line number) on a
// line before the first event, a line holding a NUL byte or text with no
// Shift-JIS form.
bool mes_text_parse(const std::string& text, mes_writer& out, std::string& err);
// The same, also giving where each event and each of its lines stand in
// the text (line numbers from 1), in the order of out's events. With
// go_on, a bad line is left out and named in `bad` (line number, reason)
// and the reading goes on; the answer is then always true.
struct mes_text_lines {
    std::vector<int> label_line;
    std::vector<std::vector<int>> line;
    bool go_on = false;
    std::vector<std::pair<int, std::string>> bad;
};
bool mes_text_parse(const std::string& text, mes_writer& out, std::string& err, mes_text_lines* where);
