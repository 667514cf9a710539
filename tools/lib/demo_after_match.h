// The demo pictures of the screens after a match: the news background and
// window, the wars clear pictures, the four-player result's rank plate and
// balloon highlights, and the stand pictures of the demo cast.
#pragma once

#include <vector>

#include "tools/lib/demodata.h"

const std::vector<demo_picture>& demo_after_match_pictures();
