#include "setup/igm_list.h"

#include <algorithm>

#include "common/text.h"

namespace wmbls {

const std::string kModuleTitle = "`!T`3he W`9imblestall O`9f G`3limmerfold";

namespace {

const std::string kProgramFile = "WMBLS.EXE";

// The file name of the program a command line runs: its first word (leading
// blanks skipped) after the last directory separator.
std::string_view ProgramFile(std::string_view line) {
  size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::string_view program = line.substr(start, line.find(' ', start) - start);
  size_t separator = program.find_last_of("\\/");
  return separator == std::string_view::npos ? program : program.substr(separator + 1);
}

}  // namespace

bool IsOwnLine(std::string_view line) {
  return FoldUpper(line.substr(0, kModuleTitle.size())) == FoldUpper(kModuleTitle) ||
         FoldUpper(ProgramFile(line)) == kProgramFile;
}

std::vector<std::string> ModuleEntry(const std::string& setupModuleDirectory) {
  return {kModuleTitle, setupModuleDirectory + kProgramFile + " N* #" + setupModuleDirectory};
}

ListChange AddModule(const std::vector<std::string>& lines,
                     const std::string& setupModuleDirectory) {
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
  for (const std::string& line : lines) text += line + kCrLf;
  return text;
}

}  // namespace wmbls
