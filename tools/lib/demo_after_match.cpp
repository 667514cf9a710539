/*
 * Builds the list of demo pictures, label and size, on the first call and hands the same static
 * vector out afterwards. The fixed table comes first, then two stand pictures for each cast id
 * that has a character code.
 */
#include "tools/lib/demo_after_match.h"

#include <string>

#include "flow/content.h"

namespace {

const demo_picture fixed[] = {
    {"CID_CHRSEL_BG_INFO", 1280, 720},     {"CID_CHRSEL_INFO_ITA2", 640, 256},
    {"CID_WARS_CLR_BG_A", 1280, 720},      {"CID_WARS_CLR_BG_B", 1280, 720},
    {"CID_WARS_CLR_ITA", 512, 256},        {"CID_WARS_CLR_ITA_ACT", 512, 128},
    {"CID_MA_P4_RANK", 128, 512},          {"CID_MA_SERIFU_BG_P1_U", 660, 160},
    {"CID_MA_SERIFU_BG_P2_U", 660, 160},   {"CID_MA_SERIFU_BG_P3_U", 660, 160},
    {"CID_MA_SERIFU_BG_P4_U", 660, 160},
};

// The demo cast whose stand pictures the news and the wars clear show.
const int stand_ids[] = {40, 39, 1, 38, 3, 16, 28, 34, 37};

}  // namespace

const std::vector<demo_picture>& demo_after_match_pictures()
{
    static std::vector<std::string> labels;
    static std::vector<demo_picture> all;
    if (!all.empty())
        return all;
    for (const demo_picture& p : fixed)
        all.push_back(p);
    for (int id : stand_ids) {
        const char* code = chr_code_get(id);
        if (!code || !code[0])
            continue;
        labels.push_back(std::string("CID_CHR_STAND_") + code);
        labels.push_back(std::string("CID_CHR_STAND_C_") + code);
    }
    // A separate loop, because labels must have stopped growing before c_str() is taken: a
    // push_back that reallocates would invalidate earlier pointers. labels is static for the same
    // reason, to live as long as all.
    for (size_t i = 0; i < labels.size(); ++i)
        all.push_back({labels[i].c_str(), 512, 720});
    return all;
}
