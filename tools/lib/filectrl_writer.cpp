// Data archive and list file writers.
#include "tools/lib/filectrl_writer.h"

#include "app/filectrl.h"

#include <cstring>

// Builds data archives and list files in memory. arc_write checks the items first, turning link
// items into entry data through arc_link_data, then lays out header, data and directory, so a
// refused archive leaves the output untouched. list_write appends as it checks, so after a refusal
// the output still holds the lines before the bad path.
bytes_t arc_link_data(const std::string& name)
{
    bytes_t d(CLS_FILECTRL_LINK_P, 0);
    put_u32(d, 24);
    put_u32(d, 28);
    put_bytes(d, name.data(), name.size());
    put_u8(d, 0);
    return d;
}

static bool plain_name(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<uint8_t>(name[i]);
        // A Shift-JIS lead byte takes its trail byte with it, because a trail may equal a
        // backslash: 0x83 0x5C is one character, not a separator.
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            ++i;
            continue;
        }
        if (c == '/' || c == '\\' || c == ':' || c < 0x20)
            return false;
    }
    return true;
}

bool arc_write(const std::vector<arc_item>& items, bytes_t& out, std::string& error)
{
    std::vector<bytes_t> datas;
    // Counted in 64 bits so the sum cannot wrap before the 4 GB check; the 32-bit offsets below
    // rely on that check. Starts with the header, and each item adds its data and 64 bytes of
    // directory.
    uint64_t total = 64;
    for (const arc_item& it : items) {
        if (it.label.empty() || it.label.size() > CLS_FILECTRL_LABEL_MAX ||
            it.label.find('\0') != std::string::npos) {
            error = "label \"" + it.label + "\" is empty or longer than 38 characters";
            return false;
        }
        if (!it.link.empty() && !plain_name(it.link)) {
            error = "link of " + it.label + " (\"" + it.link + "\") is not a plain file name";
            return false;
        }
        datas.push_back(it.link.empty() ? it.data : arc_link_data(it.link));
        total += datas.back().size() + 64;
    }
    if (total > 0xFFFFFFFFull) {
        error = "archive would be larger than 4 GB";
        return false;
    }
    out.clear();
    cls_filectrl_head head{};
    std::memcpy(head.reserved_00, "TAV DATA ARCHIVE", 16);
    head.count = static_cast<uint32_t>(items.size());
    uint32_t offset = 64;
    for (const bytes_t& d : datas)
        offset += static_cast<uint32_t>(d.size());
    head.dir_offset = offset;
    put_bytes(out, &head, sizeof head);
    for (const bytes_t& d : datas)
        out.insert(out.end(), d.begin(), d.end());
    // Walks the data in the order it was written, with no padding: items of 10 and 5 bytes lie at
    // 64 and 74, and the directory starts at 79.
    uint32_t data_at = 64;
    for (size_t i = 0; i < items.size(); ++i) {
        cls_filectrl_dir e{};
        std::memcpy(e.name, items[i].label.data(), items[i].label.size());
        e.type = items[i].link.empty() ? 0 : CLS_FILECTRL_TYPE_LINK;
        e.attr[0] = items[i].attr[0];
        e.attr[1] = items[i].attr[1];
        e.selector = items[i].selector;
        e.offset = data_at;
        e.size = static_cast<uint32_t>(datas[i].size());
        data_at += e.size;
        put_bytes(out, &e, sizeof e);
    }
    return true;
}

bool list_write(const std::vector<std::string>& archives, std::string& out, std::string& error)
{
    out.clear();
    for (const std::string& a : archives) {
        // The 2 leaves room for the CR-LF, so a whole line stays below CLS_FILECTRL_LINE_MAX.
        if (a.empty() || a.find_first_of(" \t\r\n") != std::string::npos ||
            a.size() >= CLS_FILECTRL_LINE_MAX - 2) {
            error = "archive path \"" + a + "\" is empty, too long or holds a blank";
            return false;
        }
        out += a + "\r\n";
    }
    return true;
}
