// The host's modem file: any bytes give the caller's line settings and open
// the (fake) port, or end the program in order: the module's error, or the
// message to the sysop.
#include <cstdint>
#include <string>

#include "file_reader_support.h"
#include "program/serial_startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wmbls::FileReaderRun run;
  run.disk.Put("MODEM.CFG", std::string(reinterpret_cast<const char*>(data), size));
  run.Run([&] { wmbls::OpenSerialLink(run.visit); });
  return 0;
}
