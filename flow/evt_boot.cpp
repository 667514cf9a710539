// Start-up of the event system and the TAV_EVENT harness.
#include "flow/evt_boot.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/fade.h"
#include "app/file_io.h"
#include "flow/data_label.h"
#include "flow/evt_content.h"
#include "flow/evt_run.h"
#include "flow/mes_dat.h"
#include "flow/save.h"
#include "platform/log.h"

namespace {

int g_harness_evt = -1;

void boot_fatal(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    LogTxtPrintf("%s\n", why.c_str());
    file_io.fatal(why.c_str());
}

}  // namespace

void evt_boot()
{
    evt_content_fill();
    std::string err;
    if (!mes_dat_init(data_label_read, err))
        boot_fatal(err);
    evt_fx_clear();
    g_harness_evt = -1;
    const char* name = std::getenv("TAV_EVENT");
    if (!name || !*name)
        return;
    const int n = mes_label_find(name);
    if (n < 0 || (n != 0 && mesx_get(n).slot == 0 && mesx_get(n).row == 0)) {
        boot_fatal(std::string("TAV_EVENT: no event is labelled ") + name);
        return;
    }
    g_harness_evt = n;
}

bool evt_harness_begin()
{
    if (g_harness_evt < 0)
        return false;
    evt_list_clear();
    evt_list_add(g_harness_evt);
    g_harness_evt = -1;
    // No slot is chosen after the logo: the stand-in record takes the
    // story's flags and seen marks.
    if (!save_rec)
        save_ptr_set();
    evt_list_init();
    fade_in();  // the logo left the screen black
    return true;
}

bool evt_harness_main() { return evt_list_main() == 1000; }
