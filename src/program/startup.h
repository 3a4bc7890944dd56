// The program entry of a visit: the command tail and the start-up order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace wmbls {

struct Visit;

// The tail as searched: leading blanks skipped, a to z in upper case, two
// blanks appended.
std::string NormaliseCommandTail(const std::string& tail);
// The tail's node number is read from this many characters after its "N",
// so the nodes it can name are 0 (the local one) to kHighestNode.
inline constexpr size_t kNodeDigits = 2;
inline constexpr int kHighestNode = 99;

// The node number after the first "N", or nothing when there is no "N".
std::optional<int16_t> NodeFromTail(const std::string& normalisedTail);
// The module directory after the first "#" (ending in "\"), or nothing.
std::optional<std::string> ModuleDirectoryFromTail(const std::string& normalisedTail);

// Runs the start-up sequence and enters the shop; never returns.
[[noreturn]] void StartVisit(Visit& visit);

}  // namespace wmbls
