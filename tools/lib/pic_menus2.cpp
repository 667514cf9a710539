// The manifest's block of pictures of selection scenes, wars, the CG gallery, the rank, talk and party screens.
#include "tools/lib/pic_manifest.h"

const pic_block& pic_block_menus2()
{
    static const pic_block block = {
    };
    return block;
}
