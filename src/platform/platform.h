// Everything the programs need from the machine, in one bundle.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/serial.h"
#include "platform/waiter.h"

namespace wmbls {

struct Platform {
  Clock& clock;
  Disk& disk;
  Console& console;
  SerialKit& serial;
  Waiter& waiter;
};

}  // namespace wmbls
