// The player file's records: any bytes are searched without reading past
// them, and every record read is written back as exactly 240 bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gamedata/player_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first line is the name searched for; the rest is the file.
  size_t end = bytes.find('\n');
  std::string name(bytes.substr(0, end));
  std::string_view file = end == std::string_view::npos ? bytes : bytes.substr(end + 1);
  std::optional<wmbls::FoundPlayer> found = wmbls::FindPlayerIn(file, name);
  if (found &&
      (found->recordNumber < 1 ||
       static_cast<size_t>(found->recordNumber) * wmbls::kPlayerRecordLength > file.size()))
    std::abort();
  for (size_t at = 0; at + wmbls::kPlayerRecordLength <= file.size();
       at += wmbls::kPlayerRecordLength) {
    wmbls::PlayerRecord record =
        wmbls::ParsePlayerRecord(file.substr(at, wmbls::kPlayerRecordLength));
    if (wmbls::PlayerRecordBytes(record).size() != wmbls::kPlayerRecordLength) std::abort();
  }
  return 0;
}
