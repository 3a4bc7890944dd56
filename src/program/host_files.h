// The host's per-node files, configuration and time left, read into the
// visit (their names are in session/node_file_names.h).
#pragma once

#include "session/node_file_names.h"

namespace wmbls {

struct Visit;

// Reads records 2 and 6 of the host configuration into newsFilePath and
// hostDataDirectory.
void LoadHostConfig(Visit& visit);
// The most minutes and seconds taken from the time-left file: what the
// nine characters of the status line's time field show, "999999:99".
inline constexpr int32_t kMostMinutesLeft = 999999;
inline constexpr int32_t kMostSecondsLeft = 99;

// Reads the time left: a negative number as 0, one above the most as the
// most (seconds beyond 59 count down as they are); first removes what dead
// visits left of earlier replacements of the file.
void ReadTimeLeft(Visit& visit);
// Replaces the time-left file with " <minutes> " and " <seconds> ", or with
// 0 and 0 once the minutes are below 0.
void WriteTimeLeft(Visit& visit);

}  // namespace wmbls
