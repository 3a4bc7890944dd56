// Turns the bytes a terminal sends for the keyboard into PC keys.
//
// A PC key is one character, or character 0 and the scan code for a key
// without a character: up 72, down 80, left 75, right 77, Home 71, End 79,
// PgUp 73, PgDn 81, Insert 82, Delete 83, F1 to F10 59 to 68, Shift-Tab 15.
// The decoder knows the xterm, VT220, rxvt and Linux console sequences;
// unknown sequences are dropped. Delete (127) becomes backspace (8). A
// UTF-8 character becomes its code page 437 byte, or is dropped when CP437
// has none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wmbls {

class KeyDecoder {
 public:
  // Takes the next byte; returns a key when the byte completes one.
  std::optional<std::string> Feed(uint8_t byte);
  // True while the bytes so far begin a key that is not complete yet.
  bool Pending() const { return state_ != State::kGround; }
  // No further byte came within the pause (about 50 ms): a lone ESC is the
  // Escape key; any other unfinished sequence is dropped.
  std::optional<std::string> Pause();

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFunction, kUtf8 };
  std::optional<std::string> Ground(uint8_t byte);
  std::optional<std::string> FinishCsi(uint8_t final);
  std::optional<std::string> FinishSs3(uint8_t final);

  State state_ = State::kGround;
  std::string parameters_;
  bool odd_ = false;  // private markers or intermediates: no key of ours
  char32_t codePoint_ = 0;
  int continuationBytes_ = 0;
};

// Every key in `bytes`, as if they arrived together and then input paused.
std::vector<std::string> DecodeKeys(std::string_view bytes);

// A PC extended key: character 0 and the scan code.
inline std::string ScanKey(int scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

}  // namespace wmbls
