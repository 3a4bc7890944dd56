// The reader of the host's item lists (STUFF.DAT, the modem and time-left
// files): any bytes read as texts and numbers until the end is reached,
// which is reported as the module's error and nothing else.
#include <cstdint>
#include <string>

#include "common/error.h"
#include "common/item_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses, bit by bit, text or number for each item.
  uint8_t pattern = data[0];
  wmbls::ItemReader reader(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  try {
    for (int i = 0; i < 4096 && !reader.AtEnd(); ++i) {
      if ((pattern >> (i % 8)) & 1) {
        reader.NextNumber();
      } else {
        reader.NextText();
      }
    }
  } catch (const wmbls::ModuleError&) {
  }
  return 0;
}
