// TAV_MENU=2,page: the camp opens on the page under test once; bad pages
// are refused with a message.
#include "camp/camp_shell.h"
#include "camp_fixture.h"
#include "platform/test_options.h"

#include <cstdlib>
#include <string>

TEST_F(CampTest, MenuOptionOpensTheCampOnAPage)
{
    const struct {
        const char* value;
        bool ok;
        int menu, page;
    } cases[] = {
        {"2", true, 2, -1},     {"2,14", true, 2, 14}, {"2,1", true, 2, 1},  {"2,17", true, 2, 17},
        {"2,0", false, 0, 0},   {"2,18", false, 0, 0}, {"2,", false, 0, 0},  {"2,x", false, 0, 0},
        {"2,7x", false, 0, 0},  {"3,4", false, 0, 0},  {"12", true, 12, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        setenv("TAV_MENU", c.value, 1);
        std::string why;
        EXPECT_EQ(test_options_from_env(&why), c.ok) << why;
        if (c.ok) {
            EXPECT_EQ(g_TestOptions.menu, c.menu);
            EXPECT_EQ(g_TestOptions.menu_page, c.page);
        } else {
            EXPECT_NE(why.find("TAV_MENU"), std::string::npos);
        }
    }
    unsetenv("TAV_MENU");

    // The page is taken on the first opening only.
    g_TestOptions = TestOptions{};
    g_TestOptions.menu_page = 16;
    open_camp();
    EXPECT_EQ(camp_work->page, CAMP_JOB);
    waz_exit();
    open_camp();
    EXPECT_EQ(camp_work->page, CAMP_PART);
    g_TestOptions = TestOptions{};
}
