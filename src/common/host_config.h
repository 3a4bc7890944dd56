// The host game's configuration file: fixed records of 80 bytes.
#pragma once

#include <string>
#include <vector>

namespace wmbls {

class Disk;

constexpr int kConfigRecordLength = 80;

// Records 1..count of the configuration file, each with its trailing blanks
// removed. Raises FileError or ModuleError when the file is missing or
// shorter than `count` whole records.
std::vector<std::string> ReadConfigRecords(Disk& disk, const std::string& path, int count);

}  // namespace wmbls
