// The host's per-node files: configuration and time left.
#pragma once

#include <cstdint>
#include <string>

namespace wmbls {

struct Visit;

// QUORVEX.CFG for node 0, QUORVEX.<n> otherwise; likewise MODEM.
std::string HostConfigName(int node);
std::string ModemFileName(int node);
// TimeLeft.<n> for every node, 0 included.
std::string TimeLeftFileName(int node);
// What TimeLeft.<n> holds: the minutes and seconds left, a line each.
std::string TimeLeftText(int32_t minutes, int32_t seconds);

// Reads records 2 and 6 of the host configuration into newsFilePath and
// hostDataDirectory.
void LoadHostConfig(Visit& visit);
// Reads the time left, first removing what dead visits left of earlier
// replacements of the file.
void ReadTimeLeft(Visit& visit);
// Replaces the time-left file with " <minutes> " and " <seconds> ".
void WriteTimeLeft(Visit& visit);

}  // namespace wmbls
