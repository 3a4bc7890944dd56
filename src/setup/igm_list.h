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
// True for an own command line: one whose program is WMBLS.EXE.
bool IsOwnCommandLine(std::string_view line);

// The two lines that make the host list and start the module.
std::vector<std::string> ModuleEntry(const std::string& setupModuleDirectory);

// A line of the list with the line end it has in the file: CR LF, LF, CR,
// or nothing for a last line without one.
struct ListLine {
  std::string text;
  std::string end;
  bool operator==(const ListLine&) const = default;
};

// IGM.DAT as the installer keeps it: its lines, and what stands from its
// first Ctrl-Z on (the end mark of a DOS text file and whatever follows
// it), kept as it is and always at the end.
struct ModuleList {
  std::vector<ListLine> lines;
  std::string endMark;
  bool operator==(const ModuleList&) const = default;
};

// The most bytes a list of modules is taken with: a longer IGM.DAT is no
// such list, and is not read whole.
inline constexpr size_t kLongestModuleList = 1 << 20;

ModuleList ParseList(std::string_view bytes);
// The bytes of the list: each line with its own end, then the end mark.
std::string ListBytes(const ModuleList& list);
// A list of these lines, each ended by CR LF.
ModuleList ListOf(const std::vector<std::string>& lines);
// The lines' texts.
std::vector<std::string> LineTexts(const ModuleList& list);

struct ListChange {
  ModuleList list;            // the list as it is to be written
  bool alreadyThere = false;  // the old list held a line of this module
  bool changed = false;       // the entry was added, or lines were taken out
};

// The old lines as they were, with the module's entry after them (and
// before the end mark) when no own line is there yet; the new lines end as
// the file's first line does (CR LF in a file without any).
ListChange AddModule(const ModuleList& list, const std::string& setupModuleDirectory);
// The old list without any own line. The lines stand in pairs, a title and
// a command, counted from the top: an own command line in a command's
// place takes the line above it, its title, along whatever that title
// says. Every other line keeps its place, its text and its end.
ListChange RemoveModule(const ModuleList& list);

// The lines as the file holds them, each ended by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace wmbls
