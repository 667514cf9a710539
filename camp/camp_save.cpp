#include "camp/camp_save.h"

#include "app/gameflag.h"
#include "flow/save.h"

int camp_save_now()
{
    const int written = save_slot_write_behind();
    // The list of pictures shown, when labels were added since its last save.
    fileok_flush();
    return written;
}
