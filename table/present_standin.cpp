// Stand-ins for the presentations of the win not built yet (strong
// definitions elsewhere win over these weak ones). Each redraws the table
// and finishes.
#include "table/present.h"
#include "table/table_services.h"

#define TAV_WEAK __attribute__((weak))

namespace {

int32_t redraw_done(int32_t init)
{
    if (init)
        present_table_redraw();
    return 1;
}

}  // namespace

TAV_WEAK int32_t agari(int32_t init) { return redraw_done(init); }
TAV_WEAK int32_t agari_ten(int32_t init) { return redraw_done(init); }
