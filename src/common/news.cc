/*
 * Builds a news entry as one string and hands it to the disk in a single call. The one-line form
 * wraps its line in a vector, so both forms share the same path.
 */
#include "common/news.h"

#include "common/text.h"
#include "platform/disk.h"

namespace wmbls {

const std::string kNewsSeparator = std::string(29, ' ') + "`8" + std::string(15, '\xC4');

void AppendNews(Disk& disk, const std::string& newsFilePath, const std::string& line,
                int withSeparator) {
  AppendNews(disk, newsFilePath, std::vector<std::string>{line}, withSeparator);
}

std::string NewsEntry(const std::vector<std::string>& lines, int withSeparator) {
  std::string data;
  for (const std::string& line : lines)
    if (!line.empty()) data += line + kCrLf;
  if (withSeparator > 0) data += kNewsSeparator + kCrLf;
  return data;
}

void AppendNews(Disk& disk, const std::string& newsFilePath, const std::vector<std::string>& lines,
                int withSeparator) {
  std::string data = NewsEntry(lines, withSeparator);
  // Nothing to write still touches the file, so a missing one is created and a bad path still
  // raises FileError.
  if (data.empty()) {
    disk.Touch(newsFilePath);
  } else {
    disk.Append(newsFilePath, data);
  }
}

}  // namespace wmbls
