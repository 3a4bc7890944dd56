// The callers file of the launcher's login: one line per caller,
//
//   <BBS user name>:<password hash>
//
// as an htpasswd file holds them, with blank lines and lines beginning
// with "#" skipped. The name is text in UTF-8 (plain ASCII is the same),
// blanks around it ignored, as NAMELIST.DAT knows the BBS user (no "~"); the hash a
// crypt(3) string that password_check.h takes. A hash beginning with "!"
// or "*" locks its caller out without a word. Every other line that cannot
// serve is left out with a report naming its line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wmbls {

// The most characters a caller types for a name, and so the longest name
// a line may give.
inline constexpr size_t kMostNameCharacters = 30;

struct CallerEntry {
  std::string name;  // the BBS user, in code page 437 as the host's files hold it
  std::string key;   // the name as names are compared: a to z folded
  std::string hash;
  bool locked = false;
  int line = 0;
};

struct CallersList {
  std::vector<CallerEntry> callers;
  // One line per line left out: "<path>:<line>: <why>".
  std::vector<std::string> problems;

  // The line of a name typed at the login (code page 437, blanks around
  // it ignored, letter case folded as NAMELIST.DAT's lookup folds it), or
  // nullptr.
  const CallerEntry* Find(std::string_view typed) const;
  // Whether any caller may log in at all.
  bool AnyoneMayLogIn() const;

  // Where each name's entry is in `callers`, by its key.
  std::unordered_map<std::string, size_t> byKey;
};

// The lines of `text`, read from the file at `path` (named in the reports).
CallersList ParseCallers(std::string_view text, const std::string& path);

// The name as names are compared: blanks around it dropped, a to z folded.
std::string NameKey(std::string_view name);

}  // namespace wmbls
