// The rule choices of this game in one place. Where the game's own rules
// value a hand differently from every common riichi ruleset, the mended value
// is taken and the choice is named here; where rulesets differ among
// themselves, the game's own choice is kept and named here too, so a reader
// sees all of them together.
#pragma once

// --- Mended: the game takes the common value. -----------------------------

// A hand whose every yaku is struck out (for example a yakuman under the
// yakuman seal with nothing else) is no win, rather than a win of 0 han.
constexpr bool RULE_NO_YAKU_IS_NO_WIN = true;
// Nine gates needs a hand without melds (no chi, pon or kan of any kind).
constexpr bool RULE_NINE_GATES_CLOSED_ONLY = true;
// A triplet completed by a ron tile, when no other reading of that tile
// exists, is valued as an open triplet for fu.
constexpr bool RULE_RON_TRIPLET_IS_OPEN = true;
// An open hand is valued at no less than 30 fu.
constexpr int RULE_OPEN_HAND_MIN_FU = 30;
// The winning tile takes its best reading for the wait fu: a kanchan,
// penchan or single wait earns 2 fu even where the tile also fits a
// two-sided or shanpon reading in the same arrangement.
constexpr bool RULE_WAIT_FU_BEST_READING = true;
// A win is offered (ron, tsumo, robbing a kan) only when the hand values as
// a win that counts, with the ron or robbing flags set as the win would be
// scored, and under the table's rule mode (no-yakuman and yakuman-only
// tables strike the arrangements they forbid). A hand that values at
// nothing is never paid: no counters, no riichi sticks.
constexpr bool RULE_WIN_OFFERED_AS_VALUED = true;
// A replacement draw after a kan is a self-drawn tile: a win on it is a
// tsumo, also after an open kan of another seat's discard.
constexpr bool RULE_RINSHAN_IS_TSUMO = true;
// Four-seat non-dealer tsumo shares follow the payment rounding: each
// non-dealer pays the base rounded up to 100, the dealer twice the base
// rounded up to 100.
constexpr bool RULE_TSUMO_SHARES_ROUNDED = true;

// --- Kept: rulesets differ and the game's choice stands. -------------------

// A double-wind pair (round wind and seat wind alike) earns 2 fu, not 4.
constexpr int RULE_DOUBLE_WIND_PAIR_FU = 2;
// Several yakuman add 12000 (dealer) per further yakuman on top of one
// yakuman (48000): a double yakuman is 60000 / 40000.
constexpr int RULE_EXTRA_YAKUMAN_STEP = 12000;
// Renhou (a win on a discard before the seat's first discard) is counted, as
// a mangan that strikes every other yaku below 5 han.
constexpr bool RULE_RENHOU_MANGAN = true;
// Local yaku counted: three and four consecutive triplets, the seven pairs
// of circles 2-8. (Four identical closed runs count as one pure double run.)
constexpr bool RULE_LOCAL_YAKU = true;
// Two seats: the loser pays the whole value whether the win was by ron or
// by tsumo.
constexpr bool RULE_VS_LOSER_PAYS_ALL = true;
// Seven pairs show 50 fu (fixed points 2400 / 4800 / 9600 for a dealer).
constexpr int RULE_CHIITOI_FU_SHOWN = 50;
// No kiriage mangan: 4 han 30 fu and 3 han 60 fu stay below mangan.
constexpr bool RULE_KIRIAGE = false;
// A discard removed from play by a skill can no longer be taken into a chi,
// pon or open kan, but it can still be won on by ron.
constexpr bool RULE_REMOVED_DISCARD_RON_ONLY = true;
// Furiten counts a seat's own discard only when it would complete the hand
// with a yaku.
constexpr bool RULE_FURITEN_NEEDS_YAKU = true;
// The hand shape analysis keeps the first of equally good cuts of a suit; a
// later cut replaces it only when it scores strictly more.
constexpr bool RULE_SHAPE_FIRST_BEST_CUT = true;
// An added kan changes only the pon's type and fourth tile; its count byte
// stays 3 (every reader tells a kan by its type).
constexpr bool RULE_ADDED_KAN_KEEPS_COUNT = true;
