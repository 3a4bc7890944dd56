// The files a host game writes for a node before it starts a visit there:
// the modem file naming the caller and the port, and a full time left.
// Used by the launcher of telnet and SSH callers and by the tools that lay
// out demo hosts, with the whole-file reading and writing they all do.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "session/node_file_names.h"

namespace wmbls {

inline constexpr int kMinutesPerVisit = 30;

// Throws std::runtime_error with `what`.
[[noreturn]] void Fail(const std::string& what);

std::string ReadWhole(const std::filesystem::path& path);
// Closed before the check, so that an error only closing reports is seen.
void WriteWhole(const std::filesystem::path& path, const std::string& data);

// The lines, each ended by CR LF.
std::string CrLfLines(const std::vector<std::string>& lines);

// The nine items: the BBS user (quoted when it holds a comma), the port
// (0: the local console; 1: COM1), the default interrupt line, 8N1 at 38400
// (not applied), no flow control, FOSSIL.
std::string ModemFileText(const std::string& user, int port);

// The node's modem file and its time left, `minutes` and no seconds.
void WriteNodeFiles(const std::filesystem::path& host, int node, const std::string& user, int port,
                    int minutes);

}  // namespace wmbls
