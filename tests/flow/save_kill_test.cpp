// A save interrupted at any moment leaves every slot file whole: a child
// process autosaves numbered generations into two slots in a loop (now, or
// behind by the save worker) and is killed at seeded moments; after each kill both slot files load and each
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

// One round's order to the spawner: the child's first generation, whether
// the kill waits for its first save, and the pause before the kill.
struct round_order {
    uint32_t first;
    uint32_t after_first;
    uint32_t delay_us;
};

// The saving child: generations first, first + 1, ... into slots 1 and 2.
[[noreturn]] void child_saves(uint32_t first, bool after_first, int ready)
{
    // The kill may come at any moment once the spawner hears from the
    // child: before its first save, or in some rounds after it.
    const char one = 1;
    if (!after_first)
        (void)!::write(ready, &one, 1);
    for (uint32_t k = first; k < first + 5000; ++k) {
        save_slot_no = 1 + int(k & 1);
        save_ptr_set();
        generation_fill(*save_rec, k);
        // Every other pair of saves is written behind (by the worker
        // thread), as the menus' autosave is; the child's first save is
        // written now (some rounds kill only after it).
        if ((k / 2) % 2 == 0)
            save_slot_write_behind();
        else
            save_slot_write();
        if (after_first && k == first)
            (void)!::write(ready, &one, 1);
    }
    _exit(0);
}

// The spawner forks each saving child and kills it. It is forked before the
// test touches its record buffers, so the test's own loads and compares
// never copy pages shared with a child (a fork per round made every page
// of them fault again).
[[noreturn]] void spawner(int orders, int done)
{
    round_order o{};
    while (::read(orders, &o, sizeof o) == ssize_t(sizeof o)) {
        int ready[2];
        char result = 0;
        if (pipe(ready) == 0) {
            const pid_t child = fork();
            if (child == 0) {
                close(ready[0]);
                child_saves(o.first, o.after_first != 0, ready[1]);
            }
            close(ready[1]);
            char one = 0;
            if (child > 0 && ::read(ready[0], &one, 1) == 1) {
                sleep_us(long(o.delay_us));
                kill(child, SIGKILL);
                int status = 0;
                if (waitpid(child, &status, 0) == child)
                    result = 1;
            }
            close(ready[0]);
        }
        (void)!::write(done, &result, 1);
    }
    _exit(0);
}

}  // namespace

TEST_F(SaveKillTest, EverySlotFileIsOneWholeGenerationAfterAKill)
{
    file_save_flush = 0;
    int orders[2], done[2];
    ASSERT_EQ(pipe(orders), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t spawn = fork();
    ASSERT_GE(spawn, 0);
    if (spawn == 0) {
        close(orders[1]);
        close(done[0]);
        spawner(orders[0], done[1]);
    }
    close(orders[0]);
    close(done[1]);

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
        round_order o{};
        o.first = next;
        next += 5000;  // generations of each child are numbered apart (QP stays below its cap)
        o.after_first = rng() % 10 == 0;
        o.delay_us = uint32_t(rng() % 20000);
        ASSERT_EQ(::write(orders[1], &o, sizeof o), ssize_t(sizeof o));
        char result = 0;
        ASSERT_EQ(::read(done[0], &result, 1), 1);
        ASSERT_EQ(result, 1) << "round " << round << ": the saving child was not started and killed";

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
    close(orders[1]);
    int status = 0;
    waitpid(spawn, &status, 0);
    close(done[0]);
    file_save_flush = 1;
    EXPECT_GT(seen.size(), 2u) << "no save of a child ever completed";
}
