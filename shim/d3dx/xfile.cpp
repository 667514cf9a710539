// X files on the CPU: a lexer per format (text, binary) giving one token
// stream, a parser for template declarations and data objects, and the
// file, enumeration and data objects over the parsed tree. The whole file is
// read when the enumeration object is made; every count is checked against
// the bytes left before anything is reserved, nesting is bounded, and the
// work of reading is bounded by the file's size.
#include <d3dx9xof.h>

#include "win32/ref_counted.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

namespace shim::xfile {

namespace {

// Turns the bytes of an X file into a tree of nodes and hands it out through reference-counted
// objects. parse_file checks the header, unpacks a compressed body and runs a Parser that pulls
// tokens from a Lexer, filling a template set and, when given one, a Document; resolve_references
// must run after that to link references to their objects. File keeps the registered templates and
// starts a parse from them, while EnumObject and FileData share the finished Document and read it
// without changing it. The reason for a refused file goes into this per-thread string, which
// LastError gives out.
thread_local std::string t_last_error;

// ------------------------------------------------------------- templates

enum class Prim : uint8_t { None, Word, Dword, Float, Double, Char, Uchar, Sword, Sdword, String };

struct Template;

struct Dim {
    uint32_t constant = 0;
    int member = -1;  // index of the earlier member giving the size, or -1
};

struct Member {
    std::string name;
    Prim prim = Prim::None;
    std::shared_ptr<const Template> type;  // when prim is None
    std::vector<Dim> dims;
};

struct Template {
    std::string name;
    GUID guid{};
    std::vector<Member> members;
    // 1 for a template of plain values, otherwise one more than its deepest member type.
    // read_struct recurses along it, so the limit on it bounds that recursion.
    int depth = 1;
    int flatFloats = 0;  // members that are all single FLOATs: how many
};

using TemplateSet = std::map<std::string, std::shared_ptr<const Template>>;

constexpr int kMaxTemplateDepth = 16;
constexpr size_t kMaxMembers = 256;
constexpr size_t kMaxDims = 4;
// Top objects have depth 0, so 201 levels pass. parse_object calls itself once per level, and this
// bounds its use of the stack.
constexpr int kMaxObjectDepth = 200;

// Compares with case. None tells the caller to look for a template of that name instead.
Prim prim_named(const std::string& s)
{
    static const std::pair<const char*, Prim> names[] = {
        {"WORD", Prim::Word},     {"DWORD", Prim::Dword},   {"FLOAT", Prim::Float},   {"DOUBLE", Prim::Double},
        {"CHAR", Prim::Char},     {"UCHAR", Prim::Uchar},   {"BYTE", Prim::Uchar},    {"SWORD", Prim::Sword},
        {"SDWORD", Prim::Sdword}, {"STRING", Prim::String}, {"LPSTR", Prim::String},  {"CSTRING", Prim::String},
    };
    for (const auto& [name, p] : names)
        if (s == name)
            return p;
    return Prim::None;
}

bool is_integer_prim(Prim p)
{
    return p == Prim::Word || p == Prim::Dword || p == Prim::Char || p == Prim::Uchar || p == Prim::Sword ||
           p == Prim::Sdword;
}

// ------------------------------------------------------------- documents

struct Node;

// Either an object nested in its parent or a reference to one elsewhere. target points into
// Document::nodes and owns nothing, so references that form a ring do not affect freeing.
struct Child {
    Node* target = nullptr;  // null: a reference naming nothing in the file
    bool reference = false;
    std::string ref_name;
    GUID ref_id{};
    bool ref_has_id = false;
};

struct Node {
    std::shared_ptr<const Template> type;
    std::string name;
    GUID id{};
    // Member values in declaration order, packed without padding: a WORD and then a DWORD take 6
    // bytes, with the DWORD at offset 2.
    std::vector<uint8_t> data;
    // Each text is an allocation of its own because data holds its address; when this vector
    // grows, the owners move but the texts stay put.
    std::vector<std::unique_ptr<char[]>> strings;  // the texts STRING members point to
    std::vector<Child> children;
};

struct Document {
    // All objects of whatever depth, a parent before its children. unique_ptr keeps a node's
    // address fixed while the list grows, which Child::target and parse_object depend on.
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<Child> top;
};

// ---------------------------------------------------------------- lexers

enum class Tok {
    End,
    Error,
    Name,
    String,
    Int,
    Float,
    Guid,
    LBrace,
    RBrace,
    LBracket,
    RBracket,
    LParen,
    RParen,
    LAngle,
    RAngle,
    Dot,
    Comma,
    Semicolon
};

// kind tells which field counts: text for Name and String, i for Int, f for Float, guid for Guid.
struct Token {
    Tok kind = Tok::End;
    std::string text;
    int64_t i = 0;
    double f = 0;
    GUID guid{};
};

// Put together byte by byte, so the address needs no alignment.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "3D82AB46-62DA-11CF-AB39-0020AF71E433"
bool parse_guid(const std::string& s, GUID& g)
{
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        return false;
    uint8_t bytes[16];
    int n = 0;
    // A round uses two characters for one byte and steps over the dashes at their fixed places. A
    // dash anywhere else is no hex digit and is refused.
    for (size_t i = 0; i < s.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            continue;
        int hi = hex_digit(s[i]), lo = i + 1 < s.size() ? hex_digit(s[i + 1]) : -1;
        if (hi < 0 || lo < 0)
            return false;
        bytes[n++] = static_cast<uint8_t>(hi << 4 | lo);
        ++i;
    }
    if (n != 16)
        return false;
    // The text writes the first three fields high byte first, so "3D82AB46" becomes 0x3D82AB46 by
    // shifts; the last eight bytes stay in written order.
    g.Data1 = static_cast<DWORD>(bytes[0]) << 24 | static_cast<DWORD>(bytes[1]) << 16 |
              static_cast<DWORD>(bytes[2]) << 8 | bytes[3];
    g.Data2 = static_cast<WORD>(bytes[4] << 8 | bytes[5]);
    g.Data3 = static_cast<WORD>(bytes[6] << 8 | bytes[7]);
    std::memcpy(g.Data4, bytes + 8, 8);
    return true;
}

class Lexer {
public:
    Lexer(const uint8_t* data, size_t size, bool binary, int float_bytes)
        : p_(data), size_(size), binary_(binary), float_bytes_(float_bytes)
    {
    }

    // Looks one token ahead at most. The reference is to next_, which take() moves from and the
    // peek after it overwrites.
    const Token& peek()
    {
        if (!peeked_) {
            next_ = binary_ ? lex_binary() : lex_text();
            peeked_ = true;
        }
        return next_;
    }
    Token take()
    {
        peek();
        peeked_ = false;
        return std::move(next_);
    }
    // A number straight from a binary list in progress (no token is made):
    // false when no list is in progress, or it holds the other kind.
    bool list_number(bool want_float, double& f, int64_t& i)
    {
        // A peeked token may be a value already lifted out of the list. Reading on from here would
        // give values out of order, so that token has to be taken first.
        if (peeked_ || list_left_ == 0)
            return false;
        if (list_floats_) {
            if (float_bytes_ == 8) {
                uint64_t bits = static_cast<uint64_t>(le32(p_ + pos_)) | static_cast<uint64_t>(le32(p_ + pos_ + 4)) << 32;
                std::memcpy(&f, &bits, 8);
            } else {
                const uint32_t bits = le32(p_ + pos_);
                float x;
                std::memcpy(&x, &bits, 4);
                f = x;
            }
            // Returns before anything is consumed, so the value is still there for take() to give
            // as a Float token.
            if (!want_float)
                return false;
            pos_ += static_cast<size_t>(float_bytes_);
        } else {
            i = le32(p_ + pos_);
            if (want_float)
                f = static_cast<double>(i);
            pos_ += 4;
        }
        --list_left_;
        return true;
    }
    uint32_t list_left() const { return peeked_ ? 0 : list_left_; }
    bool in_list(bool floats) const { return !peeked_ && list_left_ > 0 && list_floats_ == floats; }
    // Up to `max` values of a binary list in progress of the wanted kind,
    // packed into `out` as 32-bit floats or words; how many were taken.
    size_t list_run(bool floats, size_t max, uint8_t* out)
    {
        if (peeked_ || list_left_ == 0 || list_floats_ != floats)
            return 0;
        // The whole length was checked against the data when the list was opened, so these n
        // values lie inside it.
        const size_t n = std::min<size_t>(max, list_left_);
        if (!floats || float_bytes_ == 4) {
            // Copies the file's little-endian words as they stand, which relies on a little-endian
            // host.
            std::memcpy(out, p_ + pos_, n * 4);
            pos_ += n * 4;
        } else {
            // 64-bit values are narrowed one by one, so the output takes 4 bytes a value for
            // either width: three values read 24 bytes and write 12.
            for (size_t k = 0; k < n; ++k, pos_ += 8) {
                uint64_t bits = static_cast<uint64_t>(le32(p_ + pos_)) | static_cast<uint64_t>(le32(p_ + pos_ + 4)) << 32;
                double d;
                std::memcpy(&d, &bits, 8);
                const float f = static_cast<float>(d);
                std::memcpy(out + k * 4, &f, 4);
            }
        }
        list_left_ -= static_cast<uint32_t>(n);
        return n;
    }
    size_t offset() const { return pos_; }
    // Bytes not yet read: every value still to come takes at least one.
    size_t left() const { return size_ - pos_; }
    const std::string& error() const { return error_; }

private:
    Token fail(std::string why)
    {
        // Keeps the first reason, since later ones tend to follow from it.
        if (error_.empty())
            error_ = "offset " + std::to_string(pos_) + ": " + why;
        Token t;
        t.kind = Tok::Error;
        return t;
    }
    static Token punct(Tok k)
    {
        Token t;
        t.kind = k;
        return t;
    }

    Token lex_text()
    {
        // Blanks and comments can alternate, so after a comment the scan starts over.
        for (;;) {
            while (pos_ < size_ && (p_[pos_] == ' ' || p_[pos_] == '\t' || p_[pos_] == '\r' || p_[pos_] == '\n'))
                ++pos_;
            if (pos_ >= size_)
                return punct(Tok::End);
            if (p_[pos_] == '#' || (p_[pos_] == '/' && pos_ + 1 < size_ && p_[pos_ + 1] == '/')) {
                while (pos_ < size_ && p_[pos_] != '\n')
                    ++pos_;
                continue;
            }
            break;
        }
        const char c = static_cast<char>(p_[pos_]);
        auto is_digit = [](uint8_t ch) { return ch >= '0' && ch <= '9'; };
        switch (c) {
        case '{': ++pos_; return punct(Tok::LBrace);
        case '}': ++pos_; return punct(Tok::RBrace);
        case '[': ++pos_; return punct(Tok::LBracket);
        case ']': ++pos_; return punct(Tok::RBracket);
        case '(': ++pos_; return punct(Tok::LParen);
        case ')': ++pos_; return punct(Tok::RParen);
        case ',': ++pos_; return punct(Tok::Comma);
        case ';': ++pos_; return punct(Tok::Semicolon);
        case '>': ++pos_; return punct(Tok::RAngle);
        default: break;
        }
        if (c == '<') {
            size_t end = pos_ + 1;
            // The GUID itself takes 36 characters. The limit of 64 leaves room for blanks around
            // it and stops a missing '>' from sending the search through the rest of the file.
            while (end < size_ && p_[end] != '>' && end - pos_ < 64)
                ++end;
            if (end >= size_ || p_[end] != '>')
                return fail("unterminated GUID");
            std::string s(reinterpret_cast<const char*>(p_ + pos_ + 1), end - pos_ - 1);
            while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
                s.erase(s.begin());
            while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
                s.pop_back();
            Token t;
            t.kind = Tok::Guid;
            if (!parse_guid(s, t.guid))
                return fail("bad GUID <" + s + ">");
            pos_ = end + 1;
            return t;
        }
        // Takes the bytes up to the next quote as they are: a backslash has no special meaning,
        // and line breaks are kept.
        if (c == '"') {
            size_t end = pos_ + 1;
            while (end < size_ && p_[end] != '"')
                ++end;
            if (end >= size_)
                return fail("unterminated string");
            Token t;
            t.kind = Tok::String;
            t.text.assign(reinterpret_cast<const char*>(p_ + pos_ + 1), end - pos_ - 1);
            pos_ = end + 1;
            return t;
        }
        // A '.' starts a number when a digit follows, so ".5" is a Float while the dots in "[...]"
        // come out as Dot tokens.
        if (is_digit(static_cast<uint8_t>(c)) || c == '-' || c == '+' ||
            (c == '.' && pos_ + 1 < size_ && is_digit(p_[pos_ + 1]))) {
            size_t end = pos_ + 1;
            bool real = c == '.';
            // Gathers whatever could belong to a number and leaves the judging to from_chars.
            // "1.2.3" is gathered whole, but the conversion stops at the second dot, short of e,
            // and the number is refused.
            while (end < size_) {
                const uint8_t ch = p_[end];
                if (is_digit(ch))
                    ++end;
                else if (ch == '.' || ch == 'e' || ch == 'E') {
                    real = true;
                    ++end;
                    if ((ch == 'e' || ch == 'E') && end < size_ && (p_[end] == '-' || p_[end] == '+'))
                        ++end;
                } else
                    break;
            }
            if (end - pos_ > 64)
                return fail("number too long");
            const char* b = reinterpret_cast<const char*>(p_ + pos_);
            const char* e = reinterpret_cast<const char*>(p_ + end);
            // from_chars does not accept a leading plus sign.
            if (*b == '+')
                ++b;
            Token t;
            std::from_chars_result r{};
            if (real) {
                t.kind = Tok::Float;
                r = std::from_chars(b, e, t.f);
            } else {
                t.kind = Tok::Int;
                r = std::from_chars(b, e, t.i);
            }
            if (r.ec != std::errc() || r.ptr != e)
                return fail("bad number");
            pos_ = end;
            return t;
        }
        if (c == '.') {
            ++pos_;
            return punct(Tok::Dot);
        }
        auto name_start = [](uint8_t ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_'; };
        if (name_start(static_cast<uint8_t>(c))) {
            size_t end = pos_ + 1;
            // After its first character a name may also hold digits, '-' and '.', so "Body-2.x" is
            // one token.
            while (end < size_ && (name_start(p_[end]) || is_digit(p_[end]) || p_[end] == '-' || p_[end] == '.'))
                ++end;
            Token t;
            t.kind = Tok::Name;
            t.text.assign(reinterpret_cast<const char*>(p_ + pos_), end - pos_);
            pos_ = end;
            return t;
        }
        return fail("unexpected character");
    }

    // Compares with what is left instead of adding n to pos_, so a huge n cannot wrap round.
    bool have(size_t n) const { return n <= size_ - pos_; }

    Token lex_binary()
    {
        // Gives list values out as if they were single tokens, so the parser can fall back on
        // take() in the middle of a list.
        if (list_left_ > 0) {
            --list_left_;
            Token t;
            if (list_floats_) {
                t.kind = Tok::Float;
                if (float_bytes_ == 8) {
                    uint64_t bits = static_cast<uint64_t>(le32(p_ + pos_)) |
                                    static_cast<uint64_t>(le32(p_ + pos_ + 4)) << 32;
                    std::memcpy(&t.f, &bits, 8);
                } else {
                    uint32_t bits = le32(p_ + pos_);
                    float f;
                    std::memcpy(&f, &bits, 4);
                    t.f = f;
                }
                pos_ += static_cast<size_t>(float_bytes_);
            } else {
                t.kind = Tok::Int;
                t.i = le32(p_ + pos_);
                pos_ += 4;
            }
            return t;
        }
        if (pos_ >= size_)
            return punct(Tok::End);
        if (!have(2))
            return fail("cut token");
        const uint16_t code = le16(p_ + pos_);
        pos_ += 2;
        switch (code) {
        // Names and strings share one layout, a 32-bit length and then that many bytes; the token
        // kind is the difference.
        case 1:
        case 2: {
            if (!have(4))
                return fail("cut name");
            const uint32_t n = le32(p_ + pos_);
            pos_ += 4;
            if (!have(n))
                return fail("name of " + std::to_string(n) + " bytes is longer than the " + std::to_string(left()) +
                            " bytes left");
            Token t;
            t.kind = code == 1 ? Tok::Name : Tok::String;
            t.text.assign(reinterpret_cast<const char*>(p_ + pos_), n);
            pos_ += n;
            return t;
        }
        case 3: {
            if (!have(4))
                return fail("cut integer");
            Token t;
            t.kind = Tok::Int;
            t.i = le32(p_ + pos_);
            pos_ += 4;
            return t;
        }
        case 5: {
            if (!have(16))
                return fail("cut GUID");
            Token t;
            t.kind = Tok::Guid;
            t.guid.Data1 = le32(p_ + pos_);
            t.guid.Data2 = le16(p_ + pos_ + 4);
            t.guid.Data3 = le16(p_ + pos_ + 6);
            std::memcpy(t.guid.Data4, p_ + pos_ + 8, 8);
            pos_ += 16;
            return t;
        }
        case 6:
        case 7: {
            if (!have(4))
                return fail("cut list");
            const uint32_t n = le32(p_ + pos_);
            pos_ += 4;
            const size_t each = code == 6 ? 4 : static_cast<size_t>(float_bytes_);
            // Divides instead of multiplying, so a large count cannot overflow. With 10 bytes left
            // and 4-byte values, n may be 2 at most.
            if (n > left() / each)
                return fail("list of " + std::to_string(n) + " values is longer than the " + std::to_string(left()) +
                            " bytes left");
            list_left_ = n;
            list_floats_ = code == 7;
            return lex_binary();
        }
        case 0x0A: return punct(Tok::LBrace);
        case 0x0B: return punct(Tok::RBrace);
        case 0x0C: return punct(Tok::LParen);
        case 0x0D: return punct(Tok::RParen);
        case 0x0E: return punct(Tok::LBracket);
        case 0x0F: return punct(Tok::RBracket);
        case 0x10: return punct(Tok::LAngle);
        case 0x11: return punct(Tok::RAngle);
        case 0x12: return punct(Tok::Dot);
        case 0x13: return punct(Tok::Comma);
        case 0x14: return punct(Tok::Semicolon);
        default: break;
        }
        // Turns type codes into the words a text file would use, so the parser handles both
        // formats with the same code.
        static const std::pair<uint16_t, const char*> keywords[] = {
            {0x1F, "template"}, {0x28, "WORD"},  {0x29, "DWORD"},   {0x2A, "FLOAT"},   {0x2B, "DOUBLE"},
            {0x2C, "CHAR"},     {0x2D, "UCHAR"}, {0x2E, "SWORD"},   {0x2F, "SDWORD"},  {0x30, "VOID"},
            {0x31, "LPSTR"},    {0x32, "UNICODE"}, {0x33, "CSTRING"}, {0x34, "array"},
        };
        for (const auto& [k, text] : keywords)
            if (k == code) {
                Token t;
                t.kind = Tok::Name;
                t.text = text;
                return t;
            }
        // Steps back over the code so that the reported offset is where it stands.
        pos_ -= 2;
        return fail("unknown token " + std::to_string(code));
    }

    const uint8_t* p_;
    size_t size_;
    // Starts past the 16-byte header, which parse_file reads itself.
    size_t pos_ = 16;
    bool binary_;
    int float_bytes_;
    // While this is above zero, pos_ stands on a list value and not on a token code.
    uint32_t list_left_ = 0;
    bool list_floats_ = false;
    bool peeked_ = false;
    Token next_;
    std::string error_;
};

// ---------------------------------------------------------------- parser

class Parser {
public:
    // A null doc means that templates alone are accepted. The budget grows with the file: 1000
    // bytes allow 12096 steps.
    Parser(Lexer& lex, TemplateSet& templates, Document* doc, size_t size)
        : lex_(lex), templates_(templates), doc_(doc), step_budget_(size * 8 + 4096)
    {
    }

    bool run()
    {
        for (;;) {
            const Token& t = lex_.peek();
            if (t.kind == Tok::End)
                return true;
            if (t.kind != Tok::Name)
                return fail("a template or a data object expected");
            // take() moves out the token that t refers to, so t must not be read from here on.
            Token name = lex_.take();
            if (name.text == "template") {
                if (!parse_template())
                    return false;
                continue;
            }
            if (!doc_)
                return fail("data object '" + name.text + "' where only templates belong");
            Node* node = parse_object(name.text, 0);
            if (!node)
                return false;
            Child c;
            c.target = node;
            doc_->top.push_back(c);
        }
    }

    // The lexer's reason comes first: a token it could not read also makes the parser fail, but
    // with a message that tells less.
    std::string error() const { return lex_.error().empty() ? error_ : lex_.error(); }
    HRESULT code() const { return code_; }

private:
    // Returns false so that callers can return it directly. The first reason and its code stay,
    // however many callers fail after it.
    bool fail(std::string why, HRESULT code = D3DXFERR_PARSEERROR)
    {
        if (error_.empty()) {
            error_ = "offset " + std::to_string(lex_.offset()) + ": " + why;
            code_ = code;
        }
        return false;
    }
    bool expect(Tok k, const char* what)
    {
        if (lex_.take().kind != k)
            return fail(std::string(what) + " expected");
        return true;
    }

    // Starts after the word "template". The result is stored once its closing brace is read, so a
    // template cannot have its own new declaration as a member type.
    bool parse_template()
    {
        Token name = lex_.take();
        if (name.kind != Tok::Name)
            return fail("template name expected");
        if (!expect(Tok::LBrace, "'{'"))
            return false;
        Token guid = lex_.take();
        if (guid.kind != Tok::Guid)
            return fail("template GUID expected");
        auto t = std::make_shared<Template>();
        t->name = name.text;
        t->guid = guid.guid;
        for (;;) {
            Token m = lex_.take();
            if (m.kind == Tok::RBrace)
                break;
            if (m.kind == Tok::LBracket) {
                // Restrictions on children: not enforced.
                for (Token r = lex_.take(); r.kind != Tok::RBracket; r = lex_.take())
                    if (r.kind != Tok::Name && r.kind != Tok::Guid && r.kind != Tok::Comma && r.kind != Tok::Dot)
                        return fail("bad restriction in template " + t->name);
                // A restriction list ends the template; no member may follow it.
                if (!expect(Tok::RBrace, "'}'"))
                    return false;
                break;
            }
            if (m.kind != Tok::Name)
                return fail("member expected in template " + t->name);
            const bool array = m.text == "array";
            if (array) {
                m = lex_.take();
                if (m.kind != Tok::Name)
                    return fail("array type expected in template " + t->name);
            }
            if (t->members.size() >= kMaxMembers)
                return fail("template " + t->name + " has too many members");
            Member mem;
            mem.prim = prim_named(m.text);
            // A name that is no plain type must be a template already known, from an earlier
            // declaration or from the set the parse began with.
            if (mem.prim == Prim::None) {
                auto it = templates_.find(m.text);
                if (it == templates_.end())
                    return fail("unknown member type " + m.text + " in template " + t->name, D3DXFERR_BADTYPE);
                mem.type = it->second;
                // A template of FLOATs has depth 1 and one that holds it has 2; a depth of 17 is
                // refused.
                t->depth = std::max(t->depth, mem.type->depth + 1);
                if (t->depth > kMaxTemplateDepth)
                    return fail("template " + t->name + " nests too deep");
            }
            Token mn = lex_.take();
            if (mn.kind != Tok::Name)
                return fail("member name expected in template " + t->name);
            mem.name = mn.text;
            // Without the word "array" a '[' is not looked for, and it then fails the test for ';'
            // below.
            while (array && lex_.peek().kind == Tok::LBracket) {
                lex_.take();
                Token d = lex_.take();
                Dim dim;
                if (d.kind == Tok::Int) {
                    if (d.i < 0 || d.i > 0xFFFFFF)
                        return fail("bad array size in template " + t->name, D3DXFERR_BADARRAYSIZE);
                    dim.constant = static_cast<uint32_t>(d.i);
                } else if (d.kind == Tok::Name) {
                    // The size must come from a plain integer member declared earlier, because its
                    // value has to be known when the array is read. If two members share the name,
                    // the later one is used.
                    for (size_t k = 0; k < t->members.size(); ++k)
                        if (t->members[k].name == d.text && t->members[k].dims.empty() &&
                            is_integer_prim(t->members[k].prim))
                            dim.member = static_cast<int>(k);
                    if (dim.member < 0)
                        return fail("array size " + d.text + " names no earlier integer member of " + t->name,
                                    D3DXFERR_BADARRAYSIZE);
                } else
                    return fail("array size expected in template " + t->name);
                if (!expect(Tok::RBracket, "']'"))
                    return false;
                if (mem.dims.size() >= kMaxDims)
                    return fail("array of too many dimensions in template " + t->name);
                mem.dims.push_back(dim);
            }
            if (array && mem.dims.empty())
                return fail("array without a size in template " + t->name);
            if (!expect(Tok::Semicolon, "';'"))
                return false;
            t->members.push_back(std::move(mem));
        }
        // Three plain FLOATs give flatFloats 3; one member of another type, or one array, makes it
        // 0 and keeps the template off the fast path in read_struct.
        bool flat = !t->members.empty();
        for (const Member& m : t->members)
            flat = flat && m.prim == Prim::Float && m.dims.empty();
        t->flatFloats = flat ? static_cast<int>(t->members.size()) : 0;
        templates_.emplace(t->name, std::move(t));  // a known name keeps its first declaration
        return true;
    }

    // Separators between values are taken loosely: any number of ',' and
    // ';' may stand before a value.
    void skip_separators()
    {
        while (lex_.peek().kind == Tok::Comma || lex_.peek().kind == Tok::Semicolon)
            lex_.take();
    }

    // Counts values and children. An array of a template without members takes no bytes from the
    // file, and nesting such arrays multiplies the work, so tests on the bytes left would not
    // bound it.
    bool step()
    {
        if (++steps_ > step_budget_)
            return fail("more values than the file can hold", D3DXFERR_BADFILE);
        return true;
    }

    template <typename T>
    static void put(std::vector<uint8_t>& out, T v)
    {
        // Packed values can fall on unaligned offsets, so they are written with memcpy and not
        // through a typed pointer.
        const size_t at = out.size();
        out.resize(at + sizeof(T));
        std::memcpy(out.data() + at, &v, sizeof(T));
    }

    bool read_prim(Prim p, Node& node, int64_t& as_int)
    {
        // Tries an open binary list first, which saves making a Token for each value. An integer
        // list serves here too, its values converted.
        if (p == Prim::Float || p == Prim::Double) {
            double f;
            int64_t i;
            if (lex_.list_number(true, f, i)) {
                if (p == Prim::Float)
                    put<float>(node.data, static_cast<float>(f));
                else
                    put<double>(node.data, f);
                return true;
            }
        }
        Token t;
        double unused_f;
        // If an open list holds floats, this leaves it untouched; the value then arrives as a
        // Float token and is refused below.
        if (is_integer_prim(p) && lex_.list_number(false, unused_f, t.i))
            t.kind = Tok::Int;
        else {
            skip_separators();
            t = lex_.take();
        }
        if (p == Prim::String) {
            if (t.kind != Tok::String)
                return fail("string expected", D3DXFERR_BADVALUE);
            // data gets the address of this copy and not its characters, so the member is as wide
            // as a pointer. Moving the unique_ptr into the node does not change that address.
            auto text = std::make_unique<char[]>(t.text.size() + 1);
            std::memcpy(text.get(), t.text.c_str(), t.text.size() + 1);
            put<const char*>(node.data, text.get());
            node.strings.push_back(std::move(text));
            return true;
        }
        if (p == Prim::Float || p == Prim::Double) {
            if (t.kind != Tok::Int && t.kind != Tok::Float)
                return fail("number expected", D3DXFERR_BADVALUE);
            // An integer is taken where a real number is due, so text may write 1 for 1.0.
            const double v = t.kind == Tok::Int ? static_cast<double>(t.i) : t.f;
            if (p == Prim::Float)
                put<float>(node.data, static_cast<float>(v));
            else
                put<double>(node.data, v);
            return true;
        }
        if (t.kind != Tok::Int)
            return fail("integer expected", D3DXFERR_BADVALUE);
        int64_t lo = 0, hi = 0;
        switch (p) {
        case Prim::Word: hi = 0xFFFF; break;
        case Prim::Dword: hi = 0xFFFFFFFFll; break;
        case Prim::Char: lo = -128, hi = 255; break;
        case Prim::Uchar: hi = 255; break;
        case Prim::Sword: lo = -32768, hi = 32767; break;
        case Prim::Sdword: lo = INT32_MIN, hi = INT32_MAX; break;
        default: break;
        }
        // Tested before the casts below, which would cut the value without notice: 70000 as a WORD
        // would become 4464.
        if (t.i < lo || t.i > hi)
            return fail("integer " + std::to_string(t.i) + " out of range", D3DXFERR_BADVALUE);
        // Handed back for read_struct, where it may be the size of a later array.
        as_int = t.i;
        switch (p) {
        case Prim::Word:
        case Prim::Sword: put<uint16_t>(node.data, static_cast<uint16_t>(t.i)); break;
        case Prim::Char:
        case Prim::Uchar: put<uint8_t>(node.data, static_cast<uint8_t>(t.i)); break;
        default: put<uint32_t>(node.data, static_cast<uint32_t>(t.i)); break;
        }
        return true;
    }

    // Appends one value of type t to node.data, member by member, and calls itself for members
    // that are templates. Nested values go into the same buffer, so an object ends up as one
    // packed run. On false the node is left part filled.
    bool read_struct(const Template& t, Node& node)
    {
        // The members' integer values, for the sizes of later arrays: on the
        // stack for the usual few members (a vertex is read thousands of times).
        int64_t few[16] = {};
        std::vector<int64_t> many;
        if (t.members.size() > 16)
            many.assign(t.members.size(), 0);
        int64_t* ints = many.empty() ? few : many.data();
        for (size_t k = 0; k < t.members.size(); ++k) {
            const Member& m = t.members[k];
            // Dimensions multiply, so [2][3] gives 6 elements. With no dimensions the count stays
            // 1, and a size of 0 leaves the member without data.
            uint64_t count = 1;
            for (const Dim& d : m.dims) {
                // The slot is already filled, as Dim::member points to a member that this loop has
                // passed.
                const int64_t n = d.member >= 0 ? ints[static_cast<size_t>(d.member)] : d.constant;
                if (n < 0)
                    return fail("negative array size for " + m.name, D3DXFERR_BADARRAYSIZE);
                count *= static_cast<uint64_t>(n);
                // An element is taken to need at least one byte, so a count above the bytes left
                // is refused here, before any room is made for it.
                if (count > lex_.left())
                    return fail("array size " + std::to_string(count) + " of " + m.name + " is more than the " +
                                    std::to_string(lex_.left()) + " bytes left",
                                D3DXFERR_BADARRAYSIZE);
            }
            // Runs of FLOATs or DWORDs (arrays of them, or of all-FLOAT
            // templates such as vectors) come straight from binary lists.
            uint64_t e = 0;
            const bool floats = m.prim == Prim::Float || (m.type && m.type->flatFloats > 0);
            const uint64_t each = m.type ? static_cast<uint64_t>(m.type->flatFloats) : 1;
            // A lone DWORD stays off this path because it may size a later array, and its value is
            // noted down by read_prim alone. A lone FLOAT cannot be a size, so it may pass.
            if ((floats || (m.prim == Prim::Dword && !m.dims.empty())) && each > 0 && lex_.in_list(floats)) {
                const uint64_t values = count * each;
                uint64_t done = 0;
                // The list may end before the member does. The next round then finds no open list,
                // takes 0 values and leaves the loop.
                for (;;) {
                    // Room for what the current list holds at most (its
                    // length was checked against the bytes left).
                    const size_t at = node.data.size();
                    const size_t room = static_cast<size_t>(std::min<uint64_t>(values - done, lex_.list_left()));
                    node.data.resize(at + room * 4);
                    const size_t n = lex_.list_run(floats, room, node.data.data() + at);
                    node.data.resize(at + n * 4);
                    done += n;
                    steps_ += n;
                    if (n == 0 || done == values)
                        break;
                }
                if (steps_ > step_budget_)
                    return fail("more values than the file can hold", D3DXFERR_BADFILE);
                // What a list did not cover (a part-done element included) is
                // read value by value.
                int64_t unused = 0;
                // Finishes an element the list broke off in. With three FLOATs per element and 10
                // values taken, the fourth element has one value, so k runs over 1 and 2; e then
                // becomes 4 and the loop below goes on with the fifth.
                for (uint64_t k = done % each; k != 0 && k < each; ++k)
                    if (!read_prim(Prim::Float, node, unused))
                        return false;
                e = (done + each - 1) / each;
            }
            for (; e < count; ++e) {
                if (!step())
                    return false;
                if (m.prim != Prim::None) {
                    if (!read_prim(m.prim, node, ints[k]))
                        return false;
                } else if (!read_struct(*m.type, node))
                    return false;
            }
        }
        return true;
    }

    // Called with the type name already taken. The order inside the braces is fixed: an optional
    // GUID, the member data, then children and references up to '}'. A null result means fail()
    // has noted the reason, and the unfinished node stays in the document, which CreateEnumObject
    // then drops.
    Node* parse_object(const std::string& type_name, int depth)
    {
        if (depth > kMaxObjectDepth) {
            fail("data objects nest too deep", D3DXFERR_BADFILE);
            return nullptr;
        }
        auto it = templates_.find(type_name);
        if (it == templates_.end()) {
            fail("data object of unknown template " + type_name, D3DXFERR_BADOBJECT);
            return nullptr;
        }
        // Listed before its children are parsed. The reference below stays good while the
        // recursion adds nodes, because a growing list moves the pointers and not the nodes.
        doc_->nodes.push_back(std::make_unique<Node>());
        Node& node = *doc_->nodes.back();
        node.type = it->second;
        if (lex_.peek().kind == Tok::Name)
            node.name = lex_.take().text;
        if (!expect(Tok::LBrace, "'{'"))
            return nullptr;
        // In a binary file this peek can lift the first value out of a list. read_prim then takes
        // that value as a token and reads the following ones from the list.
        if (lex_.peek().kind == Tok::Guid)
            node.id = lex_.take().guid;
        if (!read_struct(*node.type, node))
            return nullptr;
        for (;;) {
            skip_separators();
            Token t = lex_.take();
            if (t.kind == Tok::RBrace)
                return &node;
            if (!step())
                return nullptr;
            // A brace with no type name before it opens a reference: a name, a GUID, or a name and
            // then a GUID. Its target stays null until resolve_references runs.
            if (t.kind == Tok::LBrace) {
                Child c;
                c.reference = true;
                Token r = lex_.take();
                if (r.kind == Tok::Name) {
                    c.ref_name = r.text;
                    r = lex_.take();
                }
                if (r.kind == Tok::Guid) {
                    c.ref_id = r.guid;
                    c.ref_has_id = true;
                    r = lex_.take();
                }
                if (r.kind != Tok::RBrace || (c.ref_name.empty() && !c.ref_has_id)) {
                    fail("bad reference in " + type_name, D3DXFERR_BADDATAREFERENCE);
                    return nullptr;
                }
                node.children.push_back(std::move(c));
                continue;
            }
            if (t.kind != Tok::Name) {
                fail("'}' or a child object expected in " + type_name);
                return nullptr;
            }
            Node* child = parse_object(t.text, depth + 1);
            if (!child)
                return nullptr;
            Child c;
            c.target = child;
            node.children.push_back(c);
        }
    }

    Lexer& lex_;
    TemplateSet& templates_;
    Document* doc_;
    size_t steps_ = 0;
    size_t step_budget_;
    std::string error_;
    HRESULT code_ = D3DXFERR_PARSEERROR;
};

// Compressed X files ("tzip" text, "bzip" binary): after the 16-byte header
// a u32, the size of the whole file unpacked (its header included), then
// blocks to the end of the file: a u16 unpacked size (1..32768), a u16
// packed size (the signature and the deflate data), the signature "CK" and
// raw deflate data that unpacks with the bytes of the block before it as
// its dictionary. `out` gets the plain file: the header with "txt " or
// "bin " and the unpacked blocks. False with the reason, which names the
// damaged block.
constexpr uint32_t XZIP_BLOCK_MAX = 32768;

// Needs at least 16 bytes at p, which parse_file has checked, since the header is copied before
// size is looked at. On failure out holds whatever was unpacked so far.
bool xzip_unpack(const uint8_t* p, size_t size, std::vector<uint8_t>& out, std::string& why)
{
    out.assign(p, p + 16);
    std::memcpy(out.data() + 8, p[8] == 't' ? "txt " : "bin ", 4);
    if (size < 20) {
        why = "compressed X file: no unpacked size after the header";
        return false;
    }
    // Serves as a limit and as a final check. Nothing is reserved from it; out grows block by
    // block.
    const uint32_t total = le32(p + 16);
    if (total < 16) {
        why = "compressed X file: unpacked size " + std::to_string(total) + " is shorter than its header";
        return false;
    }
    z_stream z{};
    // Negative window bits select raw deflate, without a zlib header or checksum. 15 means a
    // window of 32768 bytes, as large as the largest block.
    if (inflateInit2(&z, -15) != Z_OK) {
        why = "compressed X file: the inflater cannot start";
        return false;
    }
    size_t at = 20, previous = 0;
    std::string fault;
    // A fault ends the loop and does not return from it, so that inflateEnd below runs on those
    // paths too.
    for (int block = 0; at < size && fault.empty(); ++block) {
        const std::string name = "compressed X file: block " + std::to_string(block) + " at byte " + std::to_string(at);
        if (size - at < 6) {
            fault = name + ": its header is cut short";
            break;
        }
        // packed counts from the signature on. A block with packed size 100 has 98 bytes of
        // deflate data, and the next block starts 104 bytes further on.
        const uint32_t unpacked = le16(p + at), packed = le16(p + at + 2);
        if (unpacked == 0 || unpacked > XZIP_BLOCK_MAX)
            fault = name + ": unpacked size " + std::to_string(unpacked) + " is outside 1.." +
                    std::to_string(XZIP_BLOCK_MAX);
        else if (packed < 2 || packed > size - at - 4)
            fault = name + ": packed size " + std::to_string(packed) + " does not fit the " +
                    std::to_string(size - at - 4) + " bytes left";
        else if (p[at + 4] != 'C' || p[at + 5] != 'K')
            fault = name + ": no \"CK\" signature";
        else if (out.size() + unpacked > total)
            fault = name + ": unpacks past the " + std::to_string(total) + " bytes the file gives";
        if (!fault.empty())
            break;
        const size_t start = out.size();
        // Growing may move the buffer, so the dictionary and output pointers are taken after this.
        out.resize(start + unpacked);
        // The reset also drops the window, so the dictionary has to be set again for each block
        // after the first. It runs from previous to start, the output of the block before, and the
        // 16 header bytes are not part of it.
        inflateReset(&z);
        if (block > 0 && inflateSetDictionary(&z, out.data() + previous, uInt(start - previous)) != Z_OK) {
            fault = name + ": the previous block cannot be its dictionary";
            break;
        }
        z.next_in = const_cast<Bytef*>(p + at + 6);
        z.avail_in = packed - 2;
        z.next_out = out.data() + start;
        z.avail_out = unpacked;
        // The block gets its whole input and output room at once, so one call should finish it.
        // Z_BUF_ERROR means too much data when the room is used up, and too little input when some
        // is left.
        const int r = inflate(&z, Z_FINISH);
        if (r != Z_STREAM_END) {
            fault = name + (r == Z_BUF_ERROR && z.avail_out == 0 ? ": unpacks to more than " + std::to_string(unpacked) + " bytes"
                            : r == Z_BUF_ERROR ? ": its deflate data is cut short"
                                               : std::string(": damaged deflate data (") + (z.msg ? z.msg : "inflate") + ")");
        } else if (z.avail_out != 0)
            fault = name + ": unpacks to " + std::to_string(unpacked - z.avail_out) + " bytes, not " +
                    std::to_string(unpacked);
        else if (z.avail_in != 0)
            fault = name + ": " + std::to_string(z.avail_in) + " bytes after its deflate data";
        previous = start;
        at += 4 + packed;
    }
    inflateEnd(&z);
    // The limit in the loop catches too much output; this catches a file whose blocks end too
    // soon.
    if (fault.empty() && out.size() != total)
        fault = "compressed X file: its blocks unpack to " + std::to_string(out.size()) + " bytes, not the " +
                std::to_string(total) + " it gives";
    if (!fault.empty()) {
        why = fault;
        return false;
    }
    return true;
}

// Reads the 16-byte header and the body: templates into `templates`, data
// objects into `doc` (null: templates only).
HRESULT parse_file(const void* data, size_t size, TemplateSet& templates, Document* doc)
{
    // Cleared first, so that an old reason does not outlast a later success.
    t_last_error.clear();
    auto refuse = [](HRESULT hr, std::string why) {
        t_last_error = std::move(why);
        return hr;
    };
    if (!data || size < 16)
        return refuse(D3DXFERR_BADFILETYPE, "not an X file: shorter than its header");
    const auto* p = static_cast<const uint8_t*>(data);
    if (std::memcmp(p, "xof ", 4) != 0)
        return refuse(D3DXFERR_BADFILETYPE, "not an X file: no \"xof \"");
    for (int i = 4; i < 8; ++i)
        if (p[i] < '0' || p[i] > '9')
            return refuse(D3DXFERR_BADFILEVERSION, "bad X file version");
    if (std::memcmp(p + 4, "03", 2) != 0)
        return refuse(D3DXFERR_BADFILEVERSION, "X file version is not 3");
    bool binary;
    // Owns the unpacked bytes that the lexer points into, so it has to live until parsing is over.
    std::vector<uint8_t> unpacked;
    if (std::memcmp(p + 8, "txt ", 4) == 0)
        binary = false;
    else if (std::memcmp(p + 8, "bin ", 4) == 0)
        binary = true;
    else if (std::memcmp(p + 8, "tzip", 4) == 0 || std::memcmp(p + 8, "bzip", 4) == 0) {
        binary = p[8] == 'b';
        std::string why;
        if (!xzip_unpack(p, size, unpacked, why))
            return refuse(D3DXFERR_BADFILE, why);
        // The unpacked copy starts with a full header, so the code below reads the float size and
        // the body the same way for both kinds of file.
        p = unpacked.data();
        size = unpacked.size();
    } else
        return refuse(D3DXFERR_BADFILETYPE, "unknown X file format");
    int float_bytes;
    if (std::memcmp(p + 12, "0032", 4) == 0)
        float_bytes = 4;
    else if (std::memcmp(p + 12, "0064", 4) == 0)
        float_bytes = 8;
    else
        return refuse(D3DXFERR_BADFILEFLOATSIZE, "float size is neither 32 nor 64 bits");
    Lexer lex(p, size, binary, float_bytes);
    // Parsing adds to a copy, which replaces the caller's set on success alone; a file refused
    // halfway leaves that set as it was. doc is written directly and may be left part filled.
    TemplateSet working = templates;
    Parser parser(lex, working, doc, size);
    // A lexer fault reaches the parser as an unexpected token and may be given a code such as
    // D3DXFERR_BADVALUE, so it is reported as a parse error instead.
    if (!parser.run())
        return refuse(lex.error().empty() ? parser.code() : D3DXFERR_PARSEERROR, parser.error());
    templates = std::move(working);
    return S_OK;
}

// References name an object anywhere in the file (the first of that name),
// or give its GUID.
void resolve_references(Document& doc)
{
    // Built from the complete document, so a reference may come before the object it names.
    // emplace leaves an existing entry alone, and the nodes are in file order.
    std::map<std::string, Node*> by_name;
    std::vector<Node*> with_id;
    for (const auto& n : doc.nodes) {
        if (!n->name.empty())
            by_name.emplace(n->name, n.get());
        if (!(n->id == GUID_NULL))
            with_id.push_back(n.get());
    }
    // A target may be an ancestor of the reference, so code that walks down through children and
    // follows references can go round in a ring.
    for (const auto& n : doc.nodes)
        for (Child& c : n->children) {
            if (!c.reference)
                continue;
            // A name takes precedence: if one is given, the GUID is not tried, and a name without
            // a match leaves target null.
            if (!c.ref_name.empty()) {
                auto it = by_name.find(c.ref_name);
                if (it != by_name.end())
                    c.target = it->second;
            } else
                for (Node* w : with_id)
                    if (w->id == c.ref_id) {
                        c.target = w;
                        break;
                    }
        }
}

// ------------------------------------------------------------ interfaces

class EnumObject;

// A view of one Child. For a reference it answers with the target's name, id, data and children;
// without a target the name and id come from the reference itself, while GetType and Lock fail.
class FileData final : public RefCounted<ID3DXFileData> {
public:
    FileData(EnumObject* owner, std::shared_ptr<const Document> doc, const Child& child);
    HRESULT GetEnum(ID3DXFileEnumObject** owner) override;
    // With a null name this gives the room needed, terminator included: 4 for "abc". A buffer that
    // is too small returns D3DXFERR_BADVALUE and leaves *size as it was.
    HRESULT GetName(LPSTR name, SIZE_T* size) override
    {
        if (!size)
            return E_POINTER;
        const std::string& s = child_.target ? child_.target->name : child_.ref_name;
        if (name) {
            if (*size < s.size() + 1)
                return D3DXFERR_BADVALUE;
            std::memcpy(name, s.c_str(), s.size() + 1);
        }
        *size = s.size() + 1;
        return S_OK;
    }
    HRESULT GetId(GUID* id) override
    {
        if (!id)
            return E_POINTER;
        *id = child_.target ? child_.target->id : child_.ref_id;
        return S_OK;
    }
    // Gives the address of the node's own packed bytes, not a copy, so it is good for as long as
    // the document lives, and Unlock has nothing to undo.
    HRESULT Lock(SIZE_T* size, LPCVOID* data) override
    {
        if (!size || !data)
            return E_POINTER;
        if (!child_.target)
            return D3DXFERR_BADDATAREFERENCE;
        *size = child_.target->data.size();
        *data = child_.target->data.data();
        return S_OK;
    }
    HRESULT Unlock() override { return S_OK; }
    HRESULT GetType(GUID* type) override
    {
        if (!type)
            return E_POINTER;
        if (!child_.target)
            return D3DXFERR_BADDATAREFERENCE;
        *type = child_.target->type->guid;
        return S_OK;
    }
    BOOL IsReference() override { return child_.reference ? TRUE : FALSE; }
    // References count as children too. One without a target has none of its own.
    HRESULT GetChildren(SIZE_T* count) override
    {
        if (!count)
            return E_POINTER;
        *count = child_.target ? child_.target->children.size() : 0;
        return S_OK;
    }
    HRESULT GetChild(SIZE_T index, ID3DXFileData** child) override;

private:
    ~FileData() override;
    EnumObject* owner_;
    // child_.target is a plain pointer into this document, so the view has to share in keeping it
    // alive.
    std::shared_ptr<const Document> doc_;
    Child child_;
};

class File;

// The top level of one parsed file, and the object through which others are found by name. The
// views it hands out hold a reference to it.
class EnumObject final : public RefCounted<ID3DXFileEnumObject> {
public:
    EnumObject(File* file, std::shared_ptr<const Document> doc);
    HRESULT GetFile(ID3DXFile** file) override;
    HRESULT GetChildren(SIZE_T* count) override
    {
        if (!count)
            return E_POINTER;
        *count = doc_->top.size();
        return S_OK;
    }
    HRESULT GetChild(SIZE_T index, ID3DXFileData** child) override
    {
        if (!child)
            return E_POINTER;
        *child = nullptr;
        // An index past the end gives D3DXFERR_NOMOREOBJECTS, so a caller can count up until it
        // appears.
        if (index >= doc_->top.size())
            return D3DXFERR_NOMOREOBJECTS;
        *child = new FileData(this, doc_, doc_->top[index]);
        return S_OK;
    }
    HRESULT GetDataObjectByName(LPCSTR name, ID3DXFileData** object) override
    {
        if (!name || !object)
            return E_POINTER;
        *object = nullptr;
        // Searches objects of any depth in file order, not just the top ones. The view it makes is
        // not marked as a reference.
        for (const auto& n : doc_->nodes)
            if (n->name == name) {
                Child c;
                c.target = n.get();
                *object = new FileData(this, doc_, c);
                return S_OK;
            }
        return D3DXFERR_NOTFOUND;
    }

private:
    ~EnumObject() override;
    File* file_;
    std::shared_ptr<const Document> doc_;
};

// Holds the templates that later files are parsed with. An enumeration object made from it keeps
// its own document, so registering more templates does not change files already read.
class File final : public RefCounted<ID3DXFile> {
public:
    HRESULT CreateEnumObject(LPCVOID source, D3DXF_FILELOADOPTIONS options, ID3DXFileEnumObject** out) override
    {
        if (!out || !source)
            return E_POINTER;
        *out = nullptr;
        // Holds the bytes of a named file until parsing is over, as data points into it. For
        // memory, the caller's bytes need to last just for this call, since the nodes hold copies.
        std::vector<uint8_t> from_file;
        const void* data = nullptr;
        size_t size = 0;
        if (options == D3DXF_FILELOAD_FROMMEMORY) {
            const auto* mem = static_cast<const D3DXF_FILELOADMEMORY*>(source);
            data = mem->lpMemory;
            size = mem->dSize;
        } else if (options == D3DXF_FILELOAD_FROMFILE) {
            std::ifstream in(static_cast<const char*>(source), std::ios::binary);
            if (!in) {
                t_last_error = std::string("cannot open ") + static_cast<const char*>(source);
                return D3DXFERR_FILENOTFOUND;
            }
            from_file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            data = from_file.data();
            size = from_file.size();
        } else
            return E_NOTIMPL;
        auto doc = std::make_shared<Document>();
        // A copy, so templates declared in this file do not reach later ones. Nodes share
        // ownership of their templates, which therefore outlive this set.
        TemplateSet templates = templates_;
        const HRESULT hr = parse_file(data, size, templates, doc.get());
        if (FAILED(hr))
            return hr;
        resolve_references(*doc);
        *out = new EnumObject(this, std::move(doc));
        return S_OK;
    }
    // Without a document, a data object in the input is an error. templates_ changes once the
    // whole input has been read without a fault.
    HRESULT RegisterTemplates(LPCVOID data, SIZE_T size) override
    {
        return parse_file(data, size, templates_, nullptr);
    }

private:
    ~File() override = default;
    TemplateSet templates_;
};

FileData::FileData(EnumObject* owner, std::shared_ptr<const Document> doc, const Child& child)
    : owner_(owner), doc_(std::move(doc)), child_(child)
{
    // A view holds the enumeration object and that one holds the file object, so a caller may
    // release them in any order.
    owner_->AddRef();
}
FileData::~FileData() { owner_->Release(); }

HRESULT FileData::GetEnum(ID3DXFileEnumObject** owner)
{
    if (!owner)
        return E_POINTER;
    // The caller gets a reference of its own and has to release it.
    owner_->AddRef();
    *owner = owner_;
    return S_OK;
}

HRESULT FileData::GetChild(SIZE_T index, ID3DXFileData** child)
{
    if (!child)
        return E_POINTER;
    *child = nullptr;
    // Without a target there are no children, so whatever the index, it counts as past the end.
    if (!child_.target || index >= child_.target->children.size())
        return D3DXFERR_NOMOREOBJECTS;
    *child = new FileData(owner_, doc_, child_.target->children[index]);
    return S_OK;
}

EnumObject::EnumObject(File* file, std::shared_ptr<const Document> doc) : file_(file), doc_(std::move(doc))
{
    file_->AddRef();
}
EnumObject::~EnumObject() { file_->Release(); }

HRESULT EnumObject::GetFile(ID3DXFile** file)
{
    if (!file)
        return E_POINTER;
    file_->AddRef();
    *file = file_;
    return S_OK;
}

}  // namespace

// Points into the calling thread's own string, so read it on the thread where the call failed, and
// copy it before that thread parses another file.
const char* LastError() { return t_last_error.c_str(); }

}  // namespace shim::xfile

// The new object knows no templates. They have to come through RegisterTemplates or from the X
// file itself, or its data objects are refused as being of an unknown template.
HRESULT D3DXFileCreate(ID3DXFile** file)
{
    if (!file)
        return E_POINTER;
    *file = new shim::xfile::File();
    return S_OK;
}
