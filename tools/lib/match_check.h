// Checks on a running match, shared by the tests, mjsim and the benchmarks.
#pragma once

#include <cstdint>
#include <string>

#include "mahjong/ru3_sys.h"

// --- points and the match watchdog ---

// Empty when the seats' scores plus 1,000 per riichi stick on the table add
// up to the expected total, else a description of the difference.
std::string points_fault(const ru3_sys* t, int64_t expected_total);

// Fails a run that stopped advancing: when the referee state, every team's
// request word and the presentation master stay unchanged for `limit`
// consecutive steps. On tripping it describes the referee (state, each
// team's pks, each slot's request, answers and phases, the queue counts) and
// writes the game record's bytes to the dump file.
class match_watchdog {
public:
    match_watchdog(int limit, std::string dump_path);
    // Call once per match step; false once the watchdog has tripped.
    bool step();
    bool tripped() const { return tripped_; }
    // The description written when it tripped.
    const std::string& report() const { return report_; }

private:
    struct mark {
        int32_t mst = -1;
        int32_t pks[4] = {};
        int32_t mode = -1, draw_state = -1, act_state = -1;
        bool operator==(const mark&) const = default;
    };
    static mark current();
    void trip();

    int limit_;
    std::string dump_path_;
    mark last_{};
    int still_ = 0;
    bool tripped_ = false;
    std::string report_;
};

// The referee as the watchdog describes it.
std::string match_describe();
