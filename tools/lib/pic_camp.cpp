// The manifest's block of pictures of the camp.
#include "tools/lib/pic_manifest.h"

const pic_block& pic_block_camp()
{
    static const pic_block block = {
    };
    return block;
}
