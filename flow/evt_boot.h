// The event system's part of the scene machine: start-up (content tables,
// the two script files, an empty effect queue) and the test harness that
// plays one event named by TAV_EVENT after the logo.
#pragma once

// Scene 0. A missing or refused script file stops start-up with the reason
// (stderr, LOG.TXT, exit code 1); so does a TAV_EVENT label that names no
// event of the files.
void evt_boot();
// At the logo's end: true when TAV_EVENT asked for an event; its one-event
// play list has started.
bool evt_harness_begin();
// One frame of that play list; true once it has played to its end.
bool evt_harness_main();
