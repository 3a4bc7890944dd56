/*
 * Turns the bytes of IGM.DAT into lines that keep their own ends, and back again, so an edit need
 * not normalise the rest. ParseList feeds AddModule or RemoveModule, each of which returns a new
 * list in a ListChange for ListBytes to write out. IsOwnLine is the test both edits share for what
 * belongs to this module.
 */
#include "setup/igm_list.h"

#include <algorithm>

#include "common/text.h"
#include "common/text_file.h"

namespace wmbls {

const std::string kModuleTitle = "`!T`3he W`9imblestall O`9f G`3limmerfold";

namespace {

const std::string kProgramFile = "WMBLS.EXE";

// The file name of the program a command line runs: its first word (leading
// blanks skipped) after the last directory separator.
std::string_view ProgramFile(std::string_view line) {
  size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  // With no blank after the program, find gives npos; the count still reaches past the end and
  // substr takes the rest.
  std::string_view program = line.substr(start, line.find(' ', start) - start);
  size_t separator = program.find_last_of("\\/");
  return separator == std::string_view::npos ? program : program.substr(separator + 1);
}

}  // namespace

bool IsOwnCommandLine(std::string_view line) {
  // Only the line is folded here, so kProgramFile must stay in capitals.
  return FoldUpper(ProgramFile(line)) == kProgramFile;
}

bool IsOwnLine(std::string_view line) {
  // A line shorter than the title gives a shorter prefix and simply does not match.
  return FoldUpper(line.substr(0, kModuleTitle.size())) == FoldUpper(kModuleTitle) ||
         IsOwnCommandLine(line);
}

std::vector<std::string> ModuleEntry(const std::string& setupModuleDirectory) {
  return {kModuleTitle, setupModuleDirectory + kProgramFile + " N* #" + setupModuleDirectory};
}

ModuleList ParseList(std::string_view bytes) {
  ModuleList list;
  std::string_view text = TextBeforeEndMark(bytes);
  // The text is a prefix of the bytes, so its size is where the end mark starts.
  list.endMark = std::string(bytes.substr(text.size()));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      list.lines.push_back({std::string(text.substr(start)), ""});
      break;
    }
    size_t next = end + 1;
    // CR LF counts as one end: in "a\r\nb" end is 1 and next becomes 3. Split in two it would add
    // an empty line and shift the pairs.
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    list.lines.push_back(
        {std::string(text.substr(start, end - start)), std::string(text.substr(end, next - end))});
    start = next;
  }
  return list;
}

std::string ListBytes(const ModuleList& list) {
  std::string bytes;
  for (const ListLine& line : list.lines) bytes += line.text + line.end;
  return bytes + list.endMark;
}

ModuleList ListOf(const std::vector<std::string>& lines) {
  ModuleList list;
  for (const std::string& line : lines) list.lines.push_back({line, kCrLf});
  return list;
}

std::vector<std::string> LineTexts(const ModuleList& list) {
  std::vector<std::string> texts;
  for (const ListLine& line : list.lines) texts.push_back(line.text);
  return texts;
}

ListChange AddModule(const ModuleList& list, const std::string& setupModuleDirectory) {
  ListChange change{list, std::any_of(list.lines.begin(), list.lines.end(),
                                      [](const ListLine& line) { return IsOwnLine(line.text); })};
  change.changed = !change.alreadyThere;
  if (change.changed) {
    std::string end = kCrLf;
    for (const ListLine& line : list.lines)
      if (!line.end.empty()) {
        end = line.end;
        break;
      }
    std::vector<ListLine>& lines = change.list.lines;
    // Without an end here the title would run on into the last old line.
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = end;
    for (std::string& line : ModuleEntry(setupModuleDirectory)) lines.push_back({line, end});
  }
  return change;
}

ListChange RemoveModule(const ModuleList& list) {
  const std::vector<ListLine>& lines = list.lines;
  std::vector<bool> drop(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!IsOwnLine(lines[i].text)) continue;
    drop[i] = true;
    // Indexes count from 0, so a command stands at an odd one, which also means that i - 1 exists.
    if (i % 2 == 1 && IsOwnCommandLine(lines[i].text) && !IsOwnLine(lines[i - 1].text))
      drop[i - 1] = true;  // its title, however it is coloured
  }
  ListChange change;
  change.list.endMark = list.endMark;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (drop[i]) {
      change.alreadyThere = true;
      change.changed = true;
    } else {
      change.list.lines.push_back(lines[i]);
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
