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

void ReadTimeLeft(Visit& visit) {
  ItemReader reader(visit.io.disk.ReadFile(TimeLeftFileName(visit.label.node)));
  int32_t minutes = ToInt32(reader.NextNumber());
  int32_t seconds = ToInt32(reader.NextNumber());
  visit.timer.minutesLeft = minutes;
  visit.timer.secondsLeft = seconds;
}

void WriteTimeLeft(Visit& visit) {
  visit.io.disk.Replace(TimeLeftFileName(visit.label.node),
                        TimeLeftText(visit.timer.minutesLeft, visit.timer.secondsLeft));
}

}  // namespace wmbls
