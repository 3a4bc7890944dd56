#include "program/host_files.h"

#include "common/error.h"
#include "common/host_config.h"
#include "common/item_reader.h"
#include "common/text.h"
#include "program/visit.h"

namespace wmbls {

void LoadHostConfig(Visit& visit) {
  InStep("EL.CFG:", ErrorReport::kMain, [&visit] {
    std::vector<std::string> records =
        ReadConfigRecords(visit.io.disk, HostConfigName(visit.label.node), 6);
    visit.paths.newsFilePath = records[1];
    visit.paths.hostDataDirectory = records[5];
  });
}

namespace {

// A number of the time-left file as the visit counts it: below 0 no time at
// all (a visit with no minutes ends at its first tick), above `most` (or
// beyond what 32 bits hold) `most`.
int32_t TimeLeftNumber(double value, int32_t most) {
  if (!(value > 0)) return 0;
  return value >= most ? most : ToInt32(value);
}

}  // namespace

void ReadTimeLeft(Visit& visit) {
  // What a visit killed while it wrote the time back left of it goes now:
  // the next visits on the node may not write it again.
  visit.io.disk.SweepTemporaries(TimeLeftFileName(visit.label.node));
  ItemReader reader(visit.io.disk.ReadFile(TimeLeftFileName(visit.label.node)));
  int32_t minutes = TimeLeftNumber(reader.NextNumber(), kMostMinutesLeft);
  int32_t seconds = TimeLeftNumber(reader.NextNumber(), kMostSecondsLeft);
  visit.timer.minutesLeft = minutes;
  visit.timer.secondsLeft = seconds;
}

void WriteTimeLeft(Visit& visit) {
  // A time that ran out below 0 minutes (a visit that began with none) is
  // given back as none: the host is never handed a negative time.
  bool none = visit.timer.minutesLeft < 0 || visit.timer.secondsLeft < 0;
  visit.io.disk.Replace(
      TimeLeftFileName(visit.label.node),
      none ? TimeLeftText(0, 0) : TimeLeftText(visit.timer.minutesLeft, visit.timer.secondsLeft));
}

}  // namespace wmbls
