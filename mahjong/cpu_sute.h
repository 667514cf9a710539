// The computer's discard choice: `cpu_sute` runs a fixed chain of handlers
// (keep tenpai, follow a hand plan, the general rules of cpu_nokori, a random
// slot corrected toward a leftover) and never picks a skill-marked slot or a
// barred tile. A tile another seat waits on is avoided while the actor's
// team can read winning tiles. The scratch it keeps per table actor also
// serves the riichi and call decisions and the exchange planning.
#pragma once

#include "mahjong/ru3_sys.h"

#include <cstdint>

struct mjgamechr;

// cpu_plan: the hand plan of a table actor.
enum cpu_plan_value : int32_t {
    CPU_PLAN_NORMAL = 0,
    CPU_PLAN_4ANKO = 1,
    CPU_PLAN_7TOITU = 4,
    CPU_PLAN_KOKUSI = 7,
    CPU_PLAN_NAKI_TOITOI = 21,
    CPU_PLAN_NAKI_YAKUHAI = 25,
};
constexpr int CPU_PLAN_NAMES = 28;
extern const char* const cpu_plan_name[CPU_PLAN_NAMES];

// The discard wait table: byte 0 some discard leaves tenpai; bytes 1..16 per
// hand slot; then 16 rows of 35 bytes, the kinds completing the hand after
// discarding that slot.
constexpr int MATI_SUTE_SIZE = 577;
constexpr int MATI_SUTE_ROW = 17;  // offset of slot 0's row
inline uint8_t* mati_sute_row(uint8_t table[MATI_SUTE_SIZE], int slot) { return table + MATI_SUTE_ROW + 35 * slot; }

// The computer's scratch of one table actor (cleared by cpu_reset); the
// slot of the last decision is the actor's chosen discard slot, sute_sel.
struct cpu_work {
    int32_t plan;        // cpu_plan
    int32_t type;        // the team's computer type, copied by every call decision
    int32_t read_flag;   // may read other seats' winning tiles (set by every discard decision)
    uint8_t ata_other[256];  // kinds completing some other seat's hand
    uint8_t ata_own[256];    // kinds completing the actor's own hand
    uint8_t mati_sute[MATI_SUTE_SIZE];
    uint8_t pad[3];
};
static_assert(sizeof(cpu_work) == 12 + 512 + 580);

// The exchange choice of the exchange planning: the river used (0 the
// actor's own, 2 the other seat's), the position in that river and the hand
// slot given up; all -1 when nothing is chosen.
struct cpu_chg_choice {
    int32_t river;
    int32_t pos;
    int32_t slot;
};

// The hand slot to discard, never negative.
int cpu_sute(mjgamechr* a);
// Runs the chain and leaves the chosen slot in the actor.
void cpu_sute_sel(mjgamechr* a);
// Clears the computer's scratch (every hand start).
void cpu_reset(mjgamechr* a);

void mati_sute_tbl(seat_rec* seat, uint8_t table[MATI_SUTE_SIZE]);
bool mati_sute_chk(seat_rec* seat, int slot, uint8_t kinds[HAI_TABLE]);

// Handlers of the chain; each leaves the chosen slot or -1.
void cpu_sute_tenpai(mjgamechr* a);
void cpu_sute_4anko(mjgamechr* a);
void cpu_sute_7toitu(mjgamechr* a);
void cpu_sute_kokusi(mjgamechr* a);
void cpu_sute_log(const mjgamechr* a, const char* label);

// Shared by the handlers: the counts of the 14 hand slots by kind (the
// chain's own, never hai_hist), whether a kind is safe to throw, and the
// lowest hand slot holding a safe tile of the kind (never the empty
// drawn-tile slot), -1 when none.
void cpu_hist(const mjgamechr* a, uint8_t hist[HAI_TABLE]);
bool cpu_safe_kind(const mjgamechr* a, int kind);
int cpu_first_safe_slot(const mjgamechr* a, int kind);
