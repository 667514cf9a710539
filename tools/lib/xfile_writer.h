// X files written from a tree of data objects, as text or binary (32- or
// 64-bit floats), and the sample models the model tests, the fuzz target and
// engine_shot read (mkxfile --samples).
#pragma once

#include "tools/lib/tool_io.h"

#include <cstdint>
#include <string>
#include <vector>

// A value laid out as its template: a number, a text, a group (the members
// of a nested template) or a list (an array's elements).
struct xvalue {
    enum class kind { integer, real, text, group, list };
    kind k = kind::integer;
    int64_t i = 0;
    double f = 0;
    std::string s;
    std::vector<xvalue> items;

    static xvalue integer(int64_t v);
    static xvalue real(double v);
    static xvalue text(std::string v);
    static xvalue group(std::vector<xvalue> members);
    static xvalue list(std::vector<xvalue> elements);
    static xvalue reals(const std::vector<double>& v);     // a list of reals
    static xvalue integers(const std::vector<int64_t>& v);  // a list of integers
};

// A data object (`type` is its template's name) or, with `reference` set,
// a reference `{ name }` to one.
struct xobject {
    std::string type;
    std::string name;
    bool reference = false;
    std::vector<xvalue> members;
    std::vector<xobject> children;

    static xobject ref(std::string name);
};

struct xdocument {
    // Template declarations as an X text file ("xof 0303txt 0032" and
    // templates), written into the file ahead of the objects; empty: none.
    std::string templates;
    std::vector<xobject> objects;
};

enum class xformat { text, binary };

// False with a reason for a name that is no X identifier, a text holding a
// quote or line break, a float size other than 32 or 64, or a template text
// the binary form cannot carry.
bool xfile_write(const xdocument& doc, xformat format, int float_bits, bytes_t& out, std::string& error);

// The standard and skinning templates (the shim's template texts) joined.
std::string xfile_standard_templates();

// One sample: a file name ("cube.x"; its binary twin is "cube_bin.x") and
// its document.
struct xsample {
    std::string name;
    xdocument doc;
};

// cube (frames and transforms, a 24-vertex cube of six quads with normals,
// texture coordinates and two materials, the first textured by
// "C:\data\tex\checker.png"), mesh_only (a top-level mesh), anim (rotation,
// scale, position and type-3 keys; animations ending at 4800 and 3200),
// anim_matrix (the same poses as matrix keys), skinned (3 bones, a bending
// column, two-key animation), bones40 and bones49 (one mesh skinned to a
// chain of 40 or 49 bones).
std::vector<xsample> xfile_samples();
// A skinned column of `sides` x (`rings` - 1) quads (two triangles each),
// `rings` >= 2, up a chain of `bones` bones one unit apart, each ring
// weighted between its two nearest bones, with a set "Sway" bending every
// bone over 1600. For the frame benchmark.
xsample xfile_skinned_column(int sides, int rings, int bones);
// The 2x2 checker picture the cube's first material names, as PNG bytes.
bool xfile_checker_png(const std::string& path, std::string& error);
// The compressed twin of a plain X file: "tzip" for text, "bzip" for
// binary, the whole file's size, then blocks of at most `block` bytes, each
// a u16 unpacked size, a u16 packed size (signature and data), "CK" and raw
// deflate data packed with the block before it as its dictionary.
bool xfile_compress(const bytes_t& plain, bytes_t& out, std::string& error, uint32_t block = 32768);
// Writes every sample as text (NAME.x) and its binary twin (NAME_bin.x,
// 32-bit floats), each with its compressed twin (NAME_zip.x, NAME_bin_zip.x),
// and the checker picture into `dir`; the written file names go to `written`.
bool xfile_write_samples(const std::string& dir, std::vector<std::string>& written, std::string& error);
