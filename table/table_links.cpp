// Weak no-op stand-ins for the table screen's services (table_services.h)
// that are not built yet. Each definition here is deleted when the table
// screen's own body lands. A stand-in presentation finishes at once, a
// stand-in presentation still runs the state-changing steps of its state
// (table_state.h). A stand-in speech line is finished as soon as it is asked about, and no
// hint ever runs, so a match with these stand-ins plays to its end.
#include "table/table_services.h"

#include "table/table_state.h"

// None is left: every service has its own body.
