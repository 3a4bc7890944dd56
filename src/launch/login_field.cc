#include "launch/login_field.h"

#include "platform/secret_memory.h"

namespace wmbls {
namespace {

constexpr uint8_t kBackspace = 8, kEnter = 13, kEsc = 27, kDelete = 127;

}  // namespace

LoginField::LoginField(size_t most, bool hidden)
    : most_(most < kCapacity ? most : kCapacity), hidden_(hidden) {}

LoginField::~LoginField() { Clear(); }

void LoginField::Clear() {
  WipeMemory(text_.data(), text_.size());
  length_ = 0;
  escape_ = Escape::kNone;
}

bool LoginField::InSequence(uint8_t byte) {
  switch (escape_) {
    case Escape::kNone:
      if (byte != kEsc) return false;
      escape_ = Escape::kStarted;
      return true;
    case Escape::kStarted:
      // ESC [ opens a CSI, ESC O an SS3; an ESC before anything else is
      // the Escape key alone, and the byte is read afresh.
      escape_ = byte == '[' ? Escape::kCsi : byte == 'O' ? Escape::kSs3 : Escape::kNone;
      return escape_ != Escape::kNone || byte == kEsc;
    case Escape::kCsi:
      // Parameters and intermediates, then a final byte from 64 to 126.
      if (byte >= 0x20 && byte <= 0x3F) return true;
      escape_ = Escape::kNone;
      return byte >= 0x40 && byte <= 0x7E;
    case Escape::kSs3:
      escape_ = Escape::kNone;
      return true;
  }
  return false;
}

bool LoginField::Take(uint8_t byte, std::string& echo) {
  if (InSequence(byte)) {
    if (byte == kEsc) escape_ = Escape::kStarted;
    return false;
  }
  if (byte == kEnter) return true;
  if (byte == kBackspace || byte == kDelete) {
    if (length_ > 0) {
      text_[--length_] = '\0';
      if (!hidden_) echo += "\b \b";
    }
  } else if (byte >= 32 && length_ < most_) {
    text_[length_++] = static_cast<char>(byte);
    if (!hidden_) echo += static_cast<char>(byte);
  }
  return false;
}

}  // namespace wmbls
