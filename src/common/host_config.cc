/*
 * Cuts the configuration file, read whole, into fixed 80-byte records and strips the blanks that
 * fill each one.
 */
#include "common/host_config.h"

#include "common/error.h"
#include "common/text.h"
#include "platform/disk.h"

namespace wmbls {

std::vector<std::string> ReadConfigRecords(Disk& disk, const std::string& path, int count) {
  std::string data = disk.ReadFile(path);
  std::vector<std::string> records;
  for (int r = 0; r < count; ++r) {
    size_t offset = static_cast<size_t>(r) * kConfigRecordLength;
    // Checked before the cut: record index 2 starts at 160 and needs 240 bytes. Bytes after the
    // last wanted record are ignored.
    if (data.size() < offset + kConfigRecordLength)
      RaiseError("Bad record number: " + path + " holds fewer than " + std::to_string(count) +
                 " records");
    records.push_back(
        TrimTrailingBlanks(std::string_view(data).substr(offset, kConfigRecordLength)));
  }
  return records;
}

}  // namespace wmbls
