// The write watch over the team records: after any mix of writes (field
// stores, whole copies, writes on either side, a new partner, a source
// outside the watch) a copy leaves the destination equal to the source;
// the check catches a write the watch could not see; and seeded matches,
// with and without skills, give the same records with the watch as
// without it.
#include "match/rec_watch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "flow/para2.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/mjgamepkt.h"
#include "match/ser_mng.h"
#include "tools/lib/demo_skills.h"
#include "match_crcs.h"
#include "tools/lib/mjsim.h"

namespace {

// Records laid over whole pages at different offsets, so that their page
// grids do not line up.
struct page_buf {
    explicit page_buf(size_t pages)
        : size(pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)))
    {
        mem = static_cast<uint8_t*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    }
    ~page_buf() { munmap(mem, size); }
    page_buf(const page_buf&) = delete;
    page_buf& operator=(const page_buf&) = delete;
    size_t size;
    uint8_t* mem;
};

const size_t PG = static_cast<size_t>(sysconf(_SC_PAGESIZE));
const size_t REC = 6 * PG + 300;
const size_t COLD_LO = 500;
const size_t COLD_HI = REC - 500;

struct RecWatch : ::testing::Test {
    page_buf pa{8}, pb{8}, pc{8};
    uint8_t* a = pa.mem + 64;
    uint8_t* b = pb.mem + 2000;
    uint8_t* c = pc.mem + 3000;

    void SetUp() override
    {
        rec_watch_enable(true);
        rec_watch_verify(true);
        rec_watch_stats_reset();
        // equal records, as the seats' copies start out equal to the
        // referee's: the first copy of a pair then opens no page
        for (size_t i = 0; i < REC; ++i)
            a[i] = b[i] = c[i] = static_cast<uint8_t>(i * 7);
        for (uint8_t* r : {a, b, c})
            ASSERT_TRUE(rec_watch_add(r, REC, COLD_LO, COLD_HI));
    }
    void TearDown() override
    {
        rec_watch_clear();
        rec_watch_verify(false);
        EXPECT_EQ(rec_watch_mismatches(), 0);
    }
};

TEST_F(RecWatch, EveryWriteReachesTheDestinationOfTheNextCopy)
{
    struct write_case {
        const char* what;
        std::function<void(uint8_t* src, uint8_t* dst)> write;
        bool backwards;  // copy dst -> src this time
    };
    const write_case cases[] = {
        {"a field in a watched page of the source", [](uint8_t* s, uint8_t*) { s[3 * PG] ^= 0x5A; }, false},
        {"a field in a watched page of the destination", [](uint8_t*, uint8_t* d) { d[2 * PG + 9] ^= 1; }, false},
        {"the same page on both sides", [](uint8_t* s, uint8_t* d) { s[4 * PG] = 1; d[4 * PG] = 2; }, false},
        {"a byte outside the watched bytes", [](uint8_t* s, uint8_t*) { s[10] ^= 0xFF; }, false},
        // a starts 64 bytes into its page, b 2,000: near each end of the
        // watched bytes, a's open edge lies under a closed page of b
        {"the source's edges under closed pages of the other",
         [](uint8_t* s, uint8_t*) { s[PG - 2000 + 100] ^= 3; s[5 * PG] ^= 3; }, false},
        {"the whole source", [](uint8_t* s, uint8_t*) { std::memset(s, 0x42, REC); }, false},
        {"nothing", [](uint8_t*, uint8_t*) {}, false},
        {"a write on the destination, copied back", [](uint8_t*, uint8_t* d) { d[5 * PG + 1] ^= 0x11; }, true},
        {"a word that spans a page end", [](uint8_t* s, uint8_t*) {
             const size_t at = (3 * PG) - static_cast<size_t>(reinterpret_cast<uintptr_t>(s) % PG) - 2;
             std::memset(s + at, 0x77, 4);
         }, false},
    };
    rec_watch_copy(b, a, REC);  // a pair from here on
    ASSERT_EQ(rec_watch_stats_get().faults, 0);
    for (const write_case& wc : cases) {
        SCOPED_TRACE(wc.what);
        wc.write(a, b);
        if (wc.backwards) {
            rec_watch_copy(a, b, REC);
        } else {
            rec_watch_copy(b, a, REC);
        }
        EXPECT_EQ(std::memcmp(a, b, REC), 0);
    }
    const rec_watch_stats st = rec_watch_stats_get();
    EXPECT_EQ(st.whole_copies, 1);
    EXPECT_EQ(st.short_copies, static_cast<int64_t>(std::size(cases)));
    EXPECT_GT(st.faults, 0);
    EXPECT_LT(st.faults, 12) << "a page is opened once, and only where it changed";
}

// A record watched over two stretches: the pages between them are never
// closed (written freely, copied whole), the stretches' pages are watched
// as ever, and parking closes only the stretches' written pages again.
TEST_F(RecWatch, PagesBetweenColdStretchesStayOpenAndAreCopiedWhole)
{
    rec_watch_clear();
    // each record has whole pages in both stretches and between them
    const rec_watch_range cold[] = {{COLD_LO, 2 * PG}, {3 * PG + PG / 2, COLD_HI}};
    for (uint8_t* r : {a, b, c})
        ASSERT_TRUE(rec_watch_add(r, REC, cold, 2));
    const rec_watch_range overlapping[] = {{COLD_LO, 3 * PG}, {2 * PG, COLD_HI}};
    EXPECT_FALSE(rec_watch_add(pa.mem + 7 * PG, PG / 2, overlapping, 2)) << "stretches out of order";
    rec_watch_copy(b, a, REC);
    rec_watch_copy(c, b, REC);
    EXPECT_EQ(rec_watch_unchanged(c, 3 * PG, 3 * PG + 4), 0u) << "never closed";
    EXPECT_NE(rec_watch_unchanged(c, PG + 8, PG + 12), 0u) << "closed, and not written";
    rec_watch_stats_reset();
    struct write_case {
        const char* what;
        uint8_t* rec;
        size_t at;
        int faults;  // pages opened by the write
    };
    const write_case cases[] = {
        {"between the stretches, source", a, 3 * PG, 0},
        {"between the stretches, destination", b, 3 * PG + 40, 0},
        {"between the stretches, both sides", a, 2 * PG + PG / 2 + 1, 0},
        {"the first stretch", a, PG + 8, 1},
        {"the second stretch, destination", b, 5 * PG, 1},
        {"outside every stretch", a, 20, 0},
    };
    for (const write_case& wc : cases) {
        SCOPED_TRACE(wc.what);
        const int64_t before = rec_watch_stats_get().faults;
        wc.rec[wc.at] ^= 0x3C;
        if (wc.rec == a)
            b[2 * PG + PG / 2 + 1] ^= 0x5A;  // the other side writes between the stretches too
        EXPECT_EQ(rec_watch_stats_get().faults - before, wc.faults);
        rec_watch_copy(b, a, REC);
        EXPECT_EQ(std::memcmp(a, b, REC), 0);
        rec_watch_copy(c, b, REC);
        EXPECT_EQ(std::memcmp(b, c, REC), 0);
    }
    a[4 * PG + 100] ^= 1;  // written pages in both stretches, the open pages between
    rec_watch_park(a);
    const int64_t before = rec_watch_stats_get().faults;
    a[3 * PG] ^= 1;
    EXPECT_EQ(rec_watch_stats_get().faults, before) << "parking leaves the pages between open";
    a[PG + 8] ^= 1;
    EXPECT_EQ(rec_watch_stats_get().faults, before + 1) << "and closes the stretch written before";
}

TEST_F(RecWatch, ScatteredOpenPagesOnBothSidesAreCopiedWhereverTheyLie)
{
    // Writes strewn over both records, so that each has several runs of
    // closed pages and the two grids cross; copies both ways. The check
    // (on in this fixture) counts any copy that left a difference.
    rec_watch_copy(b, a, REC);
    uint32_t x = 12345;
    auto next = [&x](uint32_t n) {
        x = x * 1103515245u + 12345u;
        return (x >> 8) % n;
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        for (int k = static_cast<int>(next(4)); k > 0; --k)
            a[next(static_cast<uint32_t>(REC))] ^= static_cast<uint8_t>(1 + next(255));
        for (int k = static_cast<int>(next(3)); k > 0; --k)
            b[next(static_cast<uint32_t>(REC))] ^= static_cast<uint8_t>(1 + next(255));
        if (next(2))
            rec_watch_copy(b, a, REC);
        else
            rec_watch_copy(a, b, REC);
        ASSERT_EQ(std::memcmp(a, b, REC), 0);
        if (round % 50 == 49) {
            rec_watch_park(a);  // closes a's pages again: runs start over
            rec_watch_copy(b, a, REC);
        }
    }
    EXPECT_EQ(rec_watch_stats_get().whole_copies, 5);
}

TEST_F(RecWatch, ANewPartnerOrAnOutsideSourceLeavesEveryCopyWhole)
{
    rec_watch_copy(b, a, REC);
    rec_watch_copy(b, c, REC);  // b leaves a for c
    a[3 * PG] ^= 1;             // a page of a, unseen by the pair b-c
    rec_watch_copy(b, a, REC);
    EXPECT_EQ(std::memcmp(a, b, REC), 0);
    EXPECT_EQ(rec_watch_stats_get().short_copies, 0);

    // a source outside the watch: closed pages of b are compared, and a
    // changed one is opened and marked, so the pair a-b stays sound
    std::vector<uint8_t> outside(a, a + REC);
    outside[2 * PG] ^= 0x80;
    rec_watch_copy(b, outside.data(), REC);
    EXPECT_EQ(std::memcmp(outside.data(), b, REC), 0);
    rec_watch_copy(a, b, REC);
    EXPECT_EQ(std::memcmp(a, b, REC), 0);
}

TEST_F(RecWatch, TheCheckCatchesAWriteTheWatchCouldNotSee)
{
    rec_watch_copy(b, a, REC);
    // open a page behind the watch's back and write there
    uint8_t* page = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(a) + 3 * PG) / PG * PG);
    ASSERT_EQ(mprotect(page, PG, PROT_READ | PROT_WRITE), 0);
    page[5] ^= 0xFF;
    rec_watch_copy(b, a, REC);
    EXPECT_EQ(rec_watch_mismatches(), 1);
    EXPECT_EQ(std::memcmp(a, b, REC), 0) << "a difference is mended with a whole copy";
    rec_watch_stats_reset();
}

TEST_F(RecWatch, TheSweepFindsAWriteTheWatchCouldNotSeeWithinAPassOverThePages)
{
    rec_watch_verify(false);
    rec_watch_sweep(true);
    rec_watch_copy(b, a, REC);
    uint8_t* page = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(a) + 3 * PG) / PG * PG);
    ASSERT_EQ(mprotect(page, PG, PROT_READ | PROT_WRITE), 0);
    page[5] ^= 0xFF;
    // a's closed pages: at most six in a record of six pages and a bit
    int copies = 0;
    while (rec_watch_mismatches() == 0 && copies < 6) {
        rec_watch_copy(b, a, REC);
        ++copies;
    }
    rec_watch_sweep(false);
    EXPECT_EQ(rec_watch_mismatches(), 1) << "found within " << copies << " copies";
    EXPECT_EQ(std::memcmp(a, b, REC), 0) << "a difference is mended with a whole copy";
    rec_watch_stats_reset();
}

TEST_F(RecWatch, RemovedOrOffTheRecordsAreOpenAndCopiesArePlain)
{
    rec_watch_copy(b, a, REC);
    rec_watch_remove(a);
    EXPECT_FALSE(rec_watch_has(a));
    const int64_t faults = rec_watch_stats_get().faults;
    std::memset(a, 1, REC);  // no page of a is closed any more
    EXPECT_EQ(rec_watch_stats_get().faults, faults);
    rec_watch_copy(b, a, REC);
    EXPECT_EQ(std::memcmp(a, b, REC), 0);

    rec_watch_enable(false);
    EXPECT_FALSE(rec_watch_has(b));
    EXPECT_FALSE(rec_watch_add(c, REC, COLD_LO, COLD_HI));
    std::memset(b, 2, REC);
    std::memset(c, 3, REC);
    rec_watch_copy(b, c, REC);
    EXPECT_EQ(std::memcmp(b, c, REC), 0);
    rec_watch_enable(true);
}

// A parked record (its block kept for the next record of its kind) keeps
// its pages closed, written ones closed again, under a new number; the next
// record copied into it opens only the pages that differ, and the copy is
// whole; a parked record's block leaves the block cache unwatched.
TEST_F(RecWatch, AParkedRecordIsFilledOpeningOnlyThePagesThatDiffer)
{
    rec_watch_copy(b, a, REC);
    const size_t lo = 2 * PG, hi = 3 * PG;
    a[lo + 5] ^= 1;  // opens a page of a
    const uint32_t before = rec_watch_unchanged(a, hi, hi + PG);
    rec_watch_park(a);
    EXPECT_TRUE(rec_watch_has(a));
    const uint32_t parked = rec_watch_unchanged(a, lo, hi);
    EXPECT_NE(parked, 0u) << "the written page is closed again";
    EXPECT_NE(parked, before) << "under a new number";

    // the next record: equal to a but for one byte, from outside the watch
    std::vector<uint8_t> next(a, a + REC);
    next[4 * PG + 1] ^= 0x40;
    const int64_t faults = rec_watch_stats_get().faults;
    rec_watch_copy(a, next.data(), REC);
    EXPECT_EQ(std::memcmp(a, next.data(), REC), 0);
    EXPECT_EQ(rec_watch_stats_get().faults, faults + 1) << "only the page that differs is opened";
    EXPECT_NE(rec_watch_unchanged(a, lo, hi), 0u);

    // a copy between a and b after the park is whole and makes them partners again
    rec_watch_copy(b, a, REC);
    EXPECT_EQ(std::memcmp(a, b, REC), 0);
}

// A kept block is zero-filled around the closed pages of the parked record
// inside it, which keep their bytes and stay closed; zeroing the record then
// opens only the closed pages that held a byte other than zero.
TEST_F(RecWatch, AZeroFillPassesOverParkedPagesAndZeroingOpensOnlyNonzeroOnes)
{
    rec_watch_verify(false);
    // a's closed pages: the whole pages inside its rarely changed bytes
    const auto at = reinterpret_cast<uintptr_t>(a);
    const size_t lo = (at + COLD_LO + PG - 1) / PG * PG - at;
    const size_t hi = (at + COLD_HI) / PG * PG - at;
    ASSERT_EQ((hi - lo) / PG, 4u);
    // parked as a kept block brings it: zeros in its closed pages but for
    // a byte in the second and one in the fourth
    rec_watch_remove(a);
    std::memset(a + lo, 0, hi - lo);
    a[lo + PG + 7] = 9;
    a[hi - 1] = 4;
    ASSERT_TRUE(rec_watch_add(a, REC, COLD_LO, COLD_HI));
    rec_watch_park(a);
    const std::vector<uint8_t> before(a, a + REC);

    const int64_t faults = rec_watch_stats_get().faults;
    EXPECT_TRUE(rec_watch_zero_open(pa.mem, pa.size));
    EXPECT_EQ(rec_watch_stats_get().faults, faults) << "no closed page written";
    const uint8_t* keep_lo = a + lo;
    const uint8_t* keep_hi = a + hi;
    for (const uint8_t* p = pa.mem; p < pa.mem + pa.size; ++p) {
        const bool kept = p >= keep_lo && p < keep_hi;
        ASSERT_EQ(*p, kept ? before[static_cast<size_t>(p - a)] : 0) << "byte " << p - pa.mem;
    }
    EXPECT_NE(rec_watch_unchanged(a, lo, hi), 0u);

    rec_watch_zero(a, REC);
    EXPECT_EQ(std::count(a, a + REC, 0), static_cast<long>(REC));
    EXPECT_EQ(rec_watch_stats_get().faults, faults + 2) << "the two pages that held a byte";
    EXPECT_NE(rec_watch_unchanged(a, lo, lo + PG), 0u) << "a zero page stays closed";
    EXPECT_NE(rec_watch_unchanged(a, lo + 2 * PG, lo + 3 * PG), 0u);
    EXPECT_EQ(rec_watch_unchanged(a, lo + PG, lo + 2 * PG), 0u);
    EXPECT_EQ(rec_watch_unchanged(a, lo + 3 * PG, hi), 0u);

    // a block with no watched record is zero-filled whole
    rec_watch_remove(b);
    EXPECT_FALSE(rec_watch_zero_open(pb.mem, pb.size));
    EXPECT_EQ(std::count(pb.mem, pb.mem + pb.size, 0), static_cast<long>(pb.size));
    // and an unwatched record is zeroed plainly
    std::memset(b, 7, REC);
    rec_watch_zero(b, REC);
    EXPECT_EQ(std::count(b, b + REC, 0), static_cast<long>(REC));
}

// A snapshot taken again and again from a watched record: after any write
// to the record between two takes, the snapshot equals the record; only
// pages left closed under the same watch are passed over.
TEST_F(RecWatch, ASnapshotTakenAgainFollowsEveryWriteAndSkipsOnlyUnwrittenPages)
{
    struct write_case {
        const char* what;
        std::function<void(uint8_t* rec)> write;
    };
    const write_case cases[] = {
        {"nothing", [](uint8_t*) {}},
        {"a field in a closed page", [](uint8_t* r) { r[3 * PG + 5] ^= 0x21; }},
        {"a byte outside the watched bytes", [](uint8_t* r) { r[7] ^= 1; }},
        {"the last byte", [](uint8_t* r) { r[REC - 1] ^= 0x80; }},
        {"the whole record", [](uint8_t* r) { std::memset(r, 0x3C, REC); }},
        {"closed again under a new number", [](uint8_t* r) { rec_watch_park(r); }},
        {"a page written after it was closed again", [](uint8_t* r) { r[2 * PG + 100] ^= 0x44; }},
        {"watched anew", [](uint8_t* r) {
             rec_watch_remove(r);
             r[4 * PG] ^= 9;
             ASSERT_TRUE(rec_watch_add(r, REC, COLD_LO, COLD_HI));
         }},
        {"no longer watched", [](uint8_t* r) { rec_watch_remove(r); r[3 * PG] ^= 0x11; }},
    };
    std::vector<uint8_t> snap(REC, 0xEE);
    uint32_t seen = 0;
    rec_watch_copy_out(snap.data(), a, REC, seen);
    ASSERT_EQ(std::memcmp(snap.data(), a, REC), 0);
    for (const write_case& wc : cases) {
        SCOPED_TRACE(wc.what);
        wc.write(a);
        rec_watch_copy_out(snap.data(), a, REC, seen);
        ASSERT_EQ(std::memcmp(snap.data(), a, REC), 0);
    }

    // what is skipped: a closed page under the same number is not copied
    // (here the snapshot was changed behind the calls' back to show it)
    ASSERT_TRUE(rec_watch_add(a, REC, COLD_LO, COLD_HI));
    rec_watch_copy_out(snap.data(), a, REC, seen);
    snap[3 * PG] ^= 1;
    snap[5] ^= 1;
    rec_watch_copy_out(snap.data(), a, REC, seen);
    EXPECT_EQ(snap[5], a[5]) << "bytes outside the closed pages are copied";
    EXPECT_NE(snap[3 * PG], a[3 * PG]) << "a closed page is passed over";
}

TEST_F(RecWatch, UnchangedBytesKeepTheirWatchNumberUntilWritten)
{
    // a starts 64 bytes into its page: [2 PG, 3 PG) of a spans two closed
    // pages, [3 PG, 4 PG) the next two
    const size_t lo = 2 * PG;
    const size_t hi = 3 * PG;
    const uint32_t n = rec_watch_unchanged(a, lo, hi);
    EXPECT_NE(n, 0u);
    EXPECT_EQ(rec_watch_unchanged(a, lo, hi), n) << "a reader asking again sees the same number";
    EXPECT_NE(rec_watch_unchanged(b, lo, hi), n) << "every watch has its own number";
    EXPECT_EQ(rec_watch_unchanged(a, 0, 100), 0u) << "bytes outside the closed pages";
    EXPECT_EQ(rec_watch_unchanged(a, lo, REC), 0u) << "a range that runs past the closed pages";
    EXPECT_EQ(rec_watch_unchanged(a + 1, lo, hi), 0u) << "not a watched record";

    a[lo + 10] ^= 1;
    EXPECT_EQ(rec_watch_unchanged(a, lo, hi), 0u) << "a written byte";
    EXPECT_EQ(rec_watch_unchanged(a, hi, hi + PG), n) << "the pages after it are still closed";

    // a record watched again is a new watch: what was seen before does not hold
    rec_watch_remove(a);
    EXPECT_EQ(rec_watch_unchanged(a, lo, hi), 0u);
    ASSERT_TRUE(rec_watch_add(a, REC, COLD_LO, COLD_HI));
    const uint32_t again = rec_watch_unchanged(a, lo, hi);
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, n);
}

bool same_view(const rec_watch_view& x, const rec_watch_view& y)
{
    return x.serial == y.serial && x.size == y.size && x.first == y.first && x.last == y.last && x.shift == y.shift &&
           x.written == y.written;
}

TEST_F(RecWatch, WhileTheChangeNumberStandsEveryRecordsWatchAnswersAsBefore)
{
    // Random writes, copies, snapshots, zero fills, parks, removals and new
    // watches over three records: whenever the change number is the one
    // seen before the step, every record's view must be the one taken then.
    uint8_t* recs[] = {a, b, c};
    std::vector<uint8_t> snap(REC);
    uint32_t seen = 0;
    uint32_t rng = 12345;
    auto next = [&](uint32_t n) {
        rng = rng * 1103515245u + 12345u;
        return (rng >> 8) % n;
    };
    int kept = 0, moved = 0;
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        rec_watch_view before[3];
        for (int r = 0; r < 3; ++r)
            before[r] = rec_watch_view_of(recs[r]);
        const uint64_t changes = rec_watch_changes();
        ASSERT_NE(changes, 0u);
        uint8_t* r = recs[next(3)];
        uint8_t* other = recs[next(3)];
        switch (next(12)) {
        case 0: case 1: case 2: case 3:
            r[next(static_cast<uint32_t>(REC))] ^= static_cast<uint8_t>(1 + next(255));
            break;
        case 4: case 5:
            rec_watch_copy(r, other, REC);
            break;
        case 6:
            rec_watch_copy_out(snap.data(), r, REC, seen);
            break;
        case 7:
            if (next(8) == 0)
                rec_watch_zero(r, REC);
            break;
        case 8:
            rec_watch_park(r);
            break;
        case 9:
            if (next(4) == 0)
                rec_watch_remove(r);
            break;
        case 10:
            rec_watch_add(r, REC, COLD_LO, COLD_HI);
            break;
        default:
            std::memmove(r + COLD_LO + next(static_cast<uint32_t>(PG)), other, 1 + next(static_cast<uint32_t>(2 * PG)));
            break;
        }
        if (rec_watch_changes() != changes) {
            ++moved;
            continue;
        }
        ++kept;
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(same_view(rec_watch_view_of(recs[k]), before[k])) << "record " << k;
    }
    // both outcomes must be common for the test to mean anything
    EXPECT_GT(kept, 1000);
    EXPECT_GT(moved, 200);
}

TEST_F(RecWatch, AFaultHandlerSetLaterIsPassedOverWhenARecordIsWatched)
{
    struct sigaction later;
    std::memset(&later, 0, sizeof later);
    later.sa_handler = SIG_DFL;
    ASSERT_EQ(sigaction(SIGSEGV, &later, nullptr), 0);
    rec_watch_remove(c);
    ASSERT_TRUE(rec_watch_add(c, REC, COLD_LO, COLD_HI));
    const int64_t faults = rec_watch_stats_get().faults;
    c[3 * PG] ^= 1;  // caught, not the default action
    EXPECT_EQ(rec_watch_stats_get().faults, faults + 1);
}

// The seats keep team copies of their own here (not the referee's records
// where they stand), so that every request and answer copies the teams.
struct WatchedMatch : ::testing::Test {
    void SetUp() override { mjgamechr_team_share(false); }
    void TearDown() override
    {
        rec_watch_enable(true);
        mjgamechr_team_share(true);
    }
    static void same_with_and_without(int seats, uint32_t seed, bool skills)
    {
        rec_watch_enable(false);
        const std::vector<uint32_t> whole = match_crcs(seats, seed, skills);
        rec_watch_enable(true);
        rec_watch_stats_reset();
        const std::vector<uint32_t> watched = match_crcs(seats, seed, skills);  // the check compares too
        EXPECT_GE(whole.size(), 3u);
        EXPECT_EQ(watched, whole);
        EXPECT_EQ(rec_watch_mismatches(), 0);
        EXPECT_GT(rec_watch_stats_get().short_copies, 100);
        EXPECT_EQ(rec_watch_count(), 0) << "the match's exit leaves nothing watched";
    }
};

TEST_F(WatchedMatch, SeededMatchesAreTheSameWithTheWatchAsWithWholeCopies)
{
    for (int seats : {2, 4}) {
        SCOPED_TRACE(seats);
        same_with_and_without(seats, 21, false);
    }
}

TEST_F(WatchedMatch, ATwoSeatMatchWithSkillsIsTheSameWithTheWatch)
{
    const bytes_t image = demo_para2_image();
    std::string err;
    ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), err)) << err;
    same_with_and_without(2, 5, true);
}

}  // namespace
