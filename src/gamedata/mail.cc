/*
 * Adds lines to mail boxes and the news file under the visit's paths.
 */
#include "gamedata/mail.h"

#include <algorithm>

#include "common/news.h"
#include "common/text.h"
#include "gamedata/visit.h"

namespace wmbls {

void AppendMail(Visit& visit, int recordNumber, const std::string& line) {
  int box = std::clamp(recordNumber, 1, 999);
  // The line break is added unconditionally, so a line bringing its own leaves an empty one.
  visit.io.disk.Append(visit.hostDataDirectory + "MAIL." + std::to_string(box),
                       line + std::string(kCrLf));
}

void AppendNews(Visit& visit, const std::string& line, int withSeparator) {
  AppendNews(visit.io.disk, visit.newsFilePath, line, withSeparator);
}

}  // namespace wmbls
