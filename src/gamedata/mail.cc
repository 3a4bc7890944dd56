/*
 * Appends lines to mail boxes and the news file; mail gets its CR LF here, while news is passed on
 * to the overload that takes a disk.
 */
#include "gamedata/mail.h"

#include <algorithm>
#include <string>

#include "common/news.h"
#include "common/text.h"

namespace wmbls {

std::string MailBoxPath(const HostPaths& paths, int recordNumber) {
  // 0 and -5 share MAIL.1.
  return paths.hostDataDirectory + "MAIL." + std::to_string(std::clamp(recordNumber, 1, 999));
}

void AppendMail(GameFiles& files, int recordNumber, const std::string& line) {
  files.disk.Append(MailBoxPath(files.paths, recordNumber), line + kCrLf);
}

void AppendNews(GameFiles& files, const std::string& line, int withSeparator) {
  AppendNews(files.disk, files.paths.newsFilePath, line, withSeparator);
}

}  // namespace wmbls
