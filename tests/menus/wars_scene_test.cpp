// The wars: the set-up's draw (seven distinct opponents, never the wars
// character, its stage dropped), the wars character's party rows, the grid
// variants and their capacity, give-up clearing only the in-progress word,
// a rank outside 0..3 ending the wars, and refusing a beaten opponent.
#include "menus/wars_scene.h"

#include "app/rand.h"
#include "app/voice.h"
#include "flow/gameflag_rec.h"
#include "flow/menu_modes.h"
#include "flow/chr_rec.h"
#include "flow/save.h"
#include "menus/waza_info.h"
#include "menus/wars_prep.h"
#include "sel_fixture.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Fixture for the wars screen. The scene works on globals (save_rec, wars_mode_flag,
// voice_play_hook), so each test writes what it needs before wars_init and TearDown puts the flag
// and the hook back; a leftover would carry over into the next test.
class WarsSceneTest : public SelFixture {
protected:
    void TearDown() override
    {
        // The scene is left while the base fixture is still up. One test has already called
        // wars_exit by then, so it must stand being called a second time.
        wars_exit();
        wars_mode_flag = 0;
        voice_play_hook = nullptr;
        SelFixture::TearDown();
    }
    // Resumes wars already under way: a nonzero wars_head sends the scene to the opponent list and
    // not to the character choice. The ids fill the leading slots and the later ones keep their
    // values. Two frames bring it to SEL_INPUT, or to WARS_CHR_INPUT when the rank is refused.
    // Words the scene reads at the start, such as wars_diff, must be set before this call.
    void progress(const std::vector<int>& ids)
    {
        save_rec->wars_head = 1;
        for (size_t k = 0; k < ids.size(); ++k)
            save_rec->wars_teki[k] = ids[k];
        wars_init();
        frame(wars_main);
        frame(wars_main);
    }
};

}  // namespace

TEST_F(WarsSceneTest, TheSetUpDrawsSevenDistinctOpponentsAroundTheCharacter)
{
    const struct {
        int a, b, chr;
    } cases[] = {{1, 0, 3}, {1, 0, 36}, {0, 1, 182}, {1, 1, 30}, {1, 1, 40}};
    for (const auto& c : cases) {
        save_rec->content_a = uint32_t(c.a);
        save_rec->content_b = uint32_t(c.b);
        // Resetting the generator and throwing away `seed` numbers starts each round at another
        // point of the same sequence, so a failure repeats exactly. Seed % 4 also runs through the
        // ranks: seed 5 draws with rank 1.
        for (int seed = 0; seed < 40; ++seed) {
            rand_reset();
            for (int k = 0; k < seed; ++k)
                rand_get();
            save_rec->wars_chr = c.chr;
            save_rec->wars_diff = uint32_t(seed % 4);
            // Old opponents, a beaten mark and an open seventh are planted first, so the checks
            // below show that the set-up overwrites them and does not just find a clean record.
            for (int k = 0; k < 6; ++k)
                save_rec->wars_teki[k] = k + 1;
            save_rec->wars_beaten[0] = 1;
            save_rec->wars_open = 1;
            wars_setup();
            SCOPED_TRACE(std::to_string(c.chr) + " seed " + std::to_string(seed));
            EXPECT_EQ(save_rec->wars_head, 1u);
            EXPECT_EQ(save_rec->wars_open, 0u);
            EXPECT_EQ(save_rec->wars_camp_chr, 40);
            EXPECT_EQ(save_rec->wars_beaten[0], 0u);
            // Slot 7 lies past the seven drawn opponents and has to read 0.
            EXPECT_EQ(save_rec->wars_teki[7], 0);
            // The set swallows duplicates, so a size of 7 means no opponent was drawn twice.
            std::set<int> seen;
            for (int k = 0; k < 7; ++k) {
                const int id = save_rec->wars_teki[k];
                EXPECT_GT(id, 0);
                EXPECT_NE(id, c.chr);
                seen.insert(id);
            }
            EXPECT_EQ(seen.size(), 7u);
            // The character's own stage is the dropped one: none of its
            // group stands among the first six.
            const int cc = wars_content_case();
            // The groups depend on the content words set above, so the case is asked for after
            // them. Slot 6 is not held against the dropped group; for it the tests above (not the
            // character, not a duplicate) are enough.
            for (int s = 0; s < 7; ++s) {
                const int* ids;
                const int n = wars_stage_grp(cc, s, &ids);
                bool holds = false;
                for (int k = 0; k < n; ++k)
                    holds |= ids[k] == c.chr;
                if (!holds)
                    continue;
                for (int k = 0; k < 6; ++k)
                    for (int j = 0; j < n; ++j)
                        EXPECT_NE(save_rec->wars_teki[k], ids[j]) << "stage " << s;
            }
        }
    }
}

TEST_F(WarsSceneTest, TheWarsCharacterLeadsItsOwnRowsWithTheHero)
{
    // Row 2 of the ordinary party gets a job for the hero, and the wars row of the same number
    // gets a leftover. The job must come across to the wars row and the leftover must be gone, so
    // the rows are rebuilt from the party and not patched.
    save_rec->party[2].job_slot[40] = 5;
    save_rec->chr[7].wars_party[2].ex[1] = 33;
    wars_chr_set(7);
    EXPECT_EQ(save_rec->wars_chr, 7);
    for (const party_rec& p : save_rec->chr[7].wars_party) {
        EXPECT_EQ(p.mark, 4u);
        EXPECT_EQ(p.member[0], 7u);
        EXPECT_EQ(p.hero, 40u);
    }
    EXPECT_EQ(save_rec->chr[7].wars_party[2].job_slot[40], 5);
    EXPECT_EQ(save_rec->chr[7].wars_party[2].ex[1], 0u);
}

TEST(WarsGrid, VariantsAndCapacity)
{
    // The counts sit on both sides of each border: 40 still fits variant 0, 41 to 45 take variant
    // 2, and 46 takes variant 1. With `both` set, variant 1 is used even for 10. The last case
    // holds 79 against a capacity of 72, so a caller has to cut its list to the capacity.
    const struct {
        int n, both, variant, cap;
    } cases[] = {{40, 0, 0, 40}, {41, 0, 2, 72}, {45, 0, 2, 72}, {46, 0, 1, 72}, {10, 1, 1, 72}, {79, 1, 1, 72}};
    for (const auto& c : cases) {
        EXPECT_EQ(wars_grid_variant(c.n, c.both), c.variant) << c.n;
        EXPECT_EQ(wars_grid_capacity(wars_grid_variant(c.n, c.both)), c.cap) << c.n;
    }
}

TEST_F(WarsSceneTest, AHeldListLongerThanTheGridIsCut)
{
    for (int id = 1; id <= 38; ++id)
        save_rec->nakama_join[id] = 1;
    save_rec->content_b = 0;
    // The hit map has an item for each of the grid's 40 cells, not for each held character. Cell
    // 39 therefore exists and carries -1 where a character's id would stand.
    wars_init();
    frame(wars_main);
    ASSERT_EQ(wars_state, WARS_CHR_INPUT);
    EXPECT_LE(wars_work->count, 40);
    EXPECT_EQ(wars_work->hit->count, 40);
    EXPECT_EQ(wars_work->hit->items[39].value[0], uint32_t(-1)) << "cells past the list are empty";
}

TEST_F(WarsSceneTest, GiveUpClearsOnlyTheInProgressWord)
{
    progress({3, 16, 28, 34, 37, 38});
    ASSERT_EQ(wars_state, SEL_INPUT);
    EXPECT_EQ(wars_mode_flag, 1);
    // Written after the scene has started, so what is read back at the end shows that giving up
    // leaves the character and the rank alone.
    save_rec->wars_chr = 7;
    save_rec->wars_diff = 2;
    // Jumps straight to the question, past the input that would open it.
    wars_state = WARS_GIVE_UP_OPEN;
    frame(wars_main);
    ASSERT_NE(yesno_box, nullptr);
    yesno_box->hovered = 1;  // yes
    frame(wars_main, BTN_DECIDE);
    // The answer may need a second press before the box is done. It is sent only while the poll
    // state still stands, so it cannot reach the next state.
    if (wars_state == WARS_GIVE_UP_POLL)
        frame(wars_main, BTN_DECIDE);
    EXPECT_EQ(wars_state, SEL_LEAVE_ROOT);
    EXPECT_EQ(save_rec->wars_head, 0u);
    EXPECT_EQ(save_rec->wars_chr, 7);
    EXPECT_EQ(save_rec->wars_diff, 2u);
    EXPECT_EQ(save_rec->wars_teki[0], 3);
}

// The progress face shows the info plate with the first row of its lines
// over the band, and no talk plate; both leave with the screen for the talk.
TEST_F(WarsSceneTest, TheProgressFaceShowsTheInfoPlateAndNoTalkPlate)
{
    menu_rank_sel_off();  // as the scene before left it
    progress({3, 16, 28, 34, 37, 38});
    ASSERT_EQ(wars_state, SEL_INPUT);
    // Both plates share one place, so their order rests on priority alone: the line at 11 lies
    // over the band at 10, both counted from spr_prio_base.
    const struct {
        spr_entry* s;
        int w, h, prio;
    } plates[] = {{wars_work->info_bg, 368, 26, 10}, {wars_work->info_line, 368, 24, 11}};
    for (const auto& p : plates) {
        ASSERT_NE(p.s, nullptr);
        EXPECT_EQ(p.s->visible, 1);
        EXPECT_EQ(p.s->x, 342);
        EXPECT_EQ(p.s->y, 598);
        EXPECT_EQ(p.s->u, 0);
        EXPECT_EQ(p.s->v, 0);
        EXPECT_EQ(p.s->w, p.w);
        EXPECT_EQ(p.s->h, p.h);
        EXPECT_EQ(p.s->priority - spr_prio_base, p.prio);
    }
    // A talk plate that was never built counts as hidden too.
    EXPECT_TRUE(menu_shell->rank_bg == nullptr || menu_shell->rank_bg->visible == 0);
    EXPECT_TRUE(menu_shell->rank_label == nullptr || menu_shell->rank_label->visible == 0);
    // Rows start at y 40 and are 79 high, so y 129 is ten pixels into the second row, an opponent
    // not yet beaten.
    frame(wars_main, 0, 100, 40 + 79 + 10);
    frame(wars_main, BTN_DECIDE);
    ASSERT_EQ(wars_state, SEL_TALK_START);
    // The plates go in the frame that runs SEL_TALK_START, not in the one that sets it.
    frame(wars_main);
    EXPECT_EQ(wars_work->info_bg->visible, 0);
    EXPECT_EQ(wars_work->info_line->visible, 0);
}

TEST_F(WarsSceneTest, ARankOutsideTheTableEndsTheWars)
{
    // The rank must be in the record before progress() starts the scene. 9 is outside 0..3, so the
    // wars end there: the in-progress word and the rank go to 0 and the scene falls back to the
    // character choice.
    save_rec->wars_diff = 9;
    progress({3, 16, 28, 34, 37, 38});
    EXPECT_EQ(save_rec->wars_head, 0u);
    EXPECT_EQ(save_rec->wars_diff, 0u);
    EXPECT_EQ(wars_mode_flag, 0);
    EXPECT_EQ(wars_state, WARS_CHR_INPUT);
}

TEST_F(WarsSceneTest, ABeatenOpponentIsRefusedAnOpenOneWritesTheWarsKind)
{
    progress({3, 16, 28, 34, 37, 38, 5});
    ASSERT_EQ(wars_work->count, 6) << "the seventh waits until it is open";
    // Marks the first opponent, id 3. The row at y 50 is then refused with sound 2 and the state
    // stays, while the row at y 129 is id 16 and goes on to the talk.
    save_rec->wars_beaten[0] = 1;
    frame(wars_main, 0, 100, 40 + 10);
    frame(wars_main, BTN_DECIDE);
    EXPECT_EQ(last_se(), 2);
    EXPECT_EQ(wars_state, SEL_INPUT);
    frame(wars_main, 0, 100, 40 + 79 + 10);
    frame(wars_main, BTN_DECIDE);
    EXPECT_EQ(wars_state, SEL_TALK_START);
    EXPECT_EQ(save_rec->last_teki, 16);
    EXPECT_EQ(save_rec->kind_no, 6u);
}

TEST(WarsLines, ThreeConsecutiveEventsPerOpponentOfBothRanges)
{
    // Both ends of the ranges 1..40 and 180..220 are tried, with the ids just outside them. Id 40
    // gives 663, 664 and 665; an id outside gives 0 for all three, not 0, 1 and 2.
    const struct {
        int id, sel;
    } cases[] = {{1, 351}, {40, 663}, {180, 843}, {184, 283}, {210, 1011}, {211, 183}, {220, 259},
                 {0, 0},   {41, 0},   {179, 0},   {221, 0},   {-5, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(wars_evt_sel(c.id), c.sel) << c.id;
        EXPECT_EQ(wars_evt_talk(c.id), c.sel ? c.sel + 1 : 0) << c.id;
        EXPECT_EQ(wars_evt_last(c.id), c.sel ? c.sel + 2 : 0) << c.id;
    }
}

namespace {

// Labels handed to the voice hook, in call order. The hook captures nothing and reaches the list
// through this function. The list is static and must be cleared before use.
std::vector<std::string>& voices_asked()
{
    static std::vector<std::string> v;
    return v;
}

}  // namespace

TEST_F(WarsSceneTest, DecidingTheCharacterSpeaksTheFirstLineOfItsChoiceEvent)
{
    // The first line's voice is asked for; a line without one asks nothing.
    talks({{wars_evt_sel(3), {"WARS_C03_SEL", {"カエデ「この戦いは、わたしが行くよ。[VID_VLS_C03_A_001]", "カエデ「二行目。[VID_VLS_C03_A_002]", "#END"}}},
           {wars_evt_sel(16), {"WARS_C16_SEL", {"ミナト「この戦いは、わたしが行くよ。", "#END"}}}});
    voices_asked().clear();
    // A null label is recorded as an empty string, so even a call without a voice fails the case
    // that expects no call.
    voice_play_hook = [](const char* label) { voices_asked().push_back(label ? label : ""); };
    struct row {
        int id;
        std::vector<std::string> voices;
    };
    const row cases[] = {{3, {"VID_VLS_C03_A_001"}}, {16, {}}};
    for (const row& c : cases) {
        SCOPED_TRACE(c.id);
        // Joined before wars_init, so the character is in the list the scene builds.
        save_rec->nakama_join[c.id] = 1;
        wars_init();
        frame(wars_main);
        ASSERT_EQ(wars_state, WARS_CHR_INPUT);
        // The cell is looked up by id, so the test does not depend on the order of the list.
        int at = -1;
        for (int i = 0; i < wars_work->count; ++i)
            if (wars_work->id[i] == c.id)
                at = i;
        ASSERT_GE(at, 0);
        const hit_data& cell = wars_work->hit->items[at];
        frame(wars_main, 0, cell.x + 5, cell.y + 5);
        frame(wars_main, 0, cell.x + 5, cell.y + 5);
        ASSERT_EQ(wars_work->hovered, c.id);
        // Cleared after hovering, so only what the decision asks for is compared.
        voices_asked().clear();
        frame(wars_main, BTN_DECIDE);
        EXPECT_EQ(save_rec->wars_chr, c.id);
        EXPECT_EQ(voices_asked(), c.voices);
        wars_exit();
    }
}

TEST_F(WarsSceneTest, StarsGaugesInfoLineAndTheHoveredCharactersSkills)
{
    save_rec->nakama_join[3] = 1;
    save_rec->nakama_join[16] = 1;
    chr_rec* rec = chr_rec_get(3);
    ASSERT_NE(rec, nullptr);
    // One count below the gauge's cap of 10, one above it, and a rank never cleared between them.
    const int clear[4] = {2, 0, 12, 0};
    for (int r = 0; r < 4; ++r)
        rec->clear_cnt[r] = clear[r];
    rec->ex_ability = 5;
    wars_init();
    frame(wars_main);
    ASSERT_EQ(wars_state, WARS_CHR_INPUT);
    ASSERT_EQ(wars_work->rank_count, 3);
    int at = -1;
    for (int i = 0; i < wars_work->count; ++i)
        if (wars_work->id[i] == 3)
            at = i;
    ASSERT_GE(at, 0);
    for (int r = 0; r < 3; ++r) {
        ASSERT_NE(wars_work->star[at][r], nullptr);
        EXPECT_EQ(wars_work->star[at][r]->v, clear[r] > 0 ? 48 : 0) << r;
    }
    EXPECT_EQ(wars_work->star[at][3], nullptr) << "three ranks, three stars";
    ASSERT_NE(wars_work->info_line, nullptr);
    // The line's picture has rows 24 high: v 144 is row 6 here, and 168, row 7, follows at the
    // rank choice.
    EXPECT_EQ(wars_work->info_line->v, 144);

    const hit_data& cell = wars_work->hit->items[at];
    frame(wars_main, 0, cell.x + 5, cell.y + 5);
    frame(wars_main, 0, cell.x + 5, cell.y + 5);
    ASSERT_EQ(wars_work->hovered, 3);
    EXPECT_EQ(wars_chr_copy.ex_ability, 0) << "the view's copy drops the EX ability";
    EXPECT_EQ(rec->ex_ability, 5) << "the record keeps it";
    ASSERT_NE(waza_info_win, nullptr);

    frame(wars_main, BTN_DECIDE);
    // The change of state takes a few frames. The limit of ten makes a stuck scene fail at the
    // assertion and not hang.
    for (int i = 0; i < 10 && wars_state != WARS_RANK_INPUT; ++i)
        frame(wars_main);
    ASSERT_EQ(wars_state, WARS_RANK_INPUT);
    for (int r = 0; r < 3; ++r) {
        ASSERT_NE(wars_work->gauge[r], nullptr);
        EXPECT_EQ(bool(wars_work->gauge[r]->visible), clear[r] > 0) << r;
        if (clear[r] > 0) {
            // The gauge moves 40 down its picture for each clear and stops at ten: 2 clears give
            // 154, and 12 give 474, the same as 10.
            EXPECT_EQ(wars_work->gauge[r]->v, 74 + 40 * std::min(clear[r], 10)) << r;
        }
    }
    EXPECT_FALSE(wars_work->star[at][0]->visible);
    EXPECT_EQ(wars_work->info_line->v, 168);
}
