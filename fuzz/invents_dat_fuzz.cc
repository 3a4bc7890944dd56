// INVENTS.DAT as the spinning door reads it: a visit in which Bobby, clever
// enough, steps through the door, with any bytes as the list of
// inventions. The first byte feeds the draw of the invention.
#include <cstdint>
#include <string>

#include "visit_checks.h"
#include "visit_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  wmbls::VisitHost host;
  host.disk.Put("/MODULE/INVENTS.DAT",
                std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  host.Visit("xEEkR*", {data[0] / 256.0});
  wmbls::CheckPlayerFile(host);
  return 0;
}
