// The players' mail boxes, MAIL.<record number> in the host data directory.
#pragma once

#include <string>

#include "session/host_paths.h"

namespace wmbls {

// The mail box of record n, n held within 1..999.
std::string MailBoxPath(const HostPaths& paths, int recordNumber);
// Appends one line to MAIL.<n>, n held within 1..999.
void AppendMail(GameFiles& files, int recordNumber, const std::string& line);

// Appends to the host's daily news file.
void AppendNews(GameFiles& files, const std::string& line, int withSeparator);

}  // namespace wmbls
