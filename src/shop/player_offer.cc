/*
 * Searches the host's name list in file order, asking about one match at a time, and stops at the
 * first yes.
 */
#include "shop/player_offer.h"

#include "common/item_reader.h"
#include "common/text.h"
#include "gamedata/name_list.h"
#include "gamedata/player_file.h"
#include "session/timer.h"
#include "shop/shop_visit.h"
#include "terminal/colour_text.h"
#include "terminal/prompts.h"

namespace wmbls {

std::optional<ConfirmedPlayer> FindPlayerByPartialName(ShopVisit& visit,
                                                       const std::string& partial) {
  ItemReader items(visit.files.disk.ReadFile(visit.files.paths.hostDataDirectory + "NameList.DAT"));
  std::string wanted = FoldUpper(partial);
  while (!items.AtEnd()) {
    SafePoint(visit.timer);
    std::string candidate = NameAfterTilde(items.NextText());
    // Matching ignores case and colour codes: "ob" finds "`4Bo`2bby" through its plain name.
    if (FoldUpper(PlainName(candidate)).find(wanted) == std::string::npos) continue;
    std::optional<FoundPlayer> found = FindPlayer(visit.files, candidate);
    // Skips list entries without a player record of that very name, letter case aside.
    if (!found || FoldUpper(found->record.name) != FoldUpper(candidate)) continue;
    ShowText(visit.line, "`7  Do you mean `%" + candidate + "`$ (Y/N)`7? `4");
    if (AskYesNo(visit.line) == "Y") return ConfirmedPlayer{candidate, *found};
  }
  // Reached both when nothing matched and when every offer was refused.
  ShowText(visit.line, kCrLf);
  return std::nullopt;
}

}  // namespace wmbls
