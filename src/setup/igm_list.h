// The host game's list of in-game modules, IGM.DAT: lines of text, of
// which the installer knows only its own two-line entry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wmbls {

// The module's display title, in colour codes.
extern const std::string kModuleTitle;

// True for a line of this module: a title line that begins with the title,
// or a command line whose program is WMBLS.EXE, in any letter case and in
// any directory. Another module's line that merely mentions the name (a
// directory called wmbls-tools, say) is not ours.
bool IsOwnLine(std::string_view line);

// The two lines that make the host list and start the module.
std::vector<std::string> ModuleEntry(const std::string& setupModuleDirectory);

struct ListChange {
  std::vector<std::string> lines;  // the list as it is to be written
  bool alreadyThere = false;       // the old list held a line of this module
  bool changed = false;            // the entry was added, or lines were taken out
};

// The old lines in order, with the module's entry appended when no own
// line is there yet.
ListChange AddModule(const std::vector<std::string>& lines,
                     const std::string& setupModuleDirectory);
// The old lines in order without any own line.
ListChange RemoveModule(const std::vector<std::string>& lines);

// The lines as the file holds them, each ended by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace wmbls
