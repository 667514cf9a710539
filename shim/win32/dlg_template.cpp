// The parser of the dialog and menu descriptions (see dlg_template.h).
#include "win32/dlg_template.h"

#include <cstdlib>
#include <set>

namespace shim::dlg {

namespace {

// One row of the keyword table. parse_resources searches it by word and kind_name by kind, so a
// kind with no row could neither be written in a description nor be named.
struct Kw {
    const char* word;
    Kind kind;
};
constexpr Kw kKinds[] = {
    {"static", Kind::Static}, {"group", Kind::Group}, {"button", Kind::Button},
    {"radio", Kind::Radio},   {"check", Kind::Check}, {"slider", Kind::Slider},
    {"edit", Kind::Edit},     {"spin", Kind::Spin},   {"icon", Kind::Icon},
};

// Splits a line into words; a word in double quotes may hold spaces and is
// kept without its quotes (marked by `quoted`). CP932 trail bytes never equal
// '"', so a caption's bytes pass through whole.
struct Word {
    std::string text;
    // Tells a caption from a bare word with the same letters: "default" in quotes is a caption,
    // default without them is the flag.
    bool quoted = false;
};

// Fails only on an unclosed quote, with the reason in `why`. A blank or comment line succeeds and
// leaves `words` empty.
bool split(std::string_view line, std::vector<Word>& words, std::string& why)
{
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A '#' inside a caption never gets here, because the quote branch below jumps past the
        // closing quote.
        if (c == '#')
            break;
        if (c == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                why = "a caption has no closing quote";
                return false;
            }
            words.push_back({std::string(line.substr(i + 1, end - i - 1)), true});
            i = end + 1;
            continue;
        }
        size_t end = i;
        // A '#' ends a bare word even without a space before it: `end#x` gives the word `end`, and
        // the next pass stops at the comment. A quote in mid-word does not end it.
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '#')
            ++end;
        words.push_back({std::string(line.substr(i, end - i)), false});
        i = end;
    }
    return true;
}

// Leaves `out` untouched on failure. Base 0 lets the prefix choose the base: 0x10 is 16, and 010
// is octal 8.
bool to_int(const Word& w, int& out)
{
    if (w.quoted || w.text.empty())
        return false;
    char* end = nullptr;
    const long v = std::strtol(w.text.c_str(), &end, 0);
    // The range takes in both signed and unsigned 16-bit values; 0xFFFF becomes 65535, not -1. It
    // also keeps later sums of two such numbers well inside an int.
    if (*end != '\0' || v < -32768 || v > 0xFFFF)
        return false;
    out = static_cast<int>(v);
    return true;
}

// Checks that hold once a dialog's every control is read.
bool check_dialog(const DialogDesc& d, std::string& why)
{
    std::set<int> ids;
    int defaults = 0;
    for (const ControlDesc& c : d.controls) {
        // A control may touch the far edge but not cross it: in a dialog 100 wide, x 90 with w 10
        // passes, while w 11 gives 101 and fails.
        if (c.x < 0 || c.y < 0 || c.w <= 0 || c.h <= 0 || c.x + c.w > d.width || c.y + c.h > d.height) {
            why = "control " + std::to_string(c.id) + " lies outside dialog " + d.name;
            return false;
        }
        // -1 may repeat, since it marks controls nobody addresses; any other id must be new to the
        // set.
        if (c.id != -1 && !ids.insert(c.id).second) {
            why = "dialog " + d.name + " has two controls with id " + std::to_string(c.id);
            return false;
        }
        defaults += c.is_default ? 1 : 0;
    }
    if (defaults > 1) {
        why = "dialog " + d.name + " has more than one default button";
        return false;
    }
    // A second pass, because a spin may be listed before the edit it names.
    for (const ControlDesc& c : d.controls) {
        if (c.kind != Kind::Spin)
            continue;
        bool found = false;
        for (const ControlDesc& e : d.controls)
            found = found || (e.id == c.buddy && e.kind == Kind::Edit);
        if (!found) {
            why = "spin " + std::to_string(c.id) + " of dialog " + d.name + " has no edit as its buddy";
            return false;
        }
    }
    return true;
}

}  // namespace

const char* kind_name(Kind kind)
{
    for (const Kw& k : kKinds)
        if (k.kind == kind)
            return k.word;
    return "?";
}

// Reads line by line, with at most one description open at a time. On failure `out` is left empty,
// never half filled; `error` may be null.
bool parse_resources(std::string_view text, Resources& out, std::string* error)
{
    out = Resources{};
    std::vector<Word> words;
    std::string why;
    // These point into the vectors of `out`. They stay valid because a description is only
    // appended while both are null, so no vector grows under an open one.
    DialogDesc* dialog = nullptr;
    MenuDesc* menu = nullptr;
    // Dialogs and menus share this one set, so a menu cannot take a dialog's name.
    std::set<std::string> names;
    int line_no = 0;
    size_t pos = 0;
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = "line " + std::to_string(line_no) + ": " + reason;
        out = Resources{};
        return false;
    };
    // With `<=`, a last line without a newline is still read and the loop still ends: for "a\nb"
    // (size 3) pos goes 0, 2, 4.
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos)
            eol = text.size();
        const std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++line_no;
        if (!split(line, words, why))
            return fail(why);
        if (words.empty())
            continue;
        const std::string& verb = words[0].text;
        if (verb == "end" && !words[0].quoted) {
            if (!dialog && !menu)
                return fail("`end` outside a dialog or menu");
            // Whole-dialog checks wait for `end`, so their errors carry the number of the `end`
            // line, not the control's.
            if (dialog && !check_dialog(*dialog, why))
                return fail(why);
            if (menu && menu->items.empty())
                return fail("menu " + menu->name + " has no item");
            dialog = nullptr;
            menu = nullptr;
            continue;
        }
        if (verb == "dialog" || verb == "menu") {
            if (dialog || menu)
                return fail("`" + verb + "` inside another description (missing `end`)");
            if (words.size() < 2 || words[1].quoted)
                return fail("`" + verb + "` needs a name");
            if (!names.insert(words[1].text).second)
                return fail("the name " + words[1].text + " is used twice");
            if (verb == "menu") {
                if (words.size() != 2)
                    return fail("`menu NAME` takes nothing more");
                out.menus.push_back({words[1].text, {}});
                menu = &out.menus.back();
                continue;
            }
            DialogDesc d;
            d.name = words[1].text;
            // The word count must be tested first, as it guards the indexing that follows.
            if (words.size() != 5 || !to_int(words[2], d.width) || !to_int(words[3], d.height) ||
                !words[4].quoted || d.width <= 0 || d.height <= 0)
                return fail("`dialog NAME WIDTH HEIGHT \"Title\"` expected");
            d.title = words[4].text;
            out.dialogs.push_back(std::move(d));
            dialog = &out.dialogs.back();
            continue;
        }
        if (menu) {
            MenuItemDesc item;
            if (verb != "item" || words.size() != 3 || !to_int(words[1], item.id) || !words[2].quoted)
                return fail("`item ID \"Caption\"` expected in menu " + menu->name);
            item.caption = words[2].text;
            menu->items.push_back(std::move(item));
            continue;
        }
        if (!dialog)
            return fail("`" + verb + "` outside a dialog or menu");
        const Kw* kw = nullptr;
        for (const Kw& k : kKinds)
            if (verb == k.word)
                kw = &k;
        if (!kw)
            return fail("unknown control kind `" + verb + "`");
        ControlDesc c;
        c.kind = kw->kind;
        // Only the number format is checked here; position, size and duplicate ids are left to
        // check_dialog.
        if (words.size() < 6 || !to_int(words[1], c.id) || !to_int(words[2], c.x) || !to_int(words[3], c.y) ||
            !to_int(words[4], c.w) || !to_int(words[5], c.h))
            return fail("`" + verb + " ID X Y W H` expected");
        // After the six fixed words, the caption and flags may come in any order.
        for (size_t i = 6; i < words.size(); ++i) {
            const Word& w = words[i];
            if (w.quoted) {
                if (!c.caption.empty())
                    return fail("a control has two captions");
                c.caption = w.text;
            } else if (w.text == "default") {
                if (c.kind != Kind::Button)
                    return fail("only a button can be the default");
                c.is_default = true;
            } else if (w.text == "newgroup") {
                c.new_group = true;
            } else if (w.text == "number") {
                c.number = true;
            } else if (w.text == "center") {
                c.center = true;
            } else if (w.text.rfind("buddy=", 0) == 0) {
                // Drops the six characters of `buddy=`; an empty rest is refused by to_int.
                if (!to_int(Word{w.text.substr(6), false}, c.buddy))
                    return fail("bad buddy id");
            } else {
                return fail("unknown flag `" + w.text + "`");
            }
        }
        // 0 is the field's initial value and so means no buddy was given. Whether the id belongs
        // to an edit is settled at `end`.
        if (c.kind == Kind::Spin && c.buddy == 0)
            return fail("a spin needs buddy=ID");
        dialog->controls.push_back(std::move(c));
    }
    if (dialog || menu)
        return fail("the last description has no `end`");
    return true;
}

}  // namespace shim::dlg
