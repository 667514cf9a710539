// The scene's clean-up list: builders of a scene (logo, title, menu shell,
// match, gallery) queue their release routine, and the scene machine runs
// and empties the queue at its scene changes. 80 entries; a full queue
// drops the new entry.
#pragma once

#include <cstdint>

constexpr int ENTRYFREE_MAX = 80;

struct entryfree_rec {
    void (*func)();
    uint32_t word[2];  // written 0
};

extern entryfree_rec* entryfree;
extern int entryfree_count;

// Allocates the queue (tracked, tag "entryfree") once and empties it.
void entryfree_init();
// Appends a release routine while fewer than 80 are queued; 1 when queued.
int entryfree_add(void (*func)());
// Calls every queued routine in queue order, then empties the queue.
void entryfree_run();
