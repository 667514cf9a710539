// A fatal error ends the program with status 1 whatever its box answers.
#include "app/boot_services.h"

#include <gtest/gtest.h>
#include "shim_hooks.h"
#include <windows.h>

TEST(FatalError, ExitsWithStatusOneWhateverTheBoxAnswers)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int answer : {IDOK, IDCANCEL, 0}) {
        EXPECT_EXIT(
            {
                shim_message_box_script(answer);
                shim_message_box_script(IDOK);
                fatal_error("data missing");
            },
            ::testing::ExitedWithCode(1), "")
            << "box answered " << answer;
    }
}
