// The host's time-left file: any bytes are read as minutes and seconds or
// end in the module's error, and a time read is written back as the host
// reads it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/error.h"
#include "common/item_reader.h"
#include "common/text.h"
#include "file_reader_support.h"
#include "program/host_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wmbls::FileReaderRun run;
  run.disk.Put("TIMELEFT.0", std::string(reinterpret_cast<const char*>(data), size));
  try {
    wmbls::ReadTimeLeft(run.visit);
  } catch (const wmbls::ModuleError&) {
    return 0;
  }
  // Never a negative time, never more than the status line shows.
  if (run.visit.timer.minutesLeft < 0 || run.visit.timer.minutesLeft > wmbls::kMostMinutesLeft ||
      run.visit.timer.secondsLeft < 0 || run.visit.timer.secondsLeft > wmbls::kMostSecondsLeft)
    std::abort();
  wmbls::WriteTimeLeft(run.visit);
  // What was written reads back as the same numbers.
  wmbls::ItemReader reader(run.disk.ReadFile("TimeLeft.0"));
  if (wmbls::ToInt32(reader.NextNumber()) != run.visit.timer.minutesLeft) std::abort();
  if (wmbls::ToInt32(reader.NextNumber()) != run.visit.timer.secondsLeft) std::abort();
  return 0;
}
