// The table's help window: the topics by mode and content set, one window
// at a time, a topic's pages and the way back to the list, and cancel.
#include "table/setu_win.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/boot_services.h"
#include "app/hit.h"
#include "app/spr.h"
#include "menus/setu_info.h"
#include "platform/input_words.h"

namespace {

// The window, the trigger word and add_flags are globals, so each test starts with the flag
// cleared and ends with the window freed.
struct SetuWin : ::testing::Test {
    void SetUp() override
    {
        // The pool outlives a single test, so it is set up only when none exists yet.
        if (!hit_pool)
            hit_init();
        g_KeyInputMode = 0;
        add_flags[1] = 0;
    }
    void TearDown() override
    {
        g_BtnTrigger = 0;
        // Also runs after tests that have already freed or closed their window.
        setu_win_free();
        add_flags[1] = 0;
    }
    std::vector<int> topics()
    {
        int t[SETU_WIN_TOPICS];
        const int n = setu_win_topics(t);
        return std::vector<int>(t, t + n);
    }
    // The trigger is cleared after the one control call, so a press lasts a single frame and
    // cannot act again in the next.
    void frame(uint32_t trigger = 0)
    {
        g_BtnTrigger = trigger;
        setu_win_ctrl();
        g_BtnTrigger = 0;
    }
};

TEST_F(SetuWin, TopicsByModeAndContentSet)
{
    setu_win_init(0);
    EXPECT_EQ(topics(), (std::vector<int>{1, 2, 3, 4, 5}));
    // An open window ignores a second init, so it has to be freed before the next mode is tried.
    setu_win_free();
    setu_win_init(1);
    EXPECT_EQ(topics(), (std::vector<int>{6, 7, 8, 1, 2, 3, 4, 5}));
    setu_win_free();
    add_flags[1] = 1;
    setu_win_init(1);
    EXPECT_EQ(topics(), (std::vector<int>{6, 9, 10, 1, 2, 3, 4, 5}));

    // Indexed by topic number: topic 9 gives 832, while 0 and numbers past 10 give 0.
    const int events[11] = {0, 206, 207, 208, 1017, 1018, 1020, 827, 828, 832, 833};
    for (int t = 0; t <= 10; ++t)
        EXPECT_EQ(setu_topic_event(t), events[t]) << t;
    EXPECT_EQ(setu_topic_event(11), 0);
}

TEST_F(SetuWin, OpeningTwiceKeepsTheFirst)
{
    const int sprites = spr_use_count;
    setu_win_init(0);
    const int one = spr_use_count;
    setu_win_init(1);
    // Five topics are mode 0's list; mode 1 would have given eight.
    EXPECT_EQ(topics().size(), 5u);
    EXPECT_EQ(spr_use_count, one);
    setu_win_free();
    EXPECT_EQ(spr_use_count, sprites) << "every sprite given back";
    EXPECT_TRUE(setu_win_closed()) << "no window counts as closed";
}

TEST_F(SetuWin, ATopicsPagesThenBackToTheListThenCancel)
{
    setu_win_init(1);
    EXPECT_FALSE(setu_win_closed());
    frame(BTN_DECIDE);
    EXPECT_EQ(setu_win_page_topic(), 0) << "decide with nothing hovered does nothing";
    // Hover counts list rows from 0: mode 1 lists 6, 7, 8 first, so row 2 is topic 8.
    setu_win_hover_set(2);
    frame();
    frame(BTN_DECIDE);
    frame();
    EXPECT_EQ(setu_win_page_topic(), 8);
    EXPECT_NE(setu_info, nullptr) << "the page view is up";
    frame(BTN_CANCEL);
    frame();
    EXPECT_EQ(setu_info, nullptr);
    EXPECT_EQ(setu_win_page_topic(), 0);
    EXPECT_FALSE(setu_win_closed()) << "cancel on a page goes back to the list";
    frame(BTN_CANCEL);
    EXPECT_TRUE(setu_win_closed());
}

}  // namespace
