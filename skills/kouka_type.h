// Effect types and the three turn-class conventions of the skills.
//
// One numbering, 1..245, serves a status effect's type (kouka_rec.type) and
// the code of a skill's effect line (waza_sub.code); 0 is a dummy. A skill's
// own kouka_type (waza_rec) is the engine's separate numbering 0..160 and is
// never one of these. Only the types that code reads by name are listed;
// every name is kouka_type_name's text for that number.
//
// Three conventions give meaning to a turn or counter word, and they differ:
//   status turns (kouka_rec.turn): 1..99 counted down once per turn of the
//     team, 100..199 for the rest of the hand, 200..255 for the match;
//   team counters (team_cnt, the per-skill seal counters): 1..99 counted
//     down per turn; at the next hand start 200 and over are cleared and
//     100..199 kept (counters 17, 21 and 24 also clear below 100);
//   effect slots (the 128 team_cnt words seen as kouka_slot): 0 off, 1..99
//     draws left, 100..199 the whole match, 200 and over until replaced.
#pragma once

#include <cstdint>

#include "skills/member_rec.h"

enum kouka_type_no : int {
    KT_TENPAI_UP = 1,          // テンパイアップ
    KT_TENPAI_UP_SUM = 2,      // テンパイアップ累積
    KT_TEKI_TENPAI_DOWN = 3,   // 敵テンパイダウン
    KT_URA_HUNTER = 5,         // 裏ドラハンター
    KT_TUMO_2SEL = 10,         // ２枚選択ツモ
    KT_TUMO_SOU_RAN = 12,      // ツモソーズ乱
    KT_TUMO_PIN_RAN = 13,      // ツモピンズ乱
    KT_TUMO_MAN_RAN = 14,      // ツモマンズ乱
    KT_TUMO_JI_RAN = 15,       // ツモジハイ乱
    KT_TUMO_TENPAI = 20,       // テンパイつもれ
    KT_TUMO_SUKI = 23,         // ツモ好き
    KT_TUMO_COPY = 24,         // ツモ複製
    KT_TEN_KAIFUKU = 35,       // 点数回復
    KT_TEN_10PCT = 39,         // 点数１０％
    KT_TEN_HALF = 40,          // 点数半減
    KT_GRD_LOW = 41,           // 満貫未満無効
    KT_GRD_NORMAL = 42,        // 役満未満無効
    KT_GRD_YAKUMAN = 43,       // 役満を無効
    KT_GRD_ALL = 44,           // アガリを無効
    KT_MIRYOU = 47,            // 魅了
    KT_SUIMIN = 49,            // 睡眠
    KT_KURAYAMI = 50,          // 暗闇
    KT_DOKU = 51,              // 毒
    KT_VEIL = 53,              // ベール
    KT_TUMOGIRI = 58,          // ツモ切り
    KT_AGARI_DORA_BREAK = 61,  // あがりドラ山破壊
    KT_KIKEN_HAI = 63,         // 危険牌
    KT_TOUSHI = 64,            // 透視
    KT_PT = 66,                // ＰＴ
    KT_HAI_KOTEI = 71,         // 牌固定
    KT_KYOUSEI_NAKI = 74,      // 強制鳴き牌
    KT_HAIPAI_GUARD = 81,      // 配牌破壊ガード
    KT_TEN_GUARD = 82,         // 点数ガード
    KT_HAN_GUARD = 83,         // 翻ガード
    KT_KAIHI = 110,            // 麻雀回避
    KT_TEHAI_KAIRYOU = 111,    // 手牌改良
    KT_TEN_SAISEI = 112,       // 点数ターン回復
    KT_NP_UP = 124,            // ＮＰ増加
    KT_NP_DEL = 125,           // ＮＰ削除
    KT_DOKU_FUYO = 135,        // 毒付与
    KT_YAKEDO_FUYO = 136,      // やけど付与
    KT_NOROI_FUYO = 137,       // 呪い付与
    KT_STUN_FUYO = 138,        // スタン付与
    KT_MIRYOU_FUYO = 139,      // 魅了付与
    KT_MIRYOU_FUYO_M = 140,    // 魅了付与男性
    KT_SKILL_SEAL = 141,       // スキル封印付与
    KT_HOUGU_SEAL = 142,       // 宝具封印付与
    KT_KOUDOU_FUNOU = 143,     // 行動不能付与
    KT_SOKUSI = 144,           // 即死付与
    KT_MUTEKI_KANTUU = 145,    // 無敵貫通状態付与
    KT_KYOUKA_MUKOU = 146,     // 強化無効状態付与
    KT_JAKUTAI_MUKOU = 147,    // 弱体無効状態付与
    KT_SEAL_AGARI = 149,       // アガリ封印付与
    KT_SEAL_RITI = 150,        // リーチ封印付与
    KT_SEAL_NAKI = 151,        // 鳴き封印付与
    KT_SEAL_CHI = 152,         // チー封印付与
    KT_SEAL_PON = 153,         // ポン封印付与
    KT_SEAL_KAN = 154,         // カン封印付与
    KT_SEAL_RON = 155,         // ロン封印付与
    KT_SEAL_TUMO = 156,        // ツモ封印付与
    KT_ST_186 = 186,           // 開始時スター増加
    KT_NAKI_UP = 194,          // 鳴き能力向上
    KT_AGARI_UP = 195,         // あがり能力向上
    KT_KIKEN_HAI_TRAIT = 189,  // 特性＿危険牌
    KT_TEHAI_MIERU = 190,      // 特性＿手牌見える
    KT_KIZUNA_UP = 198,        // 絆獲得量２０％アップ
    KT_TUMOGIRI_MUKOU = 207,   // ツモ切り無効
    KT_ENSYOU = 208,           // 延焼付与
    KT_JUYAKU = 209,           // 呪厄付与
    KT_GUARD_A = 210,          // protects the deal-break guards
    KT_GUARD_B = 211,          // protects the point and han guards
    KT_SOKUSI_M = 212,         // 即死付与男性
    KT_HAIPAI_FULL_GUARD = 235,  // 配牌破壊完全防御
};

constexpr int KOUKA_TYPE_MAX = 245;

// Status turns.
inline bool kouka_turn_timed(int turn) { return turn >= 1 && turn < KOUKA_TURN_HAND; }
inline bool kouka_turn_hand(int turn) { return turn >= KOUKA_TURN_HAND && turn < KOUKA_TURN_MATCH; }

// Team counters and per-skill seal counters.
constexpr int TEAM_CNT_TIMED_MAX = 99;     // 1..99 count down per turn
constexpr int TEAM_CNT_HAND_CLEAR = 200;   // cleared at the next hand start from here up
inline bool team_cnt_counts_down(int32_t v) { return v >= 1 && v <= TEAM_CNT_TIMED_MAX; }

// Effect slots.
constexpr int KOUKA_SLOT_MATCH = 100;      // 100..199 the whole match
constexpr int KOUKA_SLOT_KEEP = 200;       // 200 and over until replaced

// The debug name of an effect type ("" for 0, out-of-range and unnamed types).
const char* kouka_type_name(int type);
