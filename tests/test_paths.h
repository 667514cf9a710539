// Where tests and benchmarks find the source tree, the shared test data and
// the build tree. The folders are compiled into test_paths.cpp alone, so no
// other test source depends on where the checkout lies and a compiler cache
// serves them to every checkout.
#pragma once

#include <string>

const char* tav_test_source_dir();
const char* tav_test_shared_dir();
const char* tav_test_binary_dir();
// The path of a file of the shared test data ("data/..."), empty when no
// shared folder holds it; `tried` (when given) gathers the folders looked in.
std::string tav_test_shared_file(const std::string& relative, std::string* tried = nullptr);

#define TAV_SOURCE_DIR tav_test_source_dir()
#define TAV_SHARED_DIR tav_test_shared_dir()
#define TAV_BINARY_DIR tav_test_binary_dir()
