// A headless skill table: the demo master file loaded, a referee game
// record (g_ser_game) whose server table is a seeded two-seat table, dealt,
// played four turns, and current; two demo teams of two members each, every member holding
// every demo skill (waza_conv over a zeroed character record), their
// holders made, the teams registered with the effect module, and the two
// table actors (seat order) holding the same team records and seats. Shared by
// the tests, mjskill and the match simulator.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "match/mjgamechr.h"
#include "match/ser_mng.h"

class skill_fixture {
public:
    // With the demo master file.
    explicit skill_fixture(uint32_t seed);
    // With a master file image; ok() is false and err says why when the
    // image is refused.
    skill_fixture(uint32_t seed, const std::vector<uint8_t>& para2_image, std::string& err);
    ~skill_fixture();
    skill_fixture(const skill_fixture&) = delete;
    skill_fixture& operator=(const skill_fixture&) = delete;

    bool ok() const { return ok_; }
    ser_game& game() { return *game_; }
    mjbtlteam& team(int i) { return game_->team[i & 1]; }
    seat_rec& seat(int i) { return game_->sys.seat[i & 1]; }
    mjgamechr& actor(int i) { return actor_[i & 1]; }
    btl_member& member(int team_no, int slot) { return team(team_no).member[slot]; }
    // The member's first skill row with no levels, effects or kind, for a
    // test to fill with the one effect it tries.
    waza_rec& blank_skill(int team_no, int slot)
    {
        waza_rec& w = member(team_no, slot).waza[0];
        std::memset(w.lv_param, 0, sizeof w.lv_param);
        std::memset(w.sub, 0, sizeof w.sub);
        w.sub_num = 0;
        w.kind = 0;
        return w;
    }
    // Registers both teams with their seats (kouka_team_set).
    void bind();
    // Plays turns: the seat at the turn draws and discards the drawn tile,
    // then its team's per-turn step runs; the seats alternate.
    void play(int turns);
    // Every NP skill of every member charged with np.
    void charge(int np);
    // Keeps the table as it stands (the game record, the actors, the random
    // sources, the engine words and the display queues), and puts it back:
    // a run on a restored table gives what it gives on a new one.
    void save();
    void restore();

private:
    struct saved_state;
    void build(uint32_t seed);
    std::unique_ptr<ser_game> game_;
    std::unique_ptr<saved_state> saved_;
    mjgamechr actor_[2] = {};
    bool ok_ = false;
};
