// GLITCH.DAT as the survey reads it: a visit in which Bobby talks to Glitch
// and answers, with any bytes as the survey file. The first byte feeds the
// draw of the question.
#include <cstdint>
#include <string>

#include "visit_checks.h"
#include "visit_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  wmbls::VisitHost host;
  host.disk.Remove("/MODULE/FLIRT.1");
  host.disk.Put("/MODULE/GLITCH.DAT",
                std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  host.Visit("xET1kkR*", {data[0] / 256.0, 0.5});
  wmbls::CheckPlayerFile(host);
  return 0;
}
