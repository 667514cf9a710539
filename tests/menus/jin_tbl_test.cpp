// The formation tables: offers per size, doll places, the defaults a row
// takes, and the description line's cut.
#include "menus/jin_tbl.h"

#include <cstring>

#include <gtest/gtest.h>

#include "flow/party_rec.h"

namespace {

TEST(JinTbl, SizesOfferTheirFormationsAndNoOtherSize)
{
    int ids[JIN_LIST_MAX];
    struct row {
        int size, n, first, last;
    };
    for (const row& c : {row{2, 3, 4, 6}, row{3, 4, 9, 12}, row{4, 10, 16, 26}, row{1, 0, 0, 0}, row{5, 0, 0, 0}}) {
        SCOPED_TRACE(c.size);
        const int n = jin_list(c.size, ids);
        ASSERT_EQ(n, c.n);
        if (n) {
            EXPECT_EQ(ids[0], c.first);
            EXPECT_EQ(ids[n - 1], c.last);
        }
        for (int k = 0; k < n; ++k) {
            EXPECT_NE(ids[k], 24);
            // Every offered formation places each of the size's dolls.
            for (int d = 0; d < c.size; ++d) {
                int x, y;
                EXPECT_LT(jin_doll_at(ids[k], d, &x, &y), JIN_ENTRIES) << ids[k] << " doll " << d;
            }
        }
    }
}

TEST(JinTbl, DollPlacesTakeTheFirstEntryNamingTheDoll)
{
    struct row {
        int id, doll, x, y, e;
    };
    for (const row& c : {row{6, 0, 95, 25, 1}, row{6, 1, 39, 25, 0}, row{17, 3, 88, 1, 3}, row{4, 2, 4, 4, 4},
                         row{-1, 0, 4, 4, 4}, row{40, 1, 4, 4, 4}}) {
        SCOPED_TRACE(c.id);
        int x = -1, y = -1;
        EXPECT_EQ(jin_doll_at(c.id, c.doll, &x, &y), c.e);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(JinTbl, AnUnsetSizeTakesItsFirstFormationAndChosenOnesStay)
{
    struct row {
        const char* what;
        uint32_t before[5];
        int size, answer;
        uint32_t after[5];
    };
    const row cases[] = {
        {"set: nothing changes", {0, 0, 5, 0, 20}, 4, 20, {0, 0, 5, 0, 20}},
        {"unset: only the unset sizes are filled", {0, 0, 5, 0, 20}, 3, 9, {0, 1, 5, 9, 20}},
        {"an empty row", {0, 0, 0, 0, 0}, 2, 4, {0, 1, 4, 9, 16}},
        {"the set-up's formation 4 is no four-member formation", {0, 0, 0, 0, 4}, 1, 1, {0, 1, 4, 9, 16}},
        {"a formation of another size counts as unset", {0, 3, 6, 17, 12}, 3, 9, {0, 3, 6, 9, 16}},
        {"size 0", {0, 0, 0, 0, 0}, 0, 0, {0, 0, 0, 0, 0}},
        {"size 5", {0, 0, 0, 0, 0}, 5, 0, {0, 0, 0, 0, 0}},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.what);
        party_rec p{};
        std::memcpy(p.form, c.before, sizeof p.form);
        EXPECT_EQ(jin_default(p, c.size), c.answer);
        for (int n = 0; n < 5; ++n)
            EXPECT_EQ(p.form[n], c.after[n]) << "size " << n;
    }
}

TEST(JinTbl, DescriptionLinesCutOnlyPastOneHundredBytesOnACharacterBoundary)
{
    char out[512];
    for (int id = 0; id < JIN_COUNT; ++id) {
        SCOPED_TRACE(id);
        const int lines = jin_desc_line(id, out, sizeof out);
        const char* nl = std::strstr(out, "　　　　");
        const size_t whole = std::strlen(jin_name(id)) + 2 + std::strlen(jin_desc(id));
        if (whole <= JIN_LINE_BYTES) {
            EXPECT_EQ(lines, 1);
            EXPECT_EQ(nl, nullptr);
            EXPECT_EQ(std::strlen(out), whole);
        } else {
            EXPECT_EQ(lines, 2);
            ASSERT_NE(nl, nullptr);
            EXPECT_LE(nl - out, JIN_LINE_BYTES);
            // Nothing is lost: both parts together are the whole line.
            EXPECT_EQ(std::strlen(out) - 8, whole);
        }
    }
    // Formation 20's line is exactly the limit: it stays one line.
    EXPECT_EQ(std::strlen(jin_name(20)) + 2 + std::strlen(jin_desc(20)), size_t(JIN_LINE_BYTES));
    EXPECT_EQ(jin_desc_line(20, out, sizeof out), 1);
    // A shorter cut (the camp's 88) puts it on two lines, nothing lost.
    ASSERT_EQ(jin_desc_line(20, out, sizeof out, 88), 2);
    // The head fills the object's line, so its own break starts the
    // second line with the four spaces.
    EXPECT_EQ(std::strstr(out, "　　　　") - out, 88);
    EXPECT_EQ(std::strlen(out), size_t(JIN_LINE_BYTES) + 8);
    // A cut inside a double-byte character moves back to its start and
    // breaks the line itself.
    ASSERT_EQ(jin_desc_line(20, out, sizeof out, 87), 2);
    EXPECT_EQ(std::strstr(out, "CR　　　　") - out, 86);
    EXPECT_EQ(jin_desc_line(32, out, sizeof out), 0);
    EXPECT_STREQ(out, "");
}

}  // namespace
