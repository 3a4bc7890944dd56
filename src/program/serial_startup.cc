#include "program/serial_startup.h"

#include "common/item_reader.h"
#include "common/text.h"
#include "platform/serial.h"
#include "program/host_files.h"
#include "program/visit.h"

namespace wmbls {

void OpenSerialLink(Visit& visit) {
  ItemReader reader(visit.io.disk.ReadFile(ModemFileName(visit.label.node)));
  std::string items[9];
  for (std::string& item : items) item = reader.NextText();
  SerialSettings& s = visit.serial;
  visit.label.bbsUserName = items[0];
  s.commPort = ToInt16(ValueOf(items[1]));
  s.commIrq = ToInt16(ValueOf(items[2]));
  s.dataBits = ToInt16(ValueOf(items[3]));
  s.parity = ToInt16(ValueOf(items[4]));
  s.stopBits = ToInt16(ValueOf(items[5]));
  s.speed = ToInt32(ValueOf(items[6]));
  s.flowControl = ToInt16(ValueOf(items[7]));
  s.useFossil = ToInt16(ValueOf(items[8]));

  // The speed is the line's own: the modem file's is not applied.
  s.commIrq = visit.io.serial
                  .OpenPort(LineSettings{.port = s.commPort,
                                         .irq = s.commIrq,
                                         .dataBits = s.dataBits,
                                         .parity = s.parity,
                                         .stopBits = s.stopBits,
                                         .speed = 0,
                                         .flowControl = s.flowControl,
                                         .useFossil = s.useFossil})
                  .irq;
  // A line setting that names no line: said on the local screen, as the
  // missing driver is.
  if (std::string problem = visit.io.serial.SettingProblem(); !problem.empty()) {
    WriteLocalLine(visit.line, " SYSOP: " + problem);
    EndProgram(visit.timer);
  }
  if (s.commPort > 0 && s.useFossil == 1 && s.commIrq != kFossilSignature) {
    WriteLocalLine(visit.line, " SYSOP: Fossil was not initialized correctly.");
    // Below it, what the system said about the line, so that the sysop
    // need not guess.
    if (std::string failure = visit.io.serial.OpenFailure(); !failure.empty())
      WriteLocalLine(visit.line, failure);
    EndProgram(visit.timer);
  }
  if (s.commPort > 0) visit.line.remote = true;
}

}  // namespace wmbls
