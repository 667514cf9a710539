// The built-in speech line sets of the demo cast: per character, a text for
// each line type (mes_line format: the text in brackets, then its voice).
// Types without a line (28, 31, 36-52) and characters without a set have
// none.
#include <cstddef>

#include "table/serifu.h"

namespace {

// Finds the built-in text a character speaks for a given line type. A macro stamps out the same
// wording for nine characters, changing only the voice tag in the brackets, and the lookup scans
// that constant table by character id. The returned pointers refer to string literals, so callers
// may keep them and must not free them.
struct line_set {
    int chr_id;
    const char* line[SERIFU_TYPES];
};

// An entry's place in this list is its line type, so dropping or inserting one shifts every type
// after it; the nullptr entries keep 28 and 31 empty. Elements after the last one written are null
// by initialisation. Adjacent literals join, so SET(40, "C040") ends type 2 in [VVID_MJ_C040_002].
#define SET(id, tag)                                                                               \
    {id,                                                                                           \
     {"「リーチ！」[VVID_MJ_" tag "_000]", "「一発ツモ！」[VVID_MJ_" tag "_001]",             \
      "「チー」[VVID_MJ_" tag "_002]", "「ポン」[VVID_MJ_" tag "_003]",                        \
      "「カン」[VVID_MJ_" tag "_004]", "「ツモ！」[VVID_MJ_" tag "_005]",                      \
      "「ロン！」[VVID_MJ_" tag "_006]", "「この勝負、もらったよ」[VVID_MJ_" tag "_007]",      \
      "「負けちゃった……」[VVID_MJ_" tag "_008]", "「よし、この局はいただき」[VVID_MJ_" tag "_009]", \
      "「次は負けないからね」[VVID_MJ_" tag "_010]", "「まずい、あとがない」[VVID_MJ_" tag "_011]", \
      "「あと一息！」[VVID_MJ_" tag "_012]", "「早いリーチだね」[VVID_MJ_" tag "_013]",        \
      "「リーチか、気をつけよう」[VVID_MJ_" tag "_014]", "「鳴かれた！」[VVID_MJ_" tag "_015]", \
      "「それ、当たり？」[VVID_MJ_" tag "_016]", "「いい牌が来そう」[VVID_MJ_" tag "_017]",    \
      "「うん、悪くない」[VVID_MJ_" tag "_018]", "「これは要らない」[VVID_MJ_" tag "_019]",    \
      "「この牌は通るかな、ちょっと危ないかも」[VVID_MJ_" tag "_020]", "「配牌がひどい」[VVID_MJ_" tag "_021]",        \
      "「まあまあかな」[VVID_MJ_" tag "_022]", "「配牌、いい感じ！」[VVID_MJ_" tag "_023]",    \
      "「もう無理かも」[VVID_MJ_" tag "_024]", "「まだいける」[VVID_MJ_" tag "_025]",          \
      "「あがれそう！」[VVID_MJ_" tag "_026]", "「ねえ、まだ？」[VVID_MJ_" tag "_027]",        \
      nullptr, "「一位だよ！」[VVID_MJ_" tag "_029]", "「まあ、こんなものかな」[VVID_MJ_" tag "_030]", \
      nullptr, "「最下位なんて……」[VVID_MJ_" tag "_032]", "「いくよ、必殺技！」[VVID_MJ_" tag "_033]", \
      "「これでどう！」[VVID_MJ_" tag "_034]", "「とっておきだよ！」[VVID_MJ_" tag "_035]"}}

const line_set sets[] = {
    SET(40, "C040"), SET(39, "C039"), SET(1, "C001"), SET(38, "C038"), SET(3, "C003"),
    SET(16, "C016"), SET(28, "C028"), SET(34, "C034"), SET(37, "C037"),
};

#undef SET

}  // namespace

const char* serifu_line_get(int chr_id, int type)
{
    // The type is used directly as an array index below, so it is checked first.
    if (type < 0 || type >= SERIFU_TYPES)
        return nullptr;
    for (const line_set& s : sets)
        if (s.chr_id == chr_id)
            return s.line[type];
    return nullptr;
}
