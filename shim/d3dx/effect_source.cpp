// The effect file reader: the HLSL subset D3DX effects use at the top level
// (parameter declarations, structures, functions, techniques and passes) and
// the GLSL blocks that stand beside the shaders.
#include "d3dx/effect_source.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>

namespace shim::fx {

namespace {

// Reads effect text into an EffectSource and writes the GLSL uniform declarations for its
// parameters. ParseEffect runs a Reader, which cuts the whole text into tokens first and picks up
// the GLSL blocks from comments on the way. It then walks the tokens by recursive descent, filling
// in parameters, functions and techniques. Validate comes last, because it needs the complete
// lists to hand out sampler units and match passes with their functions and GLSL blocks. The first
// error clears ok_, and the loops and callers test that flag to stop.
struct Token {
    // End is the default, so a freshly made token can serve as the closing one.
    enum Kind { Identifier, Number, String, Punct, End } kind = End;
    std::string text;
    int line = 0;
};

// Reads one text once. It keeps a view of the text and references to the output and the error
// string, so all three must outlive it.
class Reader {
public:
    Reader(std::string_view text, EffectSource& out, std::string& errors) : text_(text), out_(out), errors_(errors) {}

    bool Run()
    {
        if (!Tokenize())
            return false;
        // Each round consumes tokens or fails, which is what lets this loop finish.
        while (Peek().kind != Token::End && ok_)
            TopLevel();
        if (ok_)
            Validate();
        return ok_;
    }

private:
    // ---- errors ----
    void Fail(int line, const std::string& what)
    {
        // Just the first error is written; later ones would mostly be consequences of it.
        if (ok_)
            errors_ += "(" + std::to_string(line) + "): error: " + what + "\n";
        ok_ = false;
    }

    // ---- tokens ----
    bool Tokenize()
    {
        size_t i = 0;
        int line = 1;
        // True until something other than white space is met on the line, so an indented # still
        // opens a preprocessor line.
        bool line_start = true;
        const size_t n = text_.size();
        while (i < n) {
            char c = text_[i];
            if (c == '\n') {
                ++line;
                ++i;
                line_start = true;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            if (c == '#' && line_start) {  // preprocessor lines are not used by our effects
                // Stops at the line break without taking it, so that the main loop counts the
                // line.
                while (i < n && text_[i] != '\n')
                    ++i;
                continue;
            }
            line_start = false;
            if (c == '/' && i + 1 < n && text_[i + 1] == '/') {
                while (i < n && text_[i] != '\n')
                    ++i;
                continue;
            }
            if (c == '/' && i + 1 < n && text_[i + 1] == '*') {
                size_t end = text_.find("*/", i + 2);
                if (end == std::string_view::npos) {
                    Fail(line, "comment without an end");
                    return false;
                }
                std::string_view body = text_.substr(i + 2, end - i - 2);
                // The block is handed the line on which the comment opens, from which it works out
                // the lines of its own errors.
                if (body.substr(0, 5) == "@glsl" && !ReadGlsl(body, line))
                    return false;
                // The comment is jumped over as a whole, so its line breaks are counted here to
                // keep later error lines right.
                for (char b : text_.substr(i, end + 2 - i))
                    line += b == '\n';
                i = end + 2;
                continue;
            }
            Token t;
            t.line = line;
            if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                size_t j = i;
                while (j < n && (std::isalnum(static_cast<unsigned char>(text_[j])) || text_[j] == '_'))
                    ++j;
                t.kind = Token::Identifier;
                t.text = std::string(text_.substr(i, j - i));
                i = j;
            } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                       (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text_[i + 1])))) {
                size_t j = i;
                // Letters are taken in for suffixes and exponents, and a sign just after an e:
                // 1.5e-3f is one token, while 1-2 becomes three. The conversion to a number
                // happens later and stops at the suffix.
                while (j < n && (std::isalnum(static_cast<unsigned char>(text_[j])) || text_[j] == '.' ||
                                 ((text_[j] == '-' || text_[j] == '+') && (text_[j - 1] == 'e' || text_[j - 1] == 'E'))))
                    ++j;
                t.kind = Token::Number;
                t.text = std::string(text_.substr(i, j - i));
                i = j;
            } else if (c == '"') {
                size_t j = i + 1;
                // A string may not run over a line break, so a forgotten quote is reported on its
                // own line instead of swallowing the text after it.
                while (j < n && text_[j] != '"' && text_[j] != '\n')
                    ++j;
                if (j >= n || text_[j] != '"') {
                    Fail(line, "string without an end");
                    return false;
                }
                t.kind = Token::String;
                t.text = std::string(text_.substr(i + 1, j - i - 1));
                i = j + 1;
            } else {
                t.kind = Token::Punct;
                // One character per token: == arrives as two = tokens, and nested brackets can be
                // counted singly.
                t.text = std::string(1, c);
                ++i;
            }
            tokens_.push_back(std::move(t));
        }
        // The list ends with this token, so Peek has something to return at the end of the text,
        // and errors there carry the last line number.
        Token end;
        end.line = line;
        tokens_.push_back(end);
        return ok_;
    }

    // A GLSL comment block: "@glsl" then sections opened by @common,
    // @vertex Name or @fragment Name lines; it ends with "@" before the
    // comment's end.
    bool ReadGlsl(std::string_view body, int line)
    {
        // Drops the five characters of @glsl, then the @ that may stand just before the comment's
        // end.
        body.remove_prefix(5);
        if (!body.empty() && body.back() == '@')
            body.remove_suffix(1);
        GlslBlock* current = nullptr;
        int at = line;
        size_t pos = 0;
        while (pos <= body.size()) {
            size_t eol = body.find('\n', pos);
            std::string_view row = body.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
            // Blanks before the @ are allowed. A row whose first visible character is @ is thus
            // read as a directive, never as GLSL code.
            size_t first = row.find_first_not_of(" \t\r");
            if (first != std::string_view::npos && row[first] == '@') {
                // A directive row holds up to three words: the directive, a function name and a
                // filter, as in @fragment Name cubic.
                std::string directive, name;
                size_t k = first + 1;
                while (k < row.size() && std::isalpha(static_cast<unsigned char>(row[k])))
                    directive += row[k++];
                while (k < row.size() && std::isspace(static_cast<unsigned char>(row[k])))
                    ++k;
                while (k < row.size() && (std::isalnum(static_cast<unsigned char>(row[k])) || row[k] == '_'))
                    name += row[k++];
                std::string filter;
                while (k < row.size() && std::isspace(static_cast<unsigned char>(row[k])))
                    ++k;
                while (k < row.size() && !std::isspace(static_cast<unsigned char>(row[k])))
                    filter += row[k++];
                GlslBlock block;
                // A third word is an error unless it is cubic on a fragment block, so a misspelt
                // filter isn't silently ignored.
                if (!filter.empty() && (directive != "fragment" || filter != "cubic")) {
                    Fail(at, "unknown filter '" + filter + "' after @" + directive + " " + name);
                    return false;
                }
                block.filter = filter;
                // The code starts on the row after the directive.
                block.line = at + 1;
                if (directive == "common") {
                    block.stage = GlslBlock::Common;
                } else if (directive == "vertex" || directive == "fragment") {
                    block.stage = directive == "vertex" ? GlslBlock::Vertex : GlslBlock::Fragment;
                    block.function = name;
                    if (name.empty()) {
                        Fail(at, "@" + directive + " needs the name of its HLSL function");
                        return false;
                    }
                    // One block for each stage and function, so a lookup by these two has one
                    // answer. Common blocks may repeat; they are joined later.
                    if (out_.Stage(block.stage, name)) {
                        Fail(at, "a second GLSL " + directive + " block for " + name);
                        return false;
                    }
                } else {
                    Fail(at, "unknown GLSL block directive @" + directive);
                    return false;
                }
                out_.glsl.push_back(block);
                // Taken anew after each push_back, since growing the list can move the blocks and
                // leave the old pointer dangling.
                current = &out_.glsl.back();
            } else if (current && !(eol == std::string_view::npos && first == std::string_view::npos)) {
                // Rows are kept unchanged, blank ones too, so that a line within the code still
                // corresponds to a line of the file counted from block.line. Just a blank last
                // row, left over before the comment's end, is dropped.
                current->code.append(row);
                current->code += '\n';
            } else if (first != std::string_view::npos) {
                // Blank rows before the first directive are let through; visible text there
                // belongs to no block.
                Fail(at, "GLSL text before the first @common, @vertex or @fragment line");
                return false;
            }
            if (eol == std::string_view::npos)
                break;
            pos = eol + 1;
            ++at;
        }
        return true;
    }

    static std::string Describe(const Token& t)
    {
        return t.kind == Token::End ? "the end of the file" : "'" + t.text + "'";
    }
    const Token& Peek(size_t ahead = 0) const
    {
        // Looking past the end gives the End token, so callers can look ahead without checking the
        // length. This relies on Tokenize having added that token.
        size_t k = std::min(pos_ + ahead, tokens_.size() - 1);
        return tokens_[k];
    }
    Token Next()
    {
        Token t = Peek();
        // The position stops at the End token, and further calls return it again.
        if (pos_ < tokens_.size() - 1)
            ++pos_;
        return t;
    }
    // String tokens never match, so a quoted "technique" or ";" isn't taken for a keyword or
    // punctuation.
    bool Is(const char* text, size_t ahead = 0) const { return Peek(ahead).text == text && Peek(ahead).kind != Token::String; }
    bool Accept(const char* text)
    {
        // Nothing is consumed on a mismatch, so callers can try one alternative after another.
        if (!Is(text))
            return false;
        Next();
        return true;
    }
    bool Expect(const char* text)
    {
        if (Accept(text))
            return true;
        Fail(Peek().line, std::string("expected '") + text + "' before " + Describe(Peek()));
        return false;
    }
    std::string ExpectIdentifier(const char* what)
    {
        // On failure the result is empty and ok_ is false; callers test ok_ before relying on the
        // name.
        if (Peek().kind != Token::Identifier) {
            Fail(Peek().line, std::string("expected ") + what + " before " + Describe(Peek()));
            return {};
        }
        return Next().text;
    }
    // Skips a balanced group that starts at the current token (one of ( [ { <).
    void SkipGroup()
    {
        // The current token must be the opening bracket, or the count would start wrong. Just this
        // kind of bracket is counted: { a { b } } goes 1, 2, 1, 0. Brackets inside string tokens
        // don't count.
        const std::string open = Peek().text;
        const char* close = open == "(" ? ")" : open == "[" ? "]" : open == "{" ? "}" : ">";
        int depth = 0;
        // Remembered so that a missing bracket is reported where the group opens, not at the end
        // of the file.
        const int line = Peek().line;
        do {
            if (Peek().kind == Token::End) {
                Fail(line, "'" + open + "' without its '" + close + "'");
                return;
            }
            Token t = Next();
            if (t.kind == Token::Punct && t.text == open)
                ++depth;
            else if (t.kind == Token::Punct && t.text == close)
                --depth;
        } while (depth > 0);
    }

    // ---- top level ----
    void TopLevel()
    {
        if (Accept(";"))
            return;
        if (Is("struct")) {
            // The members are not recorded. Functions can still use the structure, because their
            // return types are never looked up.
            Next();
            if (Peek().kind == Token::Identifier)
                Next();
            if (!Is("{")) {
                Fail(Peek().line, "expected a structure body");
                return;
            }
            SkipGroup();
            Expect(";");
            return;
        }
        if (Is("typedef")) {
            while (ok_ && !Is(";") && Peek().kind != Token::End)
                Next();
            Expect(";");
            return;
        }
        // Tested before Declaration, which would otherwise read the keyword as a type name.
        if (Is("technique") || Is("technique9") || Is("technique10")) {
            TechniqueBlock();
            return;
        }
        Declaration();
    }

    void TechniqueBlock()
    {
        // Consumes the keyword, which TopLevel has just looked at.
        Next();
        Technique technique;
        // The name is optional; without one it stays empty.
        if (Peek().kind == Token::Identifier)
            technique.name = Next().text;
        if (Is("<"))
            SkipGroup();
        if (!Expect("{"))
            return;
        // At the end of the text this doesn't loop: the End token isn't 'pass' and is reported.
        while (ok_ && !Accept("}")) {
            if (!Is("pass")) {
                Fail(Peek().line, "expected 'pass' before " + Describe(Peek()));
                return;
            }
            Next();
            Pass pass;
            if (Peek().kind == Token::Identifier)
                pass.name = Next().text;
            if (Is("<"))
                SkipGroup();
            if (!Expect("{"))
                return;
            while (ok_ && !Accept("}"))
                PassState(pass);
            technique.passes.push_back(std::move(pass));
        }
        // Names must differ because techniques are looked up by name. Unnamed ones are exempt and
        // may repeat.
        for (const Technique& t : out_.techniques)
            if (!technique.name.empty() && t.name == technique.name)
                Fail(Peek().line, "a second technique named " + technique.name);
        // File order is kept; callers address techniques by their index in this list.
        out_.techniques.push_back(std::move(technique));
    }

    void PassState(Pass& pass)
    {
        const int line = Peek().line;
        std::string state = ExpectIdentifier("a pass state");
        if (!ok_)
            return;
        // An index after the state name is skipped and doesn't appear in the recorded text.
        if (Is("["))
            SkipGroup();
        if (!Expect("="))
            return;
        const bool shader = state == "VertexShader" || state == "PixelShader";
        // written collects a state as text with single spaces between the tokens: ZEnable, then "
        // =", then " true" gives ZEnable = true.
        std::string function, written = state + " =";
        if (shader && Accept("compile")) {
            // A profile has to be present but is not kept; the function name is what links the
            // pass to its GLSL block.
            ExpectIdentifier("a shader profile");
            function = ExpectIdentifier("a shader function");
            if (Is("("))
                SkipGroup();
        } else if (shader && (Is("NULL") || Is("null"))) {
            // function stays empty, the same result as leaving the state out, and Validate then
            // asks for no GLSL block.
            Next();
        } else {
            // Other states are recorded, not interpreted. A shader state also comes through here,
            // so that its tokens are consumed before it is refused below.
            while (ok_ && !Is(";") && Peek().kind != Token::End)
                written += " " + Next().text;
            if (shader) {
                Fail(line, state + " must be 'compile <profile> <function>()' or NULL");
                return;
            }
        }
        if (!Expect(";"))
            return;
        // A state given twice in a pass keeps the last function.
        if (state == "VertexShader")
            pass.vertexFunction = function;
        else if (state == "PixelShader")
            pass.pixelFunction = function;
        else
            pass.otherStates.push_back(written);
    }

    // A type name: fills the parameter's type and shape; false when unknown.
    bool TypeOf(const std::string& name, Parameter& p)
    {
        static const std::map<std::string, ParamType> objects = {
            {"texture", ParamType::Texture},   {"texture1D", ParamType::Texture}, {"texture2D", ParamType::Texture},
            {"texture3D", ParamType::Texture}, {"textureCUBE", ParamType::Texture}, {"sampler", ParamType::Sampler},
            {"sampler1D", ParamType::Sampler}, {"sampler2D", ParamType::Sampler}, {"sampler3D", ParamType::Sampler},
            {"samplerCUBE", ParamType::Sampler}, {"string", ParamType::String},
        };
        // Object types have to match a whole name, unlike the scalars below, which are matched by
        // prefix.
        if (auto it = objects.find(name); it != objects.end()) {
            p.type = it->second;
            return true;
        }
        if (name == "matrix") {
            p.type = ParamType::Float;
            p.rows = p.columns = 4;
            return true;
        }
        if (name == "vector") {
            p.type = ParamType::Float;
            p.columns = 4;
            return true;
        }
        static const std::pair<const char*, ParamType> scalars[] = {
            {"float", ParamType::Float}, {"half", ParamType::Float}, {"double", ParamType::Float},
            {"int", ParamType::Int},     {"uint", ParamType::Int},   {"dword", ParamType::Int},
            {"bool", ParamType::Bool},
        };
        // The base name is taken off and the rest read as a shape: float4x3 leaves 4x3, so 4 rows
        // and 3 columns, and float3 leaves 3, so 1 row and 3 columns.
        for (const auto& [base, type] : scalars) {
            const size_t len = std::strlen(base);
            if (name.compare(0, len, base) != 0)
                continue;
            std::string rest = name.substr(len);
            // Gives 0 for a character that is no size from 1 to 4, so float5 fits no form and ends
            // as an unknown type.
            auto dim = [](char c) { return c >= '1' && c <= '4' ? c - '0' : 0; };
            if (rest.empty()) {
                p.rows = p.columns = 1;
            } else if (rest.size() == 1 && dim(rest[0])) {
                p.rows = 1;
                p.columns = dim(rest[0]);
            } else if (rest.size() == 3 && dim(rest[0]) && rest[1] == 'x' && dim(rest[2])) {
                p.rows = dim(rest[0]);
                p.columns = dim(rest[2]);
            } else {
                continue;
            }
            p.type = type;
            return true;
        }
        return false;
    }

    void Declaration()
    {
        // Kept for errors found after the declaration has been read, when the current token may be
        // on a later line.
        const int line = Peek().line;
        bool is_static = false;
        static const char* modifiers[] = {"uniform", "extern", "shared", "static", "const", "volatile",
                                          "row_major", "column_major", "inline"};
        // Modifiers may come in any order and number, so the list is tried again until a round
        // finds none.
        for (bool again = true; again;) {
            again = false;
            for (const char* m : modifiers)
                if (Is(m)) {
                    is_static |= std::strcmp(m, "static") == 0;
                    Next();
                    again = true;
                }
        }
        std::string type_name = ExpectIdentifier("a type");
        if (!ok_)
            return;
        if (Is("<"))
            SkipGroup();  // vector<float, 4> and the like: read as its base
        std::string name = ExpectIdentifier("a name");
        if (!ok_)
            return;
        if (Is("(")) {  // a function
            SkipGroup();
            if (Accept(":"))
                ExpectIdentifier("a semantic");
            // A prototype is not recorded: just a function with a body counts as defined when
            // Validate checks the passes.
            if (Accept(";"))
                return;
            if (!Is("{")) {
                Fail(Peek().line, "expected the body of function " + name);
                return;
            }
            SkipGroup();
            out_.functions.push_back(name);
            return;
        }
        Parameter base;
        // Looked up after the function case has returned, so that functions may return void or a
        // structure, which TypeOf doesn't know.
        if (!TypeOf(type_name, base)) {
            Fail(line, "unknown type '" + type_name + "'");
            return;
        }
        for (;;) {
            // Each name starts from the plain type, so in float a[2], b; the array size of a
            // doesn't carry over to b.
            Parameter p = base;
            p.name = name;
            Declarator(p);
            if (!ok_)
                return;
            // A static variable is private to the shader code and can't be set from outside. It is
            // still read in full, so that its initial value is consumed.
            if (!is_static)
                AddParameter(std::move(p), line);
            if (Accept(";"))
                return;
            if (!Expect(","))
                return;
            name = ExpectIdentifier("a name");
            if (!ok_)
                return;
        }
    }

    void Declarator(Parameter& p)
    {
        while (Accept("[")) {
            if (Peek().kind != Token::Number) {
                Fail(Peek().line, "an array size must be a number");
                return;
            }
            int size = std::atoi(Next().text.c_str());
            // The limit applies to each dimension by itself, before the product below is formed.
            if (size <= 0 || size > 4096) {
                Fail(Peek().line, "array size out of range");
                return;
            }
            // Several dimensions are flattened into one count: [2][3] gives 2, then 6. Zero
            // elements means that the parameter is no array.
            p.elements = p.elements ? p.elements * size : size;
            if (!Expect("]"))
                return;
        }
        if (Accept(":")) {
            std::string semantic = ExpectIdentifier("a semantic or register");
            if (semantic == "register") {
                if (!Expect("("))
                    return;
                std::string reg = ExpectIdentifier("a register");
                // register(s3) sets unit 3; registers of other kinds are accepted and ignored.
                // After a failed read reg is empty, and reg[0] is then the string's closing zero.
                if ((reg[0] == 's' || reg[0] == 'S') && reg.size() > 1 && std::isdigit(static_cast<unsigned char>(reg[1])))
                    p.samplerUnit = std::atoi(reg.c_str() + 1);
                Expect(")");
            } else {
                p.semantic = semantic;
            }
        }
        if (Is("<"))
            SkipGroup();
        // Storage is sized before the initial value is read and filled with zeros, so a short
        // initializer leaves the rest at zero. The effect's setters later use these sizes as their
        // bounds, so they must not change afterwards.
        const size_t count = static_cast<size_t>(p.Size());
        if (p.type == ParamType::Float)
            p.floats.assign(count, 0.0f);
        else if (p.type == ParamType::Int || p.type == ParamType::Bool)
            p.ints.assign(count, 0);
        if (!Accept("="))
            return;
        // The initial value: the numbers and truth values in it, in order.
        std::vector<double> values;
        // Counts braces and parentheses together. A comma or semicolon ends the value just at
        // depth 0; inside brackets, as in { 1, 2 } or a sampler_state body, it is part of the
        // value.
        int depth = 0;
        while (ok_ && Peek().kind != Token::End) {
            if (depth == 0 && (Is(",") || Is(";")))
                break;
            // Looks one token ahead for the =, so that the word Texture elsewhere in the value
            // isn't taken for the assignment. Just the texture's name is noted.
            if (p.type == ParamType::Sampler && Peek().kind == Token::Identifier && Is("=", 1) &&
                strcasecmp(Peek().text.c_str(), "Texture") == 0) {
                // sampler_state { Texture = <Name>; } or (Name)
                Next();
                Next();
                // The name may stand bare or in either kind of bracket. These brackets are
                // consumed here and so don't touch depth.
                const bool bracket = Accept("<") || Accept("(");
                if (Peek().kind == Token::Identifier)
                    p.samplerTexture = Next().text;
                if (bracket && !Accept(">"))
                    Accept(")");
                continue;
            }
            // Constructor names drop out by themselves: float4(1, 0, 0, 1) starts with one
            // identifier token, so its 4 isn't counted, and the values are 1, 0, 0, 1.
            Token t = Next();
            if (t.kind == Token::Punct && (t.text == "{" || t.text == "("))
                ++depth;
            else if (t.kind == Token::Punct && (t.text == "}" || t.text == ")"))
                --depth;
            else if (t.kind == Token::Number)
                values.push_back(std::strtod(t.text.c_str(), nullptr));
            else if (t.text == "true" || t.text == "false")
                values.push_back(t.text == "true" ? 1.0 : 0.0);
            else if (t.kind == Token::String && p.type == ParamType::String)
                p.text = t.text;
            if (t.kind == Token::Punct && t.text == "-" && Peek().kind == Token::Number) {
                // Takes the number together with its minus, so that the next round doesn't add it
                // again as a positive value.
                values.push_back(-std::strtod(Next().text.c_str(), nullptr));
            }
        }
        // Values beyond the parameter's size are ignored.
        for (size_t k = 0; k < values.size() && k < count; ++k) {
            if (p.type == ParamType::Float) {
                p.floats[k] = static_cast<float>(values[k]);
            } else if (p.type == ParamType::Int || p.type == ParamType::Bool) {
                // Numbers of 32 bits only (a uint's too): 1e10 has no int to be.
                if (!(values[k] >= double(INT32_MIN) && values[k] < double(UINT32_MAX) + 1.0)) {
                    Fail(Peek().line, "the initial value of " + p.name + " is out of the range of an int");
                    return;
                }
                // Goes through 64 bits to keep the bit pattern of large unsigned values:
                // 4294967295 becomes -1, the same 32 bits. A direct conversion to int32_t would be
                // undefined for it.
                p.ints[k] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(values[k])));
            }
        }
    }

    void AddParameter(Parameter p, int line)
    {
        // Names have to be unique, since parameters are found by name and become GLSL uniforms of
        // the same name. Case counts.
        for (const Parameter& q : out_.parameters)
            if (q.name == p.name) {
                Fail(line, "a second parameter named " + p.name);
                return;
            }
        out_.parameters.push_back(std::move(p));
    }

    void Validate()
    {
        // Samplers without a register take the free units in order.
        std::vector<bool> used(16, false);
        // Units claimed by a register are marked in a first round, so that no sampler without one
        // is given a unit claimed further down the file.
        for (const Parameter& p : out_.parameters)
            if (p.type == ParamType::Sampler && p.samplerUnit >= 0) {
                if (p.samplerUnit >= 16) {
                    Fail(1, "sampler " + p.name + " names a unit above 15");
                    return;
                }
                used[static_cast<size_t>(p.samplerUnit)] = true;
            }
        for (Parameter& p : out_.parameters)
            if (p.type == ParamType::Sampler && p.samplerUnit < 0) {
                // Takes the lowest free unit: with s0 and s2 claimed, the first sampler without a
                // register gets 1 and the next one 3.
                size_t unit = 0;
                while (unit < used.size() && used[unit])
                    ++unit;
                if (unit == used.size()) {
                    Fail(1, "more than 16 samplers");
                    return;
                }
                used[unit] = true;
                p.samplerUnit = static_cast<int>(unit);
            }
        auto defined = [&](const std::string& f) {
            for (const std::string& g : out_.functions)
                if (g == f)
                    return true;
            return false;
        };
        for (const Technique& t : out_.techniques)
            for (const Pass& p : t.passes) {
                // Pairs each function name with the stage its block must have, so one loop checks
                // both halves of a pass.
                const std::pair<const std::string*, GlslBlock::Stage> stages[] = {
                    {&p.vertexFunction, GlslBlock::Vertex}, {&p.pixelFunction, GlslBlock::Fragment}};
                for (const auto& [function, stage] : stages) {
                    // Empty means that the pass leaves this stage to the device, so there is
                    // nothing to look for.
                    if (function->empty())
                        continue;
                    if (!defined(*function)) {
                        Fail(1, "technique " + t.name + " uses " + *function + ", which is not defined");
                        return;
                    }
                    // The Effect constructor relies on this check: for a function that is named,
                    // it expects the block to be found.
                    if (!out_.Stage(stage, *function)) {
                        Fail(1, "no GLSL " + std::string(stage == GlslBlock::Vertex ? "vertex" : "fragment") +
                                    " block for " + *function);
                        return;
                    }
                }
            }
    }

    std::string_view text_;
    EffectSource& out_;
    std::string& errors_;
    std::vector<Token> tokens_;
    // Index of the current token; it never goes beyond the closing End token.
    size_t pos_ = 0;
    // Cleared by the first failure and never set again.
    bool ok_ = true;
};

}  // namespace

const GlslBlock* EffectSource::Stage(GlslBlock::Stage stage, const std::string& function) const
{
    // The returned pointer leads into the glsl list, so adding a block may invalidate it.
    for (const GlslBlock& b : glsl)
        if (b.stage == stage && b.function == function)
            return &b;
    return nullptr;
}

std::string EffectSource::CommonCode() const
{
    // Joins the common blocks in file order. Their rows end with a line break each, so the last
    // line of one doesn't run into the next.
    std::string code;
    for (const GlslBlock& b : glsl)
        if (b.stage == GlslBlock::Common)
            code += b.code;
    return code;
}

bool ParseEffect(std::string_view text, EffectSource& out, std::string& errors)
{
    // Clears what a caller may have left in both outputs. After a failure out can still hold the
    // part read so far, so it should be used just when the result is true.
    out = EffectSource{};
    errors.clear();
    Reader reader(text, out, errors);
    return reader.Run();
}

std::string GlslUniforms(const EffectSource& source)
{
    std::string out;
    for (const Parameter& p : source.parameters) {
        std::string type;
        switch (p.type) {
        // A parameter with one row or one column becomes a float or a vector. For matrices the row
        // count comes first: float4x3 gives mat4x3, whose 4 columns of 3 numbers are the 4 HLSL
        // rows. The numbers keep their order in memory, and the GLSL matrix is the transpose.
        case ParamType::Float:
            if (p.rows == 1 || p.columns == 1)  // HLSL float4x1 is four numbers, a vec4
                type = p.rows * p.columns == 1 ? "float" : "vec" + std::to_string(p.rows * p.columns);
            else if (p.rows == p.columns)
                type = "mat" + std::to_string(p.rows);
            else  // HLSL RxC (R rows) is GLSL matCxR read by rows, uploaded as written
                type = "mat" + std::to_string(p.rows) + "x" + std::to_string(p.columns);
            break;
        case ParamType::Int:
            type = p.columns == 1 ? "int" : "ivec" + std::to_string(p.columns);
            break;
        case ParamType::Bool:
            type = p.columns == 1 ? "bool" : "bvec" + std::to_string(p.columns);
            break;
        case ParamType::Sampler:
            type = "sampler2D";
            break;
        case ParamType::Texture:
        case ParamType::String:
            // Goes on with the next parameter of the loop, so no declaration is written for this
            // one.
            continue;  // no GLSL form: textures are reached through samplers
        }
        out += "uniform " + type + " " + p.name;
        // float4 c[8] becomes uniform vec4 c[8]; while a parameter with zero elements gets no
        // brackets.
        if (p.elements > 0)
            out += "[" + std::to_string(p.elements) + "]";
        out += ";\n";
    }
    return out;
}

}  // namespace shim::fx
