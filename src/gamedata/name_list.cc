#include "gamedata/name_list.h"

#include "common/error.h"
#include "common/item_reader.h"
#include "common/text.h"
#include "gamedata/visit.h"
#include "session/timer.h"

namespace wmbls {
namespace {

const std::string kNameList = "NAMELIST.DAT";

// The user-name key of a line: the text before the first "~", trimmed.
std::string UserNameKey(std::string_view line) {
  size_t tilde = line.find('~');
  if (tilde == std::string_view::npos) RaiseError("name list line without a tilde");
  return TrimBlanks(line.substr(0, tilde));
}

}  // namespace

std::string NameAfterTilde(std::string_view line) {
  size_t tilde = line.find('~');
  if (tilde == std::string_view::npos) return {};
  return TrimBlanks(line.substr(tilde + 1)).substr(0, 15);
}

std::string LookupGameName(Visit& visit, const std::string& userName) {
  InstallHandler(visit, ErrorHandler::kNoName);
  std::string contents = visit.io.disk.ReadFile(visit.paths.hostDataDirectory + kNameList);
  std::string result;
  std::string wanted = FoldUpper(userName);
  for (const std::string& line : SplitLines(contents)) {
    SafePoint(visit.timer);
    if (FoldUpper(UserNameKey(line)) == wanted) {
      result = NameAfterTilde(line);
      break;
    }
  }
  InstallHandler(visit, ErrorHandler::kMain);
  return result;
}

}  // namespace wmbls
