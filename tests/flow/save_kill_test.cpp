// A save interrupted at any moment leaves every slot file whole: a child
// process autosaves numbered generations into two slots in a loop and is
// killed at seeded moments; after each kill both slot files load and each
// equals one complete generation.
#include "save_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <cstring>
#include <random>
#include <set>

namespace {

class SaveKillTest : public SaveFolder {};

// Generation k: stamps spread over the whole record (the base area, every
// character record, the v2 area, the v2 records and the tail), with QP
// naming the generation.
void generation_fill(gameflag_rec& r, uint32_t k)
{
    std::strcpy(r.hero_name, "Gen");
    r.qp = k;
    r.play_hours = k;
    for (int id = 0; id < CHR_REC_COUNT; ++id) {
        r.chr[id].bonus[0] = int32_t(k);
        r.chr[id].waza_id[CHR_WAZA_MAX - 1] = int32_t(k);
        r.chr_v2[id].job_copy[31] = int32_t(k);
    }
    r.v2.reward[255][7][3] = k;
    std::memset(r.tail, int(k & 0xff), sizeof r.tail);
}

void sleep_us(long us)
{
    timespec t{us / 1000000, (us % 1000000) * 1000};
    nanosleep(&t, nullptr);
}

}  // namespace

TEST_F(SaveKillTest, EverySlotFileIsOneWholeGenerationAfterAKill)
{
    file_save_flush = 0;
    std::mt19937 rng(20261214);
    std::vector<uint8_t> expected(GAMEFLAG_REC_SIZE);
    // Both slots start with a whole generation of their own.
    for (uint32_t k : {2u, 1u}) {
        save_slot_no = 1 + int(k & 1);
        save_ptr_set();
        generation_fill(*save_rec, k);
        ASSERT_EQ(save_slot_write(), 1);
    }
    uint32_t next = 3;
    std::set<uint32_t> seen;
    for (int round = 0; round < 100; ++round) {
        const uint32_t first = next;
        next += 5000;  // generations of each child are numbered apart (QP stays below its cap)
        const bool after_first = rng() % 10 == 0;
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            // The record in memory is a whole generation already (the last
            // one loaded); each save only changes its stamps.
            // The kill may come at any moment once the parent hears from
            // the child: before its first save, or in some rounds after it.
            const char one = 1;
            if (!after_first)
                (void)!::write(ready[1], &one, 1);
            for (uint32_t k = first; k < first + 5000; ++k) {
                save_slot_no = 1 + int(k & 1);
                save_ptr_set();
                generation_fill(*save_rec, k);
                save_slot_write();
                if (after_first && k == first)
                    (void)!::write(ready[1], &one, 1);
            }
            _exit(0);
        }
        close(ready[1]);
        char one = 0;
        ASSERT_EQ(::read(ready[0], &one, 1), 1);
        close(ready[0]);
        sleep_us(long(rng() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        for (int n = 1; n <= 2; ++n) {
            ASSERT_TRUE(save_slot_exist(n));
            save_slot_no = n;
            ASSERT_EQ(save_slot_load(), 1) << "round " << round << ", slot " << n;
            const uint32_t k = save_rec->qp;
            seen.insert(k);
            ASSERT_EQ(k & 1, uint32_t(n - 1)) << "slot " << n << " holds generation " << k;
            generation_fill(*reinterpret_cast<gameflag_rec*>(expected.data()), k);
            ASSERT_EQ(std::memcmp(save_rec, expected.data(), GAMEFLAG_REC_SIZE), 0)
                << "round " << round << ": slot " << n << " mixes generations";
        }
    }
    file_save_flush = 1;
    EXPECT_GT(seen.size(), 2u) << "no save of a child ever completed";
}
