/*
 * Finds a player's game name by reading the whole list into memory and scanning it in order; user
 * names are compared with case folded, and the first match wins.
 */
#include "gamedata/name_list.h"

#include "common/error.h"
#include "common/item_reader.h"
#include "common/text.h"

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
  // Trimming comes before the cut, so leading blanks use up none of the 15 characters.
  return TrimBlanks(line.substr(tilde + 1)).substr(0, 15);
}

std::string LookupGameName(GameFiles& files, const std::string& userName,
                           const std::function<void()>& safePoint) {
  std::string contents = files.disk.ReadFile(files.paths.hostDataDirectory + kNameList);
  std::string wanted = FoldUpper(userName);
  for (const std::string& line : SplitLines(contents)) {
    safePoint();
    // Only the key is trimmed: a wanted name with a blank at either end matches nothing.
    if (FoldUpper(UserNameKey(line)) == wanted) return NameAfterTilde(line);
  }
  return {};
}

}  // namespace wmbls
