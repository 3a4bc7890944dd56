// The host's name list: BBS user name "~" game name, one line per player.
#pragma once

#include <string>
#include <string_view>

namespace wmbls {

struct Visit;

// The game name of a line: after the first "~", trimmed, at most 15
// characters; empty when the line holds no "~".
std::string NameAfterTilde(std::string_view line);

// The game name for a BBS user name, or empty text.
std::string LookupGameName(Visit& visit, const std::string& userName);

}  // namespace wmbls
