// The host's name list: BBS user name "~" game name, one line per player.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "session/host_paths.h"

namespace wmbls {

// The game name of a line: after the first "~", trimmed, at most 15
// characters; empty when the line holds no "~".
std::string NameAfterTilde(std::string_view line);

// The game name for a BBS user name, or empty text; `safePoint` runs
// before each line is looked at.
std::string LookupGameName(GameFiles& files, const std::string& userName,
                           const std::function<void()>& safePoint);

}  // namespace wmbls
