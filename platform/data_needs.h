// The labels the screens cannot do without, by the archive of the demo data
// set that holds them: the start refuses a data set that lacks one.
#pragma once

#include "app/filectrl.h"

#include <vector>

std::vector<cls_filectrl_need> game_data_needs();
