#include "setup/news_entry.h"

#include "common/news.h"
#include "setup/igm_list.h"

namespace wmbls {

void AnnounceInNews(Disk& disk, const std::string& newsFilePath, const std::string& outcome) {
  const std::string rule = "`1" + std::string(65, '-');
  AppendNews(disk, newsFilePath, rule, 0);
  AppendNews(disk, newsFilePath, kModuleTitle + outcome, 0);
  AppendNews(disk, newsFilePath, rule, 1);
}

}  // namespace wmbls
