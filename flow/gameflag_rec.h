// The save record: the whole progress of one game, written byte for byte as
// a slot file (no header, magic, version or checksum). Positions are file
// positions. The base area (to byte 95164) holds names, settings, currencies,
// marks, rosters, party rows, items and jobs; then one chr_rec per chr_id,
// the v2 area (gameflag_v2), whose rosters and counters replace the base ones
// once v2_on is set, and one chr_rec_v2 per chr_id.
//
// The slot buffer of app/gameflag.h is named gameflag too; write the record
// type as struct gameflag (or gameflag_rec) where both are in sight.
#pragma once

#include <cstdint>

#include "flow/chr_rec.h"
#include "flow/party_rec.h"
#include "platform/records.h"

// Describes the save record as plain structs whose member order is the file layout, so a field is
// reached by name or by its byte position alike. Small row types come first, then the v2 block,
// then the whole record that embeds them along with the character and party records. Gaps are
// spelled out as rsv_ arrays, and the size and offset lines after each struct restate where things
// must lie. Changing a length anywhere shifts all that follows, so those lines, the position
// constants and the dword numbers used elsewhere have to stay in step.
constexpr uint32_t GAMEFLAG_REC_SIZE = 19663044;
// 95164 plus 256 character records of 56980 bytes each. SAVE_V2_OFS in flow/evt_state.h holds the
// same number and must change with it.
constexpr uint32_t GAMEFLAG_V2_POS = 14682044;
constexpr uint32_t GAMEFLAG_CHR_POS = 95164;
// The v2 block's position plus its 63752 bytes.
constexpr uint32_t GAMEFLAG_CHR_V2_POS = 14745796;
constexpr int GAMEFLAG_HERO_NAME = 36;
// Row counts of the per-opponent arrays: 128 in the base area, 256 in the v2 block. An index of
// 128 or more fits only the v2 arrays.
constexpr int GAMEFLAG_TEKI_BASE = 128;
constexpr int GAMEFLAG_TEKI_V2 = 256;
constexpr int ITEM_ROWS = 512;
constexpr uint32_t SAVE_MONEY_MAX = 999999;

// Progress marks (prog_flag[k] is save byte 688 + k) that the code names.
enum prog_mark : int {
    // Values are indexes into prog_flag, written as file byte minus 688 so that the byte stays
    // readable: 692 gives index 4.
    PROG_MAP_A = 692 - 688,        // every map opponent of set A beaten
    PROG_ENDING1 = 693 - 688,
    PROG_WARS = 694 - 688,
    PROG_P4 = 695 - 688,
    PROG_SP_A = 696 - 688,
    PROG_BONUS_A1 = 697 - 688,
    PROG_BONUS_A2 = 698 - 688,
    PROG_SPOILER_A = 699 - 688,
    PROG_TIER2 = 700 - 688,
    PROG_TIER3 = 701 - 688,
    PROG_CAP1 = 703 - 688,
    PROG_CAP2 = 704 - 688,
    PROG_CAP3 = 705 - 688,
    PROG_EQUIP1 = 712 - 688,
    PROG_EQUIP2 = 713 - 688,
    PROG_EQUIP3 = 716 - 688,
    PROG_SHOP = 718 - 688,
    PROG_LINKED_SUB = 720 - 688,   // slot 1 of characters 250..253
    PROG_SP_HALF2 = 724 - 688,
    // First of six marks in a row, indexes 57..62; step k is PROG_SHOP_STEP + k with k 0..5.
    PROG_SHOP_STEP = 745 - 688,    // 745..750
    PROG_ENDING1_SEEN = 753 - 688,
    PROG_SETU_SHOWN = 755 - 688,
    // Likewise the first of six, indexes 68..73.
    PROG_SETU = 756 - 688,         // 756..761
    PROG_MAP_B = 765 - 688,
    PROG_ENDING2 = 766 - 688,
    PROG_BONUS_B1 = 767 - 688,
    PROG_BONUS_B2 = 768 - 688,
    PROG_SP_B = 769 - 688,
    PROG_SPOILER_B = 770 - 688,
    PROG_ENDING2_SEEN = 774 - 688,
    // Index 87, the last element of prog_flag. A higher mark would fall into the reserved bytes
    // from 776 on.
    PROG_ULTRA = 775 - 688,
};

// A row of the camp's item table.
struct item_tbl_row {
    int32_t owned;
    int32_t w1;
    int32_t chr_id;  // holding character
};
// 231 rows of 12 bytes fill 19120..21891 of the record.
TAV_RECORD(item_tbl_row, 12);

// An enhanced item (none is ever created; the list stays empty).
struct item_plus {
    uint32_t serial;
    uint32_t row;     // base item row
    uint32_t owner;   // chr_id, 0 none
    // Keeps grade at byte 13; together with rsv_14 it brings pair to byte 16.
    uint8_t rsv_12;
    uint8_t grade;    // 1..3
    uint8_t rsv_14[2];
    // Room for four pairs, of which a grade of 1..3 uses the first ones: grade 2 fills pair[0] to
    // pair[3].
    int16_t pair[8];  // {stat kind, value} pairs, as many as the grade
};
TAV_RECORD(item_plus, 32);
TAV_OFFSET(item_plus, grade, 13);
TAV_OFFSET(item_plus, pair, 16);

// Repeats base arrays under the same names with more rows: mostly 256 for 128, party_sel 256 for
// 64, while copy_432 keeps its 64. Element types match the base, so only the row limit differs.
// Offsets here count from the start of the block; add 14682044 for the file position, so cg_seen
// at 8 is file byte 14682052.
struct gameflag_v2 {
    uint8_t rsv_0[4];
    uint32_t marker;
    uint8_t cg_seen[256][32];
    // The number in the copy_ names is the base area's position, not this one: copy_5040 lies at
    // 8200 here, copy_11312 at 18440 and copy_432 at 58632. The rsv_ names do give the position
    // within this block.
    uint8_t copy_5040[256][32];
    uint8_t beaten[256][8];
    uint8_t copy_11312[256];
    uint32_t teki_known[256];
    uint32_t nakama_join[256];
    uint32_t released[256];
    uint32_t teki_state[256];
    uint32_t nakama_added[256];
    uint32_t release_info[256];
    // A row takes 128 bytes, a group of four 16: reward[2][1][3] lies at 24840 + 256 + 16 + 12 =
    // 25124.
    uint32_t reward[256][8][4];
    uint32_t party_sel[256];  // party selector values; hero job levels 2..11, 61..70
    uint32_t copy_432[64];
    uint8_t rsv_58888[256];
    uint8_t mig_clr[256];
    uint8_t rsv_59400[4352];
};
TAV_RECORD(gameflag_v2, 63752);
TAV_OFFSET(gameflag_v2, marker, 4);
TAV_OFFSET(gameflag_v2, cg_seen, 8);
TAV_OFFSET(gameflag_v2, copy_5040, 8200);
TAV_OFFSET(gameflag_v2, beaten, 16392);
TAV_OFFSET(gameflag_v2, copy_11312, 18440);
TAV_OFFSET(gameflag_v2, teki_known, 18696);
TAV_OFFSET(gameflag_v2, nakama_join, 19720);
TAV_OFFSET(gameflag_v2, released, 20744);
TAV_OFFSET(gameflag_v2, teki_state, 21768);
TAV_OFFSET(gameflag_v2, nakama_added, 22792);
TAV_OFFSET(gameflag_v2, release_info, 23816);
TAV_OFFSET(gameflag_v2, reward, 24840);
TAV_OFFSET(gameflag_v2, party_sel, 57608);
TAV_OFFSET(gameflag_v2, copy_432, 58632);
TAV_OFFSET(gameflag_v2, mig_clr, 59144);

// About 19 MB, too large for an ordinary thread stack, so it belongs in static or heap memory. To
// put a reserved range to use, shorten its rsv_ array by exactly the bytes taken and rename it
// after its new start; all later positions then stay put.
struct gameflag {
    uint8_t rsv_0[12];
    // The terminator leaves 35 bytes, enough for 17 two-byte characters.
    char hero_name[36];  // cp932, NUL-terminated
    int32_t difficulty;  // current rank d 0..7
    uint8_t rsv_52[264];
    uint32_t play_hours;
    uint32_t play_minutes;
    uint32_t play_seconds;
    uint8_t rsv_328[28];
    uint32_t cast_list_sel;
    uint8_t rsv_360[4];
    uint32_t match_kind;  // 1 one-on-one, 0 four-player
    uint32_t match_won;
    uint32_t match_lost;
    uint32_t result_applied;
    uint32_t autosave_off;
    // Dword 96 of the record, which the event runner reaches as SAVE_WORLD_BGM_DW; save_stop is
    // likewise dword 101 and bgm_autostop dword 103.
    uint32_t world_bgm;
    uint8_t rsv_388[8];
    uint32_t first_lead;
    uint8_t rsv_400[4];
    uint32_t save_stop;
    uint8_t rsv_408[4];
    uint32_t bgm_autostop;
    uint8_t rsv_416[4];
    uint32_t qp;
    uint32_t ember;
    int32_t lead;
    uint32_t copy_432[64];
    // Indexed with the PROG_ values; its 88 bytes end at 775.
    uint8_t prog_flag[88];  // progress marks: byte 688 + k
    uint8_t rsv_776[168];
    // Byte 944 + row * 32 + index. The unlock {900, 1, 0} of the event table means row 1, index 0,
    // which is byte 976.
    uint8_t cg_seen[128][32];
    uint8_t copy_5040[128][32];
    uint8_t beaten[128][8];
    // Script flags 0..127. Number 128 would already be the first byte of evt_seen, so flag numbers
    // need a range check before a write by position.
    uint8_t script_flag[128];
    // One byte per event number, 0..1023; event 900 is byte 11188. Number 1024 would land in
    // copy_11312.
    uint8_t evt_seen[1024];
    uint8_t copy_11312[128];
    uint32_t teki_known[128];
    uint32_t nakama_join[128];
    uint32_t released[128];
    uint32_t teki_state[128];
    uint32_t nakama_added[128];
    uint32_t release_info[128];
    uint8_t rsv_14512[2048];
    uint8_t waza_seen[1024];
    uint8_t item_new_a[512];
    uint8_t item_new_b[512];
    uint8_t rsv_18608[512];
    // Holds 231 rows, whereas the item_own, item_equip and item_count arrays have 512, so an index
    // valid for those can lie past the end here.
    item_tbl_row item_tbl[231];  // the camp's item table
    uint8_t rsv_21892[6068];
    int32_t last_teki;
    int32_t p4_chr[4];
    int32_t final_point[4];
    int32_t final_rank[4];
    uint32_t evt_pending[3];  // flag, character, follow-up step
    uint32_t info_slot[37];  // news slots (28024..28171)
    uint32_t win_total;
    uint32_t lose_total;
    uint32_t play_total;
    uint32_t upgrade1;
    uint8_t rsv_28188[4096];
    uint32_t item_plus_cnt;
    // 100 entries of 32 bytes; item_plus_cnt must not exceed that, or a loop over it would run on
    // into item_own.
    item_plus plus[100];  // item_plus entries
    uint8_t item_own[512];
    uint8_t item_equip[512];
    // Four bytes an item, unlike the byte arrays before it: item 2 is at 36512 + 8 = 36520, but at
    // 35490 in item_own.
    uint32_t item_count[512];
    uint8_t rsv_38560[356];
    uint32_t diff_option;
    uint32_t start_option;
    uint32_t newgame_opt3;
    uint32_t newgame_opt4;
    uint32_t fixed_party_on;
    uint8_t rsv_38936[2368];
    party_rec fixed_party;
    // Four records of 1184 bytes, laid out like fixed_party just before them.
    party_rec party[4];
    uint8_t rsv_47224[14208];
    uint8_t ship_owned[16];
    // The three shared bytes are ship_slot[3] to ship_slot[5], so a write to either use changes
    // the other.
    uint8_t ship_slot[16];  // 61451..61453 double as the airship parts
    uint8_t ship_weapon[64];
    uint8_t rsv_61528[1984];
    // Same 47 rows as job_level, which starts 1024 bytes further on.
    uint32_t job_state[47];
    uint8_t rsv_63700[836];
    uint32_t job_level[47];
    uint8_t rsv_64724[4932];
    uint32_t job_waza_cnt;
    uint8_t rsv_69660[1024];
    // Not next to its count: 1024 reserved bytes lie between job_waza_cnt and this array.
    uint8_t job_waza[1024];
    uint8_t mode_new[448];
    // Same shape as the v2 array but with 128 rows; 16384 bytes in all, ending at 88539.
    uint32_t reward[128][8][4];
    uint8_t rsv_88540[2048];
    uint32_t info_setu_evt;
    uint32_t info_setu_mark;
    uint32_t talk_set;
    uint32_t party_cur;
    uint32_t info_limit[2];
    uint32_t info_job[2];
    int32_t partner;
    uint32_t hero_variant;
    int32_t first_choice;
    uint32_t wars_head;
    uint32_t wars_cleared;
    uint32_t wars_w90640;  // cleared by the set-up and by wars_state_clear
    uint32_t wars_w90644;  // cleared by the set-up
    int32_t wars_chr;
    uint32_t wars_open;
    uint32_t wars_diff;
    // Eight dwords, followed by 32 reserved bytes; wars_beaten has the same shape.
    int32_t wars_teki[8];
    uint8_t rsv_90692[32];
    uint32_t wars_beaten[8];
    uint8_t rsv_90756[32];
    // Only 64 entries here against 256 in the v2 block, so an index has to be checked against the
    // array in use.
    uint32_t party_sel[64];
    uint32_t sp14_a;
    uint32_t expert_a;
    uint32_t info_kizuna[2];
    uint8_t rsv_91060[4];
    int32_t wars_camp_chr;
    // Dword 22767, the number the event runner knows as SAVE_V2_FLAG_DW.
    uint32_t v2_on;
    uint32_t started;
    uint32_t content_a;
    uint32_t content_b;
    uint32_t kind_a;
    uint32_t kind_b;
    uint32_t kind_no;
    // sp14_b and expert_b each lie 52 bytes after their _a fields, not beside them, so the pairs
    // cannot be walked as arrays.
    uint32_t sp14_b;
    uint32_t expert_b;
    uint32_t applied_a;
    uint32_t applied_b;
    uint32_t pair_last;
    uint32_t extra_all;
    uint32_t upgrade2;
    uint8_t rsv_91124[4040];
    // Record n starts at 95164 + n * 56980; character 1 is at 152144.
    chr_rec chr[256];
    gameflag_v2 v2;
    // Record n starts at 14745796 + n * 19204, and the last one ends where tail begins.
    chr_rec_v2 chr_v2[256];
    // Fills the record to its full 19663044 bytes, which makes it part of the slot file's length.
    uint8_t tail[1024];
};
TAV_RECORD(struct gameflag, 19663044);
TAV_OFFSET(struct gameflag, hero_name, 12);
TAV_OFFSET(struct gameflag, difficulty, 48);
TAV_OFFSET(struct gameflag, play_hours, 316);
TAV_OFFSET(struct gameflag, play_minutes, 320);
TAV_OFFSET(struct gameflag, play_seconds, 324);
TAV_OFFSET(struct gameflag, cast_list_sel, 356);
TAV_OFFSET(struct gameflag, match_kind, 364);
TAV_OFFSET(struct gameflag, match_won, 368);
TAV_OFFSET(struct gameflag, match_lost, 372);
TAV_OFFSET(struct gameflag, result_applied, 376);
TAV_OFFSET(struct gameflag, autosave_off, 380);
TAV_OFFSET(struct gameflag, world_bgm, 384);
TAV_OFFSET(struct gameflag, first_lead, 396);
TAV_OFFSET(struct gameflag, save_stop, 404);
TAV_OFFSET(struct gameflag, bgm_autostop, 412);
TAV_OFFSET(struct gameflag, qp, 420);
TAV_OFFSET(struct gameflag, ember, 424);
TAV_OFFSET(struct gameflag, lead, 428);
TAV_OFFSET(struct gameflag, copy_432, 432);
TAV_OFFSET(struct gameflag, prog_flag, 688);
TAV_OFFSET(struct gameflag, cg_seen, 944);
TAV_OFFSET(struct gameflag, copy_5040, 5040);
TAV_OFFSET(struct gameflag, beaten, 9136);
TAV_OFFSET(struct gameflag, script_flag, 10160);
TAV_OFFSET(struct gameflag, evt_seen, 10288);
TAV_OFFSET(struct gameflag, copy_11312, 11312);
TAV_OFFSET(struct gameflag, teki_known, 11440);
TAV_OFFSET(struct gameflag, nakama_join, 11952);
TAV_OFFSET(struct gameflag, released, 12464);
TAV_OFFSET(struct gameflag, teki_state, 12976);
TAV_OFFSET(struct gameflag, nakama_added, 13488);
TAV_OFFSET(struct gameflag, release_info, 14000);
TAV_OFFSET(struct gameflag, waza_seen, 16560);
TAV_OFFSET(struct gameflag, item_new_a, 17584);
TAV_OFFSET(struct gameflag, item_new_b, 18096);
TAV_OFFSET(struct gameflag, item_tbl, 19120);
TAV_OFFSET(struct gameflag, last_teki, 27960);
TAV_OFFSET(struct gameflag, p4_chr, 27964);
TAV_OFFSET(struct gameflag, final_point, 27980);
TAV_OFFSET(struct gameflag, final_rank, 27996);
TAV_OFFSET(struct gameflag, evt_pending, 28012);
TAV_OFFSET(struct gameflag, info_slot, 28024);
TAV_OFFSET(struct gameflag, win_total, 28172);
TAV_OFFSET(struct gameflag, lose_total, 28176);
TAV_OFFSET(struct gameflag, play_total, 28180);
TAV_OFFSET(struct gameflag, upgrade1, 28184);
TAV_OFFSET(struct gameflag, item_plus_cnt, 32284);
TAV_OFFSET(struct gameflag, plus, 32288);
TAV_OFFSET(struct gameflag, item_own, 35488);
TAV_OFFSET(struct gameflag, item_equip, 36000);
TAV_OFFSET(struct gameflag, item_count, 36512);
TAV_OFFSET(struct gameflag, diff_option, 38916);
TAV_OFFSET(struct gameflag, start_option, 38920);
TAV_OFFSET(struct gameflag, newgame_opt3, 38924);
TAV_OFFSET(struct gameflag, newgame_opt4, 38928);
TAV_OFFSET(struct gameflag, fixed_party_on, 38932);
TAV_OFFSET(struct gameflag, fixed_party, 41304);
TAV_OFFSET(struct gameflag, party, 42488);
TAV_OFFSET(struct gameflag, ship_owned, 61432);
TAV_OFFSET(struct gameflag, ship_slot, 61448);
TAV_OFFSET(struct gameflag, ship_weapon, 61464);
TAV_OFFSET(struct gameflag, job_state, 63512);
TAV_OFFSET(struct gameflag, job_level, 64536);
TAV_OFFSET(struct gameflag, job_waza_cnt, 69656);
TAV_OFFSET(struct gameflag, job_waza, 70684);
TAV_OFFSET(struct gameflag, mode_new, 71708);
TAV_OFFSET(struct gameflag, reward, 72156);
TAV_OFFSET(struct gameflag, info_setu_evt, 90588);
TAV_OFFSET(struct gameflag, info_setu_mark, 90592);
TAV_OFFSET(struct gameflag, talk_set, 90596);
TAV_OFFSET(struct gameflag, party_cur, 90600);
TAV_OFFSET(struct gameflag, info_limit, 90604);
TAV_OFFSET(struct gameflag, info_job, 90612);
TAV_OFFSET(struct gameflag, partner, 90620);
TAV_OFFSET(struct gameflag, hero_variant, 90624);
TAV_OFFSET(struct gameflag, first_choice, 90628);
TAV_OFFSET(struct gameflag, wars_head, 90632);
TAV_OFFSET(struct gameflag, wars_cleared, 90636);
TAV_OFFSET(struct gameflag, wars_w90640, 90640);
TAV_OFFSET(struct gameflag, wars_w90644, 90644);
TAV_OFFSET(struct gameflag, wars_chr, 90648);
TAV_OFFSET(struct gameflag, wars_open, 90652);
TAV_OFFSET(struct gameflag, wars_diff, 90656);
TAV_OFFSET(struct gameflag, wars_teki, 90660);
TAV_OFFSET(struct gameflag, wars_beaten, 90724);
TAV_OFFSET(struct gameflag, party_sel, 90788);
TAV_OFFSET(struct gameflag, sp14_a, 91044);
TAV_OFFSET(struct gameflag, expert_a, 91048);
TAV_OFFSET(struct gameflag, info_kizuna, 91052);
TAV_OFFSET(struct gameflag, wars_camp_chr, 91064);
TAV_OFFSET(struct gameflag, v2_on, 91068);
TAV_OFFSET(struct gameflag, started, 91072);
TAV_OFFSET(struct gameflag, content_a, 91076);
TAV_OFFSET(struct gameflag, content_b, 91080);
TAV_OFFSET(struct gameflag, kind_a, 91084);
TAV_OFFSET(struct gameflag, kind_b, 91088);
TAV_OFFSET(struct gameflag, kind_no, 91092);
TAV_OFFSET(struct gameflag, sp14_b, 91096);
TAV_OFFSET(struct gameflag, expert_b, 91100);
TAV_OFFSET(struct gameflag, applied_a, 91104);
TAV_OFFSET(struct gameflag, applied_b, 91108);
TAV_OFFSET(struct gameflag, pair_last, 91112);
TAV_OFFSET(struct gameflag, extra_all, 91116);
TAV_OFFSET(struct gameflag, upgrade2, 91120);
TAV_OFFSET(struct gameflag, chr, 95164);
TAV_OFFSET(struct gameflag, v2, 14682044);
TAV_OFFSET(struct gameflag, chr_v2, 14745796);
TAV_OFFSET(struct gameflag, tail, 19662020);
using gameflag_rec = struct gameflag;
// This and the next two checks tie the position constants to the real layout, so code that works
// with raw positions cannot drift from code that uses the members.
static_assert(offsetof(struct gameflag, v2) == GAMEFLAG_V2_POS);
static_assert(offsetof(struct gameflag, chr) == GAMEFLAG_CHR_POS);
static_assert(offsetof(struct gameflag, chr_v2) == GAMEFLAG_CHR_V2_POS);
// Guards the 688 subtracted in prog_mark: 688 + 87 must give 775 again.
static_assert(offsetof(struct gameflag, prog_flag) + PROG_ULTRA == 775);
// Pins the fields to dword numbers: 4 * 22762 = 91048 for expert_a and 4 * 22775 = 91100 for
// expert_b.
static_assert(offsetof(struct gameflag, expert_a) == 4 * 22762 && offsetof(struct gameflag, expert_b) == 4 * 22775);
static_assert(offsetof(struct gameflag, v2_on) == 4 * 22767 && offsetof(struct gameflag, extra_all) == 4 * 22779);
// Item 2's count is dword 9130, byte 36520; moving item_count stops the build here.
static_assert(offsetof(struct gameflag, item_count) + 4 * 2 == 4 * 9130, "shop ability of parameter 17");
