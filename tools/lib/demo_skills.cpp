// The demo skill rows and the assembly of the demo master file.
#include "tools/lib/demo_skills.h"

#include "flow/content.h"
#include "table/serifu.h"
#include "tools/lib/sound_writer.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

struct demo_row {
    int id;
    const char* name;
    int kind, type, timing, target;
    // line 0 of level 0: code, turns, amount, chance, scope
    int code, turn, val, pct, scope;
};

// Timing codes: 1..7 are classes 1..7; 9 -> 8, 10 -> 9, 11 -> 10, 12 -> 11,
// 8 -> 12, 14..20 -> 13..19.
const demo_row rows[] = {
    {1, "積み込み", 0, 12, 2, 0, 0, 0, 0, 0, 0},
    {2, "選択ツモ", 0, 19, 6, 0, 0, 0, 0, 0, 0},
    {3, "ソーズ呼び", 0, 3, 6, 0, 16, 0, 0, 0, 4},
    {4, "鳴き封じ", 0, 3, 6, 0, 151, 3, 1, 100, 5},
    {5, "鳴き返し", 0, 27, 11, 0, 0, 0, 0, 0, 0},
    {6, "毒霧", 0, 3, 6, 0, 135, 3, 300, 0, 3},
    {7, "気絶の一撃", 0, 3, 6, 8, 138, 2, 1, 80, 8},
    {8, "癒しの光", 3, 3, 6, 0, 35, 0, 2000, 0, 1},
    {9, "点数吸収", 0, 3, 6, 0, 230, 0, 0, 0, 1},
    // The counter (timing code 12, class 11): asked only when the other
    // side's skill may be answered; the counter rolls the hand back.
    {11, "巻き戻し", 0, 118, 12, 0, 0, 0, 0, 0, 0},
    {12, "配牌破壊", 0, 23, 2, 0, 85, 0, 3, 0, 11},
    {13, "牌交換", 0, 26, 6, 0, 0, 0, 0, 0, 0},
    {14, "リーチ強化", 0, 9, 7, 0, 0, 0, 0, 0, 0},
    {15, "ドラ開眼", 0, 22, 6, 0, 0, 0, 0, 0, 0},
    {16, "スキル封じ", 0, 101, 6, 0, 0, 0, 0, 0, 0},
    {17, "ツモ切り強制", 0, 3, 6, 0, 58, 0, 2, 100, 5},
    {18, "透視眼", 5, 0, 0, 0, 190, 0, 1, 0, 0},
    {19, "開局の祈り", 0, 3, 1, 0, 1, 3, 10, 0, 1},
    {20, "配牌の祈り", 0, 3, 3, 0, 1, 3, 10, 0, 1},
    {21, "配牌後の祈り", 2, 3, 4, 0, 1, 3, 10, 0, 1},
    {22, "遅れた祈り", 0, 3, 5, 0, 1, 3, 10, 0, 1},
    {23, "鳴きの祈り", 0, 3, 9, 0, 1, 3, 10, 0, 1},
    {24, "封じられた祈り", 0, 3, 12, 0, 1, 3, 10, 0, 1},
    {25, "リーチの祈り", 0, 18, 8, 0, 0, 0, 0, 0, 0},
    {26, "手番の祈り", 0, 3, 14, 0, 1, 3, 10, 0, 1},
    {27, "鳴き時の祈り", 0, 3, 15, 0, 1, 3, 10, 0, 1},
    {28, "守りの祈り", 2, 3, 16, 0, 82, 100, 50, 0, 1},
    {29, "ツモ守り", 2, 3, 17, 0, 41, 100, 1, 0, 1},
    {30, "配牌後の奥義", 3, 3, 18, 0, 1, 3, 10, 0, 1},
    {31, "後の配牌の祈り", 0, 3, 19, 0, 1, 3, 10, 0, 1},
    {32, "リーチ守り", 2, 3, 20, 0, 83, 100, 4, 0, 1},
    {33, "宝具", 4, 3, 6, 0, 35, 0, 4000, 0, 1},
    {34, "自動スキル", 0, 20, 6, 0, 0, 0, 0, 0, 0},
    {35, "見切り", 5, 0, 0, 0, 189, 0, 1, 0, 0},
    // class byte 1: the computer never uses it; no timing
    {36, "控えの祈り", 1, 3, 0, 0, 1, 3, 10, 0, 1},
    // The computer's rule changer (class 2: an opponent's own skill): its aim
    // picks the hand's rule. A player's use would leave the rule as it is, so
    // only the computer's opponents hold it.
    {388, "ルール変更", 2, 3, 6, 23, 0, 0, 0, 0, 0},
    // The start partner's own free skill (class 2: a new record lists it): a
    // poison that lasts the match and takes the whole score at each of the
    // other team's turns, so the story's first match ends in a bust soon.
    // Last, after the 36 rows a member can hold all of.
    {37, "猛毒の霧", 2, 3, 6, 0, 135, 200, 30000, 300, 3},
    // The turn skills that ask the player a further choice, one for each
    // answer of the turn window, and one aimed at a member of the own team
    // (the alternate hero's set; no seeded run plays that character).
    {38, "捨て牌交換", 0, 24, 6, 0, 0, 0, 0, 0, 0},
    {39, "狙い撃ち", 0, 42, 6, 0, 0, 0, 0, 0, 0},
    {40, "すり抜け", 0, 83, 6, 0, 0, 0, 0, 0, 0},
    {41, "牌の入れ替え", 0, 65, 6, 0, 0, 0, 0, 0, 0},
    {42, "しまいこみ", 0, 124, 6, 0, 0, 0, 0, 0, 0},
    {43, "捨て牌封じ", 0, 77, 6, 0, 0, 0, 0, 0, 0},
    // The player picks a rule for it (type 159); its line seals one of the
    // opponent's riichi, calls or wins for three turns.
    {44, "ルール強制", 0, 159, 6, 0, 174, 3, 1, 100, 5},
    {45, "仲間への祈り", 0, 3, 6, 7, 1, 3, 10, 0, 7},
    // The skills that change what a win pays (the cast's own, class 2): a
    // curse on the other team, which pays double for a win against it for
    // three of its draws (its turns are the level's parameter 6); the other
    // side's dora and its yakuman sealed for the hand.
    {87, "倍返しの呪い", 2, 115, 6, 0, 0, 0, 0, 0, 0},
    {89, "ドラ封じ", 2, 100, 6, 0, 0, 0, 0, 0, 0},
    {92, "役満封じ", 2, 103, 6, 0, 0, 0, 0, 0, 0},
};

// The cast's own skills: the skill window lists only the skills a character
// can learn (class bytes 2 to 5), so each free skill an opponent's grade rows
// or a start partner's default rows hold is a class-2 row of its own here,
// the same effect, sound and speech line as the row it repeats (the hero's
// rows keep theirs). Their ids are ones the computer's skill rules by id
// leave to the general rules (ids such as 37 and 47 the computer never uses).
struct opponent_row {
    int id;
    int from;  // the row whose effect it repeats
};

const opponent_row opponent_rows[] = {
    {53, 2}, {54, 3}, {55, 4}, {56, 5}, {62, 6}, {63, 7}, {66, 9}, {72, 16}, {74, 9},
    // the hero's jobs' own free skills
    {46, 13}, {52, 17}, {75, 14}, {85, 15},
};

// What each skill does, as the skill window shows it, on every level of the
// row. The marker that ends each text keeps it out of the battle log: an
// empty one ("＃＃"), or the landing line of a status skill (below), which
// the log shows in its place.
struct desc_row {
    int id;
    const char* text;
};

const desc_row desc_rows[] = {
    {1, "配牌のときに、自分の手へ良い牌を積み込む。"},
    {2, "山から引く牌を、いくつかの中から選んでツモる。"},
    {3, "しばらくの間、ツモでソーズ（索子）を引きやすくなる。"},
    {4, "３ターンの間、相手の鳴きを封じる。"},
    {5, "相手が鳴いたとき、その鳴きを止める。"},
    {6, "相手を毒の霧で包む。３ターンの間、相手の手番ごとに点数を奪う。"},
    {7, "相手を気絶させ、２ターンの間、動けなくする。"},
    {8, "ＮＰを使い、自分のチームの減った点数を回復する。"},
    {9, "相手の点数を吸い取り、自分の点数にする。"},
    {11, "相手のロンを受けたとき、その局を巻き戻してやり直す。"},
    {12, "配牌のときに、相手の手牌を３枚こわして入れ替えさせる。"},
    {13, "手牌を２枚選び、山の牌と入れ替える。"},
    {14, "リーチをかけると、その局の上がりが高くなる。"},
    {15, "ドラ表示牌を２枚めくり、ドラを増やす。"},
    {16, "この局の間、相手のスキルを封じる。"},
    {17, "相手に、引いた牌をそのまま捨てさせる（２回）。"},
    {18, "相手の手牌が透けて見えることがある。"},
    {19, "対局の始めに、３ターンの間、場の流れを少し引き寄せる。"},
    {20, "配牌のときに、３ターンの間、場の流れを少し引き寄せる。"},
    {21, "配牌の後に、３ターンの間、場の流れを少し引き寄せる。"},
    {22, "遅れて働き、３ターンの間、場の流れを少し引き寄せる。"},
    {23, "鳴いたときに、３ターンの間、場の流れを少し引き寄せる。"},
    {24, "スキルを封じられたときに、場の流れを少し引き寄せる。"},
    {25, "リーチをかけたときに働く祈り。"},
    {26, "自分の手番に、３ターンの間、場の流れを少し引き寄せる。"},
    {27, "相手が鳴いたときに、場の流れを少し引き寄せる。"},
    {28, "相手のロンか鳴きで張る守り。その局、払う点数が半分になる。"},
    {29, "相手のツモで張る守り。その局、満貫までの上がりでは点数を払わない。"},
    {30, "ＮＰを使い、配牌の後に場の流れを引き寄せる奥義。"},
    {31, "次の配牌のときに、場の流れを少し引き寄せる。"},
    {32, "相手のリーチで張る守り。その局、４翻までの上がりでは点数を払わない。"},
    {33, "ＮＰを使って、チームの点数を大きく回復する。"},
    {34, "手番ごとに、自分で働くスキル。"},
    {35, "相手のスキルを見切り、かわすことがある。"},
    {36, "控えの仲間の祈り。場の流れを少し引き寄せる。"},
    {37, "相手を猛毒の霧で包む。相手の手番ごとに、点数を大きく奪う。"},
    {38, "捨て牌の一枚を、手牌の一枚と入れ替える。"},
    {39, "牌の種類を一つ名指しして、その牌を狙う。"},
    {40, "相手の当たり牌を、すり抜けて捨てる。"},
    {41, "手牌の牌を、別の牌と入れ替える。"},
    {42, "捨て牌から牌を集めて、手にしまいこむ。"},
    {43, "相手の牌を一枚選び、３回のツモの間、捨てられなくする。"},
    {44, "この局のルールを一つ選んで、相手に強いる。"},
    {45, "仲間を一人選び、３ターンの間、場の流れを少し引き寄せる。"},
    {87, "相手を呪い、３回ツモる間、相手が払う点数を２倍にする。"},
    {89, "この局の間、相手の上がりにドラが乗らなくなる。"},
    {92, "この局の間、相手の役満を封じる。"},
    {388, "この局のルールを一つ選んで変える。"},
};

// The status skills' lines write no log text: the battle log shows the
// landing line their texts carry in a marker, after what they do.
const desc_row landed_rows[] = {
    {4, "相手の鳴きを封じた！"},       {6, "相手を毒の霧が包んだ！"}, {7, "相手を気絶させた！"},
    {28, "味方の点数をガードした！"}, {32, "味方の翻をガードした！"}, {37, "相手を猛毒の霧が包んだ！"},
};

const char* landed_of(int id)
{
    for (const desc_row& d : landed_rows)
        if (d.id == id)
            return d.text;
    return nullptr;
}

const char* desc_of(int id)
{
    for (const desc_row& d : desc_rows)
        if (d.id == id)
            return d.text;
    return nullptr;
}

// The hero's team skills of the card window: line 0 of level 0 (code,
// turns, amount) and the text the window shows.
struct card_row {
    int id;
    const char* name;
    const char* desc;
    int code, turn, val;
};

const card_row card_rows[] = {
    {459, "天の陣", "場の流れを引き寄せた！", 1, 3, 30},
    {460, "地の陣", "仲間の傷を癒した！", 35, 0, 3000},
    {461, "人の陣", "場の流れを少し引き寄せた！", 1, 3, 10},
    {462, "結束の祈り", "仲間の傷を少し癒した！", 35, 0, 1000},
};

// The computer's priority (the list priority is 10 minus it) and its use
// chances in percent: normal, with the own riichi, with the other riichi.
// Guards come first, then the riichi skill, the deal-time and NP skills;
// the wall-end skill comes early. Rows not named here take 0 and 40/30/50.
struct demo_cpu_row {
    int id;
    int prio;
    int pct[3];
};

const demo_cpu_row cpu_rows[] = {
    {5, 6, {80, 80, 90}},  {11, 6, {80, 80, 90}}, {28, 6, {80, 80, 90}}, {29, 6, {80, 80, 90}},
    {32, 6, {80, 80, 90}}, {14, 8, {90, 0, 90}},  {1, 3, {60, 40, 40}},  {12, 3, {60, 40, 40}},
    {19, 3, {60, 40, 40}}, {20, 3, {60, 40, 40}}, {21, 3, {60, 40, 40}}, {22, 3, {60, 40, 40}},
    {30, 3, {60, 40, 40}}, {31, 3, {60, 40, 40}}, {8, 4, {60, 60, 80}},  {33, 4, {60, 60, 80}},
    {2, 2, {50, 30, 60}},  {13, 2, {50, 30, 60}}, {15, 2, {50, 30, 60}}, {34, 9, {90, 90, 90}},  {388, 1, {40, 40, 40}},
    // The second opponents' point absorb is seldom taken.
    {74, 0, {10, 10, 15}},
};

const demo_cpu_row* cpu_row_find(int id)
{
    for (const demo_cpu_row& c : cpu_rows)
        if (c.id == id)
            return &c;
    return nullptr;
}

demo_cpu_row cpu_row_of(int id)
{
    const demo_cpu_row* c = cpu_row_find(id);
    return c ? *c : demo_cpu_row{id, 0, {40, 30, 50}};
}

// Every skill row has a sound and a speech line: the sounds go round the
// numbered set, the lines round 1..3.
int sound_of(int id) { return 1 + id % DEMO_SKILL_SOUNDS; }
int line_of(int id) { return 1 + id % 3; }

std::vector<demo_skill_info> make_list()
{
    std::vector<demo_skill_info> out;
    for (const demo_row& r : rows)
        out.push_back({r.id, r.timing, r.kind, r.type, sound_of(r.id), line_of(r.id)});
    return out;
}

// One skill row: `r` written at `id` (a cast row repeats the sound and
// speech line of the row it follows, and its computer priorities unless the
// table above names its own id).
void skill_row_put(para2_writer& w, int id, const demo_row& r)
{
    para2_waza_builder b = w.waza(id);
    const demo_cpu_row c = cpu_row_of(cpu_row_find(id) ? id : r.id);
    b.name(r.name).kind(r.kind).type(r.type).timing(r.timing).target(r.target).prio(c.prio).use_pct(
        c.pct[0], c.pct[1], c.pct[2]);
    b.sound(sound_of(r.id)).speech_line(line_of(r.id));
    // NP skills and the free skills of class 2 (taken at the job level)
    // carry their levels up to 15; the others level 0 only.
    const int levels = r.kind >= 2 && r.kind <= 4 ? PARA2_LEVELS : 1;
    const char* desc = desc_of(r.id);
    const char* landed = landed_of(r.id);
    for (int lv = 0; lv < levels; ++lv) {
        para2_waza_lv_builder l = b.level(lv);
        l.lv_val(lv).interval(3);
        if (r.code != 0)
            l.line(0, r.code, r.turn, r.val + (r.kind >= 3 ? lv * 100 : 0), r.pct, r.scope);
        l.param(5, r.id == 13 ? 2 : 1).param(6, lv);
        if (desc)
            l.desc(std::string(desc) + "＃" + (landed ? landed : "") + "＃");
    }
}

const demo_row& row_of(int id)
{
    for (const demo_row& r : rows)
        if (r.id == id)
            return r;
    throw std::invalid_argument("no demo skill row " + std::to_string(id));
}

void opponent_rows_put(para2_writer& w)
{
    for (const opponent_row& o : opponent_rows) {
        demo_row r = row_of(o.from);
        r.kind = 2;
        skill_row_put(w, o.id, r);
    }
}

}  // namespace

const std::vector<demo_skill_info>& demo_skill_list()
{
    static const std::vector<demo_skill_info> list = make_list();
    return list;
}

std::vector<int> demo_opponent_skill_ids()
{
    std::vector<int> out;
    for (const opponent_row& o : opponent_rows)
        out.push_back(o.id);
    return out;
}

void demo_skill_rows(para2_writer& w)
{
    for (const demo_row& r : rows)
        skill_row_put(w, r.id, r);
    opponent_rows_put(w);
    // The riichi skill's bonus words and the dora count of the reveal; the
    // barred tile stays barred for three draws.
    w.waza(14).level(0).param(0, 50).param(1, 50);
    w.waza(15).level(0).param(3, 2);
    w.waza(43).level(0).param(6, 3);
    // The same on every level of the jobs' repeats of them.
    for (int lv = 0; lv < PARA2_LEVELS; ++lv) {
        w.waza(75).level(lv).param(0, 50).param(1, 50);
        w.waza(85).level(lv).param(3, 2);
        w.waza(87).level(lv).param(6, 3);
    }
    // Every skill a job lists can be taught by it.
    for (int job = 0; job < JOB_COUNT; ++job)
        if (const int* ids = job_waza_get(job))
            for (int i = 0; i < 16 && ids[i] >= 1; ++i)
                w.waza(ids[i]).job_teach(true);
    // The hero's four team skills, called by the card window (three cards of
    // kind 2, 1, 0, or the cards played without a combination). Kind 1: no
    // window lists them and the computer never picks them.
    for (const card_row& r : card_rows) {
        para2_waza_builder b = w.waza(r.id);
        b.name(r.name).kind(1).type(3).timing(0).target(0).use_pct(0, 0, 0);
        b.sound(sound_of(r.id)).speech_line(line_of(r.id));
        b.level(0).lv_val(0).interval(3).desc(r.desc).line(0, r.code, r.turn, r.val, 0, 1).param(5, 1);
    }
}

void demo_skill_sound_items(std::vector<arc_item>& items)
{
    // A short rising chirp, its pitch and length by number.
    const uint32_t rate = 22050;
    for (int n = 1; n <= DEMO_SKILL_SOUNDS; ++n) {
        const double freq = 330.0 * std::pow(2.0, n / 12.0);
        pcm_t pcm = pcm_tone(rate, 1, freq, rate / 16 + rate * uint32_t(n) / 96, 8000);
        arc_item item;
        char label[32];
        serifu_se_label(label, int(sizeof label), n);
        item.label = label;
        item.data = wave_write(pcm);
        items.push_back(std::move(item));
    }
}

const char* demo_skill_name(int id)
{
    for (const opponent_row& o : opponent_rows)
        if (o.id == id)
            id = o.from;
    for (const demo_row& r : rows)
        if (r.id == id)
            return r.name;
    for (const card_row& r : card_rows)
        if (r.id == id)
            return r.name;
    return nullptr;
}

void demo_chr_rows(para2_writer& w)
{
    // Character 1 (female), 7 (male), 39 and 40 (the player characters);
    // character 2 carries an instant-stop base of 50.
    for (int id : {1, 2, 7, 39, 40})
        w.chr(id).charge_base(10).rec_w(0, 100);
    w.chr(2).rec_w(0, 50);
}

bytes_t demo_para2_image()
{
    // Skill rows up to 511: the player characters' own skills 459..462 fit.
    para2_writer w(PARA2_CHR_ROWS, 512, PARA2_ITEM_ROWS);
    demo_skill_rows(w);
    demo_chr_rows(w);
    demo_para2_more_rows(w);
    return w.build();
}
