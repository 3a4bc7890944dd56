// A number typed on a command line or in a setting, read as std::stoi
// reads it (blanks before it and a sign allowed), but whole: nothing may
// follow it.
#pragma once

#include <optional>
#include <string>

namespace wmbls {

// The number `text` holds, or nothing when it holds anything else, is
// empty or does not fit an int.
std::optional<int> WholeNumber(const std::string& text);

}  // namespace wmbls
