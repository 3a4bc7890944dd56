/*
 * Turns a port number into a device path. COM numbers and their base addresses go through the
 * environment or a fixed ttyS name; other addresses are looked up among the ports that sysfs
 * reports. Environment and scan are passed in as functions, so the choice itself touches neither.
 */
#include "platform/serial_device.h"

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace wmbls {
namespace {

// Indexed by COM number less one.
constexpr unsigned kComBase[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

std::string ComDevice(int com, const EnvLookup& env) {
  if (env) {
    std::optional<std::string> named = env("WMBLS_COM" + std::to_string(com));
    if (named && !named->empty()) return *named;
  }
  // COM numbers start at 1 and ttyS numbers at 0, so COM1 is /dev/ttyS0. An empty variable counts
  // as unset.
  return "/dev/ttyS" + std::to_string(com - 1);
}

std::optional<unsigned long> ParseAddress(const std::string& text) {
  const char* start = text.c_str();
  while (*start == ' ' || *start == '\t') ++start;
  if (*start == '\0') return std::nullopt;
  char* end = nullptr;
  // Base 0 lets the prefix decide, so "0x3F8" reads as 1016. Text after the number is ignored.
  unsigned long value = std::strtoul(start, &end, 0);
  if (end == start) return std::nullopt;
  return value;
}

// The COM port a port number names: 1 to 4 as themselves, or the base
// address of one (taken as 16 bits); 0 for none.
int ComOf(int port) {
  if (port >= 1 && port <= 4) return port;
  // Port 1016 is 0x3F8 and gives COM1; so does 66552, which is 65536 more, as only the low 16 bits
  // count.
  for (int com = 1; com <= 4; ++com)
    if (static_cast<uint16_t>(port) == kComBase[com - 1]) return com;
  return 0;
}

}  // namespace

std::string LineVariableFor(int port) {
  int com = ComOf(port);
  return com != 0 ? "WMBLS_COM" + std::to_string(com) : "the line of port " + std::to_string(port);
}

std::string ChooseSerialDevice(int port, const EnvLookup& env, const TtyPortScan& scan) {
  if (port == 0) return {};
  if (int com = ComOf(port)) return ComDevice(com, env);
  unsigned address = static_cast<uint16_t>(port);
  if (!scan) return {};
  std::vector<TtyPortEntry> entries = scan();
  // Sorting makes the choice repeatable when two devices show one address. Names compare as text,
  // so "ttyS10" comes before "ttyS2".
  std::sort(entries.begin(), entries.end(),
            [](const TtyPortEntry& a, const TtyPortEntry& b) { return a.name < b.name; });
  for (const TtyPortEntry& entry : entries) {
    if (entry.name.rfind("ttyS", 0) != 0) continue;
    std::optional<unsigned long> shown = ParseAddress(entry.portText);
    if (shown && *shown == address) return "/dev/" + entry.name;
  }
  return {};
}

std::optional<std::string> SystemEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::vector<TtyPortEntry> SystemTtyPorts() {
  std::vector<TtyPortEntry> entries;
  DIR* dir = opendir("/sys/class/tty");
  if (dir == nullptr) return entries;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.rfind("ttyS", 0) != 0) continue;
    std::ifstream file("/sys/class/tty/" + name + "/port");
    std::string text;
    // A device whose port file cannot be opened or has no line to read is left out, not listed
    // with an empty address.
    if (file && std::getline(file, text)) entries.push_back(TtyPortEntry{name, text});
  }
  closedir(dir);
  return entries;
}

}  // namespace wmbls
