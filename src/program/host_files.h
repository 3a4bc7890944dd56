// The host's per-node files, configuration and time left, read into the
// visit (their names are in session/node_file_names.h).
#pragma once

#include "session/node_file_names.h"

namespace wmbls {

struct Visit;

// Reads records 2 and 6 of the host configuration into newsFilePath and
// hostDataDirectory.
void LoadHostConfig(Visit& visit);
void ReadTimeLeft(Visit& visit);
// Replaces the time-left file with " <minutes> " and " <seconds> ".
void WriteTimeLeft(Visit& visit);

}  // namespace wmbls
