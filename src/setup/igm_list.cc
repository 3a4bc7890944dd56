/*
 * Edits the host's module list as lines in memory. One test decides which lines are the module's
 * own, and both adding and removing rest on it, so a change there shifts what an un-install
 * deletes.
 */
#include "setup/igm_list.h"

#include <algorithm>

#include "common/text.h"

namespace wmbls {

const std::string kModuleTitle = "`!T`3he W`9imblestall O`9f G`3limmerfold";

bool IsOwnLine(std::string_view line) {
  std::string upper = FoldUpper(line);
  // The line is folded to upper case, so the text sought must be upper case too.
  return upper.find("WMBLS") != std::string::npos ||
         upper.find("`!T`3HE W`9IMBLESTALL") != std::string::npos;
}

std::vector<std::string> ModuleEntry(const std::string& setupModuleDirectory) {
  return {kModuleTitle, setupModuleDirectory + "WMBLS.EXE N* #" + setupModuleDirectory};
}

ListChange AddModule(const std::vector<std::string>& lines,
                     const std::string& setupModuleDirectory) {
  // One own line is enough to count as installed: half an entry is neither completed nor doubled.
  ListChange change{lines, std::any_of(lines.begin(), lines.end(), IsOwnLine)};
  change.changed = !change.alreadyThere;
  if (change.changed) {
    for (std::string& line : ModuleEntry(setupModuleDirectory)) change.lines.push_back(line);
  }
  return change;
}

ListChange RemoveModule(const std::vector<std::string>& lines) {
  ListChange change;
  for (const std::string& line : lines) {
    if (IsOwnLine(line)) {
      change.alreadyThere = true;
      change.changed = true;
    } else {
      change.lines.push_back(line);
    }
  }
  return change;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(kCrLf);
  return text;
}

}  // namespace wmbls
