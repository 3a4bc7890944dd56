#include "setup/news_entry.h"

#include "common/news.h"
#include "setup/igm_list.h"

namespace wmbls {

void AnnounceInNews(Disk& disk, const std::string& newsFilePath, const std::string& outcome) {
  const std::string rule = "`1" + std::string(65, '-');
  // One append: a failure part way leaves no half an entry.
  AppendNews(disk, newsFilePath, {rule, kModuleTitle + outcome, rule}, 1);
}

}  // namespace wmbls
