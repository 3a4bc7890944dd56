// One field of the login, a name or a password, typed as the module's
// line fields are: printable characters up to the field's length, Backspace
// or DEL to take the last one back, Enter (CR) to end it; other control
// characters, and the escape sequences of cursor and function keys, are
// ignored. A password is not echoed. What the field holds is wiped when it
// is done with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wmbls {

class LoginField {
 public:
  // The most characters any field holds.
  static constexpr size_t kCapacity = 128;

  // A field of at most `most` (up to kCapacity) characters; `hidden` for a
  // password.
  LoginField(size_t most, bool hidden);
  ~LoginField();
  LoginField(const LoginField&) = delete;
  LoginField& operator=(const LoginField&) = delete;

  // One byte as the caller's line decoded it (code page 437); what the
  // caller sees in answer is appended to `echo`. True for the Enter that
  // ends the field.
  bool Take(uint8_t byte, std::string& echo);

  std::string_view Text() const { return {text_.data(), length_}; }
  // The text, NUL-terminated.
  const char* CText() const { return text_.data(); }
  // Empties the field and wipes what it held.
  void Clear();

 private:
  enum class Escape { kNone, kStarted, kCsi, kSs3 };
  // Whether `byte` belongs to an escape sequence (and is passed over).
  bool InSequence(uint8_t byte);

  std::array<char, kCapacity + 1> text_{};
  size_t length_ = 0;
  size_t most_;
  bool hidden_;
  Escape escape_ = Escape::kNone;
};

}  // namespace wmbls
