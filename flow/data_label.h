// Reading a data file by resource label: the link between the master file and
// event-script readers (which take bytes) and the data archives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the label's data whole into out. False with the reason when the label
// is not defined or its data cannot be read; out is then empty.
bool data_label_read(const char* label, std::vector<uint8_t>& out, std::string& err);
// The label's data whole in a new tracked block (tagged with the label),
// its length in size; null with the reason as data_label_read gives it.
void* data_label_block(const char* label, uint32_t& size, std::string& err);
