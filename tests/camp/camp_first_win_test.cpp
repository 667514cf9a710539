// What a new game has after its first won match, and the camp with it: the
// story's first opponent set up on the demo master rows and the win that
// busts it paid through the win window's own reward step (the match's money
// bonus and prize item; the winning hand adds its own QP and embers on top,
// left out here), over the state the story's first win leaves. From that
// stock each camp purchase is done once, each from the same start: a
// companion's parameter step (embers), a job of the hero bought and its
// first level (QP), a ship (embers), and the prize item worn on the weapons
// page.
#include "camp/camp_buki.h"
#include "camp/camp_fune.h"
#include "camp/camp_links.h"
#include "camp/camp_rows.h"
#include "camp/camp_waza.h"
#include "camp_fixture.h"
#include "flow/chr_rec.h"
#include "flow/gameflag_rec.h"
#include "flow/chr_prog.h"
#include "flow/item.h"
#include "flow/match_set.h"
#include "match/mj_main.h"
#include "table/agari_d.h"
#include "table/present.h"
#include "table/table_services.h"
#include "tools/lib/save_story.h"

#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr int LEAD = 40;
constexpr int HERO_JOB = 2;    // the first job on the hero's page (row 29)
constexpr int SHIP = 0;        // a new game owns no ship
constexpr int SHIP_PRICE = 1000;

class CampFirstWinTest : public CampTest {
protected:
    std::unique_ptr<gameflag_rec> after_win = std::make_unique<gameflag_rec>();
    mj_setting set{};

    void SetUp() override
    {
        CampTest::SetUp();
        if (HasFatalFailure())
            return;
        // The match is set up from the started game, before the win.
        const save_writer before = save_writer::started("テスト", STORY_PARTNER);
        std::memcpy(save_rec, before.bytes().data(), GAMEFLAG_REC_SIZE);
        mj_set_vs(LEAD, STORY_FIRST);
        set = g_mj_setting;
        // The win that busts the opponent pays over the story's first win.
        const save_writer won = save_story_start_preset("テスト");
        std::memcpy(save_rec, won.bytes().data(), GAMEFLAG_REC_SIZE);
        save_rec->last_teki = STORY_FIRST;
        for (int id : {LEAD, STORY_PARTNER, STORY_FIRST})
            chr_rec_make(id);
        g_mj.set = set;
        g_present.win_team = nullptr;
        agari_d_init();
        ASSERT_NE(g_agari_d, nullptr);
        g_agari_d->reward_mode = 2;
        agari_rewards_pay();
        agari_d_off();
        std::memcpy(after_win.get(), save_rec, GAMEFLAG_REC_SIZE);
    }
    void start_again() { std::memcpy(save_rec, after_win.get(), GAMEFLAG_REC_SIZE); }
    // Answers the cost dialog that the next frame opens with yes.
    void pay_yes()
    {
        frame();
        ASSERT_NE(yesno_box, nullptr);
        yesno_box->hovered = 1;
        frame(BTN_DECIDE);
        frame();
    }
};

}  // namespace

TEST_F(CampFirstWinTest, TheFirstWonMatchPaysForEachCampPurchaseOnce)
{
    // The first win against the story's first opponent at difficulty 0.
    EXPECT_EQ(set.qp_bonus, 1000);
    EXPECT_EQ(set.ember_bonus, 1000);
    EXPECT_NE(set.prize_item, 0);
    EXPECT_EQ(after_win->qp, 1000u);
    EXPECT_EQ(after_win->ember, 1000u);
    const int prize_row = item_row_get(uint32_t(set.prize_item));
    EXPECT_EQ(after_win->item_own[prize_row], 1);

    struct purchase {
        const char* name;
        std::function<void()> act;
        std::function<void()> check;
    };
    int para_before = 0;
    const purchase cases[] = {
        {"a companion's parameter step with embers",
         [&] {
             camp_page_set(CAMP_WAZA);
             camp_work->selected = STORY_FIRST;
             waza_row_build(STORY_FIRST, 0);
             para_before = chr_para_get(STORY_FIRST, 1);
             ASSERT_EQ(para_row_step(13, 1), 1);
             ASSERT_GT(para_cost_sum(), 0);
             waza_button(16);
             ASSERT_EQ(camp_se_last, 0) << "refused: " << para_cost_sum() << " embers needed";
             pay_yes();
         },
         [&] {
             EXPECT_EQ(chr_para_get(STORY_FIRST, 1), para_before + 1);
             EXPECT_LT(save_rec->ember, after_win->ember);
         }},
        {"a job of the hero bought and its first level with QP",
         [&] {
             camp_page_set(CAMP_WAZA);
             camp_work->selected = LEAD;
             waza_row_build(LEAD, 0);
             ASSERT_EQ(waza_buy(29), 1);
             pay_yes();
             ASSERT_EQ(para_row_step(29, 1), 1);
             waza_button(16);
             ASSERT_EQ(camp_se_last, 0);
             pay_yes();
         },
         [&] {
             EXPECT_EQ(save_rec->item_count[HERO_JOB], 1u);
             EXPECT_EQ(camp_job_level_get(HERO_JOB), 1);
             EXPECT_EQ(save_rec->qp, after_win->qp - 500 - 20);
         }},
        {"a ship with embers",
         [&] {
             camp_page_set(CAMP_FUNE);
             click(camp_fune_ships(), SHIP);
             ASSERT_EQ(camp_se_last, 0);
             pay_yes();
         },
         [&] {
             EXPECT_EQ(save_rec->ship_owned[SHIP], 2);
             EXPECT_EQ(save_rec->ember, after_win->ember - SHIP_PRICE);
         }},
        {"the prize item worn on the weapons page",
         [&] {
             camp_work->selected = camp_work->chosen = STORY_FIRST;
             camp_page_set(CAMP_BUKI);
             int worn_in = -1;
             for (int slot = 0; slot < BUKI_CMDS && worn_in < 0; ++slot) {
                 if (!camp_buki_cmd_decide(BUKI_CMD_FIRST + slot))
                     continue;
                 for (int k = 0; k < camp_buki_shown(); ++k)
                     if ((camp_buki_row_item(k) & 0xfff) == uint32_t(prize_row)) {
                         click(camp_buki_rows(), k);
                         worn_in = slot;
                         break;
                     }
             }
             ASSERT_GE(worn_in, 0) << "no slot of the companion lists the prize item";
         },
         [&] {
             const chr_rec* c = chr_rec_get(STORY_FIRST);
             int worn = 0;
             for (uint32_t e : c->equip)
                 worn += (e & 0xfff) == uint32_t(prize_row);
             EXPECT_EQ(worn, 1);
             EXPECT_EQ(save_rec->item_equip[prize_row], 1);
             EXPECT_EQ(save_rec->item_own[prize_row], 0);
         }},
    };
    for (const purchase& p : cases) {
        SCOPED_TRACE(p.name);
        start_again();
        open_camp();
        camp_se_reset();
        p.act();
        if (!HasFatalFailure())
            p.check();
        waz_exit();
        yesno_close();
    }
}
