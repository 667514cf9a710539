// Where the shared match records keep the fields that no fixed layout gives
// an offset for. The layouts of the team record, the seat record and the
// table state are fixed (they travel in packets and rollback copies); the
// member and skill-entry records fix their field order and some offsets.
// Every field below was named without an offset, so it was put into a
// reserved gap of the record that holds it. This is the one list of those
// placements: one line each, with the reason. The static_asserts at the end
// keep the list and the records in step.
//
// Team record (mjbtlteam, match/team_rec.h)
//   8       seat_no           identity word with no offset; first free word of the head
//   16      opponent_id       identity word; free head word
//   20      name_chr_id       identity word; free head word
//   24      rand_flag         four-player random flag; free head word
//   32      cpu_tier          team word set from the first team value; free head word
//   40      formation         identity word; free head word
//   120     team_val[4]       the four team values; first free run of four words in the head
//   36      (team_no)         the left-side flag is team word 9: the same word as the team number
//   52      (cpu_level)       the computer level word is the interval class word at 52
//   236736  act.se_no (+628)  sound-effect word of the activation; the record's spare last word
//   237368  (act_saved_flag)  the queued activation is the saved activation with its flag
//   239656  sum_val[32]       the members' summed values; gap after the battle log
//   239856  (luck_base)       the luck inputs are the luck bases
//   239880  (jk_cur)          working copies: the six words cleared at every team reset
//   239912  (riichi_bonus)    the two further luck words are the riichi draw bonuses
//   239928  (luck)            the six luck words; word 4 is the ura bonus word
//   240000  (eff_pct)         destruction, stacking, riichi percentages: the words set to 100
//   256000  (eff_pct_hand)    the hand-change percentage: the fourth word set to 100
//   252516  (tnp_log)         the card hand of five {chr_id, kind} is the per-draw charge log
//   252636  (gauge)           team gauge and its reset word are the gauge and gauge-clear words
//   252644  (team_cnt)        the 128 effect slots and the counters by kind are the team counters
//   255908  (cpu_rest)        cpu_rest is the team's general computer wait
//   255916  (ron_seal)        the ron-barred word is the ron seal
//   256332  kekka             result block (8,044 bytes) with the nullify mark and the
//                             skill-result area: the only gap of that size, before the hit code
//   256018  stack_kind[314]   the stacking list's capacity: up to the result block
//   264380  (grd_cnt_on..)    the counted guard is the counted payment guard
//   253156  act_state[4] .. every2_own
//                             skill words without offsets (activation state, stacking strength,
//                             marks, counter trigger, guard words, skill parameters, bans,
//                             luck work words jk_*, card words, extra list, the owner mark of
//                             the every-second-draw counts): the 1,024-byte gap after the team
//                             counters, in the order the skills name them
//   254344  open_cnt, open_hai[16]
//                             the revealed-tile list of the team's seat: kept only here
//   240164  (jk_mul)          the shape luck's factor is the deal progress factor
//   254180  (tumo_once)       the one-shot draw words are the draw requests (draw_req)
//                             set by kind-14 skills by effect type: 34 value-honour (level + 1),
//                             35 dora, 40 shape, 41 pair, 58 characters, 59 circles,
//                             60 bamboos, 61 honours, 62 white, 63 green, 64 red,
//                             66 triplet, 67 same-kind: the twelve types in order onto the
//                             request words in order (word 4, the turn word, is no request)
//   254848  tumo_sel[5]       keep-natural, choices A and B, draw mode, may-choose
//   252648  (call seals)      team counters 1..5 (chi, pon, kan, ron, tsumo): seat_seal_set
//                             rebuilds the ban bytes from the counters every turn
//   252668  (ban words)       team counters 6, 7, 9, 10, 11, 12 (tenhou, dora, calls, yakuman,
//                             riichi, win), for the same reason
//   252728  (naki_word)       the call ability is team counter 21
//   252776  (grd_*_word)      the guard words of the score transfer are team counters 33
//                             (normal), 34 (yakuman) and 36 (below haneman)
//   254884  xchg              the exchange record (pair count, own tiles, taken tiles,
//                             chosen tile, count to exchange, tiles to collect; 528 bytes):
//                             the only gap that size, after 254880. It is also the
//                             computer's give, take and collected lists and their counts,
//                             so the skill-parameter gap keeps no exchange words
//   255932  sute_kind_flag .. sute_cut_pct
//                             the forced discards of a kind, of the last discard's suit and
//                             of a suit, with their member value cuts: seven words with no
//                             offset, the seven reserved words before the forced-discard word.
//                             No skill effect sets them yet: only the discard handler reads them
//   255960  sute_skill_mode   the discard-skill mode (0, 1, 2, 3, 5): no offset; the reserved
//                             word right before the forced-discard word
//
// Game record (ser_game, match/ser_mng.h)
//   28      counter_pending   the counter-pending word of the skill exchange has no offset;
//                             first of the reserved words 7..10
//
// Member record (btl_member, skills/member_rec.h)
//   52      no_base_waza      between chr_id and the values; first free word
//   128     sp_val            values run sp_val, c_gauge, sp_max, two words, sp_drain up to
//                             the turn counters at 152
//   340     chr_param         the only start that puts the starting SP at 616 and the base
//                             charge at 368
//   27648   chr_byte, work_tbl, chr_value
//                             packed after the effect lists; the ura bonus word 28868 is
//                             chr_value[47]
//   29248   bonus[64]         right after the 13 stat words; the charge words 29392..29448
//                             are bonus[36..50], indexes the skill code does not use
//   29504   equip_kouka[5]    the five card slots at 29504 are the equipment (seal) effects
//   29528   luck_bonus, 29536 imm_hit_147: the free words before the end
//   29524   tumo_up_cnt       the draw counter of skills with a code-196 line: the free word
//                             between the card slots and luck_bonus
//
// Skill entry (waza_rec, skills/member_rec.h)
//   116     sealed            the free word after the use flag (112)
//   157     power             byte 156 is the no-spend byte; power takes the next one
//   292     disp[4]           after one free word following the level block
//   328     own_line          the word before mst_w0 (word 83)
//   600     slot_kouka        near the end; 604 cpu_tgt as a member key instead of a pointer
//
// Settings (mj_setting, match/team_rec.h)
//   16..52  derived .. reward_rate
//                             named in order after the music number, with no offsets
//   56      cpu_only          the computer-only flag; no offset given, first free word
//   60      flee_refuse       the flee-refusal value; no offset given
//   324     ember_bonus, 328 qp_bonus, 332 prize2: named after the match mode
//
// Seat record (seat_rec, 988 bytes, owned by the rules): fields the skills need
//   92      before-copy (14)  the documented skill copy of the hand
//   106     after-copy (14)   reserved 34 bytes at 106
//   120     kurayami[16]      darkness bytes, where the hand drawing reads them
//   172     change view (16)  reserved 16 bytes at 172
//   188     change marks (16) the documented per-slot skill marks
//   204     marked-tile list  mark_cnt, mark_hai
//   224     bomb flag, bomb tile: the documented flag and value a skill sets together
//   188     (destroyed marks) the change marks are the destroyed marks of the slots
//   368     (regeneration cap) the starting score ten_start caps regeneration and healing
//   405     (second riichi byte) riti_req
//   422     ron_ban1          one-shot ron ban (u8): the first reserved byte
//   956     seat_ban[12]      fuin; index 7 (reserved there) is the tenhou ban
//   968     the four bytes after the bans: fuin2[0..3]
//   982     hand-changed-by-a-skill flag: yaku_flag, set by the same skills
#pragma once

#include <cstddef>

#include "mahjong/ru3_sys.h"
#include "match/ser_mng.h"
#include "match/team_rec.h"
#include "skills/member_rec.h"

// Offsets inside seat_rec of the skill fields listed above.
constexpr size_t SEAT_REC_BEFORE_COPY = 92;
constexpr size_t SEAT_REC_AFTER_COPY = 106;
constexpr size_t SEAT_REC_KURAYAMI = 120;
constexpr size_t SEAT_REC_CHANGE_VIEW = 172;
constexpr size_t SEAT_REC_CHANGE_MARK = 188;  // also the destroyed marks
constexpr size_t SEAT_REC_BOMB_FLAG = 224;
constexpr size_t SEAT_REC_BOMB_TILE = 228;
constexpr size_t SEAT_REC_RON_BAN1 = 422;
constexpr size_t SEAT_REC_RIICHI2 = 405;       // riti_req
constexpr size_t SEAT_REC_HEAL_CAP = 368;      // ten_start
constexpr size_t SEAT_REC_BAN = 956;
constexpr size_t SEAT_REC_BAN_EXTRA = 968;
constexpr size_t SEAT_REC_HAND_CHANGED = 982;

static_assert(offsetof(ser_game, counter_pending) == 28);
static_assert(offsetof(mjbtlteam, seat_no) == 8);
static_assert(offsetof(mjbtlteam, opponent_id) == 16);
static_assert(offsetof(mjbtlteam, name_chr_id) == 20);
static_assert(offsetof(mjbtlteam, rand_flag) == 24);
static_assert(offsetof(mjbtlteam, cpu_tier) == 32);
static_assert(offsetof(mjbtlteam, formation) == 40);
static_assert(offsetof(mjbtlteam, team_val) == 120);
static_assert(offsetof(mjbtlteam, act) + offsetof(waza_act_rec, se_no) == 236736 + 628);
static_assert(offsetof(mjbtlteam, sum_val) == 239656);
static_assert(offsetof(mjbtlteam, act_state) == 253156);
static_assert(offsetof(mjbtlteam, rsv_253812) + sizeof(mjbtlteam::rsv_253812) == 254180);
static_assert(offsetof(mjbtlteam, open_cnt) == 254344);
static_assert(offsetof(mjbtlteam, deal_progress) == 240164, "jk_mul");
static_assert(offsetof(mjbtlteam, draw_req) == 254180, "tumo_once");
static_assert(offsetof(mjbtlteam, tumo_sel) == 254848);
static_assert(offsetof(mjbtlteam, team_cnt) + TEAM_CNT_SEAL_CHI * 4 == 252648, "call seals");
static_assert(offsetof(mjbtlteam, team_cnt) + TEAM_CNT_BAN_TENHOU * 4 == 252668, "ban words");
static_assert(offsetof(mjbtlteam, team_cnt) + TEAM_CNT_CALL_ABILITY * 4 == 252728, "naki_word");
static_assert(offsetof(mjbtlteam, team_cnt) + TEAM_CNT_GRD_NORMAL * 4 == 252776, "grd_normal_word");
static_assert(offsetof(seat_rec, kurayami) == SEAT_REC_KURAYAMI);
static_assert(offsetof(seat_rec, slot_mark) == SEAT_REC_CHANGE_MARK, "destroyed marks");
static_assert(offsetof(seat_rec, riti_req) == SEAT_REC_RIICHI2);
static_assert(offsetof(seat_rec, ron_ban1) == SEAT_REC_RON_BAN1);
static_assert(offsetof(seat_rec, ten_start) == SEAT_REC_HEAL_CAP);
static_assert(offsetof(seat_rec, fuin) == SEAT_REC_BAN);
static_assert(offsetof(mjbtlteam, xchg) == 254884);
static_assert(offsetof(mjbtlteam, drawn_chosen) == 253380);
static_assert(offsetof(mjbtlteam, cpu_rest) == 255908);
static_assert(offsetof(mjbtlteam, sute_kind_flag) == 255932);
static_assert(offsetof(mjbtlteam, sute_skill_mode) == 255960);
static_assert(offsetof(mjbtlteam, kekka) == 256332);
static_assert(offsetof(btl_member, no_base_waza) == 52);
static_assert(offsetof(btl_member, chr_byte) == 27648);
static_assert(offsetof(btl_member, luck_bonus) == 29528);
static_assert(offsetof(btl_member, tumo_up_cnt) == 29524);
static_assert(offsetof(btl_member, imm_hit_147) == 29536);
static_assert(offsetof(waza_rec, sealed) == 116);
static_assert(offsetof(waza_rec, power) == 157);
static_assert(offsetof(waza_rec, disp) == 292);
static_assert(offsetof(waza_rec, own_line) == 328);
static_assert(offsetof(waza_rec, slot_kouka) == 600);
static_assert(offsetof(waza_rec, cpu_tgt) == 604);
static_assert(offsetof(mj_setting, derived) == 16);
static_assert(offsetof(mj_setting, reward_rate) == 52);
static_assert(offsetof(mj_setting, cpu_only) == 56);
static_assert(offsetof(mj_setting, flee_refuse) == 60);
static_assert(offsetof(mj_setting, ember_bonus) == 324);
