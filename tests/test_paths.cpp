// The folders of this checkout and build, given by CMake to this file only.
#include "test_paths.h"

const char* tav_test_source_dir() { return TAV_CONFIG_SOURCE_DIR; }
const char* tav_test_shared_dir() { return TAV_CONFIG_SHARED_DIR; }
const char* tav_test_binary_dir() { return TAV_CONFIG_BINARY_DIR; }
