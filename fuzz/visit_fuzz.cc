// A whole visit on the fake platform, driven by any bytes: the input is a
// list of parts, each a byte that picks what it is, two bytes of length
// (low first) and the bytes. A part picks one of the host's files to
// replace (kVisitHostFiles, by number), the caller's keys, or the random
// draws (each byte a fraction of 256). The visit must end in order within
// its time, and the player file keep every record but the caller's.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "visit_checks.h"
#include "visit_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  wmbls::VisitHost host;
  std::string keys;
  std::vector<double> fractions = {0.0};
  const size_t files = wmbls::kVisitHostFiles.size();
  size_t at = 0;
  while (at + 3 <= input.size()) {
    size_t pick = static_cast<uint8_t>(input[at]);
    size_t length = static_cast<uint8_t>(input[at + 1]) |
                    (static_cast<size_t>(static_cast<uint8_t>(input[at + 2])) << 8);
    std::string_view part = input.substr(at + 3, length);
    at += 3 + part.size();
    if (pick % (files + 2) < files) {
      host.disk.Put(wmbls::kVisitHostFiles[pick % (files + 2)], std::string(part));
    } else if (pick % (files + 2) == files) {
      keys += part;
    } else {
      for (char c : part) fractions.push_back(static_cast<uint8_t>(c) / 256.0);
    }
  }
  if (keys.size() > 2000) keys.resize(2000);  // a visit of some length, not a marathon
  host.Visit(keys, fractions);
  wmbls::CheckPlayerFile(host);
  return 0;
}
