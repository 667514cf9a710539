// The JSON reader and writer of the tools.
#include "tools/lib/json_lite.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Searches in stored order, so the first of several equal keys wins. A missing key and a value
// that is not an object both give null. The pointer leads into this value and is good only while
// its members stay unchanged.
const json_value* json_value::get(const char* key) const
{
    if (kind != OBJECT)
        return nullptr;
    for (const auto& m : members)
        if (m.key == key)
            return &m.value;
    return nullptr;
}

namespace {

// A recursive descent parser over text it does not own, which must outlive it. i is the next
// unread byte, and every method that returns false has set error first.
struct Parser {
    const std::string& s;
    size_t i = 0;
    std::string error;

    // Keeps only the first message, which is closest to the cause, and returns false so that
    // callers can fail and return in one statement.
    bool fail(const std::string& what)
    {
        if (error.empty())
            error = what + " at offset " + std::to_string(i);
        return false;
    }
    void ws()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
    }
    // i moves only after the whole word matches. What follows is left to the caller: in truex the
    // x is refused as a trailing character.
    bool literal(const char* word)
    {
        size_t n = 0;
        while (word[n]) {
            if (i + n >= s.size() || s[i + n] != word[n])
                return fail(std::string("expected ") + word);
            ++n;
        }
        i += n;
        return true;
    }
    // Writes one code point in one to four bytes. U+20AC takes the third branch and becomes E2 82
    // AC: the top 4 bits, then 6, then 6.
    static void put_utf8(std::string& out, unsigned cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Reads exactly four digits of either case, starting after the u, and leaves i behind them.
    bool hex4(unsigned& v)
    {
        if (i + 4 > s.size())
            return fail("short \\u escape");
        v = 0;
        for (int k = 0; k < 4; ++k) {
            char c = s[i++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                return fail("bad \\u escape");
        }
        return true;
    }
    // Must be called with i on the opening quote, which is skipped unchecked. Text is appended to
    // out, and bytes from 0x80 up are copied without a check of their UTF-8.
    bool string(std::string& out)
    {
        ++i;  // opening quote
        for (;;) {
            if (i >= s.size())
                return fail("unterminated string");
            char c = s[i++];
            if (c == '"')
                return true;
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= s.size())
                return fail("unterminated escape");
            char e = s[i++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp = 0;
                if (!hex4(cp))
                    return false;
                // A high surrogate means nothing alone, so a second escape must follow at once and
                // hold the low half.
                if (cp >= 0xD800 && cp < 0xDC00) {
                    unsigned lo = 0;
                    if (i + 2 > s.size() || s[i] != '\\' || s[i + 1] != 'u')
                        return fail("lone surrogate");
                    i += 2;
                    if (!hex4(lo) || lo < 0xDC00 || lo > 0xDFFF)
                        return fail("bad surrogate pair");
                    // Each half carries ten bits. D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                } else if (cp >= 0xDC00 && cp < 0xE000) {
                    return fail("lone surrogate");
                }
                put_utf8(out, cp);
                break;
            }
            default:
                return fail("bad escape");
            }
        }
    }
    bool number(double& out)
    {
        size_t start = i;
        if (i < s.size() && s[i] == '-')
            ++i;
        // Asking for a digit first keeps out words that strtod would accept, such as inf and nan.
        if (i >= s.size() || !(s[i] >= '0' && s[i] <= '9'))
            return fail("bad number");
        // Gathers every character that could belong to a number and leaves the grammar to strtod,
        // which has to use up the whole run: 1-2 is gathered whole and refused at the minus.
        while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.' || s[i] == 'e' || s[i] == 'E' ||
                                s[i] == '+' || s[i] == '-'))
            ++i;
        std::string part = s.substr(start, i - start);
        char* end = nullptr;
        out = std::strtod(part.c_str(), &end);
        // The finite test refuses values too large for a double, such as 1e999.
        if (!end || *end || !std::isfinite(out))
            return fail("bad number");
        return true;
    }
    bool value(json_value& v, int depth)
    {
        // The outermost value has depth 0, so depth 64 still passes and 65 fails. The limit
        // protects the call stack from deeply nested input.
        if (depth > 64)
            return fail("nesting too deep");
        ws();
        if (i >= s.size())
            return fail("unexpected end");
        char c = s[i];
        if (c == '{') {
            v.kind = json_value::OBJECT;
            ++i;
            ws();
            // The empty object is settled before the loop. Inside the loop a key is required after
            // each comma, so a trailing comma is an error.
            if (i < s.size() && s[i] == '}') {
                ++i;
                return true;
            }
            for (;;) {
                ws();
                if (i >= s.size() || s[i] != '"')
                    return fail("expected a key");
                std::string key;
                if (!string(key))
                    return false;
                ws();
                if (i >= s.size() || s[i] != ':')
                    return fail("expected ':'");
                ++i;
                json_value member;
                if (!value(member, depth + 1))
                    return false;
                // Members keep their order in the text, and repeated keys are all stored.
                v.members.push_back({std::move(key), std::move(member)});
                ws();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == '}') {
                    ++i;
                    return true;
                }
                return fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            v.kind = json_value::ARRAY;
            ++i;
            ws();
            // Handled apart for the same reason: after a comma the loop needs another value, so
            // [1,] fails at the bracket.
            if (i < s.size() && s[i] == ']') {
                ++i;
                return true;
            }
            for (;;) {
                json_value item;
                if (!value(item, depth + 1))
                    return false;
                v.items.push_back(std::move(item));
                ws();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == ']') {
                    ++i;
                    return true;
                }
                return fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            v.kind = json_value::STRING;
            return string(v.text);
        }
        if (c == 't') {
            v.kind = json_value::BOOL;
            v.boolean = true;
            return literal("true");
        }
        if (c == 'f') {
            v.kind = json_value::BOOL;
            return literal("false");
        }
        if (c == 'n') {
            v.kind = json_value::NUL;
            return literal("null");
        }
        // Whatever matched no case above is tried as a number, so a stray character is reported as
        // a bad number.
        v.kind = json_value::NUMBER;
        return number(v.number);
    }
};

}  // namespace

bool json_parse(const std::string& text, json_value& out, std::string& error)
{
    // Clears what an earlier parse left. After a failure out may hold the part read so far, so
    // callers must go by the result.
    out = json_value{};
    Parser p{text};
    if (!p.value(out, 0)) {
        error = p.error;
        return false;
    }
    p.ws();
    // One value must fill the whole text apart from white space; 1 2 fails at the second digit.
    if (p.i != text.size()) {
        p.fail("trailing characters");
        error = p.error;
        return false;
    }
    return true;
}

// Appends s with its quotes. Bytes from 0x80 up pass unchanged, so the output is UTF-8 only if s
// was.
void json_put_string(std::string& out, const std::string& s)
{
    out += '"';
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Appends v without any white space, calling itself for nested values. Items and members come out
// in stored order.
void json_write(std::string& out, const json_value& v)
{
    switch (v.kind) {
    case json_value::NUL: out += "null"; break;
    case json_value::BOOL: out += v.boolean ? "true" : "false"; break;
    case json_value::NUMBER: {
        // Whole numbers below 1e15 are exact in a double and fit long long, so 3.0 is written as
        // 3. For the others, 17 significant digits are enough to read the same double back: 0.1
        // becomes 0.10000000000000001.
        char buf[32];
        if (v.number == std::floor(v.number) && std::fabs(v.number) < 1e15)
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v.number));
        else
            std::snprintf(buf, sizeof buf, "%.17g", v.number);
        out += buf;
        break;
    }
    case json_value::STRING: json_put_string(out, v.text); break;
    case json_value::ARRAY:
        out += '[';
        for (size_t k = 0; k < v.items.size(); ++k) {
            if (k)
                out += ',';
            json_write(out, v.items[k]);
        }
        out += ']';
        break;
    case json_value::OBJECT:
        out += '{';
        for (size_t k = 0; k < v.members.size(); ++k) {
            // The comma goes before every member but the first, so none is left at the end.
            if (k)
                out += ',';
            json_put_string(out, v.members[k].key);
            out += ':';
            json_write(out, v.members[k].value);
        }
        out += '}';
        break;
    }
}
