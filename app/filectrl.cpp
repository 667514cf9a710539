// Data archives and resource labels. Owns the 32 list slots, their archive
// records, directories and label tables, and an index from each live label
// name to its one definition.
#include "app/filectrl.h"

#include "app/file_io.h"
#include "app/mem_tag.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <strings.h>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

cls_filectrl_list* cls_filectrl;
int cls_filectrl_selector[4] = {-1, -1, -1, -1};
uint32_t cls_filectrl_load_size;

// Live label name -> (list slot, label index). Every live label has exactly
// one definition, so this answers what a search of the slots in order would.
static std::unordered_map<std::string, std::pair<int, uint32_t>> g_label_index;

// Debug prints show nothing in this system.
static void debug_print(const char*, ...) {}

namespace {

// An open file read by the Win32 calls; closed at the end of the scope.
struct ReadHandle {
    HANDLE h;
    explicit ReadHandle(const char* path)
        : h(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~ReadHandle()
    {
        if (ok())
            CloseHandle(h);
    }
    bool ok() const { return h != INVALID_HANDLE_VALUE; }
    // The file's size, asked of the system once while the file stays open;
    // false for 4 GB or more.
    bool size(uint32_t& out) const
    {
        if (!sized) {
            DWORD high = 0;
            DWORD low = GetFileSize(h, &high);
            if (high != 0 || (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS))
                return false;
            known = low;
            sized = true;
        }
        out = known;
        return true;
    }
    // Exactly count bytes at offset; a short read is a failure. A read that
    // starts where the last one ended does not move the file first.
    bool read_at(uint32_t offset, void* buffer, uint32_t count) const
    {
        if (!placed || at != offset) {
            placed = false;
            if (SetFilePointer(h, static_cast<LONG>(offset), nullptr, FILE_BEGIN) != offset)
                return false;
        }
        DWORD got = 0;
        placed = ReadFile(h, buffer, count, &got, nullptr) && got == count;
        at = offset + count;
        return placed;
    }
    mutable uint32_t known = 0;  // the size, once asked
    mutable bool sized = false;
    mutable uint32_t at = 0;  // where the last whole read ended
    mutable bool placed = false;
};

bool file_opens(const char* path) { return ReadHandle(path).ok(); }

// A link names its outside file by a plain file name of the game folder:
// no folders, no drive, nothing that leaves the folder.
bool link_name_ok(const char* name)
{
    if (!name[0] || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    for (const char* p = name; *p; ++p) {
        auto c = static_cast<uint8_t>(*p);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            if (!p[1])
                return false;
            ++p;  // a trail byte may look like a backslash
            continue;
        }
        if (c == '/' || c == '\\' || c == ':' || c < 0x20)
            return false;
    }
    return true;
}

// The outside file a link entry's data names, or "" (with the reason in
// error) when the data does not hold one.
std::string link_path(const uint8_t* data, uint32_t size, std::string& error)
{
    ByteReader r(data, size, "link entry");
    uint32_t p = 0, q = 0;
    if (!r.seek(CLS_FILECTRL_LINK_P) || !r.u32(p) || !r.seek(p, "link pointer") || !r.u32(q) ||
        !r.seek(q, "link path")) {
        error = r.error();
        return {};
    }
    const void* end = std::memchr(data + q, 0, size - q);
    if (!end) {
        error = "link path has no terminator";
        return {};
    }
    const char* name = reinterpret_cast<const char*>(data + q);
    if (!link_name_ok(name)) {
        error = std::string("link path \"") + name + "\" is not a file name of the game folder";
        return {};
    }
    return game_folder_path(name);
}

const cls_filectrl_dir* entry_of(const cls_filectrl_fileid* id, const cls_filectrl_file** file)
{
    if (!cls_filectrl || !id || id->list < 0 || id->list >= CLS_FILECTRL_LIST_MAX)
        return nullptr;
    const cls_filectrl_list& list = cls_filectrl[id->list];
    if (!list.used || id->label < 0 || static_cast<uint32_t>(id->label) >= list.label_count)
        return nullptr;
    const cls_filectrl_label& label = list.labels[id->label];
    if (label.arc >= list.file_count)
        return nullptr;
    const cls_filectrl_file& f = list.files[label.arc];
    if (!f.used || label.entry >= f.count)
        return nullptr;
    *file = &f;
    return &f.dir[label.entry];
}

// The archives held open while a cls_filectrl_hold lives (none otherwise),
// by path.
std::vector<std::pair<std::string, std::unique_ptr<ReadHandle>>>* g_held = nullptr;

// An entry's data into the caller's buffer (capacity bytes) or a new
// tracked block; null when the archive cannot be opened, the entry does not
// lie inside it, the buffer is too small or the read comes up short.
void* load_entry(const cls_filectrl_file& f, const cls_filectrl_dir& e, void* buffer,
                 uint32_t capacity, const char* tag)
{
    std::unique_ptr<ReadHandle> own;
    const ReadHandle* held = nullptr;
    if (g_held) {
        for (const auto& [path, handle] : *g_held)
            if (path == f.path)
                held = handle.get();
        if (!held) {
            g_held->emplace_back(f.path, std::make_unique<ReadHandle>(f.path));
            held = g_held->back().second.get();
        }
    } else {
        own = std::make_unique<ReadHandle>(f.path);
        held = own.get();
    }
    const ReadHandle& arc = *held;
    if (!arc.ok()) {
        debug_print("open err:%s ", f.path);
        return nullptr;
    }
    uint32_t size = 0;
    if (!arc.size(size) || e.offset > size || e.size > size - e.offset) {
        std::fprintf(stderr, "%s: entry %s of %u bytes at offset %u runs past the end (%u bytes)\n",
                     f.path, field_text(e.name).c_str(), e.size, e.offset, size);
        return nullptr;
    }
    if (buffer && capacity < e.size)
        return nullptr;
    void* dest = buffer ? buffer : mem_tag_alloc(e.size, tag);
    if (!dest || !arc.read_at(e.offset, dest, e.size)) {
        if (!buffer)
            mem_tag_free(dest);
        return nullptr;
    }
    return dest;
}

}  // namespace

cls_filectrl_hold::cls_filectrl_hold()
{
    if (!g_held)
        g_held = new std::vector<std::pair<std::string, std::unique_ptr<ReadHandle>>>;
    else
        outer_ = true;
}

cls_filectrl_hold::~cls_filectrl_hold()
{
    if (outer_)
        return;
    delete g_held;
    g_held = nullptr;
}

void cls_filectrl_init()
{
    if (cls_filectrl) {
        for (int i = 0; i < CLS_FILECTRL_LIST_MAX; ++i) {
            cls_filectrl_list& list = cls_filectrl[i];
            for (int k = 0; k < list.file_count; ++k) {
                mem_tag_free(list.files[k].head);
                mem_tag_free(list.files[k].dir);
            }
            mem_tag_free(list.files);
            mem_tag_free(list.labels);
        }
        mem_tag_free(cls_filectrl);
    }
    g_label_index.clear();
    cls_filectrl = static_cast<cls_filectrl_list*>(
        mem_tag_alloc(sizeof(cls_filectrl_list) * CLS_FILECTRL_LIST_MAX, "cls_filectrl"));
    std::memset(cls_filectrl, 0, sizeof(cls_filectrl_list) * CLS_FILECTRL_LIST_MAX);
    for (int i = 0; i < CLS_FILECTRL_LIST_MAX; ++i)
        cls_filectrl[i].index = i;
}

const char* cls_filectrl_token(const char* text, char* out, size_t out_size)
{
    size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < out_size)
            out[n++] = c;
    };
    while (*text == ' ' || *text == '\t')
        ++text;
    while (*text && *text != ' ' && *text != '\t') {
        auto c = static_cast<uint8_t>(*text);
        if (c >= 0x80) {
            put(*text++);
            if (*text)
                put(*text++);
        } else if (c == '\n') {
            ++text;
        } else if (c == '\r' && text[1] == '\n') {
            text += 2;
        } else {
            put(*text++);
        }
    }
    if (*text == ' ' || *text == '\t')
        ++text;
    if (out_size)
        out[n] = '\0';
    return n ? text : nullptr;
}

namespace {
// Reads an archive's header and checks that its directory lies inside the
// file; the reason when it does not.
std::string arc_head_read(ReadHandle& arc, cls_filectrl_head& head, uint32_t& size)
{
    size = 0;
    if (!arc.size(size) || !arc.read_at(0, &head, sizeof head))
        return "shorter than its 64-byte header";
    // The directory must lie inside the file, and a label holds an entry's
    // index in 16 bits.
    char why[160];
    if (head.count > 0xFFFF) {
        std::snprintf(why, sizeof why, "directory of %u entries has more than 65535", head.count);
        return why;
    }
    if (head.dir_offset > size || head.count > (size - head.dir_offset) / sizeof(cls_filectrl_dir)) {
        std::snprintf(why, sizeof why, "directory of %u entries at offset %u does not fit in %u bytes", head.count,
                      head.dir_offset, size);
        return why;
    }
    return {};
}
}  // namespace

namespace {
// What a file whose header is no archive's is instead, from its first
// bytes (a program, a script, a picture, a sound, text), or empty.
std::string not_archive_kind(ReadHandle& arc, uint32_t size)
{
    uint8_t head[64] = {};
    const uint32_t n = std::min<uint32_t>(size, sizeof head);
    if (n == 0 || !arc.read_at(0, head, n))
        return {};
    const auto starts = [&](const char* magic, size_t len) { return n >= len && std::memcmp(head, magic, len) == 0; };
    if (starts("\x7f" "ELF", 4) || starts("MZ", 2))
        return "a program";
    if (starts("#!", 2))
        return "a script";
    if (starts("\x89PNG", 4) || starts("\xff\xd8\xff", 3) || starts("BM", 2))
        return "a picture";
    if (starts("OggS", 4) || starts("RIFF", 4))
        return "a sound";
    if (starts("PK\x03\x04", 4))
        return "a ZIP file";
    // An archive's header holds its entry count and directory offset, which
    // text does not spell.
    if (std::all_of(head, head + n, [](uint8_t c) { return c == '\t' || c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7f); }))
        return "text";
    return {};
}
}  // namespace

int cls_filectrl_arc_open(cls_filectrl_file* file, const char* path)
{
    ReadHandle arc(path);
    if (!arc.ok())
        return 0;
    cls_filectrl_head head;
    uint32_t size = 0;
    if (const std::string why = arc_head_read(arc, head, size); !why.empty()) {
        std::fprintf(stderr, "%s: %s\n", path, why.c_str());
        return 0;
    }
    auto* h = static_cast<cls_filectrl_head*>(mem_tag_alloc(sizeof head, "CLS_FILECTRL_FILE_loadbuf"));
    uint32_t dir_bytes = head.count * static_cast<uint32_t>(sizeof(cls_filectrl_dir));
    auto* dir = static_cast<cls_filectrl_dir*>(mem_tag_alloc(dir_bytes, "CLS_FILECTRL_FILE_loadbuf"));
    if (!h || !dir || !arc.read_at(head.dir_offset, dir, dir_bytes)) {
        mem_tag_free(h);
        mem_tag_free(dir);
        return 0;
    }
    std::memcpy(h, &head, sizeof head);
    file->head = h;
    file->dir = dir;
    file->count = head.count;
    std::snprintf(file->path, sizeof file->path, "%s", path);
    file->used = 1;
    return 1;
}

std::string cls_filectrl_label_archive(const char* name)
{
    auto it = name ? g_label_index.find(name) : g_label_index.end();
    if (it == g_label_index.end())
        return {};
    const cls_filectrl_list& l = cls_filectrl[it->second.first];
    const uint16_t arc = l.labels[it->second.second].arc;
    return arc < l.file_count ? l.files[arc].path : std::string();
}

// Whether two archive paths name the same file name, whatever their folder
// and letter case (the game's file names are looked up without case).
static bool same_file_name(const std::string& a, const char* b)
{
    const size_t cut = a.find_last_of("\\/");
    const std::string name = cut == std::string::npos ? a : a.substr(cut + 1);
    return strcasecmp(name.c_str(), b) == 0;
}

std::vector<std::string> cls_filectrl_archive_labels(const char* file_name, const char* prefix)
{
    std::vector<std::string> labels;
    const size_t prefix_size = std::strlen(prefix);
    for (int i = 0; cls_filectrl && i < CLS_FILECTRL_LIST_MAX; ++i) {
        const cls_filectrl_list& l = cls_filectrl[i];
        for (uint32_t n = 0; l.used && l.labels && n < l.label_count; ++n) {
            const cls_filectrl_label& label = l.labels[n];
            // A label a newer definition replaced has lost its name.
            if (label.name[0] && std::strncmp(label.name, prefix, prefix_size) == 0 && label.arc < l.file_count &&
                same_file_name(l.files[label.arc].path, file_name))
                labels.push_back(label.name);
        }
    }
    return labels;
}

void cls_filectrl_label_erase(const char* name)
{
    auto it = g_label_index.find(name);
    if (it == g_label_index.end())
        return;
    cls_filectrl[it->second.first].labels[it->second.second].name[0] = '\0';
    g_label_index.erase(it);
}

void cls_filectrl_label_add(int list, const cls_filectrl_file* file, const cls_filectrl_dir* dir,
                            int entry)
{
    if (!cls_filectrl || list < 0 || list >= CLS_FILECTRL_LIST_MAX || !file || !dir)
        return;
    cls_filectrl_list& l = cls_filectrl[list];
    if (!l.labels || l.label_count >= l.entry_total)
        return;
    // A name without its terminator inside the field is longer than any
    // label can be: the entry stays, but no lookup can reach it.
    std::string name = field_text(dir->name);
    bool reachable = name.size() <= CLS_FILECTRL_LABEL_MAX;
    if (reachable)
        cls_filectrl_label_erase(name.c_str());
    cls_filectrl_label& label = l.labels[l.label_count];
    std::memset(&label, 0, sizeof label);
    if (reachable)
        std::memcpy(label.name, name.c_str(), name.size() + 1);
    label.valid = 1;
    label.arc = static_cast<uint16_t>(file->index);
    label.entry = static_cast<uint16_t>(entry);
    label.selector = dir->selector;
    label.attr[0] = dir->attr[0];
    label.attr[1] = dir->attr[1];
    if (reachable && !name.empty())
        g_label_index[name] = {list, l.label_count};
    ++l.label_count;
}

// The lines of a list file, each cut into pieces of at most 1023 bytes as a
// line reader with a 1024-byte buffer would see them.
static bool list_lines(const char* path, std::vector<std::string>& lines)
{
    ReadHandle f(path);
    uint32_t size = 0;
    if (!f.ok() || !f.size(size))
        return false;
    std::string text(size, '\0');
    if (size && !f.read_at(0, text.data(), size))
        return false;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find('\n', i);
        end = (end == std::string::npos) ? text.size() : end + 1;
        if (end - i > CLS_FILECTRL_LINE_MAX - 1)
            end = i + CLS_FILECTRL_LINE_MAX - 1;
        lines.push_back(text.substr(i, end - i));
        i = end;
    }
    return true;
}

std::string cls_filectrl_list_fault(const char* path, const std::vector<cls_filectrl_need>& needed)
{
    std::vector<std::string> lines;
    if (!list_lines(game_folder_path(path).c_str(), lines))
        return std::string(path) + " is missing";
    std::set<std::string> held;
    std::vector<std::string> named;
    char token[CLS_FILECTRL_LINE_MAX];
    for (size_t n = 0; n < lines.size(); ++n) {
        if (!cls_filectrl_token(lines[n].c_str(), token, sizeof token))
            continue;
        // A control byte belongs to no file name: the list itself is damaged.
        for (const char* c = token; *c; ++c)
            if (static_cast<uint8_t>(*c) < 0x20 || *c == 0x7f)
                return std::string(path) + " is damaged (line " + std::to_string(n + 1) + " names no file)";
        ReadHandle arc(game_folder_path(token).c_str());
        if (!arc.ok())
            return std::string(token) + (file_exist(token) ? " cannot be read" : " is missing") + " (line " +
                   std::to_string(n + 1) + " of " + path + ")";
        named.push_back(token);
        cls_filectrl_head head;
        uint32_t size = 0;
        if (const std::string why = arc_head_read(arc, head, size); !why.empty()) {
            if (const std::string kind = not_archive_kind(arc, size); !kind.empty())
                return std::string(token) + " is not a data archive but " + kind + " (line " + std::to_string(n + 1) +
                       " of " + path + ")";
            return std::string(token) + " is damaged (" + why + ")";
        }
        // Every entry's data must lie inside the file, as a load asks later.
        std::vector<cls_filectrl_dir> dir(head.count);
        const uint32_t dir_bytes = head.count * static_cast<uint32_t>(sizeof(cls_filectrl_dir));
        if (dir_bytes && !arc.read_at(head.dir_offset, dir.data(), dir_bytes))
            return std::string(token) + " is damaged (its directory cannot be read)";
        for (const cls_filectrl_dir& e : dir) {
            if (e.offset > size || e.size > size - e.offset) {
                char why[200];
                std::snprintf(why, sizeof why, "entry %s of %u bytes at offset %u runs past the end (%u bytes)",
                              field_text(e.name).c_str(), e.size, e.offset, size);
                return std::string(token) + " is damaged (" + why + ")";
            }
            held.insert(field_text(e.name));
        }
    }
    // The first label missing, with the archive that should hold it and how
    // many more of that archive's labels are missing with it.
    const cls_filectrl_need* first = nullptr;
    int more = 0;
    for (const cls_filectrl_need& need : needed) {
        if (held.count(need.label))
            continue;
        bool asked = need.always;
        for (const std::string& n : named)
            asked = asked || same_file_name(n, need.archive);
        if (!asked)
            continue;
        if (!first)
            first = &need;
        else if (std::strcmp(first->archive, need.archive) == 0)
            ++more;
    }
    if (!first)
        return {};
    std::string why = first->label + " is in none of the archives " + path + " names; " + first->archive +
                      " should hold it";
    if (more)
        why += " (and " + std::to_string(more) + " more of its labels)";
    return why;
}

bool cls_filectrl_list_names(const char* path, std::vector<std::string>& names)
{
    std::vector<std::string> lines;
    if (!list_lines(game_folder_path(path).c_str(), lines))
        return false;
    char token[CLS_FILECTRL_LINE_MAX];
    for (const std::string& line : lines)
        if (cls_filectrl_token(line.c_str(), token, sizeof token)) {
            const char* cut = std::strrchr(token, '/');
            if (const char* back = std::strrchr(token, '\\'); back && (!cut || back > cut))
                cut = back;
            names.push_back(cut ? cut + 1 : token);
        }
    return true;
}

int cls_filectrl_list_open(const char* path)
{
    if (!cls_filectrl)
        cls_filectrl_init();
    int slot = -1;
    for (int i = 0; i < CLS_FILECTRL_LIST_MAX && slot < 0; ++i)
        if (!cls_filectrl[i].used)
            slot = i;
    if (slot < 0)
        return -1;
    cls_filectrl_list& list = cls_filectrl[slot];
    list.used = 1;
    std::vector<std::string> lines;
    if (!list_lines(path, lines))
        return -1;

    // The archives that open, in list order.
    std::vector<std::string> paths;
    char token[CLS_FILECTRL_LINE_MAX];
    for (const std::string& line : lines) {
        if (!cls_filectrl_token(line.c_str(), token, sizeof token))
            continue;
        std::printf("<<%s>>\n", token);
        if (paths.size() >= 0xFFFF) {
            std::fprintf(stderr, "%s: more than 65535 archives; the rest are skipped\n", path);
            break;
        }
        if (file_opens(token)) {
            std::printf("ok :%s\n", token);
            paths.push_back(token);
        } else {
            std::printf("err:%s\n", token);
        }
    }
    list.files = static_cast<cls_filectrl_file*>(
        mem_tag_alloc(static_cast<uint32_t>(sizeof(cls_filectrl_file) * (paths.size() + 1)),
                      "CLS_FILECTRL_FILE_filemax"));
    std::memset(list.files, 0, sizeof(cls_filectrl_file) * (paths.size() + 1));
    uint64_t total = 0;
    for (const std::string& p : paths) {
        cls_filectrl_file& f = list.files[list.file_count];
        f.index = list.file_count;
        debug_print("init:%s", p.c_str());
        if (cls_filectrl_arc_open(&f, p.c_str()))
            total += f.count;
        // An archive that fails keeps its record, unused and without entries.
        ++list.file_count;
    }
    if (total > 0xFFFFFFFFu / sizeof(cls_filectrl_label)) {
        std::fprintf(stderr, "%s: %llu directory entries are too many\n", path,
                     static_cast<unsigned long long>(total));
        total = 0;
    }
    list.entry_total = static_cast<uint32_t>(total);
    list.labels = static_cast<cls_filectrl_label*>(mem_tag_alloc(
        static_cast<uint32_t>(sizeof(cls_filectrl_label) * (total ? total : 1)), "CLS_FILECTRL_LABEL"));
    list.label_count = 0;
    for (int a = 0; a < list.file_count && total; ++a) {
        const cls_filectrl_file& f = list.files[a];
        for (uint32_t e = 0; f.used && e < f.count; ++e)
            cls_filectrl_label_add(slot, &f, &f.dir[e], static_cast<int>(e));
    }
    return slot;
}

int cls_filectrl_label_find(const char* name, cls_filectrl_fileid* out)
{
    std::memset(out, 0, sizeof *out);
    if (!name || std::strlen(name) > CLS_FILECTRL_LABEL_MAX) {
        debug_print("%s のラベルが長すぎます。MAX=%d", name, CLS_FILECTRL_LABEL_MAX);
        return 0;
    }
    if (!cls_filectrl || !name[0])
        return 0;
    auto it = g_label_index.find(name);
    if (it == g_label_index.end())
        return 0;
    const cls_filectrl_label& label = cls_filectrl[it->second.first].labels[it->second.second];
    out->list = it->second.first;
    out->label = static_cast<int>(it->second.second);
    out->ref = 0;
    out->arc = label.arc;
    out->attr = label.attr[0];
    std::memcpy(out->name, label.name, sizeof out->name);
    return 1;
}

int cls_filectrl_label_get(const char* name, cls_filectrl_fileid* out)
{
    for (int& s : cls_filectrl_selector)
        s = -1;
    cls_filectrl_fileid scratch;
    if (cls_filectrl_label_find(name, out ? out : &scratch))
        return 1;
    debug_print("ファイル_DATA:%s のラベルが見つかりません。", name);
    return 0;
}

int cls_filectrl_label_exist(const char* name)
{
    cls_filectrl_fileid scratch;
    return cls_filectrl_label_find(name, &scratch);
}

// The outside file of a link entry, or "" when the entry cannot be read.
static std::string entry_link(const cls_filectrl_file& f, const cls_filectrl_dir& e)
{
    auto* data = static_cast<uint8_t*>(load_entry(f, e, nullptr, 0, "cls_filectrl_link"));
    if (!data)
        return {};
    std::string error;
    std::string path = link_path(data, e.size, error);
    mem_tag_free(data);
    if (path.empty())
        std::fprintf(stderr, "%s: %s: %s\n", f.path, field_text(e.name).c_str(), error.c_str());
    return path;
}

uint32_t cls_filectrl_file_size(const cls_filectrl_fileid* id)
{
    const cls_filectrl_file* f = nullptr;
    const cls_filectrl_dir* e = entry_of(id, &f);
    if (!e)
        return 0;
    if (e->type != CLS_FILECTRL_TYPE_LINK)
        return e->size;
    std::string path = entry_link(*f, *e);
    if (path.empty())
        return 0;
    ReadHandle outside(path.c_str());
    uint32_t size = 0;
    return outside.ok() && outside.size(size) ? size : 0;
}

void* cls_filectrl_fileload_fileid(const cls_filectrl_fileid* id, void* buffer)
{
    return cls_filectrl_fileload_fileid(id, buffer, buffer ? cls_filectrl_file_size(id) : 0);
}

void* cls_filectrl_fileload_fileid(const cls_filectrl_fileid* id, void* buffer, uint32_t capacity)
{
    const cls_filectrl_file* f = nullptr;
    const cls_filectrl_dir* e = entry_of(id, &f);
    if (!e)
        return nullptr;
    if (e->type != CLS_FILECTRL_TYPE_LINK) {
        void* dest = load_entry(*f, *e, buffer, capacity, id->name);
        if (!dest)
            return nullptr;
        cls_filectrl_load_size = e->size;
        return dest;
    }
    // A link entry: the link data goes to a block of its own, never into the
    // caller's buffer, which only receives the outside file.
    std::string path = entry_link(*f, *e);
    if (path.empty())
        return nullptr;
    ReadHandle outside(path.c_str());
    uint32_t size = 0;
    if (!outside.ok() || !outside.size(size) || (buffer && capacity < size))
        return nullptr;
    void* dest = buffer ? buffer : mem_tag_alloc(size, "cls_filectrl_fileload_fileid_n");
    if (!dest || !outside.read_at(0, dest, size)) {
        if (!buffer)
            mem_tag_free(dest);
        return nullptr;
    }
    cls_filectrl_load_size = size;
    return dest;
}

void* cls_filectrl_load(const char* name)
{
    cls_filectrl_fileid id;
    if (!cls_filectrl_label_get(name, &id))
        return nullptr;
    return cls_filectrl_fileload_fileid(&id, nullptr);
}
