// Status-effect display queue and the popup records (see kouka_draw.h).
#include "table/kouka_draw.h"

#include "table/dam_mng.h"

#include <algorithm>
#include <cstring>

// Keeps two separate stores in static memory: a request queue that grows by its count and is
// emptied by resetting it, and a popup array whose first inactive record is claimed for a new
// popup. The span bounds the part of the popup array a pass has to visit; it starts at the whole
// array, drops to zero on a full clear and grows again as records are claimed.
kouka_draw_queue g_kouka_draw = {};
dam_popup g_dam_popup[DAM_POPUP_MAX] = {};

namespace {
int g_dam_span = DAM_POPUP_MAX;
}

int dam_popup_span() { return g_dam_span; }

void dam_popup_span_trim(int n)
{
    // Narrows, so a negative n or one at or above the current span changes nothing.
    if (n >= 0 && n < g_dam_span)
        g_dam_span = n;
}

void dam_popup_span_reset() { g_dam_span = DAM_POPUP_MAX; }

void kouka_draw_set(const btl_member& member, int type, int value, int param)
{
    // A repeat is summed into the queued request, which keeps its first param: values 3 and then 2
    // leave one entry of 5. This runs before the full test, so merging still works on a full
    // queue.
    if (type == 124 || type == 125) {
        for (int i = 0; i < g_kouka_draw.count; ++i) {
            kouka_draw_req& r = g_kouka_draw.req[i];
            if (r.team_id == member.team_id && r.member_id == member.member_id && r.type == type) {
                r.value += value;
                return;
            }
        }
    }
    if (g_kouka_draw.count < 0 || g_kouka_draw.count >= KOUKA_DRAW_MAX)
        return;
    g_kouka_draw.req[g_kouka_draw.count++] = {member.team_id, member.member_id, type, value, param};
}

int kouka_draw_count() { return g_kouka_draw.count; }

void kouka_draw_clear() { g_kouka_draw.count = 0; }

static int dam_group_of(int kind)
{
    if (kind == 11 || kind == 12 || (kind >= 17 && kind <= 20))
        return 1;
    if (kind >= 13 && kind <= 16)
        return 2;
    return 0;
}

dam_popup* dam_set(int number, member_key member, int kind, int second, int param)
{
    for (dam_popup& p : g_dam_popup) {
        if (p.active)
            continue;
        std::memset(&p, 0, sizeof p);
        p.active = 1;
        // Claiming index 5 under a span of 3 widens it to 6; reusing a lower index leaves it
        // alone.
        g_dam_span = std::max(g_dam_span, static_cast<int>(&p - g_dam_popup) + 1);
        p.number = number;
        p.kind = kind;
        p.member_id = member.member_id;
        p.team_id = member.team_id;
        p.second = second;
        p.param = param;
        p.group = dam_group_of(kind);
        p.life = p.group == 0 ? DAM_LIFE : DAM_LIFE_GROUP;
        // Placed last, once the kind, member key and group are filled in.
        dam_place_new(p);
        return &p;
    }
    return nullptr;
}

void dam_clear_all()
{
    std::memset(g_dam_popup, 0, sizeof g_dam_popup);
    g_dam_span = 0;
}
