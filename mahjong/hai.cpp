// Tiles: the constant tables by kind, the debug names and hai_hist.
#include "mahjong/hai.h"

#include "mahjong/ru3_sys.h"

#include <cstdio>
#include <cstring>

const uint8_t hai_suit[HAI_TABLE] = {
    4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3,
};
const uint8_t hai_num[HAI_TABLE] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9,
    1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0,
};
const uint8_t hai_class[HAI_TABLE] = {
    0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1,
    1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 2, 2, 2,
};
const uint8_t dora_next[HAI_TABLE] = {
    0, 2, 3, 4, 5, 6, 7, 8, 9, 1, 11, 12, 13, 14, 15, 16, 17, 18, 10,
    20, 21, 22, 23, 24, 25, 26, 27, 19, 29, 30, 31, 28, 33, 34, 32,
};
const uint8_t dora_prev[HAI_TABLE] = {
    0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 18, 10, 11, 12, 13, 14, 15, 16, 17,
    27, 19, 20, 21, 22, 23, 24, 25, 26, 31, 28, 29, 30, 34, 32, 33,
};
const uint8_t hai_chi_mask[HAI_TABLE] = {
    0, 4, 6, 7, 7, 7, 7, 7, 3, 1, 4, 6, 7, 7, 7, 7, 7, 3, 1,
    4, 6, 7, 7, 7, 7, 7, 3, 1, 0, 0, 0, 0, 0, 0, 0,
};
const uint8_t hai_simple[HAI_TABLE] = {
    0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0,
    0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
};
const uint8_t hai_green[HAI_TABLE] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0,
};
const int32_t yaochu_list[13] = {1, 9, 10, 18, 19, 27, 28, 29, 30, 31, 32, 33, 34};

uint8_t hai_hist[HAI_TABLE];

static const char* const hai_name_tbl[HAI_TABLE] = {
    "NOT  ", "MAN_1", "MAN_2", "MAN_3", "MAN_4", "MAN_5", "MAN_6", "MAN_7", "MAN_8", "MAN_9",
    "SOU_1", "SOU_2", "SOU_3", "SOU_4", "SOU_5", "SOU_6", "SOU_7", "SOU_8", "SOU_9",
    "PIN_1", "PIN_2", "PIN_3", "PIN_4", "PIN_5", "PIN_6", "PIN_7", "PIN_8", "PIN_9",
    "TON  ", "NAN  ", "SYA  ", "PEI  ", "HAKU ", "HATU ", "TYUN ",
};
static const char* const hai_sname_tbl[HAI_TABLE] = {
    "--", "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9",
    "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9",
    "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9",
    "東", "南", "西", "北", "白", "発", "中",
};

static char hai_name_empty[4];
static char hai_str_buf[256][6];

const char* hai_name(hai_code c)
{
    int k = hai_kind_of(c);
    if (k > HAI_KIND_MAX) {
        hai_name_empty[0] = 0;
        return hai_name_empty;
    }
    return hai_name_tbl[k];
}

const char* hai_sname(hai_code c)
{
    int k = hai_kind_of(c);
    if (k > HAI_KIND_MAX) {
        hai_name_empty[0] = 0;
        return hai_name_empty;
    }
    return hai_sname_tbl[k];
}

const char* hai_str(hai_code c)
{
    char* buf = hai_str_buf[c];
    int k = hai_kind_of(c);
    if (k > HAI_KIND_MAX) {
        buf[0] = 0;
        return buf;
    }
    std::snprintf(buf, 6, "%s%c", hai_sname_tbl[k], 'A' + hai_copy_of(c));
    return buf;
}

void hai_hist_make(const seat_rec* s)
{
    std::memset(hai_hist, 0, sizeof hai_hist);
    for (int i = 0; i < 14; ++i) {
        int k = hai_kind_of(s->hai[i]);
        if (k <= HAI_KIND_MAX)
            ++hai_hist[k];
    }
    hai_hist[0] = 0;
}
