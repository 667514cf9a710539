// The master parameter file: checking the image, keeping it, and the row
// accessors that every other part reads through.
#include "flow/para2.h"

#include <cstring>

#include <vector>

#include "app/filectrl.h"
#include "app/mem_tag.h"
#include "platform/log.h"

namespace {

para2_tables g_para2;
void* g_para2_block = nullptr;

// All-zero rows answered for an id outside a table.
const para2_chr k_chr_zero{};
const para2_waza k_waza_zero{};
const para2_item k_item_zero{};

bool table_check(ByteReader& r, const char* what, uint32_t count, uint32_t offset, size_t row_size)
{
    if (count == 0)
        return r.fail(std::string(what) + " table has no rows (row 0 must exist)");
    if (offset % 4 != 0)
        return r.fail(std::string(what) + " table offset " + std::to_string(offset) +
                      " is not on a 4-byte boundary");
    const uint64_t bytes = static_cast<uint64_t>(count) * row_size;
    if (offset < sizeof(para2_head) || !r.has(offset, 0) || bytes > r.size() - offset)
        return r.fail(std::string(what) + " table of " + std::to_string(count) + " rows of " +
                      std::to_string(row_size) + " bytes at offset " + std::to_string(offset) +
                      " does not fit in " + std::to_string(r.size()) + " bytes");
    return true;
}

}  // namespace

bool para2_parse(const uint8_t* data, size_t size, para2_tables& out, std::string& err,
                 const char* name)
{
    ByteReader r(data, size, name ? name : "");
    para2_head head{};
    if (!r.record(head, "header")) {
        err = r.error();
        return false;
    }
    if (reinterpret_cast<uintptr_t>(data) % 4 != 0) {
        r.fail("image is not on a 4-byte boundary");
        err = r.error();
        return false;
    }
    if (!table_check(r, "character", head.chr_cnt, head.chr_ofs, sizeof(para2_chr)) ||
        !table_check(r, "skill", head.waza_cnt, head.waza_ofs, sizeof(para2_waza)) ||
        !table_check(r, "item", head.item_cnt, head.item_ofs, sizeof(para2_item))) {
        err = r.error();
        return false;
    }
    out.base = data;
    out.size = size;
    out.chr = reinterpret_cast<const para2_chr*>(data + head.chr_ofs);
    out.chr_cnt = head.chr_cnt;
    out.waza = reinterpret_cast<const para2_waza*>(data + head.waza_ofs);
    out.waza_cnt = head.waza_cnt;
    out.item = reinterpret_cast<const para2_item*>(data + head.item_ofs);
    out.item_cnt = head.item_cnt;
    return true;
}

bool para2_load_buffer(const void* data, size_t size, std::string& err)
{
    if (size > UINT32_MAX) {
        err = std::string(PARA2_LABEL) + ": " + std::to_string(size) + " bytes is too large";
        return false;
    }
    void* block = mem_tag_alloc(static_cast<uint32_t>(size ? size : 1), PARA2_LABEL);
    if (!block) {
        err = std::string(PARA2_LABEL) + ": out of memory for " + std::to_string(size) + " bytes";
        return false;
    }
    if (size)
        std::memcpy(block, data, size);
    para2_tables tables;
    if (!para2_parse(static_cast<const uint8_t*>(block), size, tables, err)) {
        mem_tag_free(block);
        return false;
    }
    para2_unload();
    g_para2_block = block;
    g_para2 = tables;
    return true;
}

void para2_unload()
{
    if (g_para2_block)
        mem_tag_free(g_para2_block);
    g_para2_block = nullptr;
    g_para2 = para2_tables{};
}

const para2_tables& para2_get() { return g_para2; }

const para2_chr& para2_chr_get(int chr_id)
{
    if (chr_id < 0 || static_cast<uint32_t>(chr_id) >= g_para2.chr_cnt)
        return k_chr_zero;
    return g_para2.chr[chr_id];
}

const para2_waza& para2_waza_get(int waza_id)
{
    if (!para2_waza_has(waza_id))
        return k_waza_zero;
    return g_para2.waza[waza_id];
}

bool para2_waza_has(int waza_id)
{
    return waza_id >= 0 && static_cast<uint32_t>(waza_id) < g_para2.waza_cnt;
}

const para2_item& para2_item_get(int item_row)
{
    if (item_row < 0 || static_cast<uint32_t>(item_row) >= g_para2.item_cnt)
        return k_item_zero;
    return g_para2.item[item_row];
}

bool para2_load()
{
    cls_filectrl_fileid id{};
    if (!cls_filectrl_label_get(PARA2_LABEL, &id))
        return false;  // the lookup has logged the missing label
    const uint32_t size = cls_filectrl_file_size(&id);
    std::vector<uint8_t> image(size);
    if (size == 0 || !cls_filectrl_fileload_fileid(&id, image.data(), size)) {
        LogTxtPrintf("%s: cannot be read\n", PARA2_LABEL);
        return false;
    }
    std::string err;
    if (!para2_load_buffer(image.data(), image.size(), err)) {
        LogTxtPrintf("%s\n", err.c_str());
        return false;
    }
    return true;
}
