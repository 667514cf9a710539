/*
 * Steps a scripted match through the hand harness for each layout until the referee reaches its
 * end state.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "hand_harness.h"

namespace {

using HandMatch = ConnectedMatch;

std::string trace_text(const std::vector<int32_t>& t)
{
    std::string s;
    for (int32_t v : t)
        s += std::to_string(v) + " ";
    return s;
}

TEST_F(HandMatch, ScriptedMatchesRunToTheirEnd)
{
    for (int layout : {1, 2}) {
        SCOPED_TRACE(layout);
        match_connect(layout);
        hand_harness h;
        h.win_when_possible = true;
        bool ended = false;
        // The step cap makes a match that never ends fail, as ended stays false.
        for (int i = 0; i < 400000 && h.step(); ++i)
            if (g_ser_game->mst == MST_END) {
                ended = true;
                break;
            }
        EXPECT_TRUE(h.fault.empty()) << h.fault;
        // Prints at most the last 60 trace entries; min keeps the start inside a shorter trace.
        EXPECT_TRUE(ended) << trace_text(std::vector<int32_t>(h.trace.end() - std::min<size_t>(h.trace.size(), 60), h.trace.end()));
        EXPECT_TRUE(h.passed({421, 428}) || h.passed({422, 428}));
        // Released here because TearDown runs only once, after both layouts.
        match_release();
    }
}

}  // namespace
