// Data files by resource label, through the archives of the data lists.
#include "flow/data_label.h"

#include "app/filectrl.h"
#include "app/mem_tag.h"

// Finds a label in the archives and loads its data as a tracked block; the vector reader copies
// that block and frees it. The length arrives in the shared cls_filectrl_load_size, so it is read
// straight after the load.
void* data_label_block(const char* label, uint32_t& size, std::string& err)
{
    size = 0;
    if (!label || !*label) {
        err = "no data label given";
        return nullptr;
    }
    if (!cls_filectrl_label_exist(label)) {
        err = std::string(label) + ": no archive defines this label";
        return nullptr;
    }
    void* block = cls_filectrl_load(label);
    if (!block) {
        err = std::string(label) + ": its data could not be read";
        return nullptr;
    }
    size = cls_filectrl_load_size;
    return block;
}

bool data_label_read(const char* label, std::vector<uint8_t>& out, std::string& err)
{
    out.clear();
    uint32_t size = 0;
    void* block = data_label_block(label, size, err);
    if (!block)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    out.assign(bytes, bytes + size);
    // The vector holds its own copy by now; callers of data_label_block keep the block instead.
    mem_tag_free(block);
    return true;
}
