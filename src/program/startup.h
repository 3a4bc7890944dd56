// The program entry of a visit: the command tail and the start-up order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "session/node_file_names.h"

namespace wmbls {

struct Visit;

// The tail as searched: leading blanks skipped, a to z in upper case, two
// blanks appended.
std::string NormaliseCommandTail(const std::string& tail);
// The node number after the first "N", or nothing when there is no "N".
std::optional<int16_t> NodeFromTail(const std::string& normalisedTail);
// The module directory after the first "#", ending in "\" (or in "/" when
// it ends so already or is written with "/" alone), or nothing.
std::optional<std::string> ModuleDirectoryFromTail(const std::string& normalisedTail);

// Runs the start-up sequence and enters the shop; never returns.
[[noreturn]] void StartVisit(Visit& visit);

}  // namespace wmbls
