#include "session/node_file_names.h"

#include "common/text.h"

namespace wmbls {
namespace {

std::string NodeExtension(int node) { return std::to_string(node); }

// A number as the host writes it: blank or minus sign before, blank after.
std::string TimeLeftLine(int32_t value) { return NumberText(value) + " " + kCrLf; }

}  // namespace

std::string HostConfigName(int node) {
  return node == 0 ? "QUORVEX.CFG" : "QUORVEX." + NodeExtension(node);
}

std::string ModemFileName(int node) {
  return node == 0 ? "MODEM.CFG" : "MODEM." + NodeExtension(node);
}

std::string TimeLeftFileName(int node) { return "TimeLeft." + NodeExtension(node); }

std::string TimeLeftText(int32_t minutes, int32_t seconds) {
  return TimeLeftLine(minutes) + TimeLeftLine(seconds);
}

}  // namespace wmbls
