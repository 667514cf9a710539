// Writer of the event-script files and the reader of their text form.
#include "tools/lib/mes_writer.h"

#include <stdexcept>

#include "cp932.h"

namespace {

void check_text(const std::string& s, const char* what)
{
    // Labels and lines are stored NUL-terminated, so a NUL inside one would end it early for a
    // reader.
    if (s.find('\0') != std::string::npos)
        throw std::invalid_argument(std::string(what) + " holds a NUL byte");
}

}  // namespace

mes_writer& mes_writer::event(const std::string& label, std::vector<std::string> lines)
{
    // Everything is checked before the event is added, so a throw leaves the writer as it was.
    check_text(label, "event label");
    for (const auto& l : lines)
        check_text(l, "event line");
    events_.push_back(mes_event{label, std::move(lines)});
    return *this;
}

bytes_t mes_writer::build() const
{
    size_t line_total = 0;
    for (const auto& e : events_)
        line_total += e.lines.size();

    // The layout is header, line offsets (4 bytes a line), event rows, labels, line texts. Two
    // events with three lines in all put the rows 12 bytes after the line table and the labels two
    // rows further on. This holds only while sizeof(mes_dat) equals MES_LINE_TBL_OFS, since the
    // table is written directly after the header.
    const size_t line_tbl = MES_LINE_TBL_OFS;
    const size_t evt_tbl = line_tbl + 4 * line_total;
    size_t text_at = evt_tbl + sizeof(mes_evt_row) * events_.size();

    mes_dat head{};
    head.evt_cnt = static_cast<int32_t>(events_.size());
    head.evt_ofs = static_cast<uint32_t>(evt_tbl);

    std::vector<mes_evt_row> rows;
    std::string labels;
    uint32_t first = 0;
    for (const auto& e : events_) {
        // `first` is the index of the event's first line in the shared line table: events of 2 and
        // 3 lines get 0 and 2.
        rows.push_back(mes_evt_row{first, static_cast<int32_t>(e.lines.size()),
                                   static_cast<uint32_t>(text_at + labels.size())});
        labels += e.label;
        labels += '\0';
        first += static_cast<uint32_t>(e.lines.size());
    }
    // From here text_at is the start of the line texts, behind all the labels.
    text_at += labels.size();

    std::vector<uint32_t> offsets;
    std::string texts;
    for (const auto& e : events_)
        for (const auto& l : e.lines) {
            offsets.push_back(static_cast<uint32_t>(text_at + texts.size()));
            texts += l;
            texts += '\0';
        }
    // The offsets were narrowed to 32 bits before this test. None lies beyond this total, so
    // passing it shows that none was cut.
    if (text_at + texts.size() > UINT32_MAX)
        throw std::invalid_argument("event script does not fit in 4 GB");

    // The pieces must go out in the order in which the offsets were worked out.
    bytes_t out;
    put_bytes(out, &head, sizeof head);
    for (uint32_t o : offsets)
        put_u32(out, o);
    put_bytes(out, rows.data(), rows.size() * sizeof(mes_evt_row));
    put_bytes(out, labels.data(), labels.size());
    put_bytes(out, texts.data(), texts.size());
    return out;
}

bool mes_text_parse(const std::string& text, mes_writer& out, std::string& err)
{
    return mes_text_parse(text, out, err, nullptr);
}

bool mes_text_parse(const std::string& text, mes_writer& out, std::string& err, mes_text_lines* where)
{
    std::string label;
    std::vector<std::string> lines;
    bool open = false;
    // Hands the finished event to the writer. Before the first label there is none, and the clear
    // gives the moved-from vector a known empty state.
    auto close = [&] {
        if (open)
            out.event(label, std::move(lines));
        lines.clear();
    };

    size_t pos = 0;
    int line_no = 0;
    // A bad line: named and passed over with go_on, else the reading stops.
    auto stop = [&](const char* why) {
        // With go_on set, err stays untouched and the parse ends in true; the bad lines are found
        // in `bad` alone.
        if (where && where->go_on) {
            where->bad.emplace_back(line_no, why);
            return false;
        }
        err = "line " + std::to_string(line_no) + ": " + why;
        return true;
    };
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        // For a last line without a newline this goes past the end of the text and ends the loop.
        pos = end + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines are dropped but have been counted, so the reported numbers match the text.
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        if (line[0] == '*') {
            const size_t nul = line.find('\0');
            if (nul != std::string::npos) {
                if (stop("event label holds a NUL byte"))
                    return false;
                // When reading goes on, the label is cut at the NUL; otherwise event() would throw
                // on it.
                line.erase(nul);
            }
            close();
            if (where) {
                where->label_line.push_back(line_no);
                where->line.emplace_back();
            }
            label = line.substr(1);
            open = true;
            continue;
        }
        // A backslash lets a text line begin with an asterisk: "\*note" is kept as "*note" and not
        // taken for a label.
        if (line.compare(0, 2, "\\*") == 0)
            line.erase(0, 1);
        std::string sjis;
        // The order matters: the conversion runs, and fills `sjis`, only for a line inside an
        // event and free of NULs, which also keeps event() from throwing.
        const char* bad = !open                             ? "text before the first event"
                          : line.find('\0') != std::string::npos ? "text holds a NUL byte"
                          : !utf8_to_cp932(line, sjis)      ? "text has no Shift-JIS form"
                                                            : nullptr;
        if (bad) {
            if (stop(bad))
                return false;
            continue;
        }
        lines.push_back(std::move(sjis));
        // back() exists here because a line gets this far only after a label has pushed its list.
        if (where)
            where->line.back().push_back(line_no);
    }
    // No label follows the last event, so it is closed here.
    close();
    return true;
}
