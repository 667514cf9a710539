// The scene's clean-up list.
#include "app/entryfree.h"

#include "app/mem_tag.h"

#include <cstring>

entryfree_rec* entryfree;
int entryfree_count;

void entryfree_init()
{
    if (!entryfree)
        entryfree = static_cast<entryfree_rec*>(mem_tag_alloc(sizeof(entryfree_rec) * ENTRYFREE_MAX, "entryfree"));
    if (entryfree)
        std::memset(entryfree, 0, sizeof(entryfree_rec) * ENTRYFREE_MAX);
    entryfree_count = 0;
}

int entryfree_add(void (*func)())
{
    if (!entryfree || entryfree_count >= ENTRYFREE_MAX)
        return 0;
    entryfree[entryfree_count++] = {func, {0, 0}};
    return 1;
}

void entryfree_run()
{
    // A routine may queue another: the count is read on every turn.
    for (int i = 0; entryfree && i < entryfree_count; ++i)
        if (entryfree[i].func)
            entryfree[i].func();
    entryfree_count = 0;
}
