// The match point ledger of score changes made outside settlement.
#include "match/ten_ledger.h"

#include "mahjong/ru3_sys.h"

namespace {

int64_t g_ledger = 0;
int64_t g_ledger_hand = 0;

}  // namespace

int32_t ten_set(seat_rec* seat, int32_t value)
{
    if (!seat)
        return 0;
    // Taken before the score is overwritten: a seat going from 25000 to 24000 adds -1000 to the
    // ledger.
    const int32_t change = value - seat->ten;
    seat->ten = value;
    g_ledger += change;
    return change;
}

int32_t ten_add(seat_rec* seat, int32_t delta) { return seat ? ten_set(seat, seat->ten + delta) : 0; }

int64_t ten_ledger() { return g_ledger; }

void ten_ledger_reset()
{
    g_ledger = 0;
    g_ledger_hand = 0;
}

// The mark stays after a rollback, so the same hand can be rolled back more than once.
void ten_ledger_hand_mark() { g_ledger_hand = g_ledger; }

void ten_ledger_rollback() { g_ledger = g_ledger_hand; }
