#include "shop/player_offer.h"

#include "common/item_reader.h"
#include "common/text.h"
#include "gamedata/name_list.h"
#include "gamedata/player_file.h"
#include "gamedata/visit.h"
#include "session/timer.h"
#include "terminal/colour_text.h"
#include "terminal/prompts.h"

namespace wmbls {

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
