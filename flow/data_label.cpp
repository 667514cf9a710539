// Data files by resource label, through the archives of the data lists.
#include "flow/data_label.h"

#include "app/filectrl.h"
#include "app/mem_tag.h"

bool data_label_read(const char* label, std::vector<uint8_t>& out, std::string& err)
{
    out.clear();
    if (!label || !*label) {
        err = "no data label given";
        return false;
    }
    if (!cls_filectrl_label_exist(label)) {
        err = std::string(label) + ": no archive defines this label";
        return false;
    }
    void* block = cls_filectrl_load(label);
    if (!block) {
        err = std::string(label) + ": its data could not be read";
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    out.assign(bytes, bytes + cls_filectrl_load_size);
    mem_tag_free(block);
    return true;
}
