// Tiles: the one-byte tile code, the 35-entry tables keyed by kind that the
// rules, the wall builder, the scoring and the computer play share, the debug
// names, and the shared per-kind count table `hai_hist`.
#pragma once

#include <cstdint>

struct seat_rec;

// A tile code: bits 0-5 the kind, bits 6-7 which of the four copies; 0 empty.
using hai_code = uint8_t;

constexpr int HAI_KIND_MAX = 34;   // kinds 1..34; tables have 35 entries
constexpr int HAI_TABLE = 35;
constexpr int HAI_CODES = 136;

inline int hai_kind_of(hai_code c) { return c & 63; }
inline int hai_copy_of(hai_code c) { return c >> 6; }
inline hai_code hai_make(int kind, int copy) { return static_cast<hai_code>((copy << 6) | kind); }
// True for a code naming one of the 136 tiles.
inline bool hai_valid(hai_code c) { return hai_kind_of(c) >= 1 && hai_kind_of(c) <= HAI_KIND_MAX; }

enum hai_kind_names : int {
    HAI_MAN1 = 1, HAI_MAN9 = 9, HAI_SOU1 = 10, HAI_SOU9 = 18, HAI_PIN1 = 19, HAI_PIN9 = 27,
    HAI_TON = 28, HAI_NAN = 29, HAI_SYA = 30, HAI_PEI = 31, HAI_HAKU = 32, HAI_HATU = 33, HAI_TYUN = 34,
};

// hai_suit: 0 characters, 1 bamboos, 2 circles, 3 honours, 4 none.
enum hai_suit_names : int { SUIT_MAN = 0, SUIT_SOU = 1, SUIT_PIN = 2, SUIT_JI = 3, SUIT_NONE = 4 };

extern const uint8_t hai_suit[HAI_TABLE];
extern const uint8_t hai_num[HAI_TABLE];
extern const uint8_t hai_class[HAI_TABLE];     // 1 terminal, 2 honour, 0 simple
extern const uint8_t dora_next[HAI_TABLE];
extern const uint8_t dora_prev[HAI_TABLE];
extern const uint8_t hai_chi_mask[HAI_TABLE];  // 4 lowest, 2 middle, 1 highest of a run
extern const uint8_t hai_simple[HAI_TABLE];
extern const uint8_t hai_green[HAI_TABLE];
extern const int32_t yaochu_list[13];

// The shared scratch count table: valid until the next routine fills it.
extern uint8_t hai_hist[HAI_TABLE];

// Debug names; a kind above 34 gives an empty string.
const char* hai_name(hai_code c);
const char* hai_sname(hai_code c);
// Short name and copy letter ("M1D"); each code has its own buffer.
const char* hai_str(hai_code c);

// Counts the kinds of the seat's first 14 hand slots into hai_hist.
void hai_hist_make(const seat_rec* s);
