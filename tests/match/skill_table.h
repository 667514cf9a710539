// A small two- or four-seat referee record for the skill bookkeeping tests:
// g_ser_game with its teams (two members each, team id 3840 + t, seat t) and
// the server table current, every seat at 25,000 points.
#pragma once

#include <cstring>
#include <memory>

#include "mahjong/ru3_sys.h"
#include "match/ser_mng.h"
#include "match/team_rec.h"
#include "table/kouka_draw.h"

struct skill_table {
    std::unique_ptr<ser_game> g = std::make_unique<ser_game>();

    explicit skill_table(int layout = MJ_LAYOUT_VS)
    {
        std::memset(g.get(), 0, sizeof(ser_game));
        g_ser_game = g.get();
        g->layout = layout;
        g->team_cnt = layout == MJ_LAYOUT_P4 ? 4 : 2;
        ru3_sys_push(&g->sys);
        g->sys.mode = static_cast<uint8_t>(layout);
        g->sys.seat_num = static_cast<int8_t>(g->team_cnt);
        for (int t = 0; t < 4; ++t) {
            g->sys.seki_map[t] = static_cast<uint8_t>(t);
            seat_rec& s = g->sys.seat[t];
            s.seat_id = static_cast<uint8_t>(t);
            s.ten = s.ten_start = 25000;
        }
        for (int t = 0; t < g->team_cnt; ++t) {
            mjbtlteam& team = g->team[t];
            team.in_use = 1;
            team.team_no = t;
            team.seat_no = t;
            team.team_id = TEAM_ID_BASE + static_cast<uint32_t>(t);
            team.member_count = 2;
            for (int m = 0; m < TEAM_MEMBER_SLOTS; ++m) {
                btl_member& b = team.member[m];
                b.member_id = 10 * (t + 1) + m + 1;
                b.team_id = static_cast<int32_t>(team.team_id);
                b.in_use = m < 2 || m == TEAM_HOLDER_SLOT;
            }
        }
        kouka_draw_clear();
    }
    ~skill_table()
    {
        ru3_sys_pop();
        g_ser_game = nullptr;
        kouka_draw_clear();
    }
    skill_table(const skill_table&) = delete;
    skill_table& operator=(const skill_table&) = delete;

    mjbtlteam& team(int t) { return g->team[t]; }
    seat_rec& seat(int t) { return g->sys.seat[t]; }
    btl_member& member(int t, int m) { return g->team[t].member[m]; }
};

// A live status effect of the type and amount on the member.
inline void effect_put(btl_member& m, int type, int val)
{
    kouka_rec& k = m.kouka[m.kouka_count++];
    k = {};
    k.type = static_cast<uint8_t>(type);
    k.val = static_cast<int16_t>(val);
    k.turn = 5;
    k.on = 1;
}
