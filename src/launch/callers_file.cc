/*
 * Turns the text of a callers file into entries that can be searched by folded name, and a report
 * for each line it refuses. Names are converted to code page 437 first, and the checks, the keys
 * and the lookups all work on that form.
 */
#include "launch/callers_file.h"

#include <utility>

#include "codec/cp437.h"
#include "codec/utf8_input.h"
#include "common/text.h"
#include "launch/password_check.h"

namespace wmbls {
namespace {

// The name in code page 437, or empty text when the file's bytes are not
// UTF-8 or hold a character that code page 437 has not.
std::string Cp437Name(std::string_view name) {
  Utf8Input decoder;
  std::string cp437 = decoder.Feed(name);
  // Converting back must give the same bytes, so a name that lost or changed anything on the way
  // in is refused rather than taken in part.
  return Cp437TextToUtf8(cp437) == name ? cp437 : std::string();
}

// Why a name cannot stand for a BBS user in the modem file, or empty text.
std::string NameProblem(std::string_view name, const std::string& cp437) {
  if (name.empty()) return "no name before the colon";
  // The name itself is not empty here, so empty text means that the conversion failed.
  if (cp437.empty()) return "the name is not UTF-8 text that code page 437 can show";
  for (unsigned char c : cp437)
    if (c < 32 || c == 127 || c == '"') return "the name holds a quote or a control character";
  if (cp437.find('~') != std::string::npos)
    return "the name holds a \"~\", which ends the name in NAMELIST.DAT";
  // One byte is one character in code page 437: an e with diaeresis counts once, though it takes
  // two bytes in UTF-8.
  if (cp437.size() > kMostNameCharacters)
    return "the name is longer than the " + std::to_string(kMostNameCharacters) +
           " characters a caller can type";
  return {};
}

}  // namespace

std::string NameKey(std::string_view name) { return FoldUpper(TrimBlanks(name)); }

const CallerEntry* CallersList::Find(std::string_view typed) const {
  auto found = byKey.find(NameKey(typed));
  // The pointer leads into `callers`, so it holds only while the list lives and that vector is
  // unchanged.
  return found == byKey.end() ? nullptr : &callers[found->second];
}

bool CallersList::AnyoneMayLogIn() const {
  for (const CallerEntry& entry : callers)
    if (!entry.locked) return true;
  return false;
}

CallersList ParseCallers(std::string_view text, const std::string& path) {
  CallersList list;
  int number = 0;
  for (std::string_view line : SplitLineViews(text)) {
    ++number;
    auto refuse = [&](const std::string& why) {
      std::string report = path;
      report += ":" + std::to_string(number) + ": ";
      report += why;
      list.problems.push_back(std::move(report));
    };
    std::string trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // The first colon divides the line, so a name cannot hold one.
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      refuse("no colon between a name and a hash");
      continue;
    }
    std::string name = TrimBlanks(line.substr(0, colon));
    std::string hash = TrimBlanks(line.substr(colon + 1));
    std::string cp437 = Cp437Name(name);
    std::string problem = NameProblem(name, cp437);
    // A locked hash skips the form check, which a leading "!" need not pass.
    bool locked = problem.empty() && IsLockedHash(hash);
    if (problem.empty() && !locked) problem = HashFormProblem(hash);
    if (problem.empty()) {
      // Checked last, so a line refused for its hash does not claim the name and a later sound
      // line can still serve. A locked line does claim it.
      if (const CallerEntry* earlier = list.Find(cp437))
        problem =
            "a second line for " + name + ": line " + std::to_string(earlier->line) + " counts";
    }
    if (!problem.empty()) {
      refuse(problem);
      continue;
    }
    // The size before push_back is the index the new entry gets. An index stays right when the
    // vector grows and moves its entries.
    list.byKey.emplace(NameKey(cp437), list.callers.size());
    list.callers.push_back({cp437, NameKey(cp437), hash, locked, number});
  }
  return list;
}

}  // namespace wmbls
