// The byte-exact record helpers and the bounded reader.
#include "platform/records.h"

#include <gtest/gtest.h>

namespace {
// Pins the byte layout of a 12-byte record without padding, then checks that text put into its
// char array is cut and terminated, and that a bounded reader refuses a read that does not fit and
// stays failed afterwards.
struct sample_rec {
    uint8_t kind;
    u32le value;  // unaligned on purpose
    char name[7];
};
TAV_RECORD(sample_rec, 12);
TAV_OFFSET(sample_rec, value, 1);
TAV_OFFSET(sample_rec, name, 5);
}  // namespace

TEST(Records, UnalignedFieldsAreLittleEndian)
{
    sample_rec r{};
    r.value = 0x11223344u;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&r);
    EXPECT_EQ(bytes[1], 0x44);
    EXPECT_EQ(bytes[4], 0x11);
    EXPECT_EQ(static_cast<uint32_t>(r.value), 0x11223344u);
}

TEST(Records, TextFieldsStayTerminatedAndBounded)
{
    sample_rec r{};
    // Seven bytes hold six characters and the terminator, so the ten-letter source is cut after F.
    copy_text(r.name, "ABCDEFGHIJ");
    EXPECT_EQ(field_text(r.name), "ABCDEF");
    std::memset(r.name, 'x', sizeof r.name);  // no terminator at all
    EXPECT_EQ(field_text(r.name).size(), 7u);
    copy_text(r.name, nullptr);
    EXPECT_EQ(field_text(r.name), "");
}

TEST(Records, ByteReaderRefusesReadsPastTheEnd)
{
    const uint8_t data[6] = {1, 0, 0, 0, 2, 0};
    ByteReader rd(data, sizeof data, "sample.bin");
    uint32_t a = 0;
    uint16_t b = 0;
    EXPECT_TRUE(rd.u32(a));
    EXPECT_EQ(a, 1u);
    EXPECT_TRUE(rd.u16(b));
    EXPECT_EQ(b, 2u);
    // The u32 and the u16 have used up all six bytes, so even one more is refused.
    EXPECT_FALSE(rd.u8(*reinterpret_cast<uint8_t*>(&b), "trailer"));
    EXPECT_FALSE(rd.ok());
    EXPECT_NE(rd.error().find("sample.bin: trailer"), std::string::npos) << rd.error();
    // Once failed, every later read fails too.
    EXPECT_FALSE(rd.seek(0));

    ByteReader rd2(data, sizeof data);
    EXPECT_FALSE(rd2.seek(7));
    EXPECT_TRUE(ByteReader(data, 6).has(2, 4));
    EXPECT_FALSE(ByteReader(data, 6).has(3, 4));
    EXPECT_FALSE(ByteReader(data, 6).has(7, 0));
    // 2 + SIZE_MAX wraps round to 1, so a check that simply added the two would accept this.
    EXPECT_FALSE(ByteReader(data, 6).has(2, SIZE_MAX));
}
