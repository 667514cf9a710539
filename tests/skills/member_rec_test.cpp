// Members, skill entries and status-effect entries.
#include "skills/member_rec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <type_traits>

// Pins the memory layout of the member, skill and effect records, which other code may read as raw
// bytes. The three assertions hold only while the types have no padding, so equal values mean
// equal bytes. The tests then copy keys off the front of a record, check fields at fixed byte
// offsets, and go through the grade and live-entry helpers.
static_assert(std::has_unique_object_representations_v<btl_member>);
static_assert(std::has_unique_object_representations_v<waza_rec>);
static_assert(std::has_unique_object_representations_v<kouka_rec>);

TEST(MemberRec, MemberAndSkillEntryBeginWithTheirKeys)
{
    auto m = std::make_unique<btl_member>();
    std::memset(m.get(), 0, sizeof(btl_member));
    m->member_id = 17;
    m->team_id = 3841;
    const member_key k = member_key_of(*m);
    EXPECT_EQ(k.member_id, 17);
    EXPECT_EQ(k.team_id, 3841);
    member_key raw;
    std::memcpy(&raw, m.get(), sizeof raw);  // the first two words are the key
    EXPECT_EQ(raw.member_id, 17);
    EXPECT_EQ(raw.team_id, 3841);

    waza_rec& w = m->waza[5];
    w.in_use = 1;
    w.member_id = 17;
    w.team_id = 3841;
    w.uniq_id = 99;
    waza_key wk;
    // Copies from the start of the entry, so the test fails if a field is moved or inserted ahead
    // of the key.
    std::memcpy(&wk, &w, sizeof wk);
    EXPECT_EQ(wk.uniq_id, 99);
    EXPECT_EQ(waza_key_of(w).member_id, 17);
}

TEST(MemberRec, EffectGradeIsASignedUpperNibble)
{
    struct row {
        int grade;
        uint8_t byte;
        int back;
    };
    // Four bits in two's complement hold -8 to 7. For example -1 is 1111, which in the upper half
    // of the byte reads 0xF0.
    const row rows[] = {{0, 0x00, 0}, {1, 0x10, 1}, {-1, 0xF0, -1}, {7, 0x70, 7}, {-8, 0x80, -8}};
    for (const row& r : rows) {
        kouka_rec k{};
        k.grade = 0x0F;  // stale low bits are cleared
        kouka_grade_set(k, r.grade);
        EXPECT_EQ(k.grade, r.byte) << r.grade;
        EXPECT_EQ(kouka_grade_get(k), r.back) << r.grade;
    }
}

TEST(MemberRec, OnlyOnAndNotRemovedIsLive)
{
    kouka_rec k{};
    EXPECT_FALSE(kouka_live(k));
    // Being removed outweighs being on, so both flags must be checked together.
    k.on = 1;
    EXPECT_TRUE(kouka_live(k));
    k.del = 1;
    EXPECT_FALSE(kouka_live(k));
}

TEST(MemberRec, EffectEntryBytes)
{
    kouka_rec k{};
    k.val = -300;
    k.type = 135;
    k.on = 1;
    k.del = 0;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&k);
    // 65536 - 300 = 65236 = 0xFED4, stored low byte first: D4 at offset 10, FE at 11.
    EXPECT_EQ(load_u16le(b + 10), 0xFED4);  // -300
    EXPECT_EQ(b[13], 135);
    EXPECT_EQ(b[15], 1);
    EXPECT_EQ(b[16], 0);
}
