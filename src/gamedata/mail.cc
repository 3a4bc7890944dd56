#include "gamedata/mail.h"

#include <algorithm>
#include <string>

#include "common/news.h"
#include "common/text.h"
#include "gamedata/visit.h"

namespace wmbls {

std::string MailBoxPath(const Visit& visit, int recordNumber) {
  return visit.paths.hostDataDirectory + "MAIL." + std::to_string(std::clamp(recordNumber, 1, 999));
}

void AppendMail(Visit& visit, int recordNumber, const std::string& line) {
  visit.io.disk.Append(MailBoxPath(visit, recordNumber), line + kCrLf);
}

void AppendNews(Visit& visit, const std::string& line, int withSeparator) {
  AppendNews(visit.io.disk, visit.paths.newsFilePath, line, withSeparator);
}

}  // namespace wmbls
