// The host's configuration file (QUORVEX.CFG): any bytes give the records
// asked for, each at most 80 bytes without trailing blanks, or the
// module's error or a file error, and nothing else.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/error.h"
#include "common/host_config.h"
#include "testing/platform/memory_disk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int count = 1 + data[0] % 8;  // the first byte: how many records are asked for
  wmbls::MemoryDisk disk("/HOST/");
  disk.Put("QUORVEX.CFG", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  try {
    std::vector<std::string> records = wmbls::ReadConfigRecords(disk, "quorvex.cfg", count);
    if (records.size() != static_cast<size_t>(count)) std::abort();
    for (const std::string& record : records) {
      if (record.size() > wmbls::kConfigRecordLength) std::abort();
      if (!record.empty() && record.back() == ' ') std::abort();
    }
  } catch (const wmbls::ModuleError&) {
  } catch (const wmbls::FileError&) {
  }
  return 0;
}
