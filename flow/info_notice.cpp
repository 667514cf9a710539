// The notice families of the news: for each pending slot, the announcing
// state (sound, stand picture, message), one wait state per message, and
// the last state that grants, writes the marks, clears the slot and sends
// the engine back to its re-test (state 0). A slot whose character, item,
// job or mark index lies outside its table is cleared unannounced with a
// log line; the event and skill-list notices, which nothing here defines,
// are cleared unannounced too.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/mes_line.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "app/voice.h"
#include "camp/camp_save.h"
#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/content.h"
#include "flow/info.h"
#include "flow/info_stand.h"
#include "flow/item.h"
#include "flow/job.h"
#include "flow/match_set.h"
#include "flow/menu_shell.h"
#include "flow/para2.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/waza_text.h"
#include "flow/wars_clr.h"
#include "menus/progress.h"
#include "menus/wars_state.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "table/serifu.h"

namespace {

constexpr int SE_GET_A = 28, SE_GET_C = 30, SE_GET_D = 31;
// Size in bytes of the buffers the messages are formatted into, the terminator included; the text
// lines of info_mes_shown have the same size.
constexpr int TEXT = 512;

// Turns a save byte into a pointer straight into the save record, so writing through it changes
// the save at once. The byte must be 28024 plus a multiple of 4: 28076 gives (28076 - 28024) / 4 =
// info_slot[13]. It needs save_rec to be set, which info_notice_step checks before it runs a
// family.
uint32_t* slot(int byte) { return &save_rec->info_slot[info_slot_at(byte)]; }
// The progress marks go by save byte as well, one byte each from 688 up: prog(701) is
// prog_flag[13]. The index is not checked, so it suits fixed numbers; marks whose index comes from
// a slot go through mark_announced instead.
uint8_t& prog(int byte) { return save_rec->prog_flag[byte - 688]; }
bool decide() { return (g_BtnTrigger & BTN_DECIDE) != 0; }
bool v2_on() { return save_rec->v2_on != 0; }

// Clears a slot of `words` words at save byte `byte` and sends the engine
// back to its re-test. The grant the notice made and the cleared slot are
// saved at once: a window closed before the next menu-mode change neither
// loses the grant nor shows the notice again.
void slot_clear(uint32_t* flag, int words)
{
    // The count must cover the parameter words too. The families copy their parameters into locals
    // before calling this, because the slot reads as zero afterwards.
    for (int i = 0; i < words; ++i)
        flag[i] = 0;
    // State 0 ends the family: no step function here owns it, so nothing more runs for this notice
    // until the re-test picks the next one.
    info_st = 0;
    camp_save_now();
}

void slot_refuse(uint32_t* flag, int words, const char* what, int value)
{
    // The slot has to be cleared even though nothing was granted; left pending, the re-test would
    // find the same bad notice again and the news would never get past it.
    LogTxtPrintf("news: %s %d lies outside its table; the notice is cleared unannounced\n", what, value);
    slot_clear(flag, words);
}

// Id 0 is refused as well as the ids past the table, and the range is tested before the lookup. A
// slot word above the signed range arrives here as a negative number and fails the first test.
bool chr_ok(int id) { return id > 0 && id < CHR_REC_COUNT && chr_rec_get(id); }

// A wait state: on decide the message goes and the family moves on.
void wait_to(int next)
{
    // Without the button press nothing changes, so the same wait state runs again on the next call
    // and the message stays up.
    if (!decide())
        return;
    info_mes_off();
    info_st = next;
}

std::string fmt1(const char* format, const char* a)
{
    // The format must hold at most one %s. A null argument prints as an empty string, and a result
    // longer than the buffer is cut to 511 bytes.
    char out[TEXT];
    std::snprintf(out, sizeof out, format, a ? a : "");
    return out;
}

std::string digits(int n)
{
    char out[64] = "";
    fullwidth_num_cat(out, n, 0);
    return out;
}

// Reaches a record field by its byte offset. The record pointer is not tested here: callers use it
// in their last state, after the announcing state has passed chr_ok on the same slot word.
uint8_t* rec_byte(int chr_id, int offset)
{
    return reinterpret_cast<uint8_t*>(chr_rec_get(chr_id)) + offset;
}

void pt_add(int chr_id, int amount)
{
    chr_rec* r = chr_rec_get(chr_id);
    if (!r)
        return;
    // The sum is made in 64 bits so that it cannot wrap before the cap is applied. With the total
    // 500 below SAVE_MONEY_MAX, adding 1000 leaves exactly SAVE_MONEY_MAX.
    const int64_t v = int64_t(uint32_t(r->pt)) + amount;
    r->pt = uint32_t(v > int64_t(SAVE_MONEY_MAX) ? SAVE_MONEY_MAX : v);
}

// ---- progress notices by kind -------------------------------------------

enum kind_layout { ONE, TWO, TWO_OFS };

// One progress notice as data: kind_step walks it from s1 to s3 and kind_announce turns it into
// sound, picture and message. Rows may share state numbers, as kinds 25 and 1025 do with 788,
// because the row is always found by its kind first and the state is compared only with that row.
struct kind_row {
    int kind;
    int s1, s2, s3;  // announce, wait, last
    int se;
    // A positive value is a character id. The value -2 is replaced when the notice is announced,
    // since that opponent is known only from the save.
    int stand;       // -1 none; -2 the seventh wars opponent
    kind_layout layout;
    // Used by the TWO_OFS layout alone. In the table it follows the line count of the second text:
    // -16 when that has one "CR" (two lines), -32 when it has two (three lines).
    int dy;
    const char* m1;
    const char* m2;
    // Writes the marks once the player has pressed decide. It may be null only for kind 24, which
    // kind_step finishes itself before it would reach this call.
    void (*last)();
};

// For marks that take a whole 32-bit word of the save record; the byte-sized ones are written
// through prog.
void dw(uint32_t& w) { w = 2; }

const char* const SP_OPEN_2 = "全キャラクターの強化段階の最大値が１上がりました！CR全キャラクターの宝具レベルが１上がりました！CR全キャラクターのＢＰが５増えました！";
const char* const EXPERT_2 = "全キャラクターの強化段階の最大値が１上がりました！CR全キャラクターのＢＰが１０増えました！";
const char* const OS_SP_2 = "オリジナルシフトの全キャラクターの強化段階の最大値が１上がりました！CRオリジナルシフトの全キャラクターの宝具レベルが１上がりました！CRオリジナルシフトの全キャラクターのＢＰが５増えました！";
const char* const OS_EXPERT_2 = "オリジナルシフトの全キャラクターの強化段階の最大値が１上がりました！CRオリジナルシフトの全キャラクターのＢＰが１０増えました！";
const char* const AS_SP_2 = "アネックスシフトの全キャラクターの強化段階の最大値が１上がりました！CRアネックスシフトの全キャラクターの宝具レベルが１上がりました！CRアネックスシフトの全キャラクターのＢＰが５増えました！";
const char* const AS_EXPERT_2 = "アネックスシフトの全キャラクターの強化段階の最大値が１上がりました！CRアネックスシフトの全キャラクターのＢＰが１０増えました！";
const char* const CAP_ALL = "全キャラクターの強化段階の最大値が１上がりました！";

// The first line of the EXPERT notices of the two shifts: only once EXPERT
// is open in every installed content set.
constexpr const char* EXPERT_IF_ALL = "\x01";

// Searched by kind, so the order of the rows is free, but a kind must appear once since the first
// match wins. The kinds from 1025 up are the wordings for a single shift: 1025 writes the same
// mark as 25, and 1125 the same as 125. A new row needs states that no other family uses, and a
// non-null last.
const kind_row kind_tbl[] = {
    {2, 650, 655, 660, SE_GET_D, -1, TWO, 0, "難易度", "ＥＸＴＲＥＭＥとＨＥＬＬが選べるようになりました！",
     [] { prog(701) = 1; }},
    {3, 670, 675, 678, SE_GET_D, -1, ONE, 0, CAP_ALL, nullptr, [] { prog(703) = 1; }},
    {4, 680, 685, 688, SE_GET_D, -1, ONE, 0, CAP_ALL, nullptr, [] { prog(704) = 1; }},
    {5, 690, 695, 698, SE_GET_D, -1, ONE, 0, CAP_ALL, nullptr, [] { prog(705) = 1; }},
    {10, 700, 705, 708, SE_GET_D, -1, TWO, 0, "難易度ＥＡＳＹ　全撃破ボーナス", "　騎空艇の帆が解放されました！",
     [] { prog(708) = 1; }},
    {11, 710, 715, 718, SE_GET_D, -1, TWO, 0, "難易度ＮＯＲＭＡＬ　全撃破ボーナス", "　騎空艇の舵が解放されました！",
     [] { prog(709) = 1; }},
    {12, 720, 725, 728, SE_GET_D, -1, TWO, 0, "難易度ＨＡＲＤ　全撃破ボーナス", "　騎空艇の動力炉が解放されました！",
     [] { prog(710) = 1; }},
    {13, 730, 735, 738, SE_GET_D, -1, TWO, 0, "難易度ＥＸＰＥＲＴ　全撃破ボーナス", nullptr, [] { prog(711) = 1; }},
    {21, 740, 745, 748, SE_GET_D, -1, ONE, 0, "４人打ちが解放されました！", nullptr, [] { prog(695) = 2; }},
    {22, 750, 755, 758, SE_GET_D, -1, ONE, 0, "ウォーズモード「七番勝負」が選べるようになりました！", nullptr,
     [] { prog(694) = 2; }},
    {23, 760, 765, 768, SE_GET_A, -2, ONE, 0, "ウォーズモードに%sが追加されました！", nullptr,
     [] { save_rec->wars_open = 2; }},
    {24, 770, 775, 778, SE_GET_D, -1, ONE, 0, nullptr, nullptr, nullptr},
    {25, 780, 785, 788, SE_GET_D, -1, TWO_OFS, -32, "スペシャルマッチが解放されました！", SP_OPEN_2,
     [] { prog(696) = 2; }},
    {26, 790, 795, 798, SE_GET_A, 36, ONE, 0, "スペシャルマッチ１４が追加されました！", nullptr,
     [] { dw(save_rec->sp14_a); }},
    {27, 850, 855, 858, SE_GET_D, -1, TWO_OFS, -16, "難易度ＥＸＰＥＲＴが解放されました！", EXPERT_2, [] {
         dw(save_rec->expert_a);
         // Byte 694 is also the mark of kind 22, so either notice leaves it at 2.
         prog(694) = 2;
     }},
    {28, 860, 865, 868, SE_GET_D, -1, ONE, 0, "全キャラクターのＢＰが１５増えました！", nullptr, [] { prog(697) = 2; }},
    {29, 870, 875, 878, SE_GET_D, -1, ONE, 0, "全キャラクターのＢＰが２０増えました！", nullptr, [] { prog(698) = 2; }},
    {125, 1780, 1785, 1788, SE_GET_D, -1, TWO_OFS, -32, "スペシャルマッチが解放されました！", SP_OPEN_2,
     [] { prog(769) = 2; }},
    {126, 1790, 1795, 1798, SE_GET_A, 220, ONE, 0, "スペシャルマッチ１４が追加されました！", nullptr,
     [] { dw(save_rec->sp14_b); }},
    {127, 1850, 1855, 1858, SE_GET_D, -1, TWO_OFS, -16, "難易度ＥＸＰＥＲＴが解放されました！", EXPERT_2, [] {
         dw(save_rec->expert_b);
         // The same shared byte 694 as in kinds 22 and 27; only the EXPERT word differs between
         // the two content sets.
         prog(694) = 2;
     }},
    {128, 1860, 1865, 1868, SE_GET_D, -1, ONE, 0, "全キャラクターのＢＰが１５増えました！", nullptr,
     [] { prog(767) = 2; }},
    {129, 1870, 1875, 1878, SE_GET_D, -1, ONE, 0, "全キャラクターのＢＰが２０増えました！", nullptr,
     [] { prog(768) = 2; }},
    {999, 880, 885, 888, SE_GET_D, -1, ONE, 0, "ウルトラマッチのモードが追加されました！", nullptr,
     [] { prog(775) = 2; }},
    {1025, 10780, 10785, 788, SE_GET_D, -1, TWO_OFS, -32, "オリジナルシフトのスペシャルマッチが解放されました！",
     OS_SP_2, [] { prog(696) = 2; }},
    {1026, 10790, 10795, 10798, SE_GET_A, 36, ONE, 0, "オリジナルシフトのスペシャルマッチ１４が追加されました！",
     nullptr, [] { dw(save_rec->sp14_a); }},
    {1027, 10850, 10855, 858, SE_GET_D, -1, TWO_OFS, -16, EXPERT_IF_ALL, OS_EXPERT_2, [] {
         dw(save_rec->expert_a);
         prog(694) = 2;
     }},
    {1028, 10860, 10865, 868, SE_GET_D, -1, ONE, 0, "オリジナルシフトの全キャラクターのＢＰが１５増えました！", nullptr,
     [] { prog(697) = 2; }},
    {1029, 10870, 10875, 878, SE_GET_D, -1, ONE, 0, "オリジナルシフトの全キャラクターのＢＰが２０増えました！", nullptr,
     [] { prog(698) = 2; }},
    {1125, 11780, 1785, 1788, SE_GET_D, -1, TWO_OFS, -32, "アネックスシフトのスペシャルマッチが解放されました！",
     AS_SP_2, [] { prog(769) = 2; }},
    {1126, 11790, 11795, 11798, SE_GET_A, 220, ONE, 0, "アネックスシフトのスペシャルマッチ１４が追加されました！",
     nullptr, [] { dw(save_rec->sp14_b); }},
    {1127, 11850, 11855, 1858, SE_GET_D, -1, TWO_OFS, -16, EXPERT_IF_ALL, AS_EXPERT_2, [] {
         dw(save_rec->expert_b);
         prog(694) = 2;
     }},
    {1128, 11860, 11865, 1868, SE_GET_D, -1, ONE, 0, "アネックスシフトの全キャラクターのＢＰが１５増えました！", nullptr,
     [] { prog(767) = 2; }},
    {1129, 11870, 11875, 1878, SE_GET_D, -1, ONE, 0, "アネックスシフトの全キャラクターのＢＰが２０増えました！", nullptr,
     [] { prog(768) = 2; }},
};

// Null for kind 1 and for kinds without a row; kind_step then falls back to the chain that starts
// at state 605.
const kind_row* kind_find(uint32_t k)
{
    for (const kind_row& r : kind_tbl)
        if (uint32_t(r.kind) == k)
            return &r;
    return nullptr;
}

// The flag word is at 28076 and the kind in the word after it, so clearing this slot takes two
// words.
uint32_t* kind_slot() { return slot(28076); }

// Called once per notice, since kind_step moves to the wait state straight after it. That matters
// because kinds 10 to 13 write to the save here and not only in their last step.
void kind_announce(const kind_row& r)
{
    se_sys_play(r.se);
    int stand = r.stand;
    // Resolved into a local copy, because the table row is constant and the opponent differs from
    // save to save.
    if (stand == -2)
        stand = save_rec->wars_teki[6];
    // Both -1 and an empty opponent entry of 0 fall through here and leave the notice without a
    // picture.
    if (stand > 0)
        info_stand_show("CID_CHR_STAND_%s", stand, 0, 0);
    // The kind picks the part of the ship: 10 gives index 61451 - 61448 + 0 = 3, 11 gives 4 and 12
    // gives 5.
    if (r.kind == 10 || r.kind == 11 || r.kind == 12)
        save_rec->ship_slot[61451 - 61448 + r.kind - 10] = 2;
    // The points for all characters are granted as the message appears; the row's last step only
    // sets the mark. The second line is built here because it contains a converted number, which
    // is why the table holds null for it.
    if (r.kind == 13) {
        chr_pt_add_all();
        const std::string l2 = "　全キャラクターに" + digits(10000) + "ＰＴ" + "　" + "全ての素材＋１";
        info_mes_set2(r.m1, l2.c_str());
        return;
    }
    // The only row whose text has a %s and whose stand is -2, so stand already holds the
    // opponent's id when its name is looked up.
    if (r.kind == 23) {
        info_mes_set(fmt1(r.m1, chr_name_get(stand)).c_str());
        return;
    }
    const char* m1 = r.m1;
    // Compares the pointers, not the characters: every user of the marker names the same constant.
    // When expert_chk answers no, the first line is left empty and the second line still tells
    // what was gained.
    if (m1 == EXPERT_IF_ALL)
        m1 = expert_chk() ? "難易度ＥＸＰＥＲＴが解放されました！" : "";
    switch (r.layout) {
    case ONE:
        info_mes_set(m1);
        break;
    case TWO:
        info_mes_set2(m1, r.m2);
        break;
    case TWO_OFS:
        info_mes_set2_ofs(m1, r.m2, r.dy);
        break;
    }
}

// The kind-1 family, which also runs every kind not listed.
bool kind_one_step()
{
    switch (info_st) {
    case 605:
        info_mes_set("スペシャルマッチのモードが選択できるようになりました！");
        se_sys_play(SE_GET_D);
        info_st = 610;
        return true;
    case 610:
        wait_to(615);
        return true;
    case 615:
        info_mes_set(CAP_ALL);
        // This mark is written as the second message appears, ahead of the final state; mark 700
        // follows only in state 630.
        prog(699) = 10;
        info_st = 617;
        return true;
    case 617:
        wait_to(620);
        return true;
    case 620:
        info_mes_set("全キャラクターのＣＬＶの最大値が１上がりました！");
        info_st = 625;
        return true;
    case 625:
        wait_to(630);
        return true;
    case 630:
        // The grant and its mark come before slot_clear, which saves: in the other order the save
        // would record a cleared notice without its grant.
        sp_nakama_set_all();
        prog(700) = 2;
        slot_clear(kind_slot(), 2);
        return true;
    default:
        return false;
    }
}

bool kind_step()
{
    // State 600 only chooses where to start and returns, so the first state of the row runs on the
    // next call. A slot with kind 27 goes to 850, one with kind 1 or an unlisted kind to 605.
    if (info_st == 600) {
        const uint32_t k = kind_slot()[1];
        if (k == 1)
            se_sys_play(SE_GET_D);
        const kind_row* r = kind_find(k);
        info_st = r ? r->s1 : 605;
        return true;
    }
    // Asked before the table, which is harmless because no row uses a state from 605 to 630.
    if (kind_one_step())
        return true;
    // The row is looked up again on each call instead of being remembered, so the kind word must
    // stay in the slot until the last state. A state that is not one of this row's three is left
    // to the other families.
    const kind_row* r = kind_find(kind_slot()[1]);
    if (!r || !(info_st == r->s1 || info_st == r->s2 || info_st == r->s3))
        return false;
    // This kind shows the wars clear screen instead of a message, which is why its row has neither
    // texts nor a last step.
    if (r->kind == 24) {
        if (info_st == r->s1) {
            se_sys_play(SE_GET_D);
            info_st = r->s2;
        } else if (info_st == r->s2) {
            // Called on every pass through this state until it answers nonzero, which ends the
            // screen.
            if (wars_clr_ctrl()) {
                info_mes_off();
                info_st = r->s3;
            }
        } else {
            // The wars run is marked as cleared and its state wiped before slot_clear, so all of
            // it goes into the same save as the cleared slot.
            wars_leave_flag = 1;
            save_rec->wars_cleared = 2;
            wars_state_clear();
            slot_clear(kind_slot(), 2);
        }
        return true;
    }
    if (info_st == r->s1) {
        kind_announce(*r);
        info_st = r->s2;
    } else if (info_st == r->s2) {
        wait_to(r->s3);
    } else {
        // The marks are written first because slot_clear saves. Freeing the picture is harmless
        // for the rows that never showed one.
        r->last();
        info_stand_free();
        slot_clear(kind_slot(), 2);
    }
    return true;
}

// ---- notices of their own slots ------------------------------------------

bool bond_step()
{
    uint32_t* s = &save_rec->info_kizuna[0];
    const int b = int(s[1]);
    switch (info_st) {
    case 4000: {
        if (!chr_ok(b)) {
            slot_refuse(s, 2, "bond notice character", b);
            return true;
        }
        chr_rec* rec = chr_rec_get(b);
        // Kept so that a step that changes nothing can be told apart, for instance when the level
        // cannot rise further; the notice is then dropped without a message.
        const int before = rec->bond_lv;
        kizuna_lv_step(b);
        const int lv = rec->bond_lv;
        if (lv == before) {
            LogTxtPrintf("news: the bond of %d stays at level %d; the notice is cleared unannounced\n", b, lv);
            slot_clear(s, 2);
            return true;
        }
        se_sys_play(SE_GET_C);
        info_stand_show("CID_CHR_STAND_%s", b, 0, 0);
        // The top level is 15 with v2 on and 10 without. It decides both the wording of the first
        // line and which voice is played.
        const int cap = v2_on() ? 15 : 10;
        std::string l1 = fmt1(lv >= cap ? "%sの絆レベルが最大に上がりました！" : "%sの絆レベルが１上がりました！",
                              chr_name_get(b));
        // Shows the change as old and new level: reaching level 5 appends "４→５".
        l1 += "　" + digits(lv - 1) + "→" + digits(lv);
        // At the cap the voice comes from table 0, below it from table 1: character 3 gets event
        // 910 at the top and 911 on the way there.
        mes_line_voice_play(mes_line_get(kizuna_voice_evt(lv >= cap ? 0 : 1, b), 0));
        // Must follow kizuna_lv_step, so that it works on the new level.
        chr_pair_sync(rec->chr_id);
        std::string l2;
        // The cases only word the second line; the one that also gives something is level 10, with
        // its item. Level 0 or a level above 15 leaves the line empty.
        switch (lv) {
        case 0:
            break;
        case 1: case 2: case 4: case 7: case 8: case 9:
            l2 = "初期ＮＰが１０増えました！";
            break;
        case 3: case 6:
            l2 = "宝具レベルが１上がりました！";
            break;
        case 5: {
            const int* row = chr_waza_def_get(rec->chr_id, 0);
            // The longer text, which also mentions skills, is used only when the character's row
            // exists and its first entry is above zero.
            l2 = row && row[0] > 0 ? "強化段階が１上がりました！　スキルや宝具が強化されました！"
                                   : "強化段階が１上がりました！";
            break;
        }
        case 10: {
            const int item = chr_kizuna_item_get(b);
            // A bad item costs only the item: the level already gained stays, the second line is
            // left empty and the message is still shown. Item 0 passes here, whereas the gift
            // notice refuses it.
            if (item < 0 || item >= ITEM_ROWS) {
                LogTxtPrintf("news: bond item %d of %d lies outside the item counts; not given\n", item, b);
            } else {
                save_rec->item_count[item] += 1;
                l2 = fmt1("絆礼装：%sを手に入れました！", item_name_get(uint32_t(item)));
            }
            break;
        }
        case 11: l2 = "初期ＮＰが２０増えました！"; break;
        case 12: l2 = "ツモＮＰが２増えました！"; break;
        case 13: l2 = "初期ＮＰが４０増えました！"; break;
        case 14: l2 = "ツモＮＰが４増えました！"; break;
        case 15: l2 = "初期ＮＰが９０増えました！"; break;
        default: break;
        }
        // The longer line belongs to level 10 with v2 on; without v2, level 10 shows the plain
        // one.
        const char* l3 = lv == 10 && v2_on() ? "ＢＰが１増えました！　雀牌紋章が可能になりました！" : "ＢＰが１増えました！";
        info_mes_set3(l1.c_str(), l2.c_str(), l3);
        info_st = 4005;
        return true;
    }
    case 4005:
        wait_to(4010);
        return true;
    case 4010:
        info_stand_free();
        slot_clear(s, 2);
        return true;
    default:
        return false;
    }
}

bool entry_step()
{
    uint32_t* s = slot(28024);
    const int o = int(s[1]);
    switch (info_st) {
    case 100:
        if (!chr_ok(o)) {
            slot_refuse(s, 2, "new opponent", o);
            return true;
        }
        se_sys_play(SE_GET_A);
        // Kept in the system file, not in the save record, and set as soon as the opponent is
        // announced.
        sys_file.chr_met[o] = 1;
        info_stand_show("CID_CHR_STAND_%s", o, 0, 0);
        info_mes_set3(fmt1("対戦相手に%sが追加されました！", chr_name_get(o)).c_str(), "", "");
        info_st = 105;
        return true;
    case 105:
        wait_to(110);
        return true;
    case 110: {
        info_stand_free();
        const int lead = save_rec->lead;
        // The two record formats have their own function for adding the opponent to the lead's
        // roster. It runs only after decide, just before slot_clear saves.
        v2_on() ? teki_new_entry2_v2(lead, o) : teki_new_entry2(lead, o);
        slot_clear(s, 2);
        return true;
    }
    default:
        return false;
    }
}

bool release_step()
{
    uint32_t* s = slot(28032);
    const int c = int(s[1]);
    const bool v2 = v2_on();
    switch (info_st) {
    case 300: {
        // Without v2 the id must also lie below GAMEFLAG_TEKI_BASE, because state 310 then uses it
        // as an index into the arrays of the older record.
        if (!chr_ok(c) || (!v2 && c >= GAMEFLAG_TEKI_BASE)) {
            slot_refuse(s, 2, "released companion", c);
            return true;
        }
        se_sys_play(SE_GET_A);
        // Characters 38 and 213 share their strengthening, so once both are released the message
        // explains that instead. Releasing 38 while 213 is still missing is announced like any
        // other companion.
        const bool pair = (c == 38 || c == 213) && save_v2 && save_v2->released[38] && save_v2->released[213];
        char line[CHR_SETU_MAX] = "";
        chr_setu_line4(c, line);
        mes_line_voice_play(line);
        const std::string added = fmt1("仲間に%sが追加されました！", chr_name_get(c));
        if (pair) {
            char l2[TEXT];
            std::snprintf(l2, sizeof l2, "%sと%sの強化は共有されます。また、どちらかしか組み込ません！",
                          chr_name_get(38), chr_name_get(213));
            info_mes_set2_ofs(fmt1("仲間に%sが解放されました！", chr_name_get(c)).c_str(), l2, -32);
        } else if (party_member_add(save_rec->lead, c) >= 0) {
            info_mes_set2(added.c_str(), "パーティに空きがあるので組み込みました！！");
        } else {
            info_mes_set(added.c_str());
        }
        info_st = 305;
        return true;
    }
    case 305:
        wait_to(310);
        return true;
    case 310: {
        const int lead = save_rec->lead;
        if (v2) {
            // A missing lead record skips just the roster entry; the release mark below is written
            // either way.
            if (chr_rec_v2* r = chr_rec_v2_get(lead))
                r->teki_roster[c] = 2;
            save_v2->release_info[c] = 2;
        } else {
            if (chr_rec* r = chr_rec_get(lead))
                r->teki_roster[c] = 2;
            save_rec->release_info[c] = 2;
        }
        slot_clear(s, 2);
        return true;
    }
    default:
        return false;
    }
}

// The three-state notices of one message: announce, wait, grant.
struct simple_notice {
    int s1;
    int byte;   // the slot's flag word
    int words;  // flag and parameters
};

bool clv_step()
{
    uint32_t* s = slot(28120);
    const int c = int(s[1]), l = int(s[2]);
    switch (info_st) {
    case 800:
        // The index picks one of the 16 cap bytes of the character's record, so it must be 0 to
        // 15. The log names the character when that is the bad value and the index otherwise:
        // character 3 with index 20 logs 20.
        if (!chr_ok(c) || l < 0 || l >= 16) {
            slot_refuse(s, 3, "CLV cap character or index", chr_ok(c) ? l : c);
            return true;
        }
        se_sys_play(SE_GET_C);
        info_mes_set(fmt1("%sのＣＬＶの最大値が１上がりました！", chr_name_get(c)).c_str());
        info_st = 805;
        return true;
    case 805:
        wait_to(810);
        return true;
    case 810:
        chr_rec_get(c)->cap_bytes[l] = 1;
        slot_clear(s, 3);
        return true;
    default:
        return false;
    }
}

bool item_gift_step()
{
    uint32_t* s = slot(28048);
    const int item = int(s[1]);
    switch (info_st) {
    case 200:
        // Item 0 counts as no item here, so valid gifts run from 1 to ITEM_ROWS - 1.
        if (item <= 0 || item >= ITEM_ROWS) {
            slot_refuse(s, 2, "gift item", item);
            return true;
        }
        se_sys_play(SE_GET_C);
        info_mes_set(fmt1("アイテム　%s　を手に入れた！", item_name_get(uint32_t(item))).c_str());
        info_st = 205;
        return true;
    case 205:
        wait_to(210);
        return true;
    case 210:
        // Given only after decide, so leaving while the message is up keeps the slot pending and
        // the item not yet handed out.
        item_add(item);
        slot_clear(s, 2);
        return true;
    default:
        return false;
    }
}

bool select_step()
{
    uint32_t* s = slot(28040);
    const int c = int(s[1]);
    switch (info_st) {
    case 350:
        if (!chr_ok(c)) {
            slot_refuse(s, 2, "selectable character", c);
            return true;
        }
        se_sys_play(SE_GET_A);
        info_mes_set(fmt1("%sが選べるようになりました！", chr_name_get(c)).c_str());
        info_st = 355;
        return true;
    case 355:
        wait_to(360);
        return true;
    case 360:
        // The write that makes the character selectable; the announcement alone changes nothing in
        // the save.
        chr_rec_get(c)->comp_b = 10;
        slot_clear(s, 2);
        return true;
    default:
        return false;
    }
}

bool hero_step()
{
    uint32_t* s = slot(28064);
    const int h = int(s[1]);
    switch (info_st) {
    case 400:
        if (!chr_ok(h)) {
            slot_refuse(s, 2, "new hero", h);
            return true;
        }
        se_sys_play(SE_GET_D);
        sys_file.chr_met[h] = 1;
        info_stand_show("CID_CHR_STAND_%s", h, 0, 0);
        info_mes_set(fmt1("%sが主人公に追加されました！", chr_name_get(h)).c_str());
        info_st = 405;
        return true;
    case 405:
        wait_to(410);
        return true;
    case 410:
        // The hero joins after decide, while the system file's mark was already set with the
        // announcement.
        nakama_add(h);
        info_stand_free();
        slot_clear(s, 2);
        return true;
    default:
        return false;
    }
}

bool chapter_step()
{
    uint32_t* s = slot(28112);
    const int p = int(s[1]);
    switch (info_st) {
    case 500:
        if (!chr_ok(p)) {
            slot_refuse(s, 2, "chapter character", p);
            return true;
        }
        se_sys_play(SE_GET_D);
        info_stand_show("CID_CHR_STAND_%s", p, 0, 0);
        info_mes_set(fmt1("%s編　クリアー！！", chr_name_get(p)).c_str());
        info_st = 505;
        return true;
    case 505:
        // Does not use wait_to because the second message replaces the first in the same step,
        // with no frame showing an empty window.
        if (decide()) {
            info_mes_off();
            info_mes_set(fmt1("%sが他の主人公の仲間に組み込まれました！！", chr_name_get(p)).c_str());
            info_st = 508;
        }
        return true;
    case 508:
        wait_to(510);
        return true;
    case 510: {
        // The mark and the raised gift slot are written before slot_clear, so a single save holds
        // them together with the end of this notice.
        prog(688) = 1;
        info_stand_free();
        uint32_t* gift = slot(28048);
        gift[1] = 0;
        gift[0] = 1;
        slot_clear(s, 2);
        return true;
    }
    default:
        return false;
    }
}

bool limit_step()
{
    uint32_t* s = &save_rec->info_limit[0];
    const int x = int(s[1]);
    switch (info_st) {
    case 3000:
        if (!chr_ok(x)) {
            slot_refuse(s, 2, "final limit character", x);
            return true;
        }
        se_sys_play(SE_GET_D);
        info_stand_show("CID_CHR_STAND_%s", x, 0, 0);
        info_mes_set_low(fmt1("%sの最終上限解放が可能になりました！", chr_name_get(x)).c_str());
        info_st = 3005;
        return true;
    case 3005:
        wait_to(3010);
        return true;
    case 3010:
        // The record was checked in state 3000 and the slot has not changed since, so it is used
        // here without another test.
        chr_rec_get(x)->limit_word = 2;
        info_stand_free();
        slot_clear(s, 2);
        return true;
    default:
        return false;
    }
}

// Derived from the declaration, so the range check in job_step follows the array if it grows. It
// counts entries correctly only while they are 32 bits wide.
constexpr int JOB_WORDS = int(sizeof(gameflag_rec::job_state) / sizeof(uint32_t));

bool job_step()
{
    uint32_t* s = &save_rec->info_job[0];
    const int j = int(s[1]);
    switch (info_st) {
    case 3100:
        // Job 0 is valid, unlike character 0.
        if (j < 0 || j >= JOB_WORDS) {
            slot_refuse(s, 2, "job", j);
            return true;
        }
        se_sys_play(SE_GET_C);
        info_mes_set(fmt1("%sのジョブが使用可能になりました！！", job_class_name(j)).c_str());
        info_st = 3105;
        return true;
    case 3105:
        wait_to(3110);
        return true;
    case 3110:
        save_rec->job_state[j] = 2;
        slot_clear(s, 2);
        return true;
    default:
        return false;
    }
}

// Record bytes from 54184 that the cap notices may mark.
constexpr int CAP_BYTES = 64;

bool cap_step()
{
    uint32_t* s = slot(28132);
    const int c = int(s[1]), l = int(s[2]);
    switch (info_st) {
    case 900:
        // The index reaches record bytes 54184 to 54247. The all-beaten notices mark the same
        // range, so index 10 here and kind 10 there are one byte.
        if (!chr_ok(c) || l < 0 || l >= CAP_BYTES) {
            slot_refuse(s, 3, "strengthening cap character or index", chr_ok(c) ? l : c);
            return true;
        }
        se_sys_play(SE_GET_C);
        info_mes_set(fmt1("%sの強化段階の最大値が１上がりました！", chr_name_get(c)).c_str());
        info_st = 905;
        return true;
    case 905:
        wait_to(910);
        return true;
    case 910:
        *rec_byte(c, 54184 + l) = 1;
        slot_clear(s, 3);
        return true;
    default:
        return false;
    }
}

const char* beaten_text(int d)
{
    static const char* const texts[] = {
        "の難易度ＥＡＳＹ　全撃破ボーナス",
        "の難易度ＮＯＲＭＡＬ　全撃破ボーナス",
        "の難易度ＨＡＲＤ　全撃破ボーナス",
        "の難易度ＥＸＰＥＲＴ　全撃破ボーナス",
        "の難易度ＥＡＳＹ　キャラクター全撃破ボーナス",
        "の難易度ＮＯＲＭＡＬ　キャラクター全撃破ボーナス",
        "の難易度ＨＡＲＤ　キャラクター全撃破ボーナス",
        "の難易度ＥＸＰＥＲＴ　キャラクター全撃破ボーナス",
        "の難易度ＥＡＳＹ　スペシャルマッチ全撃破ボーナス",
        "の難易度ＮＯＲＭＡＬ　スペシャルマッチ全撃破ボーナス",
        "の難易度ＨＡＲＤ　スペシャルマッチ全撃破ボーナス",
        "の難易度ＥＸＰＥＲＴ　スペシャルマッチ全撃破ボーナス",
    };
    // Twelve texts in three groups of four difficulties: 10 to 13 for all opponents, 14 to 17 for
    // characters, 18 to 21 for special matches. Kind 16 picks texts[6], HARD for characters. Any
    // other kind gives an empty string, leaving the character's name alone on the line.
    return d >= 10 && d <= 21 ? texts[d - 10] : "";
}

bool beaten_step()
{
    uint32_t* s = slot(28148);
    const int c = int(s[1]), d = int(s[2]);
    switch (info_st) {
    case 820: {
        if (!chr_ok(c) || d < 0 || d >= CAP_BYTES) {
            slot_refuse(s, 3, "all-beaten character or kind", chr_ok(c) ? d : c);
            return true;
        }
        se_sys_play(SE_GET_C);
        const std::string l1 = std::string(chr_name_get(c)) + beaten_text(d);
        std::string l2;
        // These kinds pay no points: the message names the ability bonus and state 828 sets the
        // mark, with no other grant in this family.
        if (d >= 14 && d <= 21) {
            l2 = "点数＋１０００、他の麻雀能力＋１０";
        } else {
            // Kinds 10 to 13 pay 1000, 3000, 5000 and 10000; the remaining ones, 0 to 9 and 22 to
            // 63, pay 100. The points are added as the message appears, the mark only after
            // decide.
            const int amount = d == 10 ? 1000 : d == 11 ? 3000 : d == 12 ? 5000 : d == 13 ? 10000 : 100;
            pt_add(c, amount);
            l2 = digits(amount) + "ＰＴ";
        }
        info_mes_set2(l1.c_str(), l2.c_str());
        info_st = 825;
        return true;
    }
    case 825:
        wait_to(828);
        return true;
    case 828:
        *rec_byte(c, 54184 + d) = 1;
        slot_clear(s, 3);
        return true;
    default:
        return false;
    }
}

bool waza_lv_step()
{
    uint32_t* s = slot(28160);
    const int c = int(s[1]), w = int(s[2]);
    switch (info_st) {
    case 920: {
        // para2_waza_has must come first, since the message takes the skill's name from its table
        // entry without a further test.
        if (!chr_ok(c) || !para2_waza_has(w)) {
            slot_refuse(s, 3, "skill level character or skill", chr_ok(c) ? w : c);
            return true;
        }
        se_sys_play(SE_GET_C);
        // Twice the usual size because the message joins two names, the character's and the
        // skill's.
        char text[2 * TEXT];
        std::snprintf(text, sizeof text, "%sの%sがＬＶがあがりました！", chr_name_get(c), para2_waza_get(w).name);
        info_mes_set(text);
        info_st = 925;
        return true;
    }
    case 925:
        wait_to(930);
        return true;
    case 930:
        waza_lv_up(save_rec, c, w);
        slot_clear(s, 3);
        return true;
    default:
        return false;
    }
}

void mark_announced(int k)
{
    // Here the index counts from the start of the marks, not from save byte 688 as in prog. Since
    // each mark is one byte, sizeof gives their number.
    if (k < 0 || k >= int(sizeof save_rec->prog_flag)) {
        LogTxtPrintf("news: mark index %d lies outside the marks; not written\n", k);
        return;
    }
    // Moves a mark only from 1 to 2. A mark at 0 or already past 1 keeps its value, so a repeated
    // notice cannot set it back.
    if (save_rec->prog_flag[k] == 1)
        save_rec->prog_flag[k] = 2;
}

bool place_step()
{
    uint32_t* s = slot(28096);
    // The flag word doubles as the place row, so a pending slot with a valid place holds 1 to 7;
    // the second word is the mark index.
    const int v = int(s[0]), k = int(s[1]);
    switch (info_st) {
    case 2300:
        if (v < 0 || v >= INFO_PLACE_ROWS || k < 0 || k >= int(sizeof save_rec->prog_flag)) {
            slot_refuse(s, 2, "exploration place or mark", v < 0 || v >= INFO_PLACE_ROWS ? v : k);
            return true;
        }
        se_sys_play(SE_GET_D);
        // Row 1 gets the text that introduces exploring and explains what it yields; later places
        // are only named.
        if (v == 1)
            info_mes_set2(fmt1("%sが探索できるようになりました！！", info_place_name(1)).c_str(),
                          "仲間を配置すると、麻雀で勝利するたびに、ＳＰが貰えたり、素材を手に入れることができます");
        else
            info_mes_set(fmt1("探索場所に%sが追加されました！！", info_place_name(v)).c_str());
        // Set when the message appears, whereas the notice's own mark waits for decide in state
        // 2310.
        save_rec->mode_new[17] = 1;
        info_st = 2305;
        return true;
    case 2305:
        wait_to(2310);
        return true;
    case 2310:
        mark_announced(k);
        slot_clear(s, 2);
        return true;
    default:
        return false;
    }
}

bool shop_step()
{
    uint32_t* s = slot(28104);
    const int k = int(s[1]);
    switch (info_st) {
    case 2400:
        // The mark index is checked before the announcement, so a bad one drops the whole notice
        // rather than just the write in state 2410.
        if (k < 0 || k >= int(sizeof save_rec->prog_flag)) {
            slot_refuse(s, 2, "shop mark", k);
            return true;
        }
        se_sys_play(SE_GET_D);
        info_mes_set("ザムロの店に新商品が入荷しました！！");
        save_rec->mode_new[18] = 1;
        info_st = 2405;
        return true;
    case 2405:
        wait_to(2410);
        return true;
    case 2410:
        mark_announced(k);
        slot_clear(s, 2);
        return true;
    default:
        return false;
    }
}

// The event and skill-list notices name work lists that nothing defines:
// their slots are cleared unannounced.
bool unlisted_step()
{
    if (info_st == 2100) {
        // The parameter word is logged before slot_clear wipes it along with the flag word in
        // front of it.
        LogTxtPrintf("news: event notice %u has no list; cleared unannounced\n", *slot(28092));
        slot_clear(slot(28088), 2);
        return true;
    }
    if (info_st == 2000) {
        LogTxtPrintf("news: skill-list notice %u has no list; cleared unannounced\n", *slot(28060));
        slot_clear(slot(28056), 2);
        return true;
    }
    return false;
}

}  // namespace

int kizuna_voice_evt(int table, int chr_id)
{
    // Demo cast: the bond lines of character 3 (events 910 and 911).
    struct row {
        int chr, at_cap, step;
    };
    static const row rows[] = {{3, 910, 911}};
    for (const row& r : rows)
        if (r.chr == chr_id)
            return table == 0 ? r.at_cap : r.step;
    return 0;
}

const char* info_place_name(int row)
{
    static const char* const names[INFO_PLACE_ROWS] = {
        "？？？？？？", "港町の市場", "風の草原", "古城の書庫", "星見の丘", "霧の森", "砂の遺跡", "空の港",
    };
    // A row outside the table gives an empty string, never null, so the result can go straight
    // into a message.
    return row >= 0 && row < INFO_PLACE_ROWS ? names[row] : "";
}

int info_kind_first_state(int kind)
{
    // A negative kind becomes a large unsigned number, matches no row and ends at 605 like any
    // unlisted kind.
    const kind_row* r = kind_find(uint32_t(kind));
    return r ? r->s1 : 605;
}

// Stricter than kind_step: an unlisted kind would still run through the kind 1 chain there, but it
// is reported as unknown here, and so is kind 0.
int info_kind_known(uint32_t kind) { return kind == 1 || kind_find(kind) ? 1 : 0; }

bool info_notice_step()
{
    // The step functions use the save record without testing it, so this check covers all of them.
    if (!save_rec)
        return false;
    // Each call runs at most one state, as the first family to claim info_st ends the search. The
    // state numbers of these families do not overlap, so their order has no effect; a new family
    // must keep it that way.
    static bool (*const families[])() = {
        entry_step, release_step, bond_step, clv_step, item_gift_step, select_step, hero_step, chapter_step,
        limit_step, job_step, cap_step, beaten_step, waza_lv_step, place_step, shop_step, unlisted_step,
    };
    // The progress notices share state numbers with no other family but are
    // told apart by their kind: they run only while their slot is pending.
    if (*kind_slot() && kind_step())
        return true;
    for (bool (*f)() : families)
        if (f())
            return true;
    return false;
}

void info_stand_show(const char* format, int chr_id, int x, int y)
{
    if (!menu_shell)
        return;
    // The old picture goes first, so a failure further down leaves no picture instead of the
    // previous character's.
    info_stand_free();
    const char* code = chr_code_get(chr_id);
    if (!code || !code[0])
        return;
    char label[64];
    std::snprintf(label, sizeof label, format, code);
    // The sprite is made once and reused; info_stand_free hides it but does not give it back, and
    // only the texture changes with each picture.
    if (!menu_shell->stand)
        menu_shell->stand = spr_new();
    menu_shell->stand_tex = tex_load(label);
    if (!menu_shell->stand_tex) {
        // Without its picture the sprite would draw a plain white screen.
        LogTxtPrintf("info: no stand picture %s; none shown\n", label);
        return;
    }
    // Visibility is set last, after the texture, size and colour are in place, and skipped when no
    // sprite could be had.
    if (spr_entry* s = menu_shell->stand) {
        spr_set(s, menu_shell->stand_tex, x, y, 0, 0, 1280, 720, 27);
        spr_tex_fit(s);
        s->colour = {255, 255, 255, 255};
        s->visible = 1;
    }
}

void info_stand_free()
{
    if (!menu_shell)
        return;
    // Hidden before its texture is freed, so the sprite is not left visible with a picture that is
    // gone.
    if (menu_shell->stand)
        menu_shell->stand->visible = 0;
    tex_free(menu_shell->stand_tex);
    // Reset so that a second call does not free the same texture again; info_stand_show calls this
    // every time, whether or not a picture is up.
    menu_shell->stand_tex = nullptr;
}
