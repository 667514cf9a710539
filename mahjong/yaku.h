// Yaku: the numbering with names and yakuman classes, and the detectors that
// find them in one arrangement of a seat's winning hand. Detectors only add
// entries; the scoring decides which of them count.
#pragma once

#include "mahjong/ru3_sys.h"

enum yaku_id_value : int32_t {
    YAKU_NONE = 0, YAKU_NOTEN = 1, YAKU_TENPAI = 2, YAKU_FURITEN = 3, YAKU_CHOMBO = 4,
    YAKU_RITI = 5, YAKU_WRITI = 6, YAKU_IPPATSU = 7, YAKU_TUMO = 8, YAKU_HAITEI = 9, YAKU_HOUTEI = 10,
    YAKU_RINSHAN = 11, YAKU_YAKUHAI = 12, YAKU_PINFU = 13, YAKU_TANYAO = 14, YAKU_IIPEIKOU = 15,
    YAKU_TOITOI = 16, YAKU_SANSHOKU = 17, YAKU_ITTSU = 18, YAKU_7TOITU = 19, YAKU_CHANTA = 20,
    YAKU_HONITSU = 21, YAKU_SANANKOU = 22, YAKU_SANRENKOU = 23, YAKU_SHOUSANGEN = 24, YAKU_JUNCHAN = 25,
    YAKU_RYANPEIKOU = 26, YAKU_HONROUTOU = 27, YAKU_SANSHOKU_DOUKOU = 28, YAKU_SANKANTSU = 29,
    YAKU_CHINITSU = 30, YAKU_CHANKAN = 31, YAKU_NAGASHI = 32, YAKU_RENHOU = 33, YAKU_ISSHOKU_SANJUN = 34,
    YAKU_SHIISAN_PUTAA = 35, YAKU_DORA = 36, YAKU_KOKUSI = 37, YAKU_KOKUSI13 = 38, YAKU_PAARENCHAN = 39,
    YAKU_SUUANKOU = 40, YAKU_SUUANKOU_TANKI = 41, YAKU_SUURENKOU = 42, YAKU_DAISANGEN = 43,
    YAKU_DAISHARIN = 44, YAKU_SHOUSUUSHI = 45, YAKU_DAISUUSHI = 46, YAKU_SUUKANTSU = 47, YAKU_TSUUIISOU = 48,
    YAKU_CHINROUTOU = 49, YAKU_RYUUIISOU = 50, YAKU_CHUUREN = 51, YAKU_JUNSEI_CHUUREN = 52,
    YAKU_TENHOU = 53, YAKU_CHIIHOU = 54,
};
constexpr int YAKU_COUNT = 55;

// yaku_fan values beyond plain han counts.
constexpr int32_t YAKU_FAN_MANGAN = 1000;
constexpr int32_t YAKU_FAN_YAKUMAN = 1001;
constexpr int32_t YAKU_FAN_DOUBLE = 1002;

extern const char yaku_name_tbl[YAKU_COUNT][20];  // Shift-JIS
extern const uint8_t yakuman_tbl[YAKU_COUNT];

void yaku_add(agari_rec& r, int id, int fan);
// True when the arrangement has a chi, pon, open kan or added kan.
bool agari_is_open(const agari_rec& r);

void yaku_chk_tenhou(agari_rec& r, const seat_rec* seat);
void yaku_chk_riti(agari_rec& r, const seat_rec* seat);
void yaku_chk_daisharin(agari_rec& r);
void yaku_chk_koutu(agari_rec& r, const seat_rec* seat);
void yaku_chk_jyuntu(agari_rec& r);
void yaku_chk_pinfu(agari_rec& r, const seat_rec* seat);

// What the tile-colour checks read of an arrangement, gathered in one walk of
// its blocks: the first three tile bytes of every block counted by kind
// (entry 0 left empty), those of kinds 1..34 summed by suit, the simples and
// the greens among them, and whether a block is a meld (open or a kan).
struct block_tally {
    uint8_t cnt[64];
    int suit[4];
    int simple, green;
    bool open, meld;
};
void block_tally_make(const agari_rec& r, block_tally& t);
// The tile-colour checks, reading a tally of the record's blocks.
void yaku_chk_tanyao(agari_rec& r, const block_tally& t);
void yaku_chk_iro(agari_rec& r, const block_tally& t);
void yaku_chk_ryuiso(agari_rec& r, const seat_rec* seat, const block_tally& t);
