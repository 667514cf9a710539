// A small JSON reader and writer for the command-line tools: values are
// null, booleans, numbers, strings (UTF-8), arrays and objects (keys kept in
// order). The reader refuses malformed text with a message and a position
// and nests at most 64 levels deep.
#pragma once

#include <string>
#include <vector>

struct json_member;

struct json_value {
    enum kind_t { NUL, BOOL, NUMBER, STRING, ARRAY, OBJECT };
    kind_t kind = NUL;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<json_value> items;
    std::vector<json_member> members;  // an object's, in their order

    // The member of an object with that key, or null.
    const json_value* get(const char* key) const;
    bool is_number() const { return kind == NUMBER; }
    bool is_string() const { return kind == STRING; }
    bool is_array() const { return kind == ARRAY; }
    bool is_object() const { return kind == OBJECT; }
};

// (A struct of its own rather than a pair: a pair of the still incomplete
// json_value cannot be named inside it with every standard library.)
struct json_member {
    std::string key;
    json_value value;
};

// Parses one JSON text (surrounding white space allowed); false with a
// message on malformed input.
bool json_parse(const std::string& text, json_value& out, std::string& error);
// Appends a quoted, escaped JSON string.
void json_put_string(std::string& out, const std::string& utf8);
// Serialises a value compactly.
void json_write(std::string& out, const json_value& v);
