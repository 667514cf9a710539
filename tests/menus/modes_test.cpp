// Every registered menu mode on the shell rig: entered, run 30 frames and
// left, it gives every sprite, picture, text object and hotspot group back
// and writes no save byte outside its own list; with the fields the screens
// read set at random (seeded) and random pointer moves and presses, no
// screen faults (the sanitizers watch).
#include "flow/menu_shell.h"

#include <random>

#include "menus/yesno.h"

#include "shell_rig.h"

namespace {

struct byte_range {
    size_t from, to;  // [from, to)
};

// The save bytes (of the base area) a mode may write while it is entered,
// run without input and left. Screens add their own case.
std::vector<byte_range> allowed_bytes(int mode)
{
    const size_t party = offsetof(gameflag_rec, party), party_end = party + sizeof(party_rec) * 4;
    switch (mode) {
    case MENU_ROOT:
        // The rank, the party rows cleaned of sets not installed.
        return {{48, 52}, {party, party_end}};
    case MENU_NEW:
        // The new save's words, the hero's companion flags, the party rows,
        // and the mode change to the guide (its mark, the play time, the
        // party sums).
        return {{48, 52},
                {316, 328},
                {356, 360},
                {396, 400},
                {428, 432},
                {offsetof(gameflag_rec, nakama_join), offsetof(gameflag_rec, release_info)},
                {offsetof(gameflag_rec, diff_option), offsetof(gameflag_rec, fixed_party_on)},
                {offsetof(gameflag_rec, fixed_party), party_end},
                {offsetof(gameflag_rec, mode_new), offsetof(gameflag_rec, mode_new) + 448}};
    case MENU_HCG:
    case MENU_INFO:
        // The ending screen and the news (its rewards, unlocks and the rank
        // reset) may change the rank and the party rows.
        return {{48, 52}, {party, party_end}};
    case MENU_WAZ:
        // The camp repairs the party rows' indexes as it opens.
        return {{party, party_end}};
    case MENU_PARTY:
        // The party screen fills in the row's unset formations and builds
        // its preview row.
        return {{party, party_end}, {offsetof(gameflag_rec, fixed_party), offsetof(gameflag_rec, fixed_party) + sizeof(party_rec)}};
    case MENU_ST:
        // The start partner screen copies the installed content sets.
        return {{offsetof(gameflag_rec, content_a), offsetof(gameflag_rec, content_b) + 4}};
    default:
        return {};
    }
}

bool allowed(int mode, size_t at)
{
    for (const byte_range& r : allowed_bytes(mode))
        if (at >= r.from && at < r.to)
            return true;
    return false;
}

std::vector<int> screen_modes()
{
    std::vector<int> modes;
    for (const menu_mode_ent* e = menu_mode_tbl; e->mode >= 0; ++e)
        if (e->tag && (e->init || e->main))
            modes.push_back(e->mode);
    return modes;
}

class ModesTest : public ShellRig {
protected:
    // Leaves whatever mode runs now and lets the text objects go.
    void leave_mode()
    {
        if (const menu_mode_ent* e = menu_mode_get(menu_mode); e && e->exit)
            e->exit();
        for (int i = 0; i < 3; ++i)
            rend_ctrl();
    }
};

}  // namespace

TEST_F(ModesTest, EveryModeGivesBackWhatItTookAndWritesOnlyItsOwnBytes)
{
    save_rec->first_choice = 5;
    save_rec->content_a = 1;
    menu_shell_init();
    // The shell's money and talk plates take their sprites once, when first
    // shown, and keep them while the shell lives.
    menu_money_on();
    menu_rank_sel_on();
    for (int mode : screen_modes()) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        const rig_counts before = counts();
        const std::vector<uint8_t> bytes = save_base();
        enter(mode);
        run(30);
        leave_mode();
        EXPECT_EQ(counts(), before);
        for (size_t at : save_changes(bytes))
            if (!allowed(mode, at))
                ADD_FAILURE() << "save byte " << at << " changed";
        std::memcpy(save_rec, bytes.data(), bytes.size());
        scene_no = SCENE_MENU;
        menu_shell_init();
    }
}

TEST_F(ModesTest, RandomSavesAndInputFaultNoScreen)
{
    std::mt19937 rng(1);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const std::vector<int> modes = screen_modes();
    for (int round = 0; round < 2; ++round) {
        for (int mode : modes) {
            SCOPED_TRACE(testing::Message() << "round " << round << " mode " << mode);
            gameflag_rec& r = *save_rec;
            r.partner = pick(-1000, 1000);
            r.difficulty = pick(-5, 20);
            r.content_a = uint32_t(pick(0, 1));
            r.content_b = uint32_t(pick(0, 1));
            r.v2_on = uint32_t(pick(0, 1));
            r.expert_a = uint32_t(pick(0, 1));
            r.expert_b = uint32_t(pick(0, 1));
            r.play_hours = uint32_t(pick(0, 1 << 30));
            r.play_minutes = uint32_t(pick(0, 1000));
            r.item_plus_cnt = uint32_t(pick(0, 500));
            r.first_choice = pick(1, 40);
            for (uint8_t& b : r.prog_flag)
                b = uint8_t(pick(0, 255));
            for (party_rec& p : r.party)
                for (uint32_t& m : p.member)
                    m = uint32_t(pick(0, 400));
            for (int k = 0; k < 64; ++k) {
                r.evt_seen[pick(0, 1023)] = 1;
                r.waza_seen[pick(0, 1023)] = 1;
            }
            scene_no = SCENE_MENU;
            enter(mode);
            for (int f = 0; f < 30; ++f) {
                point(pick(0, 1279), pick(0, 719));
                const int press = pick(0, 9);
                step(press == 0 ? BTN_DECIDE : press == 1 ? BTN_CANCEL : 0);
            }
            leave_mode();
            yesno_close();
        }
    }
}
