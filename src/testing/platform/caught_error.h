// The error of a given type that a routine raised, for tests of what an
// error carries (the module's error: its message, its likely cause and the
// report it calls for).
#pragma once

#include <optional>

namespace wmbls {

// The `Error` that `routine` raised; none when it returned. Any other
// exception passes on to the test.
template <typename Error, typename Routine>
std::optional<Error> Caught(Routine routine) {
  try {
    routine();
  } catch (const Error& error) {
    return error;
  }
  return std::nullopt;
}

}  // namespace wmbls
