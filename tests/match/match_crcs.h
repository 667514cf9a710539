// A seeded headless match's fingerprint: the CRC of the referee's game
// record and of every seat's copy of its team at every hand start, then the
// record's at the end. Two runs that must play the same match compare these.
#pragma once

#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/ser_mng.h"
#include "tools/lib/mjsim.h"
#include "zlib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

inline uint32_t crc_of(const void* p, size_t n)
{
    return static_cast<uint32_t>(crc32(0, static_cast<const Bytef*>(p), static_cast<uInt>(n)));
}

inline std::vector<uint32_t> match_crcs(int seats, uint32_t seed, bool skills = false)
{
    mjsim_opts o;
    o.skills = skills;
    o.full_check = true;  // every shortened team copy compared whole
    std::string error;
    EXPECT_TRUE(mjsim_teams(o, seats, error)) << error;
    for (mjbtlteam& t : g_mj_team)
        t.points = 1500;  // short matches
    std::vector<uint32_t> crcs;
    int32_t last = -1;
    mjsim_hooks hooks;
    hooks.each_frame = [&](int64_t) {
        if (g_ser_game->mst == MST_HAND_START && last != MST_HAND_START) {
            crcs.push_back(crc_of(g_ser_game, sizeof(ser_game)));
            for (int a = 0; a < g_mjgamechr_cnt && a < MJGAMECHR_MAX; ++a)
                if (g_mjgamechr[a] && g_mjgamechr[a]->team)
                    crcs.push_back(crc_of(g_mjgamechr[a]->team, sizeof(mjbtlteam)));
        }
        last = g_ser_game->mst;
    };
    const mjsim_match m = mjsim_play(o, seats, seed, &hooks);
    EXPECT_TRUE(m.ok) << m.error;
    crcs.push_back(m.crc_game);
    return crcs;
}
