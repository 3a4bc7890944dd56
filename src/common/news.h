// The host game's daily news file, appended to by both programs.
#pragma once

#include <string>
#include <vector>

namespace wmbls {

class Disk;

// 29 blanks, then dark grey and 15 horizontal lines (code page 437, 196).
extern const std::string kNewsSeparator;

// The bytes of a news entry: each line that is not empty, then the
// separator when withSeparator is above 0, each ended by CR LF.
std::string NewsEntry(const std::vector<std::string>& lines, int withSeparator);

// Appends `line` (when not empty) and then, when withSeparator is above 0,
// the separator line, each ended by CR LF, in one write.
void AppendNews(Disk& disk, const std::string& newsFilePath, const std::string& line,
                int withSeparator);
// The same for an entry of several lines, all in the one write, so that the
// news holds the whole entry or none of it.
void AppendNews(Disk& disk, const std::string& newsFilePath, const std::vector<std::string>& lines,
                int withSeparator);

}  // namespace wmbls
