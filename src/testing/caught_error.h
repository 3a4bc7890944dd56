// The module's error that a routine raised, for tests of what an error
// carries: its message, its likely cause and the report it calls for.
#pragma once

#include <optional>

#include "common/error.h"

namespace wmbls {

// The ModuleError `routine` raised; none when it returned. Any other
// exception passes on to the test.
template <typename Routine>
std::optional<ModuleError> CaughtModuleError(Routine routine) {
  try {
    routine();
  } catch (const ModuleError& error) {
    return error;
  }
  return std::nullopt;
}

}  // namespace wmbls
