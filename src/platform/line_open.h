// Opening the caller's line for each kind of line setting.
#pragma once

#include <string>

#include "codec/line_setting.h"

namespace wmbls {

struct LineEnds {
  int in = -1;            // read from; -1 when the line could not be opened
  int out = -1;           // written to (the same as `in` but for stdio)
  bool owned = false;     // the kit closes it (a device, a connection)
  bool terminal = false;  // `in` is a terminal, to be made raw
  // When the line could not be opened: the device or address and the
  // system's reason ("cannot open /dev/ttyS7: No such file or directory").
  std::string failure;
};

// A device must be a terminal; stdio and fd:N must be open descriptors; a
// connection to tcp:<host>:<port> must be accepted within ten seconds.
LineEnds OpenLineEnds(const LineSetting& setting);

}  // namespace wmbls
