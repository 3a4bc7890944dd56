// Bytes as lower-case hexadecimal text, for files of the module's own that
// carry binary values on text lines.
#pragma once

#include <optional>
#include <string>

namespace wmbls {

// Two lower-case hex digits for each byte.
std::string Hex(const std::string& bytes);

// The bytes of `hex`, two lower-case digits each; nothing when it holds
// anything else or an odd number of digits.
std::optional<std::string> Unhex(const std::string& hex);

}  // namespace wmbls
