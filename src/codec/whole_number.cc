/*
 * std::stoi does the parsing; its exceptions and an unread tail both become nullopt.
 */
#include "codec/whole_number.h"

#include <exception>

namespace wmbls {

std::optional<int> WholeNumber(const std::string& text) {
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // For "12x" used is 2 but the size is 3.
  if (used != text.size()) return std::nullopt;
  return value;
}

}  // namespace wmbls
