// The computer's riichi and call decisions: whether to declare riichi on its
// turn (and with which discard), and how to answer another seat's discard
// (ron, chi, pon or nothing). The call decision also sets the hand plan when
// it decides to build a called hand.
#pragma once

#include <cstdint>

struct mjgamechr;

// Referee states the call decision answers with.
enum cpu_naki_answer : int32_t { CPU_NAKI_RON = 352, CPU_NAKI_CHI = 271, CPU_NAKI_PON = 297 };
// Call flags of cpu_naki_chk.
constexpr uint32_t CPU_FLAG_CHI = 2, CPU_FLAG_PON = 4, CPU_FLAG_KAN = 8;

// 0 for no riichi, else the hand slot to discard + 1 (also left as the
// actor's chosen slot).
int32_t cpu_riti(mjgamechr* a);
// The calls the computer wants on the last discard.
uint32_t cpu_naki_chk(mjgamechr* a);
// 352 ron, 271 chi, 297 pon, 0 nothing. A set no-call flag leaves only ron.
int32_t cpu_naki(mjgamechr* a, int32_t no_call);
