// Single characters of a record's marker fields, for the listings.
#pragma once

#include <string>
#include <string_view>

namespace wmbls {

// The character at a 1-based position, or empty text past the end.
inline std::string CharacterAt(std::string_view text, size_t position) {
  if (position < 1 || position > text.size()) return {};
  return std::string(1, text[position - 1]);
}

}  // namespace wmbls
