// The manifest's block of pictures of after the match: news, results, the ending.
#include "tools/lib/pic_manifest.h"

const pic_block& pic_block_after()
{
    static const pic_block block = {
    };
    return block;
}
