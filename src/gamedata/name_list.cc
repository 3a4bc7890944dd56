#include "gamedata/name_list.h"

#include "common/error.h"
#include "common/item_reader.h"
#include "common/text.h"
#include "core/timer.h"
#include "core/visit.h"
#include "gamedata/player_file.h"
#include "terminal/colour_text.h"
#include "terminal/prompts.h"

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
  std::string contents = visit.io.disk.ReadFile(visit.hostDataDirectory + kNameList);
  std::string result;
  std::string wanted = FoldUpper(userName);
  for (const std::string& line : SplitLines(contents)) {
    SafePoint(visit);
    if (FoldUpper(UserNameKey(line)) == wanted) {
      result = NameAfterTilde(line);
      break;
    }
  }
  InstallHandler(visit, ErrorHandler::kMain);
  return result;
}

std::string FindPlayerByPartialName(Visit& visit, const std::string& partial) {
  ItemReader items(visit.io.disk.ReadFile(visit.hostDataDirectory + "NameList.DAT"));
  std::string wanted = FoldUpper(partial);
  while (!items.AtEnd()) {
    SafePoint(visit);
    std::string candidate = NameAfterTilde(items.NextText());
    if (FoldUpper(PlainName(candidate)).find(wanted) == std::string::npos) continue;
    FindPlayer(visit, candidate);
    if (visit.foundPlayer.name.empty() || FoldUpper(visit.foundPlayer.name) != FoldUpper(candidate))
      continue;
    ShowText(visit, "`7  Do you mean `%" + candidate + "`$ (Y/N)`7? `4");
    if (AskYesNo(visit) == "Y") return candidate;
  }
  ShowText(visit, kCrLf);
  return {};
}

}  // namespace wmbls
