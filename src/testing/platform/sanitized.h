// Whether this build runs under the sanitizers, which make everything some
// ten times slower: tests of how long a step takes allow for it.
#pragma once

namespace wmbls {

constexpr bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  return false;
#endif
}

}  // namespace wmbls
