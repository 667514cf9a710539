#include "camp/camp_save.h"

#include "flow/save.h"

int camp_save_now()
{
    const int written = save_slot_write();
    // The image-label list is written whole as each label is added
    // (fileok_add), so it is never left marked changed: nothing to write.
    return written;
}
