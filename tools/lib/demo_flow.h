// The demo pictures of the title, the save/load screen, the name entry, the
// yes/no box and the menu shell: placeholders of the sizes the screens draw
// them at, and the save rows' partner pictures. A picture the menus'
// manifest draws (pic_manifest.h) is not listed here.
#pragma once

#include <vector>

#include "tools/lib/demodata.h"

const std::vector<demo_picture>& demo_flow_pictures();
