// The demo pictures of the title road and the menu shell.
#include "tools/lib/demo_flow.h"
#include "tools/lib/demo_chr.h"

#include <string>

#include "flow/content.h"

namespace {

const demo_picture fixed[] = {
    {"CID_TITLE2", 1280, 720},
    {"CID_TITLE2_W", 1280, 720},
    {"CID_LOAD_BG", 1280, 720},
    {"CID_SAVE_BG", 1280, 720},
    {"CID_SAVE_ITA", 1280, 180},
    {"CID_SAVELOAD_INFO_BG", 512, 128},
    {"CID_VLT_NAME_BG", 1280, 720},
    {"CID_VLT_NAMEMAKE1_20", 540, 240},
    {"CID_VLT_NAMEMAKE2_20", 540, 240},
    {"CID_VLT_YAZI20", 24, 24},
    {"CID_VLT_NAMEPOSBAR_20", 24, 24},
    {"CID_VLT_NAMEXX_20", 24, 24},
    {"CID_YESNO_BG", 540, 220},
    // The cost styles' box: rows of up to 30 characters from x 24.
    {"CID_YESNO_BG2", 760, 260},
    {"CID_YESNO_BTN", 180, 192},
    {"CID_MES_INFO_ITA", 640, 128},
    {"CID_CHRSEL_BG_VS", 1280, 720},
    {"CID_VS_PARA_WIN", 88, 64},
    {"CID_TEX_SYS_PARA", 256, 256},
    {"CID_RANK_SEL_BG", 256, 128},
};

}  // namespace

const std::vector<demo_picture>& demo_flow_pictures()
{
    static std::vector<std::string> labels;
    static std::vector<demo_picture> all;
    if (!all.empty())
        return all;
    for (const demo_picture& p : fixed)
        all.push_back(p);
    // The save rows' partner pictures.
    for (int id : demo_picture_cast()) {
        const char* code = chr_code_get(id);
        if (code && code[0])
            labels.push_back(std::string("CID_CHR_SAVE_") + code);
    }
    for (const std::string& label : labels)
        all.push_back({label.c_str(), 174u, 174u});
    return all;
}
