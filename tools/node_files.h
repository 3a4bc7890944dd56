// The files a host game writes for a node before it starts a visit there:
// the modem file naming the caller and the port, and a full time left.
// Shared by the demo host's generator and the launcher of telnet and SSH
// callers.
#pragma once

#include <string>
#include <vector>

#include "common/text.h"

namespace wmbls {

constexpr int kMinutesPerVisit = 30;

inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(kCrLf);
  return text;
}

// The nine items: the BBS user (quoted when it holds a comma), the port
// (0: the local console; 1: COM1), the default interrupt line, 8N1 at 38400
// (not applied), no flow control, FOSSIL.
inline std::string ModemFileText(const std::string& user, int port) {
  std::string name = user.find(',') == std::string::npos ? user : "\"" + user + "\"";
  return CrLfLines({name, std::to_string(port), "0", "8", "0", "1", "38400", "0", "1"});
}

inline std::string TimeLeftText(int minutes) {
  return CrLfLines({NumberText(minutes) + " ", NumberText(0) + " "});
}

}  // namespace wmbls
