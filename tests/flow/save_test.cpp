// The save record and its slot files: the layout, loading with its checks,
// the slot scan, the autosave's write rules, new games, upgrades and the
// small accessors.
#include "save_fixture.h"

#include "flow/para2.h"
#include "tools/lib/para2_writer.h"
#include "tools/lib/save_writer.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

// The save code keeps its state in globals: the live record, the slot number, the play-time count
// and the system-file state. A test therefore picks save_slot_no first, gets a record through
// save_ptr_set, save_new_game or a load, and only then touches save_rec. The two members here join
// a file name to the test's folder and hand over to the helpers below. Those take a pointer and a
// size, so a case can write or compare less than a record, or one byte more, from one shared
// buffer.
class SaveTest : public SaveFolder {
protected:
    void write_part(const std::string& name, const uint8_t* data, size_t size) const;
    bool file_is(const std::string& name, const uint8_t* data, size_t size) const;
};

// Writes size bytes as a whole file.
void write_part_at(const std::string& path, const uint8_t* data, size_t size)
{
    // Mode "wb" empties an existing file, so a shorter case leaves no tail of a longer one written
    // before it under the same name.
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT returns from this helper only. The calling test carries on, so its later
    // checks will fail as well.
    ASSERT_NE(f, nullptr) << path;
    EXPECT_EQ(std::fwrite(data, 1, size, f), size);
    std::fclose(f);
}

// True when the file holds exactly these bytes (read in pieces, so no copy
// of a whole record is made).
bool file_is_at(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // The 1 MiB buffer is static to keep it off the stack, which means two comparisons cannot run
    // at the same time.
    static uint8_t piece[1 << 20];
    size_t at = 0;
    bool same = true;
    for (;;) {
        const size_t n = std::fread(piece, 1, sizeof piece, f);
        if (n == 0)
            break;
        // The length is tested first: when the file is longer than expected, memcmp would
        // otherwise read past the end of data.
        if (at + n > size || std::memcmp(piece, data + at, n) != 0) {
            same = false;
            break;
        }
        at += n;
    }
    std::fclose(f);
    // A file that is a correct but shorter beginning leaves same true, so the total has to match
    // too. An empty file equals size 0.
    return same && at == size;
}

uint32_t word_at(const uint8_t* base, size_t offset)
{
    // Copying the bytes instead of casting the pointer allows an offset that is not a multiple of
    // four.
    uint32_t v;
    std::memcpy(&v, base + offset, 4);
    return v;
}

}  // namespace

void SaveTest::write_part(const std::string& name, const uint8_t* data, size_t size) const
{
    write_part_at(dir / name, data, size);
}

bool SaveTest::file_is(const std::string& name, const uint8_t* data, size_t size) const
{
    return file_is_at(dir / name, data, size);
}

// Each field written through its name lands at the file position other
// code and older saves rely on.
TEST_F(SaveTest, NamedFieldsLieAtTheirFilePositions)
{
    // The record r and w.bytes() are the same memory, so a value stored through a field name can
    // be looked up by its byte position.
    save_writer w;
    gameflag_rec& r = w.rec();
    uint32_t n = 1;
    struct pin {
        size_t offset;
        uint32_t* field;
    };
    chr_rec& c = r.chr[40];
    const size_t c40 = GAMEFLAG_CHR_POS + 40 * sizeof(chr_rec);
    // The job arrays start at parameter 15, so parameter 17 is index 2. With v2, parameter 17 lies
    // at 55384 + 68 = 55452 and parameter 27 at 55580 + 108 = 55688. That is 59 words further on,
    // which gives index 2 + 59 = 61, the same as 27 + 34.
    const pin pins[] = {
        {48, reinterpret_cast<uint32_t*>(&r.difficulty)},
        {316, &r.play_hours},
        {324, &r.play_seconds},
        {404, &r.save_stop},
        {420, &r.qp},
        {424, &r.ember},
        {428, reinterpret_cast<uint32_t*>(&r.lead)},
        {11952 + 4 * 7, &r.nakama_join[7]},
        {12976 + 4 * 5, &r.teki_state[5]},
        {27960, reinterpret_cast<uint32_t*>(&r.last_teki)},
        {28184, &r.upgrade1},
        {36512 + 4 * 9, &r.item_count[9]},
        {38924, &r.newgame_opt3},
        {38932, &r.fixed_party_on},
        {41304 + 4 * 5, &r.fixed_party.hero},
        {42488 + 1184 * 2 + 4 * 263, &r.party[2].extra_cnt},
        {63512 + 4 * 46, &r.job_state[46]},
        {90600, &r.party_cur},
        {90648, reinterpret_cast<uint32_t*>(&r.wars_chr)},
        {91064, reinterpret_cast<uint32_t*>(&r.wars_camp_chr)},
        {91068, &r.v2_on},
        {91084, &r.kind_a},
        {91092, &r.kind_no},
        {91120, &r.upgrade2},
        {GAMEFLAG_V2_POS + 21768 + 4 * 200, &r.v2.teki_state[200]},
        {GAMEFLAG_V2_POS + 57608 + 4 * 70, &r.v2.party_sel[70]},
        {c40 + 68, reinterpret_cast<uint32_t*>(&c.chr_id)},
        {c40 + 312, reinterpret_cast<uint32_t*>(&c.exists)},
        {c40 + 52996, reinterpret_cast<uint32_t*>(&c.bond_lv)},
        {c40 + 53364 + 4 * 17, reinterpret_cast<uint32_t*>(&c.hero_job_lv[17 - 15])},   // parameter 17
        {c40 + 55384 + 4 * 17, reinterpret_cast<uint32_t*>(&c.hero_job_lv_v2[17 - 15])},  // 17 with v2
        {c40 + 55580 + 4 * 27, reinterpret_cast<uint32_t*>(&c.hero_job_lv_v2[27 + 34])},  // parameter 27
        {c40 + 55764 + 4 * 4, reinterpret_cast<uint32_t*>(&c.equip_kouka[4])},
    };
    // Each field gets its own value, 0x10001, 0x10002 and so on, and nothing is read until all are
    // written. Two fields that overlapped would spoil one another and show up in the second loop.
    for (const pin& p : pins)
        *p.field = 0x10000 + n++;
    // The count restarts so that the second loop expects the values in the order in which they
    // were stored.
    n = 1;
    for (const pin& p : pins) {
        EXPECT_EQ(word_at(w.bytes().data(), p.offset), 0x10000 + n++) << "offset " << p.offset;
    }
    // Byte and half-word fields.
    r.prog_flag[PROG_ULTRA] = 7;
    r.beaten[12][3] = 9;
    r.chr_v2[40].wins[200][7] = 0x1234;
    EXPECT_EQ(w.bytes()[775], 7);
    EXPECT_EQ(w.bytes()[9136 + 8 * 12 + 3], 9);
    // Row 200, column 7 is half-word 8 * 200 + 7 = 1607, which is 3214 bytes into the table.
    // word_at reads four bytes, so the mask drops the half-word that follows.
    EXPECT_EQ(word_at(w.bytes().data(), GAMEFLAG_CHR_V2_POS + 40 * sizeof(chr_rec_v2) + 4100 + 2 * (8 * 200 + 7)) &
                  0xffff,
              0x1234u);
}

TEST_F(SaveTest, ASavedRecordLoadsBackByteForByte)
{
    save_writer w = save_writer::started("Test", 1);
    w.play_time(3, 4, 5).money(1234, 56);
    write(slot_name(2), w.bytes());
    save_slot_no = 2;
    ASSERT_EQ(save_slot_load(), 1);
    ASSERT_EQ(std::memcmp(live(), w.bytes().data(), GAMEFLAG_REC_SIZE), 0);
    // After a load these two pointers must lead into the live record; otherwise v2 fields and
    // folded play time would go somewhere else.
    EXPECT_EQ(save_v2, &save_rec->v2);
    EXPECT_EQ(play_time_record, &save_rec->play_hours);

    // With the loaded file gone, the bytes read back below can only come from save_slot_write.
    std::remove((dir / slot_name(2)).c_str());
    ASSERT_EQ(save_slot_write(), 1);
    EXPECT_EQ(read(slot_name(2)), w.bytes());
    EXPECT_EQ(sys_file.last_slot, 2u);
    EXPECT_TRUE(dir.exists("TAV_SYS.SAV"));
    EXPECT_NE(std::strstr(save_name_game, "TAV_002.SAV"), nullptr);
    EXPECT_NE(std::strstr(save_name_sys, "TAV_SYS.SAV"), nullptr);
}

// Every kind of slot file through the load and the scan. A refused file
// changes nothing: the live record, the file itself and the slot number.
TEST_F(SaveTest, SlotFilesAreTakenOnlyWhenTheyAreWholeRecords)
{
    // One work buffer holds each case's file in turn: the good record with
    // the case's bytes patched in (and taken out again), cut or lengthened.
    const bytes_t good = save_writer::started("Good", 1).bytes();
    // The live record carries another name than the good file, so a refused load that still copied
    // something would be seen.
    const bytes_t before = save_writer::new_game("Live").bytes();
    // The buffer is one byte larger than a record because the "long" case writes GAMEFLAG_REC_SIZE
    // + 1 bytes from it.
    bytes_t work(good);
    work.push_back(0);
    // This is the id word of character record 5. The case stores 6 there, so the record no longer
    // names its own place.
    const size_t chr5_id = GAMEFLAG_CHR_POS + 5 * sizeof(chr_rec) + 68;
    const size_t chr9_exists = GAMEFLAG_CHR_POS + 9 * sizeof(chr_rec) + 312;
    // The bytes go in as the file holds them, low byte first: "\x2c\x01" is 0x012c, or 300.
    // Strings with zero bytes need the explicit length, since a plain literal would end at the
    // first zero. An empty patch changes nothing.
    struct patch {
        size_t at;
        std::string bytes;
    };
    enum fill_kind { AS_IS, ZERO, RANDOM, FLIPPED };
    // A one-byte patch sets only the low byte of its word and counts on the rest being zero in the
    // good record. The 36 letters at 12 fill the name field up to the difficulty at 48, leaving no
    // room for a terminator. The news patches write two words, the pending mark at 28076 and the
    // kind at 28080. reason is text expected in the log; it is null for a taken file and must not
    // be searched for then.
    const struct {
        const char* what;
        size_t size;
        fill_kind fill;
        patch change;
        bool taken;
        const char* reason;
        bool scan;
    } cases[] = {
        {"good", GAMEFLAG_REC_SIZE, AS_IS, {}, true, nullptr, true},
        {"all zero", GAMEFLAG_REC_SIZE, ZERO, {}, false, "the record is blank", true},
        {"64 bits flipped", GAMEFLAG_REC_SIZE, FLIPPED, {}, false, "refused", true},
        {"difficulty 8", GAMEFLAG_REC_SIZE, AS_IS, {48, std::string(1, '\x08')}, false, "the difficulty holds 8", false},
        {"lead 256", GAMEFLAG_REC_SIZE, AS_IS, {428, std::string("\x00\x01", 2)}, false, "the lead holds 256", false},
        {"match won 2", GAMEFLAG_REC_SIZE, AS_IS, {368, std::string(1, '\x02')}, false, "the match won mark holds 2",
         false},
        {"entry state 3", GAMEFLAG_REC_SIZE, AS_IS, {12976 + 4 * 7, std::string(1, '\x03')}, false,
         "opponent entry state 7 holds 3", false},
        {"party member 300", GAMEFLAG_REC_SIZE, AS_IS, {offsetof(gameflag_rec, party) + 1184 + 8 + 4, std::string("\x2c\x01", 2)},
         false, "party 1 member 1 holds 300", false},
        {"short", GAMEFLAG_REC_SIZE - 512, AS_IS, {}, false, "19662532 bytes", true},
        {"long", GAMEFLAG_REC_SIZE + 1, AS_IS, {}, false, "19663045 bytes", true},
        {"empty", 0, AS_IS, {}, false, "0 bytes", true},
        {"random bytes", GAMEFLAG_REC_SIZE, RANDOM, {}, false, "refused", true},
        {"minutes 60", GAMEFLAG_REC_SIZE, AS_IS, {320, std::string(1, '\x3c')}, false, "60 minutes", false},
        {"name unterminated", GAMEFLAG_REC_SIZE, AS_IS, {12, std::string(36, 'A')}, false, "hero name", false},
        {"record of another id", GAMEFLAG_REC_SIZE, AS_IS, {chr5_id, std::string(1, '\x06')}, false, "record 5",
         false},
        {"exists word 2", GAMEFLAG_REC_SIZE, AS_IS, {chr9_exists, std::string(1, '\x02')}, false, "exists word 2",
         false},
        {"QP past the cap", GAMEFLAG_REC_SIZE, AS_IS, {420, std::string("\x40\x42\x0f\x00", 4)}, false,
         "QP 1000000", false},
        // Fields the screens look up in the game's tables: held to what the
        // tables hold, not to the room the record has for them.
        {"lead 250", GAMEFLAG_REC_SIZE, AS_IS, {428, std::string("\xfa", 1)}, false, "the lead holds 250", false},
        {"first choice 999", GAMEFLAG_REC_SIZE, AS_IS, {90628, std::string("\xe7\x03", 2)}, false,
         "the first choice holds 999", false},
        {"story character 5000", GAMEFLAG_REC_SIZE, AS_IS, {28016, std::string("\x88\x13", 2)}, false,
         "the story event character holds 5000", false},
        {"news kind 77777", GAMEFLAG_REC_SIZE, AS_IS, {28076, std::string("\x01\0\0\0\xd1\x2f\x01\0", 8)}, false,
         "the news kind holds 77777", false},
        {"wars difficulty 9", GAMEFLAG_REC_SIZE, AS_IS, {90656, std::string(1, '\x09')}, false,
         "the wars difficulty holds 9", false},
        {"talk setting 9", GAMEFLAG_REC_SIZE, AS_IS, {90596, std::string(1, '\x09')}, false,
         "the talk setting holds 9", false},
        {"news kind 24 pending", GAMEFLAG_REC_SIZE, AS_IS, {28076, std::string("\x01\0\0\0\x18\0\0\0", 8)}, true,
         nullptr, false},
        // The featured character is a companion: a special-match unit's id
        // (one no companion list names, with no pictures of its own) is
        // refused; a cast member and the hero are taken.
        {"partner 150", GAMEFLAG_REC_SIZE, AS_IS, {90620, std::string(1, '\x96')}, false,
         "the partner holds 150", false},
        {"partner 16", GAMEFLAG_REC_SIZE, AS_IS, {90620, std::string(1, '\x10')}, true, nullptr, false},
        {"partner 40", GAMEFLAG_REC_SIZE, AS_IS, {90620, std::string(1, '\x28')}, true, nullptr, false},
    };
    write(slot_name(2), good);
    bool filled = false;  // the buffer holds a filled case, not the good record
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Here filled still describes the previous case. After an AS_IS case the buffer is already
        // good again, because the end of the loop puts the patched bytes back; only a filled case
        // calls for the full copy. Updating the flag before this test would leave zeros or random
        // bytes in the next case.
        if (c.fill == AS_IS && filled)
            std::memcpy(work.data(), good.data(), GAMEFLAG_REC_SIZE);
        filled = c.fill != AS_IS;
        if (c.fill == ZERO) {
            std::memset(work.data(), 0, GAMEFLAG_REC_SIZE);
        } else if (c.fill == RANDOM) {
            // A fixed seed gives the same bytes on each run, so a failure can be repeated.
            std::mt19937 rng(34);
            // The record size, 19663044, is a multiple of four, so the last word ends exactly at
            // the end of the record.
            for (size_t i = 0; i < GAMEFLAG_REC_SIZE; i += 4) {
                const uint32_t v = rng();
                std::memcpy(work.data() + i, &v, 4);
            }
        } else if (c.fill == FLIPPED) {
            // A good record with 64 bits flipped among its names, settings,
            // marks and rosters (the first 28,188 bytes).
            std::memcpy(work.data(), good.data(), GAMEFLAG_REC_SIZE);
            std::mt19937 rng(61);
            for (int n = 0; n < 64; ++n) {
                // The draw picks a bit number: bit 19, for example, is byte 2 with mask 1 << 3.
                const uint32_t bit = rng() % (28188 * 8);
                work[bit / 8] ^= uint8_t(1u << (bit % 8));
            }
        }
        std::memcpy(work.data() + c.change.at, c.change.bytes.data(), c.change.bytes.size());
        const uint8_t* data = work.data();
        const size_t size = c.size;

        // The previous case may have loaded its file, so the live record is set back before each
        // load.
        std::memcpy(save_static_rec(), before.data(), GAMEFLAG_REC_SIZE);
        save_slot_no = 1;
        save_ptr_set();
        write_part(slot_name(3), data, size);
        save_slot_no = 3;
        // The 500 is a marker: a load that succeeds clears the count, and a refused one must leave
        // it alone.
        play_time_cnt = 500;
        testing::internal::CaptureStderr();
        const int taken = save_slot_load();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(taken, c.taken ? 1 : 0);
        if (c.taken) {
            EXPECT_EQ(std::memcmp(live(), data, GAMEFLAG_REC_SIZE), 0);
            EXPECT_EQ(play_time_cnt, 0u);
        } else {
            EXPECT_EQ(std::memcmp(live(), before.data(), GAMEFLAG_REC_SIZE), 0);
            EXPECT_EQ(play_time_cnt, 500u);
            EXPECT_NE(err.find("TAV_003.SAV"), std::string::npos) << err;
            EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        }
        EXPECT_TRUE(file_is(slot_name(3), data, size));

        if (c.scan) {
            // The scan: slot 2 good, slot 3 this file.
            save_slot_no = -1;
            // The scan starts with no slot and no record, so whatever is live afterwards was put
            // there by the scan itself.
            save_ptr_clear();
            testing::internal::CaptureStderr();
            save_slot_scan();
            // The text is dropped, but the capture has to be ended, because GoogleTest allows only
            // one stderr capture at a time.
            testing::internal::GetCapturedStderr();
            // Slot 2 holds the good record throughout. When slot 3 is whole as well, the later
            // slot wins; when it is refused, the scan must still end with slot 2 live.
            EXPECT_EQ(save_slot_no, c.taken ? 3 : 2);
            EXPECT_EQ(std::memcmp(live(), c.taken ? data : good.data(), GAMEFLAG_REC_SIZE), 0);
            EXPECT_TRUE(file_is(slot_name(2), good.data(), good.size()));
            EXPECT_TRUE(file_is(slot_name(3), data, size));
        }
        // Take the case's bytes out again.
        std::memcpy(work.data() + c.change.at, good.data() + c.change.at, c.change.bytes.size());
    }
}

TEST_F(SaveTest, ScanWithoutSlotsLeavesNoRecordAndWritesTheSystemFile)
{
    // The folder holds no slot files here. The scan must cope with that and still write the system
    // file.
    save_slot_scan();
    EXPECT_EQ(save_slot_no, -1);
    EXPECT_EQ(save_rec, nullptr);
    EXPECT_TRUE(dir.exists("TAV_SYS.SAV"));
}

// The autosave's rules: what is written in each state of the record.
TEST_F(SaveTest, AutosaveWritesOnlyWhatItsStateAllows)
{
    // The two switches differ. save_stop holds back both files, while autosave_off holds back the
    // slot file only; force overrides either. Without a record the system file is still written,
    // and without a slot nothing is.
    const struct {
        const char* what;
        int slot;
        bool record;
        uint32_t save_stop, autosave_off;
        int force;
        bool slot_written, sys_written;
    } cases[] = {
        {"no slot", -1, true, 0, 0, 0, false, false},
        {"no record", 1, false, 0, 0, 0, false, true},
        {"save stopped", 1, true, 1, 0, 0, false, false},
        {"save stopped, forced", 1, true, 1, 0, 1, true, true},
        {"autosave off", 1, true, 0, 1, 0, false, true},
        {"autosave off, forced", 1, true, 0, 1, 1, true, true},
        {"plain", 1, true, 0, 0, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Files left by the previous case would make the exists checks below pass or fail wrongly.
        std::remove((dir / "TAV_001.SAV").c_str());
        std::remove((dir / "TAV_SYS.SAV").c_str());
        sys_file.last_slot = 0;
        save_slot_no = c.slot;
        save_new_game(1, "Auto");
        save_rec->save_stop = c.save_stop;
        save_rec->autosave_off = c.autosave_off;
        // The record is dropped only now, since the two settings above are written through
        // save_rec.
        if (!c.record)
            save_ptr_clear();
        save_slot_write_ex(c.force);
        EXPECT_EQ(dir.exists("TAV_001.SAV"), c.slot_written);
        EXPECT_EQ(dir.exists("TAV_SYS.SAV"), c.sys_written);
        // last_slot follows the slot even when save_stop keeps the system file from being written:
        // that case expects 1 here with no file on disk. Only the case without a slot leaves it at
        // 0.
        EXPECT_EQ(sys_file.last_slot, c.slot < 0 ? 0u : uint32_t(c.slot));
    }
}

TEST_F(SaveTest, FailedSlotWriteSkipsTheSystemFileAndKeepsTheOldFile)
{
    save_slot_no = 1;
    save_new_game(1, "Fail");
    ASSERT_EQ(::mkdir((dir / "TAV_001.SAV").c_str(), 0777), 0);  // the rename cannot replace a folder
    EXPECT_EQ(save_slot_write(), 0);
    EXPECT_FALSE(dir.exists("TAV_SYS.SAV"));
    // The failure is shown to the player in exactly one message box.
    EXPECT_EQ(save_fixture_boxes().size(), 1u);
    struct stat st;
    ASSERT_EQ(::stat((dir / "TAV_001.SAV").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// A record of ours that breaks an invariant is a program fault: it is
// logged and counted, and the save still happens (the player's progress
// matters more than the check).
TEST_F(SaveTest, RecordFailingItsCheckIsWrittenAndReportedAsAFault)
{
    save_slot_no = 4;
    save_new_game(1, "Fault");
    // This is above the cap of 999999, so the record check fails while the record can still be
    // written.
    save_rec->qp = 2000000;
    testing::internal::CaptureStderr();
    EXPECT_EQ(save_slot_write(), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(save_fault_count, 1);
    EXPECT_NE(err.find("program fault"), std::string::npos) << err;
    EXPECT_EQ(read(slot_name(4)).size(), GAMEFLAG_REC_SIZE);
    // The count is global, so the fault made on purpose is taken out again.
    save_fault_count = 0;
}

TEST_F(SaveTest, NewGameStartsAFreshRecordAndPlayTime)
{
    save_slot_no = 1;
    save_ptr_set();
    // These values are leftovers of an earlier game; a new game that failed to clear the record or
    // the counter would keep them.
    save_rec->qp = 77;
    save_rec->chr[5].exists = 1;
    play_time_cnt = 123456;
    // A difficulty of -1 ends up as 1, while the 0 given further down is kept as it is.
    save_new_game(-1, "\x83\x7d\x83\x58\x83\x5e\x81\x5b");  // "マスター"
    EXPECT_EQ(save_rec->qp, 0u);
    EXPECT_EQ(save_rec->chr[5].exists, 0);
    EXPECT_EQ(save_rec->difficulty, 1);
    EXPECT_EQ(save_rec->upgrade1, 1u);
    EXPECT_EQ(play_time_cnt, 0u);
    EXPECT_STREQ(save_rec->hero_name, "\x83\x7d\x83\x58\x83\x5e\x81\x5b");
    EXPECT_EQ(reinterpret_cast<uint8_t*>(save_rec), gameflag);
    save_new_game(0, "x");
    EXPECT_EQ(save_rec->difficulty, 0);
    // A name longer than its field is cut and stays terminated.
    save_new_game(1, std::string(60, 'n').c_str());
    std::string why;
    EXPECT_TRUE(save_rec_check(*save_rec, why)) << why;

    // Without a slot the full-size stand-in record is used, cleared.
    save_slot_no = -1;
    save_blank_rec()->qp = 9;
    save_new_game(2, "Blank");
    EXPECT_EQ(save_rec, save_blank_rec());
    EXPECT_EQ(save_rec->qp, 0u);
    EXPECT_EQ(sizeof(*save_blank_rec()), size_t(GAMEFLAG_REC_SIZE));
}

TEST_F(SaveTest, UpgradesRunOncePerRecord)
{
    save_slot_no = 1;
    save_ptr_set();
    gameflag_rec& r = *save_rec;
    uint8_t* rec5 = reinterpret_cast<uint8_t*>(&r.chr[5]);
    // The upgrade moves these 16 bytes down by 80, from 54264 to 54184. The checks look at the
    // first and last byte of the new place, 54184 and 54199.
    std::memset(rec5 + 54264, 0x5a, 16);
    // Records 38 and 213 are merged and both receive the result: clear counts 2 + 3 give 5 in
    // each, and the 4 set only in record 38 also appears in 213.
    r.chr[38].clear_cnt[0] = 2;
    r.chr[213].clear_cnt[0] = 3;
    r.chr[38].grade_b = 1;
    r.chr[213].grade_b = 1;
    r.chr[38].clear_aux[3] = 4;
    save_upgrade_chk();
    EXPECT_EQ(rec5[54184], 0x5a);
    EXPECT_EQ(rec5[54199], 0x5a);
    EXPECT_EQ(r.chr[38].clear_cnt[0], 5);
    EXPECT_EQ(r.chr[213].clear_cnt[0], 5);
    EXPECT_EQ(r.chr[213].clear_aux[3], 4);
    EXPECT_EQ(r.chr[38].grade_b, 1);  // a sum of 2 or more becomes 1
    EXPECT_EQ(r.upgrade1, 1u);
    EXPECT_EQ(r.upgrade2, 1u);
    // New source bytes make a second run visible: it would copy 0x11 over the moved bytes and add
    // the clear counts again, 5 + 5.
    std::memset(rec5 + 54264, 0x11, 16);
    save_upgrade_chk();
    EXPECT_EQ(rec5[54184], 0x5a);
    EXPECT_EQ(r.chr[38].clear_cnt[0], 5);
}

TEST_F(SaveTest, CurrenciesStopAtTheirCap)
{
    save_slot_no = 1;
    save_ptr_set();
    const struct {
        // 999000 + 5000 would be 1004000 and is cut to 999999, while 999998 + 1 reaches the cap
        // exactly and loses nothing.
        uint32_t have, add, expect;
    } cases[] = {{999000, 5000, 999999}, {10, 0, 10}, {999998, 1, 999999}, {0, 999999, 999999}, {5, 7, 12}};
    for (const auto& c : cases) {
        save_rec->qp = c.have;
        save_rec->ember = c.have;
        qp_add(c.add);
        ember_add(c.add);
        EXPECT_EQ(save_rec->qp, c.expect) << c.have << " + " << c.add;
        EXPECT_EQ(save_rec->ember, c.expect);
    }
}

TEST_F(SaveTest, PartyRowsAndTheirAbilities)
{
    save_slot_no = 1;
    save_ptr_set();
    party_rec p{};
    // An all-zero row is filled with the defaults: the hero, 40, stands in the hero place, and the
    // three member places stay empty.
    party_rec_fix(p);
    EXPECT_EQ(p.mark, 4u);
    EXPECT_EQ(p.count, 4u);
    EXPECT_EQ(p.member[0] | p.member[1] | p.member[2], 0u);
    EXPECT_EQ(p.hero, 40u);
    EXPECT_EQ(p.hero_id, 40u);
    EXPECT_EQ(p.sel, 2);
    // With hero_variant 1 the hero is 39. The same id in a member place would then appear twice in
    // the party, so the fix empties that place.
    p.member[1] = 39;
    save_rec->hero_variant = 1;
    party_rec_fix(p);
    EXPECT_EQ(p.member[1], 0u);
    EXPECT_EQ(p.hero, 39u);

    party_ex_set(p, 0, 25);
    party_ex_set(p, 1, 30);
    party_ex_set(p, 2, 25);  // moves 25 from place 0
    EXPECT_EQ(p.ex[0], 0u);
    EXPECT_EQ(p.ex[2], 25u);
    party_ex_set(p, 2, 25);  // a second time takes it off: a toggle
    EXPECT_EQ(p.ex[2], 0u);
    EXPECT_EQ(p.ex[0], 0u);
    party_ex_set(p, 2, 25);  // and a third puts it back
    EXPECT_EQ(p.ex[2], 25u);
    party_ex_set(p, 1, 1);   // ability 1 empties the place only
    EXPECT_EQ(p.ex[1], 0u);
    EXPECT_EQ(p.ex[2], 25u);
    party_ex_set(p, 7, 30);  // no such place
    // Place 2 is left out here because it still holds 25; the next line checks it.
    EXPECT_EQ(p.ex[0] | p.ex[1] | p.ex[3], 0u);
    EXPECT_EQ(p.ex[2], 25u);
    party_ex_set(p, 2, 1);
    EXPECT_EQ(p.ex[0] | p.ex[1] | p.ex[2] | p.ex[3], 0u);

    // Character-bound abilities stay only under their character.
    para2_writer w(8, 1, 1);
    w.chr(3).ex_ability(22);
    const bytes_t image = w.build();
    std::string err;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
    p.member[0] = 3;
    p.member[1] = 4;
    p.member[2] = 0;
    p.ex[0] = 22;  // 3's own
    p.ex[1] = 22;  // not 4's
    p.ex[2] = 23;  // empty place: kept
    p.ex[3] = 70;  // not bound to anyone: kept
    // Each of the first three places is compared with the member of the same index, so the same
    // ability 22 stays beside character 3 and is removed beside character 4.
    party_ex_fix(p);
    EXPECT_EQ(p.ex[0], 22u);
    EXPECT_EQ(p.ex[1], 0u);
    EXPECT_EQ(p.ex[2], 23u);
    EXPECT_EQ(p.ex[3], 70u);
    // The loaded master data is global and would otherwise stay in place for later tests.
    para2_unload();
}

TEST_F(SaveTest, CurrentPartyRowFollowsFixedAndWarsModes)
{
    save_slot_no = 1;
    save_ptr_set();
    save_rec->party_cur = 2;
    EXPECT_EQ(party_cur_get(), &save_rec->party[2]);
    save_rec->party_cur = 9;  // outside the rows: row 0 stands in
    EXPECT_EQ(party_cur_get(), &save_rec->party[0]);
    // An index outside 0..3, stored or asked for, is used as 0; a stored one
    // is never written back.
    for (const int bad : {-1, 4, 5, 90600}) {
        save_rec->party_cur = uint32_t(bad);
        EXPECT_EQ(party_cur_index(), 0) << bad;
        EXPECT_EQ(save_rec->party_cur, uint32_t(bad));
        party_cur_set(bad);
        EXPECT_EQ(save_rec->party_cur, 0u) << bad;
    }
    wars_mode_flag = 1;
    save_rec->wars_chr = 12;
    // In wars mode the row index and the rows belong to the character named by wars_chr, not to
    // the record's own party list.
    save_rec->chr[12].wars_party_idx = 3;
    EXPECT_EQ(party_cur_get(), &save_rec->chr[12].wars_party[3]);
    // The setter follows the mode as well: it changes the index of character 12, and party_cur
    // stays as it was.
    party_cur_set(1);
    EXPECT_EQ(party_cur_index(), 1);
    save_rec->chr[12].wars_party_idx = 5;
    EXPECT_EQ(party_cur_index(), 0);
    EXPECT_EQ(party_cur_get(), &save_rec->chr[12].wars_party[0]);
    party_cur_set(5);
    EXPECT_EQ(save_rec->chr[12].wars_party_idx, 0);
    save_rec->wars_chr = 400;  // no such record
    // An impossible wars character falls back to the ordinary rows; party_cur is 0 from the loop
    // above, so that means row 0.
    EXPECT_EQ(party_cur_get(), &save_rec->party[0]);
    // Wars mode is still on at this point, which shows that the fixed party comes before it.
    save_rec->fixed_party_on = 1;
    EXPECT_EQ(party_cur_get(), &save_rec->fixed_party);
}

TEST_F(SaveTest, SkillTurnsAndClasses)
{
    para2_writer w(1, 8, 1);
    // The third number of the line is the turn count: 5 at level 0 and, further down, 100 at level
    // 2.
    w.waza(1).kind(3).level(0).line(0, 1, 5, 0);
    w.waza(1).level(2).line(0, 1, 100, 0);
    w.waza(2).kind(9).level(0).line(0, 1, 5, 0);
    w.waza(3).kind(1);
    w.waza(4).kind(12);
    w.waza(5).kind(14);
    const bytes_t image = w.build();
    std::string err;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
    EXPECT_EQ(waza_turn_get(1, 0), 5);
    EXPECT_EQ(waza_turn_get(1, 2), 0);   // 100 and more: no turns shown
    EXPECT_EQ(waza_turn_get(2, 0), 0);   // kind 9 never shows turns
    EXPECT_EQ(waza_turn_get(1, 16), 0);  // no such level
    EXPECT_EQ(waza_turn_get(99, 0), 0);  // no such skill
    // Each pair is a skill and its expected class. From the kinds set above, kind 3 gives 1, kind
    // 1 gives 4, kind 12 gives 3, kind 9 gives 2 and kind 14 gives 0. Skill 0 and the missing
    // skill 99 give 0 as well.
    const int classes[][2] = {{1, 1}, {3, 4}, {4, 3}, {5, 0}, {2, 2}, {0, 0}, {99, 0}};
    for (const auto& c : classes) {
        EXPECT_EQ(waza_class_get(c[0]), c[1]) << c[0];
    }
    para2_unload();
}
