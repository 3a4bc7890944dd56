// Every patient of the host game, the most experienced first, a page at a
// time.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "gamedata/name_list.h"
#include "gamedata/player_file.h"
#include "gamedata/player_index.h"
#include "listings/experience_sort.h"
#include "listings/listings.h"
#include "listings/record_text.h"
#include "session/caller_line.h"
#include "session/host_paths.h"
#include "session/timer.h"
#include "terminal/colour_text.h"
#include "terminal/prompts.h"
#include "terminal/status_line.h"

namespace wmbls {
namespace {

// The names of the name list and their experience, indexed from 1 so the
// sort reads as it is meant. They grow with the list: no limit on its size.
// The sort moves each experience with the number of its name, not the name.
// `players` is the player file as the lookups read it last.
struct Listing {
  std::vector<std::string> names{""};
  std::vector<int32_t> experience{0};
  std::vector<uint32_t> nameAt{0};
  std::optional<PlayerIndex> players;
  size_t Count() const { return names.size() - 1; }
  const std::string& Name(size_t place) const { return names[nameAt[place]]; }
};

// Reads the player file once for the whole pass, at its first name-list
// line, and indexes it by name; each lookup finds the record FindPlayer
// would find.
Listing Collect(GameFiles& files, VisitTimer& timer) {
  std::string nameList = files.disk.ReadFile(files.paths.hostDataDirectory + "NAMELIST.DAT");
  Listing listing;
  for (std::string_view line : SplitLineViews(nameList)) {
    SafePoint(timer);
    if (!listing.players) listing.players.emplace(ReadPlayerFile(files));
    std::string name = NameAfterTilde(line);
    std::string_view record = listing.players->Found(name);
    listing.names.push_back(name);
    listing.nameAt.push_back(static_cast<uint32_t>(listing.Count()));
    listing.experience.push_back(record.empty() ? 0 : ToInt32(ValueOf(ExperienceField(record))));
  }
  return listing;
}

void ShowListSeparator(CallerLine& line) { ShowText(line, "`4" + std::string(74, '\xC4') + kCrLf); }

void ShowColumnHeader(CallerLine& line) {
  ShowText(line,
           "`0   S  Name              Level   Experience    Alive?  Popular I.Q. Escs " + kCrLf);
  ShowListSeparator(line);
}

void ShowRow(CallerLine& line, const PlayerRecord& player) {
  ShowText(line, FoldUpper(player.sex) == "F" ? "`#   F  `$" : "      `$");
  // Colour codes in the name take no room on screen.
  int width = 20 + 2 * static_cast<int>(std::count(player.name.begin(), player.name.end(), '`'));
  ShowText(line, PadField(player.name, width));
  ShowText(line, PadField("`@" + player.level, 7));
  ShowText(line, PadField(player.experience, 14));
  ShowText(line, PadField(CharacterAt(player.statusFlags, 2) == " " ? "`%YES" : "`4NO", 10));
  ShowText(line, PadField("`7" + CharacterAt(player.moduleArea, 18), 10));
  ShowText(line, PadField("`7" + CharacterAt(player.moduleArea, 20), 8));
  std::string escapes = CharacterAt(player.statusFlags, 11);
  ShowText(line, (ValueOf(escapes) > 0 ? "`$" : "`9") + escapes + kCrLf);
}

// The first page holds 15 rows under the title, every later one 20.
void Show(CallerLine& line, GameFiles& files, Listing& listing) {
  DrawStatusLine(line);
  int pageLimit = 16;
  int linesOnPage = 1;
  ShowText(line, kCrLf);
  ShowListSeparator(line);
  ShowText(line, "`!" + std::string(26, ' ') + "QUORVEX: `@Cast of Crazies" + kCrLf);
  ShowListSeparator(line);
  ShowColumnHeader(line);
  // The first page follows the collecting at once, from the same reading
  // of the file; each later page reads it again, so that what other nodes
  // changed while the caller read the last page shows on the next.
  std::optional<PlayerIndex>& players = listing.players;
  for (size_t i = 1; i <= listing.Count(); ++i) {
    SafePoint(line.timer);
    if (!players) players.emplace(ReadPlayerFile(files));
    std::optional<FoundPlayer> found = players->Find(listing.Name(i));
    if (!found) continue;
    if (linesOnPage == 0) {
      DrawStatusLine(line);
      ShowColumnHeader(line);
    }
    ShowRow(line, found->record);
    if (++linesOnPage == pageLimit) {
      linesOnPage = 0;
      pageLimit = 20;
      ShowText(line, kCrLf);
      PressAnyKey(line);
      players.reset();
    }
  }
  ShowText(line, kCrLf + kCrLf);
  if (linesOnPage > 0) PressAnyKey(line);
}

}  // namespace

void ShowPatientListing(CallerLine& line, GameFiles& files) {
  Listing listing = Collect(files, line.timer);
  SortByExperience(listing.experience, listing.nameAt);
  Show(line, files, listing);
}

}  // namespace wmbls
