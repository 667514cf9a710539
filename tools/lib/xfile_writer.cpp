// X file writer: text in the layout exporters write (members end with ';',
// array elements are parted by ','), binary as the token stream with runs of
// numbers gathered into integer and float lists. The sample models are
// built here from a few shapes.
#include "tools/lib/xfile_writer.h"

#include "tools/lib/image_io.h"

#include <d3dx9xof.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

// The factory functions set the kind and fill the field that goes with it. Both writers switch on
// the kind before reading a value, so a field left at its default is not looked at.
xvalue xvalue::integer(int64_t v)
{
    xvalue x;
    x.k = kind::integer;
    x.i = v;
    return x;
}
xvalue xvalue::real(double v)
{
    xvalue x;
    x.k = kind::real;
    x.f = v;
    return x;
}
xvalue xvalue::text(std::string v)
{
    xvalue x;
    x.k = kind::text;
    x.s = std::move(v);
    return x;
}
// A group stands for a nested structure. In text its members end with ';' one by one, so three
// reals 1, 2, 3 written as a member of an object come out as "1.0;2.0;3.0;;", the last ';' closing
// the group itself.
xvalue xvalue::group(std::vector<xvalue> members)
{
    xvalue x;
    x.k = kind::group;
    x.items = std::move(members);
    return x;
}
// A list stands for an array: its elements are parted by ',' and one ';' closes the whole. The
// integers 0, 1, 2 come out as "0,1,2;". It stores no length, so a count the template asks for has
// to be a member of its own before it.
xvalue xvalue::list(std::vector<xvalue> elements)
{
    xvalue x;
    x.k = kind::list;
    x.items = std::move(elements);
    return x;
}
xvalue xvalue::reals(const std::vector<double>& v)
{
    std::vector<xvalue> items;
    for (double d : v)
        items.push_back(real(d));
    return list(std::move(items));
}
xvalue xvalue::integers(const std::vector<int64_t>& v)
{
    std::vector<xvalue> items;
    for (int64_t n : v)
        items.push_back(integer(n));
    return list(std::move(items));
}

// Both writers look at the reference flag first and then use the name alone, so type, members and
// children of such an object have no effect.
xobject xobject::ref(std::string name)
{
    xobject o;
    o.reference = true;
    o.name = std::move(name);
    return o;
}

// Each of the two template texts starts with its own 16-byte file header. The second one's is
// skipped here so that the joined text has a single header at its front, which is where the
// writers look for one to remove.
std::string xfile_standard_templates()
{
    return std::string(D3DRM_XTEMPLATES) + std::string(XSKINEXP_TEMPLATES + 16);
}

namespace {

// Letters are tested by ASCII range, so the locale has no say. "Bone.01-L" passes, "1Bone" and the
// empty string do not. Unnamed objects are legal, so callers test for an empty name before asking.
bool is_identifier(const std::string& s)
{
    if (s.empty())
        return false;
    auto start = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!start(s[0]))
        return false;
    for (char c : s)
        if (!start(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.')
            return false;
    return true;
}

// ------------------------------------------------------------------ text

class text_writer {
public:
    // The error string belongs to the caller and must outlive the writer; it is set on failure and
    // otherwise left as it was.
    text_writer(int float_bits, std::string& error) : float_bits_(float_bits), error_(error) {}

    // Writes one object and, by recursion, its children, indented one space per level. Members
    // come before children. After a failure the text holds the part written so far, so the caller
    // has to drop it.
    bool object(const xobject& o, int depth, std::string& out)
    {
        const std::string pad(static_cast<size_t>(depth), ' ');
        if (o.reference) {
            // An empty name fails here, unlike for an ordinary object: a reference without a name
            // points at nothing.
            if (!is_identifier(o.name))
                return fail("bad reference name '" + o.name + "'");
            out += pad + "{ " + o.name + " }\n";
            return true;
        }
        if (!is_identifier(o.type))
            return fail("bad template name '" + o.type + "'");
        if (!o.name.empty() && !is_identifier(o.name))
            return fail("bad object name '" + o.name + "'");
        out += pad + o.type + (o.name.empty() ? "" : " " + o.name) + " {\n";
        for (const xvalue& m : o.members) {
            std::string line;
            if (!member(m, line))
                return false;
            out += pad + " " + line + "\n";
        }
        for (const xobject& c : o.children)
            if (!object(c, depth + 1, out))
                return false;
        out += pad + "}\n";
        return true;
    }

private:
    // Returns false so that a caller can record the reason and leave in one statement.
    bool fail(std::string why)
    {
        error_ = std::move(why);
        return false;
    }

    // Writes a bare value with no separator; the caller adds ',' or ';' depending on where the
    // value stands.
    bool scalar(const xvalue& v, std::string& out)
    {
        char buf[64];
        switch (v.k) {
        case xvalue::kind::integer:
            out += std::to_string(v.i);
            return true;
        case xvalue::kind::real: {
            // Nine significant digits are enough to read back the same 32-bit float, seventeen for
            // a 64-bit one. Narrowing to float first makes the text show the value a float reader
            // will hold: 0.1 is written as "0.100000001".
            if (float_bits_ == 32)
                std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(static_cast<float>(v.f)));
            else
                std::snprintf(buf, sizeof buf, "%.17g", v.f);
            std::string s = buf;
            // Keeps a whole number recognisable as a real: 1 prints as "1" and becomes "1.0". An
            // exponent ("1e+20") needs no suffix, and the 'n' in the set leaves "inf" and "nan"
            // alone.
            if (s.find_first_of(".eEn") == std::string::npos)
                s += ".0";
            out += s;
            return true;
        }
        case xvalue::kind::text:
            // The text goes between quotes without any escaping, so a quote or line break inside
            // it would end the string early. Backslashes, as in a Windows path, are written as
            // they are.
            if (v.s.find_first_of("\"\r\n") != std::string::npos)
                return fail("a text holds a quote or a line break");
            out += "\"" + v.s + "\"";
            return true;
        default:
            // member() takes groups and lists itself, so what ends up here is a list placed
            // directly inside another list, which this layout has no form for. Wrapping the inner
            // list in a group makes it legal.
            return fail("a group or list where a single value belongs");
        }
    }

    // Members of a group, each ending with ';'.
    bool group(const xvalue& g, std::string& out)
    {
        for (const xvalue& m : g.items)
            if (!member(m, out))
                return false;
        return true;
    }

    // Writes a value and its closing ';'. A list of the two points (0,1,0) and (1,0,0) gives
    // "0.0;1.0;0.0;,1.0;0.0;0.0;;": three ';' inside each point, a ',' between them and one ';'
    // for the list. An empty list still leaves its ';'.
    bool member(const xvalue& m, std::string& out)
    {
        if (m.k == xvalue::kind::group) {
            if (!group(m, out))
                return false;
        } else if (m.k == xvalue::kind::list) {
            for (size_t e = 0; e < m.items.size(); ++e) {
                if (e)
                    out += ',';
                const xvalue& el = m.items[e];
                // Calls group() and not member(): an element of a list is closed by the ',' or by
                // the list's own ';', so it must not get one more ';' here.
                if (el.k == xvalue::kind::group) {
                    if (!group(el, out))
                        return false;
                } else if (!scalar(el, out))
                    return false;
            }
        } else if (!scalar(m, out))
            return false;
        out += ';';
        return true;
    }

    int float_bits_;
    std::string& error_;
};

// ---------------------------------------------------------------- binary

enum : uint16_t {
    // Token codes of the binary X format, written as 16-bit words. Name, string, integer, GUID and
    // the two lists are followed by data; the others stand alone. These values are fixed by the
    // format and cannot be renumbered.
    tok_name = 1,
    tok_string = 2,
    tok_integer = 3,
    tok_guid = 5,
    tok_integer_list = 6,
    tok_float_list = 7,
    tok_obrace = 0x0A,
    tok_cbrace = 0x0B,
    tok_obracket = 0x0E,
    tok_cbracket = 0x0F,
    tok_dot = 0x12,
    tok_comma = 0x13,
    tok_semicolon = 0x14,
    tok_template = 0x1F,
    tok_array = 0x34,
};

// Layout: the token, a 32-bit byte count, then the characters without a closing NUL. The name
// "Arm" takes 2 + 4 + 3 = 9 bytes.
void put_name(bytes_t& out, uint16_t token, const std::string& s)
{
    put_u16(out, token);
    put_u32(out, static_cast<uint32_t>(s.size()));
    put_bytes(out, s.data(), s.size());
}

// Template text to binary tokens: keywords become their own tokens, names,
// integers and GUIDs theirs, punctuation its own.
bool templates_to_binary(const std::string& text, bytes_t& out, std::string& error)
{
    // Words are compared whole and with their case, so "FLOAT" becomes a type token while
    // "FloatKeys" stays a name. Some spellings share a code, such as UCHAR with BYTE and STRING
    // with LPSTR.
    static const std::pair<const char*, uint16_t> keywords[] = {
        {"template", tok_template}, {"WORD", 0x28},   {"DWORD", 0x29},  {"FLOAT", 0x2A},   {"DOUBLE", 0x2B},
        {"CHAR", 0x2C},             {"UCHAR", 0x2D},  {"BYTE", 0x2D},   {"SWORD", 0x2E},   {"SDWORD", 0x2F},
        {"STRING", 0x31},           {"LPSTR", 0x31},  {"CSTRING", 0x33}, {"array", tok_array},
    };
    // Steps over a text file header: the output already starts with the binary one, and the header
    // is not part of the template grammar.
    size_t i = text.compare(0, 4, "xof ") == 0 ? 16 : 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '{' || c == '}' || c == '[' || c == ']' || c == ';' || c == ',' || c == '.') {
            // Each mark becomes one token, so the "[...]" of an open template turns into five: a
            // bracket, three dots and a bracket.
            const uint16_t t = c == '{' ? tok_obrace
                               : c == '}' ? tok_cbrace
                               : c == '[' ? tok_obracket
                               : c == ']' ? tok_cbracket
                               : c == ';' ? tok_semicolon
                               : c == ',' ? tok_comma
                                          : tok_dot;
            put_u16(out, t);
            ++i;
        } else if (c == '<') {
            const size_t end = text.find('>', i);
            // From '<' to '>' is 37 characters: the bracket itself plus the 36 of a GUID, which
            // are 32 hex digits and 4 hyphens.
            if (end == std::string::npos || end - i != 37) {
                error = "bad GUID in the template text";
                return false;
            }
            uint8_t b[16];
            int n = 0;
            // Takes two hex digits a round: the extra step at the end of the body and the loop's
            // own step pass over the pair, while a hyphen costs a single step. The bytes end up in
            // b in the order they are written.
            for (size_t k = i + 1; k < end && n < 16; ++k) {
                if (text[k] == '-')
                    continue;
                b[n++] = static_cast<uint8_t>(std::stoul(text.substr(k, 2), nullptr, 16));
                ++k;
            }
            put_u16(out, tok_guid);
            // A GUID is stored as one 32-bit word, two 16-bit words and eight single bytes. The
            // first three are put together from the written order and then go out little-endian,
            // so a GUID starting 3D82AB5E begins with the bytes 5E AB 82 3D. The last eight keep
            // their order.
            put_u32(out, static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]);
            put_u16(out, static_cast<uint16_t>(b[4] << 8 | b[5]));
            put_u16(out, static_cast<uint16_t>(b[6] << 8 | b[7]));
            put_bytes(out, b + 8, 8);
            i = end + 1;
        } else if (c >= '0' && c <= '9') {
            size_t end = i;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                ++end;
            // A number in a template is an array size, as in matrix[16]. It goes out as a single
            // integer token with its value; the counted integer list is kept for object data.
            put_u16(out, tok_integer);
            put_u32(out, static_cast<uint32_t>(std::stoul(text.substr(i, end - i))));
            i = end;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
            size_t end = i;
            // '.' must not count as part of a word here, although object names may hold it,
            // because in template text it is punctuation with a token of its own.
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            const std::string word = text.substr(i, end - i);
            // Zero means "not a keyword"; no entry of the table has that code.
            uint16_t token = 0;
            for (const auto& [k, t] : keywords)
                if (word == k)
                    token = t;
            if (token)
                put_u16(out, token);
            else
                put_name(out, tok_name, word);
            i = end;
        } else {
            // The scanner knows no comments, so a '/' or '#' in the template text ends up here and
            // stops the conversion.
            error = std::string("character '") + c + "' in the template text";
            return false;
        }
    }
    return true;
}

// Writes objects as tokens. Numbers are held back in ints_ or floats_ so that a run of one type
// becomes one counted list; at most one of the two buffers holds anything at a time. Groups and
// lists leave no mark in the stream: a reader gets the structure back from the templates and the
// counts among the values.
class binary_writer {
public:
    binary_writer(int float_bits, bytes_t& out, std::string& error)
        : float_bits_(float_bits), out_(out), error_(error)
    {
    }

    bool object(const xobject& o)
    {
        if (o.reference) {
            if (!is_identifier(o.name))
                return fail("bad reference name '" + o.name + "'");
            put_u16(out_, tok_obrace);
            put_name(out_, tok_name, o.name);
            put_u16(out_, tok_cbrace);
            return true;
        }
        if (!is_identifier(o.type))
            return fail("bad template name '" + o.type + "'");
        if (!o.name.empty() && !is_identifier(o.name))
            return fail("bad object name '" + o.name + "'");
        put_name(out_, tok_name, o.type);
        if (!o.name.empty())
            put_name(out_, tok_name, o.name);
        put_u16(out_, tok_obrace);
        for (const xvalue& m : o.members)
            if (!values(m))
                return false;
        // The pending numbers belong to this object, so they must go out before a child's name
        // token or the closing brace. Without this they would end up inside the first child. It
        // also leaves the buffers empty for the next object.
        flush();
        for (const xobject& c : o.children)
            if (!object(c))
                return false;
        put_u16(out_, tok_cbrace);
        return true;
    }

private:
    bool fail(std::string why)
    {
        error_ = std::move(why);
        return false;
    }

    // Walks a value depth first and queues its numbers. A mesh of 4 points and the triangles 0,1,2
    // and 0,2,3 gives an integer list holding 4, a float list of 12, and an integer list of nine:
    // 2, 3,0,1,2, 3,0,2,3.
    bool values(const xvalue& v)
    {
        switch (v.k) {
        case xvalue::kind::integer:
            // A change of type ends the run. Flushing the other buffer first keeps the values in
            // member order.
            if (!floats_.empty())
                flush();
            // The format holds 32-bit integers, so the low 32 bits are kept: -1 is stored as
            // FFFFFFFF.
            ints_.push_back(static_cast<uint32_t>(v.i));
            return true;
        case xvalue::kind::real:
            if (!ints_.empty())
                flush();
            floats_.push_back(v.f);
            return true;
        case xvalue::kind::text:
            // Numbers queued before the text must come before it in the stream as well.
            flush();
            put_name(out_, tok_string, v.s);
            put_u16(out_, tok_semicolon);
            return true;
        default:
            for (const xvalue& i : v.items)
                if (!values(i))
                    return false;
            return true;
        }
    }

    // Writes whichever buffer is filled and empties it; with nothing queued it writes nothing, so
    // calling it freely costs no empty lists. The order of the two blocks does not matter, because
    // the callers let just one buffer fill up.
    void flush()
    {
        if (!ints_.empty()) {
            put_u16(out_, tok_integer_list);
            put_u32(out_, static_cast<uint32_t>(ints_.size()));
            for (uint32_t n : ints_)
                put_u32(out_, n);
            ints_.clear();
        }
        if (!floats_.empty()) {
            put_u16(out_, tok_float_list);
            put_u32(out_, static_cast<uint32_t>(floats_.size()));
            for (double d : floats_) {
                // The width of an element has to match the float size in the file header, since
                // the list token gives a count and not a size.
                if (float_bits_ == 32) {
                    const float f = static_cast<float>(d);
                    put_bytes(out_, &f, 4);
                } else
                    put_bytes(out_, &d, 8);
            }
            floats_.clear();
        }
    }

    int float_bits_;
    bytes_t& out_;
    std::string& error_;
    std::vector<uint32_t> ints_;
    std::vector<double> floats_;
};

}  // namespace

// Checks the float size, writes the header and templates, then the objects in document order. Use
// the output only when this returns true: a failed text write leaves it empty, but a failed binary
// write can leave the first part of a file in it.
bool xfile_write(const xdocument& doc, xformat format, int float_bits, bytes_t& out, std::string& error)
{
    out.clear();
    if (float_bits != 32 && float_bits != 64) {
        error = "float size " + std::to_string(float_bits) + " is neither 32 nor 64";
        return false;
    }
    // Four fields of four characters, 16 in all: magic, version, format and float size.
    // xfile_compress() finds the format at byte 8 and the float size at byte 12, so the widths
    // must stay as they are.
    const std::string header = std::string("xof 0303") + (format == xformat::text ? "txt " : "bin ") +
                               (float_bits == 32 ? "0032" : "0064");
    if (format == xformat::text) {
        std::string text = header + "\n";
        // The templates may come with their own header, which could name another format or float
        // size. It is cut off so that the file has just the one written above.
        if (!doc.templates.empty())
            text += doc.templates.compare(0, 4, "xof ") == 0 ? doc.templates.substr(16) : doc.templates;
        text_writer w(float_bits, error);
        for (const xobject& o : doc.objects)
            if (!w.object(o, 0, text))
                return false;
        // The text is built aside and copied over once all objects have passed.
        out.assign(text.begin(), text.end());
        return true;
    }
    out.assign(header.begin(), header.end());
    if (!doc.templates.empty() && !templates_to_binary(doc.templates, out, error))
        return false;
    binary_writer w(float_bits, out, error);
    for (const xobject& o : doc.objects)
        if (!w.object(o))
            return false;
    return true;
}

// --------------------------------------------------------------- samples

namespace {

using vec3 = std::array<double, 3>;

xvalue vector3(const vec3& v) { return xvalue::group({xvalue::real(v[0]), xvalue::real(v[1]), xvalue::real(v[2])}); }

// The group is the matrix structure and the list inside it the array of 16 numbers. Both levels
// are needed to get the text right: the numbers end in ";;", one for the array and one for the
// structure.
xvalue matrix_value(const std::array<double, 16>& m)
{
    return xvalue::group({xvalue::reals(std::vector<double>(m.begin(), m.end()))});
}

// Matrices here are for row vectors, stored row by row, so the offset is in the last row, at
// elements 12 to 14.
std::array<double, 16> translation(double x, double y, double z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

xobject transform_object(const std::array<double, 16>& m)
{
    xobject o;
    o.type = "FrameTransformMatrix";
    o.members = {matrix_value(m)};
    return o;
}

// The transform is a child object, not a member, and is relative to the parent frame. Callers add
// meshes and inner frames after it.
xobject frame(const std::string& name, const std::array<double, 16>& m)
{
    xobject f;
    f.type = "Frame";
    f.name = name;
    f.children.push_back(transform_object(m));
    return f;
}

// Each face carries its own corner count ahead of its indices. The triangles 0,1,2 and 0,2,3 are
// written as "3;0,1,2;,3;0,2,3;;".
xvalue faces_value(const std::vector<std::vector<int64_t>>& faces)
{
    std::vector<xvalue> list;
    for (const auto& f : faces)
        list.push_back(xvalue::group({xvalue::integer(static_cast<int64_t>(f.size())), xvalue::integers(f)}));
    return xvalue::list(std::move(list));
}

// The members follow the order of the standard template: face colour with alpha, specular power,
// specular colour, emissive colour. An empty texture name leaves out the TextureFilename child
// altogether.
xobject material(const std::string& name, const std::array<double, 4>& diffuse, const std::string& texture)
{
    xobject m;
    m.type = "Material";
    m.name = name;
    m.members = {xvalue::group({xvalue::real(diffuse[0]), xvalue::real(diffuse[1]), xvalue::real(diffuse[2]),
                                xvalue::real(diffuse[3])}),
                 xvalue::real(16.0), vector3({0.5, 0.5, 0.5}), vector3({0, 0, 0})};
    if (!texture.empty()) {
        xobject t;
        t.type = "TextureFilename";
        t.members = {xvalue::text(texture)};
        m.children.push_back(t);
    }
    return m;
}

// Raw material for mesh_object(). Texture coordinates, like normals, run parallel to the
// positions. Leaving normals, uvs or materials empty leaves out the matching block of the mesh.
struct mesh_parts {
    std::vector<vec3> positions;
    std::vector<std::vector<int64_t>> faces;
    std::vector<vec3> normals;  // one per position, used with the faces' indices
    std::vector<std::array<double, 2>> uvs;
    std::vector<int64_t> face_materials;
    std::vector<xobject> materials;
};

xobject mesh_object(const std::string& name, const mesh_parts& p)
{
    xobject m;
    m.type = "Mesh";
    m.name = name;
    std::vector<xvalue> verts;
    for (const vec3& v : p.positions)
        verts.push_back(vector3(v));
    // The counts are members in their own right and stand before their arrays, because the
    // template sizes an array by a member already read.
    m.members = {xvalue::integer(static_cast<int64_t>(p.positions.size())), xvalue::list(verts),
                 xvalue::integer(static_cast<int64_t>(p.faces.size())), faces_value(p.faces)};
    // The normals get a face list of their own in the format. The faces of the mesh are used again
    // for it, which works as long as there is a normal for each position under the same index.
    if (!p.normals.empty()) {
        xobject n;
        n.type = "MeshNormals";
        std::vector<xvalue> normals;
        for (const vec3& v : p.normals)
            normals.push_back(vector3(v));
        n.members = {xvalue::integer(static_cast<int64_t>(p.normals.size())), xvalue::list(normals),
                     xvalue::integer(static_cast<int64_t>(p.faces.size())), faces_value(p.faces)};
        m.children.push_back(n);
    }
    if (!p.uvs.empty()) {
        xobject t;
        t.type = "MeshTextureCoords";
        std::vector<xvalue> uvs;
        for (const auto& uv : p.uvs)
            uvs.push_back(xvalue::group({xvalue::real(uv[0]), xvalue::real(uv[1])}));
        t.members = {xvalue::integer(static_cast<int64_t>(p.uvs.size())), xvalue::list(uvs)};
        m.children.push_back(t);
    }
    if (!p.materials.empty()) {
        // One material index per face; a single index serves every face.
        std::vector<int64_t> per_face = p.face_materials;
        // With one entry {0} and six faces the list becomes six zeros. Any other length is written
        // as given, so the caller then has to supply one entry per face.
        if (per_face.size() == 1)
            per_face.assign(p.faces.size(), per_face[0]);
        xobject l;
        l.type = "MeshMaterialList";
        l.members = {xvalue::integer(static_cast<int64_t>(p.materials.size())),
                     xvalue::integer(static_cast<int64_t>(per_face.size())), xvalue::integers(per_face)};
        // The materials are children of the list, and the indices refer to them by their order
        // here.
        l.children = p.materials;
        m.children.push_back(l);
    }
    return m;
}

// A box of six quads, four corners each, normals outward, texture
// coordinates over each face.
mesh_parts box(const vec3& centre, const vec3& half)
{
    mesh_parts p;
    // A row holds the axes u, v and n of a face, in cyclic order so that u cross v points along
    // +n. Rows come in pairs: the even face lies on the positive side, the odd one on the negative
    // side.
    const int axes[6][3] = {{0, 1, 2}, {0, 1, 2}, {1, 2, 0}, {1, 2, 0}, {2, 0, 1}, {2, 0, 1}};
    for (int f = 0; f < 6; ++f) {
        const int n = axes[f][2], u = axes[f][0], v = axes[f][1];
        const double s = (f % 2) ? -1.0 : 1.0;
        vec3 normal{0, 0, 0};
        normal[static_cast<size_t>(n)] = s;
        // For a box at the origin with half size 1, face 0 gets (-1,-1,1), (-1,1,1), (1,1,1),
        // (1,-1,1), and face 1 starts at (1,-1,-1) because its u is mirrored.
        const double corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        std::vector<int64_t> face;
        for (int c = 0; c < 4; ++c) {
            vec3 pos = centre;
            pos[static_cast<size_t>(n)] += s * half[static_cast<size_t>(n)];
            // Mirror one axis on the far faces so every quad winds the same way seen from outside.
            pos[static_cast<size_t>(u)] += corners[c][0] * s * half[static_cast<size_t>(u)];
            pos[static_cast<size_t>(v)] += corners[c][1] * half[static_cast<size_t>(v)];
            // The index is taken before the point is added. Corners are not shared between faces,
            // since each face needs its own normal there: 24 vertices for the six quads.
            face.push_back(static_cast<int64_t>(p.positions.size()));
            p.positions.push_back(pos);
            p.normals.push_back(normal);
            // The coordinates follow the corner and not the mirrored position, so an image reads
            // the same way round on all six faces. v is turned over because the top of a texture
            // is at 0.
            p.uvs.push_back({corners[c][0] < 0 ? 0.0 : 1.0, corners[c][1] < 0 ? 1.0 : 0.0});
        }
        p.faces.push_back(face);
    }
    return p;
}

// Type 0 holds rotations as w, x, y, z, 1 scales, 2 positions and 4 whole matrices. A key is its
// time, the number of values and the values: a rotation at time 0 is written
// "0;4;1.0,0.0,0.0,0.0;;".
xobject animation_key(int type, const std::vector<std::pair<int64_t, std::vector<double>>>& keys)
{
    xobject k;
    k.type = "AnimationKey";
    std::vector<xvalue> list;
    for (const auto& [time, values] : keys)
        list.push_back(xvalue::group({xvalue::integer(time),
                                      xvalue::group({xvalue::integer(static_cast<int64_t>(values.size())),
                                                     xvalue::reals(values)})}));
    k.members = {xvalue::integer(type), xvalue::integer(static_cast<int64_t>(keys.size())), xvalue::list(list)};
    return k;
}

// The row-vector rotation matrix of the quaternion (w, x, y, z).
std::array<double, 9> rotation_of(double w, double x, double y, double z)
{
    // Expects a unit quaternion; nothing here normalises it. For 90 degrees about z, w and z are
    // both about 0.7071 and the first row comes out as 0, 1, 0.
    return {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
            2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
            2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
}

// A pose's matrix key: scale, then the rotation the engine gives a rotation
// key (its vector part negated), then the translation.
std::vector<double> pose_matrix(const std::vector<double>& q, const vec3& scale, const vec3& pos)
{
    // Negating the vector part turns the rotation the other way: the 90 degrees about z that gave
    // a first row of 0, 1, 0 now gives 0, -1, 0. Matrix keys need this to show the same pose as
    // rotation keys.
    const auto r = rotation_of(q[0], -q[1], -q[2], -q[3]);
    std::vector<double> m(16, 0.0);
    // Multiplying a whole row by one factor scales before the rotation, as vectors are rows here.
    // The fourth column keeps its zeros from the fill above.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m[static_cast<size_t>(row * 4 + col)] = r[static_cast<size_t>(row * 3 + col)] * scale[static_cast<size_t>(row)];
    m[12] = pos[0];
    m[13] = pos[1];
    m[14] = pos[2];
    m[15] = 1;
    return m;
}

// One moment of a frame's motion. anim_sample() splits it into separate rotation, scale and
// position tracks or folds it into one matrix key.
struct pose_key {
    int64_t time;
    std::vector<double> rotation;  // w, x, y, z
    vec3 scale;
    vec3 position;
};

// Builds the same scene with either separate tracks or matrix keys, so that the two can be
// compared. The arm uses all tracks; the hand has just a rotation track in the first form.
xsample anim_sample(bool matrix_keys)
{
    const double h = std::sqrt(0.5);
    // Rotations use half angles. The middle key is 45 degrees about x (cosine and sine of 22.5
    // degrees) and the last is 90 degrees, where both parts equal h.
    const std::vector<pose_key> arm = {
        {0, {1, 0, 0, 0}, {1, 1, 1}, {0, 1, 0}},
        {2400, {0.9238795, 0.3826834, 0, 0}, {1.5, 1, 1}, {0, 1.5, 0}},
        {4800, {h, h, 0, 0}, {2, 2, 2}, {1, 2, 0}},
    };
    // The position repeats the offset of the Hand frame below. A matrix key replaces the whole
    // frame transform, so without it the hand would drop to the arm's origin in the matrix form.
    const std::vector<pose_key> hand = {
        {0, {1, 0, 0, 0}, {1, 1, 1}, {0, 2, 0}},
        {3200, {h, 0, 0, h}, {1, 1, 1}, {0, 2, 0}},
    };
    xobject root = frame("Root", translation(0, 0, 0));
    xobject armf = frame("Arm", translation(0, 1, 0));
    xobject handf = frame("Hand", translation(0, 2, 0));
    armf.children.push_back(mesh_object("ArmBox", [] {
        mesh_parts p = box({0, 0.5, 0}, {0.2, 0.5, 0.2});
        p.face_materials = {0};
        p.materials = {material("Grey", {0.6, 0.6, 0.6, 1}, "")};
        return p;
    }()));
    // Adding a child copies it, so a frame has to be complete before it goes into its parent: the
    // hand into the arm first, then the arm into the root.
    armf.children.push_back(handf);
    root.children.push_back(armf);

    auto animation = [&](const std::string& name, const std::string& target, const std::vector<pose_key>& keys,
                         bool all_tracks) {
        xobject a;
        a.type = "Animation";
        a.name = name;
        // The animation finds its frame by this name, which must be spelled as in the frame tree
        // above.
        a.children.push_back(xobject::ref(target));
        std::vector<std::pair<int64_t, std::vector<double>>> rot, scale, pos, mat;
        // All four tracks are filled from the keys, and the choice of which to write comes
        // afterwards.
        for (const pose_key& k : keys) {
            rot.push_back({k.time, k.rotation});
            scale.push_back({k.time, {k.scale[0], k.scale[1], k.scale[2]}});
            pos.push_back({k.time, {k.position[0], k.position[1], k.position[2]}});
            mat.push_back({k.time, pose_matrix(k.rotation, k.scale, k.position)});
        }
        if (matrix_keys) {
            a.children.push_back(animation_key(4, mat));
        } else {
            a.children.push_back(animation_key(0, rot));
            if (all_tracks) {
                a.children.push_back(animation_key(1, scale));
                a.children.push_back(animation_key(2, pos));
                // Type 3 is read by some as a matrix key: it holds one.
                a.children.push_back(animation_key(3, {{0, pose_matrix({1, 0, 0, 0}, {1, 1, 1}, {0, 1, 0})}}));
            }
        }
        return a;
    };
    xobject set;
    set.type = "AnimationSet";
    set.name = "Wave";
    set.children.push_back(animation("ArmAnim", "Arm", arm, true));
    xobject options;
    options.type = "AnimationOptions";
    options.members = {xvalue::integer(1), xvalue::integer(0)};
    xobject hand_anim = animation("HandAnim", "Hand", hand, false);
    hand_anim.children.push_back(options);
    set.children.push_back(hand_anim);

    xsample s;
    // The name must end in ".x", as xfile_write_samples() cuts off the last two characters to
    // build the file names.
    s.name = matrix_keys ? "anim_matrix.x" : "anim.x";
    s.doc.templates = xfile_standard_templates();
    s.doc.objects = {root, set};
    return s;
}

// The numbers are the most weights on a vertex, the most bones touching a face, and the bone
// count. They are not worked out from the weights, so a caller that changes the skin must change
// them too.
xobject skin_header(int per_vertex, int per_face, int bones)
{
    xobject h;
    h.type = "XSkinMeshHeader";
    h.members = {xvalue::integer(per_vertex), xvalue::integer(per_face), xvalue::integer(bones)};
    return h;
}

// The format stores all vertex indices first and then all weights, so the pairs are split into two
// arrays of equal length under one count. The offset matrix takes a mesh point into the bone's own
// space at rest.
xobject skin_weights(const std::string& bone, const std::vector<std::pair<int64_t, double>>& weights,
                     const std::array<double, 16>& offset)
{
    xobject w;
    w.type = "SkinWeights";
    std::vector<int64_t> idx;
    std::vector<double> wt;
    for (const auto& [i, v] : weights) {
        idx.push_back(i);
        wt.push_back(v);
    }
    w.members = {xvalue::text(bone), xvalue::integer(static_cast<int64_t>(weights.size())), xvalue::integers(idx),
                 xvalue::reals(wt), matrix_value(offset)};
    return w;
}

// A square column of `rings` rings of four corners, one unit apart upward,
// its sides made of quads.
mesh_parts column(int rings, double half)
{
    mesh_parts p;
    const double corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int r = 0; r < rings; ++r)
        for (const auto& c : corners) {
            p.positions.push_back({c[0] * half, static_cast<double>(r), c[1] * half});
            // A corner direction such as (1, 0, 1) has length sqrt(2); dividing by it gives a unit
            // normal.
            const double len = std::sqrt(2.0);
            p.normals.push_back({c[0] / len, 0, c[1] / len});
            // The height is divided by rings - 1, so a column needs at least two rings.
            p.uvs.push_back({(c[0] + 1) / 2, static_cast<double>(r) / (rings - 1)});
        }
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < 4; ++s) {
            // a and b are neighbouring corners of a ring, and adding 4 gives the same corner one
            // ring up. The modulo closes the column: the fourth side of the first ring joins
            // corner 3 to corner 0 as {3, 7, 4, 0}. Top and bottom stay open.
            const int64_t a = r * 4 + s, b = r * 4 + (s + 1) % 4;
            p.faces.push_back({a, a + 4, b + 4, b});
        }
    p.face_materials = {0};
    p.materials = {material("Skin", {0.9, 0.7, 0.5, 1}, "")};
    return p;
}

xsample skinned_sample()
{
    xobject root = frame("SkinRoot", translation(0, 0, 0));
    xobject b0 = frame("Bone0", translation(0, 0, 0));
    xobject b1 = frame("Bone1", translation(0, 1, 0));
    xobject b2 = frame("Bone2", translation(0, 1, 0));
    // The innermost bone goes in first, since the parent receives a copy.
    b1.children.push_back(b2);
    b0.children.push_back(b1);

    mesh_parts p = column(4, 0.25);
    xobject mesh = mesh_object("Column", p);
    // Ring 0 follows Bone0, ring 1 Bone0 and Bone1, ring 2 all three bones,
    // ring 3 Bone2.
    std::vector<std::pair<int64_t, double>> w0, w1, w2;
    // Vertex r * 4 + c is corner c of ring r. The weights of a vertex add up to 1: on ring 2 they
    // are 0.2, 0.4 and 0.4.
    for (int64_t c = 0; c < 4; ++c) {
        w0.push_back({c, 1.0});
        w0.push_back({4 + c, 0.5});
        w1.push_back({4 + c, 0.5});
        w0.push_back({8 + c, 0.2});
        w1.push_back({8 + c, 0.4});
        w2.push_back({8 + c, 0.4});
        w2.push_back({12 + c, 1.0});
    }
    mesh.children.push_back(skin_header(3, 3, 3));
    mesh.children.push_back(skin_weights("Bone0", w0, translation(0, 0, 0)));
    mesh.children.push_back(skin_weights("Bone1", w1, translation(0, -1, 0)));
    // The offset undoes the bone's place at rest. Bone2 sits one unit above Bone1, which sits one
    // above Bone0, so it rests at height 2 and gets -2.
    mesh.children.push_back(skin_weights("Bone2", w2, translation(0, -2, 0)));
    root.children.push_back(mesh);
    root.children.push_back(b0);

    // Half of 45 degrees. Both bones turn by 45 degrees about z, and as Bone2 hangs from Bone1 it
    // ends up turned by 90 in all.
    const double s = std::sin(M_PI / 8), c = std::cos(M_PI / 8);
    xobject set;
    set.type = "AnimationSet";
    set.name = "Bend";
    for (const char* bone : {"Bone1", "Bone2"}) {
        xobject a;
        a.type = "Animation";
        a.children.push_back(xobject::ref(bone));
        a.children.push_back(animation_key(0, {{0, {1, 0, 0, 0}}, {1600, {c, 0, 0, s}}}));
        set.children.push_back(a);
    }
    xsample out;
    out.name = "skinned.x";
    out.doc.templates = xfile_standard_templates();
    out.doc.objects = {root, set};
    return out;
}

// A strip of `bones` quads up a chain of `bones` frames, ring k following
// bone min(k, bones - 1).
xsample chain_sample(int bones)
{
    mesh_parts p;
    // One ring more than there are bones, two points on each, so ring r holds points 2r and 2r +
    // 1. No texture coordinates are given, so the mesh has no such block.
    for (int r = 0; r <= bones; ++r) {
        p.positions.push_back({-0.5, static_cast<double>(r), 0});
        p.positions.push_back({0.5, static_cast<double>(r), 0});
        p.normals.push_back({0, 0, -1});
        p.normals.push_back({0, 0, -1});
    }
    // Up the left side and down the right: the first quad is {0, 2, 3, 1}.
    for (int64_t q = 0; q < bones; ++q)
        p.faces.push_back({2 * q, 2 * q + 2, 2 * q + 3, 2 * q + 1});
    p.face_materials = {0};
    p.materials = {material("Strip", {0.3, 0.6, 0.9, 1}, "")};
    xobject mesh = mesh_object("Strip", p);
    // A point follows a single bone, but a quad spans two rings and so up to two bones.
    mesh.children.push_back(skin_header(1, 2, bones));
    char name[16];
    for (int b = 0; b < bones; ++b) {
        std::vector<std::pair<int64_t, double>> w = {{2 * b, 1.0}, {2 * b + 1, 1.0}};
        // The top ring has no bone of its own and goes to the last one, or its points would have
        // no weight. With 40 bones, B39 takes points 78 to 81.
        if (b == bones - 1) {
            w.push_back({2 * bones, 1.0});
            w.push_back({2 * bones + 1, 1.0});
        }
        // The frames below are named with the same pattern; the skin refers to its bones by this
        // text, so the two must stay alike.
        std::snprintf(name, sizeof name, "B%02d", b);
        mesh.children.push_back(skin_weights(name, w, translation(0, -b, 0)));
    }
    xobject root = frame("ChainRoot", translation(0, 0, 0));
    root.children.push_back(mesh);
    // The chain, innermost first.
    xobject chain;
    // Built from the tip down, because each frame takes a finished copy of the rest of the chain.
    // The first round has nothing to hold yet, and the lowest bone sits at the root's origin while
    // the others are one unit above their parent.
    for (int b = bones - 1; b >= 0; --b) {
        std::snprintf(name, sizeof name, "B%02d", b);
        xobject f = frame(name, translation(0, b == 0 ? 0 : 1, 0));
        if (b != bones - 1)
            f.children.push_back(chain);
        chain = f;
    }
    root.children.push_back(chain);
    xsample out;
    out.name = "bones" + std::to_string(bones) + ".x";
    out.doc.templates = xfile_standard_templates();
    out.doc.objects = {root};
    return out;
}

}  // namespace

// A round column, bones units high, with one bone per unit and weights blended between neighbours.
// It needs at least two rings, as heights are divided by rings - 1, and at least one side and one
// bone.
xsample xfile_skinned_column(int sides, int rings, int bones)
{
    mesh_parts p;
    const double pi = 3.14159265358979;
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < sides; ++k) {
            const double a = 2 * pi * k / sides;
            const double y = static_cast<double>(bones) * r / (rings - 1);
            p.positions.push_back({0.3 * std::cos(a), y, 0.3 * std::sin(a)});
            p.normals.push_back({std::cos(a), 0, std::sin(a)});
            p.uvs.push_back({static_cast<double>(k) / sides, static_cast<double>(r) / (rings - 1)});
        }
    for (int r = 0; r + 1 < rings; ++r)
        for (int k = 0; k < sides; ++k) {
            // The modulo joins the last side of a ring back to its first point, so no seam
            // vertices are added.
            const int64_t a = r * sides + k, b = r * sides + (k + 1) % sides;
            p.faces.push_back({a, a + sides, b + sides, b});
        }
    p.face_materials = {0};
    p.materials = {material("Skin", {0.9, 0.7, 0.5, 1}, "")};
    xobject mesh = mesh_object("Column", p);
    // Ring r lies between bone floor(t) and the next, t = r / (rings - 1) * bones.
    std::vector<std::vector<std::pair<int64_t, double>>> weights(static_cast<size_t>(bones));
    for (int r = 0; r < rings; ++r) {
        const double t = static_cast<double>(bones) * r / (rings - 1);
        // With 4 bones and 9 rings, ring 3 has t = 1.5, so b is 1 and f is 0.5: its points are
        // shared equally by C01 and C02.
        int b = static_cast<int>(t);
        double f = t - b;
        // From the origin of the last bone upward there is no next bone to blend with, so that
        // bone takes all the weight. This also keeps the top ring, where t equals the bone count,
        // within the array.
        if (b >= bones - 1) {
            b = bones - 1;
            f = 0;
        }
        for (int k = 0; k < sides; ++k) {
            const int64_t v = r * sides + k;
            weights[static_cast<size_t>(b)].push_back({v, 1 - f});
            // A ring level with a bone's origin gets one weight and no zero entry. When f is above
            // 0, b is below the last bone, so b + 1 exists.
            if (f > 0)
                weights[static_cast<size_t>(b + 1)].push_back({v, f});
        }
    }
    mesh.children.push_back(skin_header(2, 2, bones));
    char name[16];
    for (int b = 0; b < bones; ++b) {
        std::snprintf(name, sizeof name, "C%02d", b);
        mesh.children.push_back(skin_weights(name, weights[static_cast<size_t>(b)], translation(0, -b, 0)));
    }
    xobject root = frame("ColumnRoot", translation(0, 0, 0));
    root.children.push_back(mesh);
    xobject chain;
    for (int b = bones - 1; b >= 0; --b) {
        std::snprintf(name, sizeof name, "C%02d", b);
        xobject f = frame(name, translation(0, b == 0 ? 0 : 1, 0));
        if (b != bones - 1)
            f.children.push_back(chain);
        chain = f;
    }
    root.children.push_back(chain);
    // Every bone past the first bends a little about z over 1600.
    xobject set;
    set.type = "AnimationSet";
    set.name = "Sway";
    // A quaternion holds half the angle, so this is 2 degrees. The turns add up along the chain:
    // with 10 bones the last is turned 36 degrees from the first.
    const double half = pi / 90;  // 4 degrees a bone
    for (int b = 1; b < bones; ++b) {
        std::snprintf(name, sizeof name, "C%02d", b);
        xobject a;
        a.type = "Animation";
        a.children.push_back(xobject::ref(name));
        a.children.push_back(animation_key(0, {{0, {1, 0, 0, 0}}, {1600, {std::cos(half), 0, 0, std::sin(half)}}}));
        set.children.push_back(a);
    }
    xsample out;
    out.name = "column.x";
    out.doc.templates = xfile_standard_templates();
    out.doc.objects = {root, set};
    return out;
}

// Builds the fixed set of models, from a plain cube to long bone chains. The functions above make
// them from constants, so repeated calls give the same documents.
std::vector<xsample> xfile_samples()
{
    std::vector<xsample> out;

    xsample cube;
    cube.name = "cube.x";
    cube.doc.templates = xfile_standard_templates();
    {
        xobject header;
        header.type = "Header";
        header.members = {xvalue::integer(1), xvalue::integer(0), xvalue::integer(1)};
        xobject root = frame("Scene_Root", translation(0, 0, 0));
        // Despite its name this holds no rotation, just a lift of half a unit.
        std::array<double, 16> turn = translation(0, 0.5, 0);
        xobject body = frame("Body", turn);
        mesh_parts p = box({0, 0, 0}, {1, 1, 1});
        // By the face order of box(), the sides +z, -z and +x get the checker and -x, +y and -y
        // the red.
        p.face_materials = {0, 0, 0, 1, 1, 1};
        // The folder in this path is not created by the code here; just the last part matches the
        // checker.png that xfile_write_samples() puts beside the models.
        p.materials = {material("Checker", {0.5, 0.5, 0.5, 1}, "C:\\data\\tex\\checker.png"),
                       material("Red", {0.8, 0.1, 0.1, 1}, "")};
        body.children.push_back(mesh_object("CubeMesh", p));
        root.children.push_back(body);
        cube.doc.objects = {header, root};
    }
    out.push_back(cube);

    xsample only;
    only.name = "mesh_only.x";
    only.doc.templates = xfile_standard_templates();
    {
        // The smallest case: an unnamed mesh at the top level with no frame, normals, texture
        // coordinates or materials.
        mesh_parts p;
        p.positions = {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0}};
        p.faces = {{0, 1, 2}, {0, 2, 3}};
        only.doc.objects = {mesh_object("", p)};
    }
    out.push_back(only);

    out.push_back(anim_sample(false));
    out.push_back(anim_sample(true));
    out.push_back(skinned_sample());
    out.push_back(chain_sample(40));
    out.push_back(chain_sample(49));
    return out;
}

bool xfile_checker_png(const std::string& path, std::string& error)
{
    image_rgba img;
    img.w = 2;
    img.h = 2;
    // Four opaque pixels of four bytes, row by row: white and dark grey, then dark grey and white.
    img.rgba = {255, 255, 255, 255, 40, 40, 40, 255, 40, 40, 40, 255, 255, 255, 255, 255};
    return png_write(path, img, error);
}

// Keeps the 16-byte header with its format changed to "tzip" or "bzip", adds the full plain size,
// then packs the rest in blocks. A block is its plain size, its stored size, the letters CK and a
// raw deflate stream. The output is usable only when this returns true.
bool xfile_compress(const bytes_t& plain, bytes_t& out, std::string& error, uint32_t block)
{
    out.clear();
    // The size test comes first, so a short input is not read past its end; it is then turned away
    // just below.
    const bool text = plain.size() >= 16 && std::memcmp(plain.data() + 8, "txt ", 4) == 0;
    if (plain.size() < 16 || std::memcmp(plain.data(), "xof ", 4) != 0 ||
        (!text && std::memcmp(plain.data() + 8, "bin ", 4) != 0)) {
        error = "not a plain X file";
        return false;
    }
    // A block may not exceed the 32 KB window of deflate, which must also hold the previous block
    // as dictionary. The total has to fit the 32-bit size field.
    if (block == 0 || block > 32768 || plain.size() > 0xFFFFFFFFu) {
        error = "block size outside 1..32768, or a file over 4 GB";
        return false;
    }
    put_bytes(out, plain.data(), 8);
    put_bytes(out, text ? "tzip" : "bzip", 4);
    put_bytes(out, plain.data() + 12, 4);
    // This counts the 16 header bytes too, although they are not packed.
    put_u32(out, uint32_t(plain.size()));
    z_stream z{};
    // The negative window size asks for raw deflate with no zlib header or checksum, with the full
    // 32 KB window.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        error = "the deflater cannot start";
        return false;
    }
    bool ok = true;
    // Packing starts behind the header. The step sets previous to the block just done before
    // moving on. A file of 16 bytes gives no blocks at all.
    for (size_t at = 16, previous = 16; at < plain.size() && ok; previous = at, at += block) {
        const uint32_t n = uint32_t(std::min<size_t>(block, plain.size() - at));
        // Each block is a complete deflate stream of its own, and the reset also sets total_out
        // back to zero for the sizes below. It must come before the dictionary, which it would
        // otherwise wipe.
        deflateReset(&z);
        // The plain bytes of the block before serve as dictionary, so matches can reach back into
        // them. A reader therefore has to unpack the blocks in order and keep the last one.
        if (at > 16)
            deflateSetDictionary(&z, plain.data() + previous, uInt(at - previous));
        // deflateBound() gives the worst case, so a single deflate() call can finish the block.
        bytes_t packed(deflateBound(&z, n) + 16);
        z.next_in = const_cast<Bytef*>(plain.data() + at);
        z.avail_in = n;
        z.next_out = packed.data();
        z.avail_out = uInt(packed.size());
        // Z_STREAM_END means that all input went in and the stream is closed. The stored size
        // includes the two letters CK and has to fit 16 bits.
        ok = deflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out + 2 <= 0xFFFF;
        if (!ok)
            break;
        put_u16(out, uint16_t(n));
        put_u16(out, uint16_t(z.total_out + 2));
        put_bytes(out, "CK", 2);
        put_bytes(out, packed.data(), z.total_out);
    }
    // A failed block leaves the loop by break and not by return, so the deflater is released on
    // both paths.
    deflateEnd(&z);
    if (!ok)
        error = "a block does not pack";
    return ok;
}

// Writes each sample as text and binary, both plain and packed, then the texture. It stops at the
// first failure; written is added to and not cleared, so it then lists the files that did get out.
bool xfile_write_samples(const std::string& dir, std::vector<std::string>& written, std::string& error)
{
    const auto put = [&](const std::string& name, const bytes_t& bytes) {
        const std::string path = dir + "/" + name;
        if (!tool_write_file(path, bytes)) {
            error = "cannot write " + path;
            return false;
        }
        written.push_back(path);
        return true;
    };
    for (const xsample& s : xfile_samples()) {
        // Without its ".x", "cube.x" yields cube.x, cube_zip.x, cube_bin.x and cube_bin_zip.x.
        const std::string base = s.name.substr(0, s.name.size() - 2);
        for (const auto& [format, name] : {std::pair{xformat::text, base}, std::pair{xformat::binary, base + "_bin"}}) {
            bytes_t bytes, packed;
            // The steps run left to right and stop at the first that fails, which has then set the
            // error. Both forms are in memory before the plain file is written, so a model that
            // does not pack leaves neither.
            if (!xfile_write(s.doc, format, 32, bytes, error) || !xfile_compress(bytes, packed, error) ||
                !put(name + ".x", bytes) || !put(name + "_zip.x", packed))
                return false;
        }
    }
    const std::string png = dir + "/checker.png";
    if (!xfile_checker_png(png, error))
        return false;
    // The image is written by its own function and not through put, so it has to be listed here.
    written.push_back(png);
    return true;
}
