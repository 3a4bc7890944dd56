// The files a host game writes for a node before it starts a visit there:
// the modem file naming the caller and the port, and a full time left.
// Shared by the demo host's generator and the launcher of telnet and SSH
// callers, with the whole-file reading and writing both do.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/text.h"
#include "program/host_files.h"

namespace wmbls {

constexpr int kMinutesPerVisit = 30;

[[noreturn]] inline void Fail(const std::string& what) { throw std::runtime_error(what); }

inline std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Closed before the check, so that an error only closing reports is seen.
inline void WriteWhole(const std::filesystem::path& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
  out.close();
  if (!out) Fail("cannot write " + path.string());
}

inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + kCrLf;
  return text;
}

// The nine items: the BBS user (quoted when it holds a comma), the port
// (0: the local console; 1: COM1), the default interrupt line, 8N1 at 38400
// (not applied), no flow control, FOSSIL.
inline std::string ModemFileText(const std::string& user, int port) {
  std::string name = user.find(',') == std::string::npos ? user : "\"" + user + "\"";
  return CrLfLines({name, std::to_string(port), "0", "8", "0", "1", "38400", "0", "1"});
}

// The node's modem file and its time left, `minutes` and no seconds.
inline void WriteNodeFiles(const std::filesystem::path& host, int node, const std::string& user,
                           int port, int minutes) {
  WriteWhole(host / ModemFileName(node), ModemFileText(user, port));
  WriteWhole(host / TimeLeftFileName(node), TimeLeftText(minutes, 0));
}

}  // namespace wmbls
