// The players' mail boxes, MAIL.<record number> in the host data directory.
#pragma once

#include <string>

namespace wmbls {

struct Visit;

// The mail box of record n, n held within 1..999.
std::string MailBoxPath(const Visit& visit, int recordNumber);
// Appends one line to MAIL.<n>, n held within 1..999.
void AppendMail(Visit& visit, int recordNumber, const std::string& line);

// Appends to the host's daily news file.
void AppendNews(Visit& visit, const std::string& line, int withSeparator);

}  // namespace wmbls
