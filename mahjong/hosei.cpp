// Draw correction (see hosei.h).
#include "mahjong/hosei.h"

#include "mahjong/shape.h"
#include "mahjong/yamamake.h"

#include <cstring>

hosei_ring_t hosei_ring;

namespace {

int next_honor(int k) { return 28 + (k - 27) % 7; }

int suit_of(hai_code t)
{
    const int k = t & 63;
    return k <= HAI_KIND_MAX ? static_cast<int>(hai_suit[k]) : static_cast<int>(SUIT_NONE);
}

// The progress of the partial hand, analysed in an otherwise empty seat.
int32_t partial_progress(const uint8_t* hand, int count)
{
    seat_rec s;
    std::memset(&s, 0, sizeof s);
    const int n = count < 0 ? 0 : count > 14 ? 14 : count;
    std::memcpy(s.hai, hand, static_cast<size_t>(n));
    shape_rec shape;
    hand_shape(&s, shape);
    return shape.progress;
}

// The progress matters only where a bar may follow from it. It counts tiles
// standing in blocks, so it never exceeds the tiles in the hand: below the
// threshold's count the over case cannot apply.
bool progress_needed(int count, int32_t threshold)
{
    return threshold < 20 ? count >= threshold : count >= 7;
}

// hosei with the partial hand's progress already known.
hai_code hosei_at(const uint8_t* hand, int count, int32_t threshold, int32_t s)
{
    const int n = count < 0 ? 0 : count > 14 ? 14 : count;
    std::memset(hosei_bar, 0, sizeof hosei_bar);
    if (threshold < 20 && s >= threshold) {
        for (int i = 0; i < n; ++i) {
            const int k = hand[i] & 63;
            if (k == 0 || k > HAI_KIND_MAX)
                continue;
            hosei_bar[k] = 1;
            if (k < HAI_TON) {
                if (hai_num[k] != 1)
                    hosei_bar[k - 1] = 1;
                if (hai_num[k] != 9)
                    hosei_bar[k + 1] = 1;
            } else {
                hosei_bar[next_honor(k)] = 1;
            }
        }
    } else if (threshold >= 20 && count >= 7 && s >= count - 3) {
        std::memset(hosei_bar, 1, sizeof hosei_bar);
        for (int i = 0; i < n; ++i) {
            const int k = hand[i] & 63;
            if (k == 0 || k > HAI_KIND_MAX)
                continue;
            if (k < HAI_TON) {
                const int num = hai_num[k];
                const int lo = k - num + (num == 1 ? 1 : num == 9 ? 7 : num - 1);
                for (int w = lo; w < lo + 3; ++w)
                    hosei_bar[w] = 0;
            } else {
                hosei_bar[k] = 0;
                hosei_bar[next_honor(k)] = 0;
                hosei_bar[next_honor(next_honor(k))] = 0;
            }
        }
    }
    hai_code tile = hai_pick_mask();
    if (!tile)
        tile = hai_pick_free();
    std::memset(hosei_bar, 0, sizeof hosei_bar);
    if (!tile)
        tile = hai_pick_free();
    return tile;
}

}  // namespace

hai_code hosei(const uint8_t* hand, int count, int32_t threshold)
{
    return hosei_at(hand, count, threshold,
                    progress_needed(count, threshold) ? partial_progress(hand, count) : 0);
}

void hosei_ring_reset() { std::memset(&hosei_ring, 0, sizeof hosei_ring); }

hai_code hosei_pick(const uint8_t* hand, int count, int32_t threshold)
{
    // Redraws see the same partial hand: its progress is worked out once.
    const int32_t s = progress_needed(count, threshold) ? partial_progress(hand, count) : 0;
    hai_code tile = hosei_at(hand, count, threshold, s);
    for (int redraw = 0; redraw < 16; ++redraw) {
        const int n = hosei_ring.cnt;
        if (n <= 0)
            break;
        const int u = suit_of(tile);
        int m = 0;
        for (int i = 0; i < n && i < 6; ++i)
            if (hosei_ring.suit[i] == u)
                ++m;
        if (m == 0 || m <= n / 2)
            break;
        tile = hosei_at(hand, count, threshold, s);
    }
    int n = hosei_ring.cnt < 0 ? 0 : hosei_ring.cnt > 5 ? 5 : hosei_ring.cnt;
    hosei_ring.suit[n] = suit_of(tile);
    hosei_ring.cnt = n + 1 == 6 ? 0 : n + 1;
    return tile;
}
