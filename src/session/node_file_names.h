// The names of the files a host game writes for each node, and the nodes
// the module's command line can name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wmbls {

// The command tail's node number is read from this many characters after
// its "N", so the nodes it can name are 0 (the local one) to kHighestNode.
inline constexpr size_t kNodeDigits = 2;
inline constexpr int kHighestNode = 99;

// QUORVEX.CFG for node 0, QUORVEX.<n> otherwise; likewise MODEM.
std::string HostConfigName(int node);
std::string ModemFileName(int node);
// TimeLeft.<n> for every node, 0 included.
std::string TimeLeftFileName(int node);
// What TimeLeft.<n> holds: the minutes and seconds left, a line each.
std::string TimeLeftText(int32_t minutes, int32_t seconds);

}  // namespace wmbls
