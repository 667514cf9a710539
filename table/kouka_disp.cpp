// The effect names the status lists show, one per effect type 0..235: the
// effect types' own names (skills/kouka_type.h), and a name of its own for
// each type that has none there.
#include "table/kouka_disp.h"

#include "skills/kouka_type.h"

namespace {

struct disp_own {
    int type;
    const char* name;
};

const disp_own own_names[] = {
    {0, "なし"},
    {67, "特殊効果Ａ"},
    {68, "特殊効果Ｂ"},
    {69, "特殊効果Ｃ"},
    {70, "特殊効果Ｄ"},
    {192, "クラス特性"},
    {210, "配牌ガード保護"},
    {211, "点数ガード保護"},
    {214, "配牌ガード保護解除"},
    {215, "点数ガード保護解除"},
};

}  // namespace

const char* kouka_disp_name(int type)
{
    if (type < 0 || type >= KOUKA_DISP_MAX)
        return "";
    for (const disp_own& o : own_names)
        if (o.type == type)
            return o.name;
    return kouka_type_name(type);
}
