// The decoder of the terminal's keys: any bytes give only PC keys (one
// character, or character 0 and a scan code), nothing is left pending after
// the pause, and the keys do not depend on how the bytes were split.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "codec/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> keys;
  wmbls::KeyDecoder decoder;
  for (char byte : bytes) {
    if (auto key = decoder.Feed(static_cast<uint8_t>(byte))) keys.push_back(*key);
  }
  if (auto key = decoder.Pause()) keys.push_back(*key);
  if (decoder.Pending()) std::abort();
  for (const std::string& key : keys) {
    if (key.size() == 1) continue;
    if (key.size() != 2 || key[0] != '\0') std::abort();
  }
  if (wmbls::DecodeKeys(bytes) != keys) std::abort();
  return 0;
}
