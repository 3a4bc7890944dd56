// The installer's announcement in the host's daily news.
#pragma once

#include <string>

namespace wmbls {

class Disk;

inline constexpr const char* kOpenedNews = "`9 is now open for business.";
inline constexpr const char* kClosedNews = "`9 locked up its doors today.";

// Three lines: a rule, the module's title followed by `outcome`, the rule
// again followed by the news separator.
void AnnounceInNews(Disk& disk, const std::string& newsFilePath, const std::string& outcome);

}  // namespace wmbls
