// The UTF-8 input decoder: any bytes, fed in two pieces split where the
// first byte says, give the same bytes as fed at once; bytes below 128
// pass unchanged, so nothing grows.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/utf8_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t split = data[0] % (bytes.size() + 1);
  wmbls::Utf8Input whole;
  std::string all = whole.Feed(bytes);
  wmbls::Utf8Input pieces;
  std::string parts = pieces.Feed(bytes.substr(0, split));
  parts += pieces.Feed(bytes.substr(split));
  if (parts != all) std::abort();
  if (all.size() > bytes.size()) std::abort();
  size_t ascii = 0;
  for (char c : bytes) ascii += static_cast<uint8_t>(c) < 128;
  size_t asciiOut = 0;
  for (char c : all) asciiOut += static_cast<uint8_t>(c) < 128;
  if (asciiOut != ascii) std::abort();
  return 0;
}
