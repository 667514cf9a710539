// Progress queries of the menus.
#include "menus/progress.h"

#include "flow/roster.h"
#include "flow/save.h"

// Answers the menus' progress questions by reading save data without changing it. The unlock
// queries look at which content sets the global save_rec has installed and choose the matching
// word, while clear_rate_get counts on the save handed to it.
int expert_chk()
{
    if (!save_rec)
        return 0;
    const gameflag_rec& r = *save_rec;
    if (r.content_a && r.content_b)
        return r.expert_a && r.expert_b ? 1 : 0;
    if (r.content_a)
        return int(r.expert_a);
    if (r.content_b)
        return int(r.expert_b);
    return 0;
}

int sp14_get_a() { return save_rec ? int(save_rec->sp14_a) : 0; }
int sp14_get_b() { return save_rec ? int(save_rec->sp14_b) : 0; }

int sp_unlock_get()
{
    if (!save_rec)
        return 0;
    const gameflag_rec& r = *save_rec;
    const int a = r.prog_flag[PROG_MAP_A];
    const int b = r.prog_flag[PROG_MAP_B];
    if (r.content_b && !r.content_a)
        return b;
    // Set B's byte wins when nonzero: a = 1, b = 0 gives 1.
    if (r.content_a && r.content_b)
        return b ? b : a;
    return a;
}

int clear_rate_get(const gameflag* save)
{
    if (!save)
        return 0;
    int ids[CHR_REC_COUNT + 1];
    const int n = chr_list_get_a(ids);
    if (n <= 0)
        return 0;
    int cleared = 0;
    for (int i = 0; i < n; ++i) {
        const int id = ids[i];
        if (id <= 0 || id >= GAMEFLAG_TEKI_BASE)
            continue;
        for (uint8_t b : save->beaten[id])
            if (b) {
                ++cleared;
                break;
            }
    }
    // Multiplying first keeps the integer division useful: 7 of 20 gives 350. Ids skipped above
    // still count in n.
    return cleared * 1000 / n;
}
