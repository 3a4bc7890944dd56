/*
 * Turns the bytes a terminal sends into the keys a PC would give: one character, or a ScanKey for
 * keys without one. Feed takes one byte at a time and holds its place in state_, so a sequence may
 * arrive in pieces. Ground handles a byte outside any sequence and opens the next state, while
 * FinishCsi and FinishSs3 look up a completed sequence. The caller reports a gap in the input
 * through Pause, which settles whether an ESC was the key itself.
 */
#include "codec/key_decoder.h"

#include <cstdlib>

#include "codec/cp437.h"

namespace wmbls {
namespace {

constexpr int kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kHome = 71, kEnd = 79, kPageUp = 73,
              kPageDown = 81, kInsert = 82, kDelete = 83, kF1 = 59, kShiftTab = 15, kCtrlAt = 3;
constexpr size_t kMaxParameters = 16;

// The first number of a parameter text like "15" or "1;5"; -1 when empty.
int FirstParameter(const std::string& parameters) {
  // The number ends at the first character that is not a digit, so "15;2" gives 15.
  if (parameters.empty() || parameters[0] == ';') return -1;
  return std::atoi(parameters.c_str());
}

// Serves both ESC [ and ESC O sequences, which use the same final letters for these keys.
std::optional<std::string> CursorKey(uint8_t final) {
  switch (final) {
    case 'A':
      return ScanKey(kUp);
    case 'B':
      return ScanKey(kDown);
    case 'C':
      return ScanKey(kRight);
    case 'D':
      return ScanKey(kLeft);
    case 'H':
      return ScanKey(kHome);
    case 'F':
      return ScanKey(kEnd);
    case 'P':
      return ScanKey(kF1);
    case 'Q':
      return ScanKey(kF1 + 1);
    case 'R':
      return ScanKey(kF1 + 2);
    case 'S':
      return ScanKey(kF1 + 3);
    default:
      return std::nullopt;
  }
}

std::optional<std::string> TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return ScanKey(kHome);
    case 2:
      return ScanKey(kInsert);
    case 3:
      return ScanKey(kDelete);
    case 4:
    case 8:
      return ScanKey(kEnd);
    case 5:
      return ScanKey(kPageUp);
    case 6:
      return ScanKey(kPageDown);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      // The scan codes of F1 to F5 follow one another: 11 gives 59 and 15 gives 63.
      return ScanKey(kF1 + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      // The terminal's numbers skip 16 while the scan codes run on: 17 gives 64 (F6) and 21 gives
      // 68 (F10).
      return ScanKey(kF1 + 5 + number - 17);
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> KeyDecoder::Feed(uint8_t byte) {
  switch (state_) {
    case State::kGround:
      return Ground(byte);

    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsi;
        parameters_.clear();
        odd_ = false;
        return std::nullopt;
      }
      if (byte == 'O') {
        state_ = State::kSs3;
        parameters_.clear();
        return std::nullopt;
      }
      // The state stays at kEscape, so the second ESC can still open a sequence such as an arrow
      // key.
      if (byte == 0x1B) return std::string(1, '\x1b');  // Escape, and a new ESC begins
      state_ = State::kGround;                          // Alt with a key, or the like: dropped
      return std::nullopt;

    case State::kCsi:
      // The Linux console sends F1 to F5 as ESC [ [ A to E; the second bracket counts only
      // directly after the first.
      if (byte == '[' && parameters_.empty() && !odd_) {
        state_ = State::kLinuxFunction;
        return std::nullopt;
      }
      if (byte >= 0x30 && byte <= 0x3F) {
        // A private marker or too many parameters only marks the sequence as odd. It is still read
        // to its final byte, so the rest of it is not taken for typed keys.
        if (byte >= 0x3C || parameters_.size() >= kMaxParameters)
          odd_ = true;
        else
          parameters_ += static_cast<char>(byte);
        return std::nullopt;
      }
      if (byte >= 0x20 && byte <= 0x2F) {
        odd_ = true;
        return std::nullopt;
      }
      if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::kGround;
        return FinishCsi(byte);
      }
      state_ = State::kGround;  // a broken sequence: dropped, the byte stands alone
      return Ground(byte);

    case State::kSs3:
      if (byte >= '0' && byte <= '9' && parameters_.size() < kMaxParameters) {
        parameters_ += static_cast<char>(byte);  // a modifier, as in ESC O 5 P
        return std::nullopt;
      }
      // The state is reset before Ground is called, because Ground may itself open a new sequence
      // with this byte.
      state_ = State::kGround;
      if (byte >= 0x40 && byte <= 0x7E) return FinishSs3(byte);
      return Ground(byte);

    case State::kLinuxFunction:
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E') return ScanKey(kF1 + (byte - 'A'));
      if (byte >= 0x40 && byte <= 0x7E) return std::nullopt;
      return Ground(byte);

    case State::kUtf8:
      if ((byte & 0xC0) != 0x80) {
        state_ = State::kGround;  // a broken character: dropped
        return Ground(byte);
      }
      // Each continuation byte adds six bits: for C3 A9, 3 * 64 + 0x29 = 0xE9, an accented e. A
      // character with no byte in code page 437 gives no key.
      codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
      if (--continuationBytes_ > 0) return std::nullopt;
      state_ = State::kGround;
      if (std::optional<uint8_t> pc = Cp437FromCodePoint(codePoint_))
        return std::string(1, static_cast<char>(*pc));
      return std::nullopt;
  }
  return std::nullopt;
}

// An ESC alone looks like the start of a sequence until no byte follows it. Any other unfinished
// sequence or character is dropped without a key.
std::optional<std::string> KeyDecoder::Pause() {
  State was = state_;
  state_ = State::kGround;
  if (was == State::kEscape) return std::string(1, '\x1b');
  return std::nullopt;
}

std::optional<std::string> KeyDecoder::Ground(uint8_t byte) {
  if (byte == 0x1B) {
    state_ = State::kEscape;
    return std::nullopt;
  }
  // Many terminals send 0x7F for the Backspace key, which gives 8 on the PC.
  if (byte == 0x7F) return std::string(1, '\b');
  if (byte == 0x00) return ScanKey(kCtrlAt);  // Ctrl-@, as the PC gives it
  if (byte < 0x80) return std::string(1, static_cast<char>(byte));
  // C0 and C1 could only start overlong forms, and bytes above F4 lie beyond Unicode, so neither
  // range starts a character.
  if (byte >= 0xC2 && byte <= 0xDF) {
    codePoint_ = byte & 0x1F;
    continuationBytes_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    codePoint_ = byte & 0x0F;
    continuationBytes_ = 2;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    codePoint_ = byte & 0x07;
    continuationBytes_ = 3;
  } else {
    return std::nullopt;  // not the start of a UTF-8 character
  }
  state_ = State::kUtf8;
  return std::nullopt;
}

std::optional<std::string> KeyDecoder::FinishCsi(uint8_t final) {
  if (odd_) return std::nullopt;
  // ESC [ A has no number and gives -1, ESC [ 1 ; 5 A gives 1; both pass the tests for "at most 1"
  // below. ESC [ 5 A gives 5 and is dropped.
  int first = FirstParameter(parameters_);
  if (final == '~') return TildeKey(first);
  if (final == 'Z')
    return first <= 1 ? std::optional<std::string>(ScanKey(kShiftTab)) : std::nullopt;
  // ESC [ A and its modified forms ESC [ 1 ; 5 A: the key itself.
  if (first > 1) return std::nullopt;
  return CursorKey(final);
}

// The digits collected before the final byte are not used, so ESC O 5 P is plain F1.
std::optional<std::string> KeyDecoder::FinishSs3(uint8_t final) { return CursorKey(final); }

std::vector<std::string> DecodeKeys(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  for (unsigned char byte : bytes)
    if (std::optional<std::string> key = decoder.Feed(byte)) keys.push_back(*key);
  // The end of the bytes counts as a pause, so a last ESC comes out as a key.
  if (std::optional<std::string> key = decoder.Pause()) keys.push_back(*key);
  return keys;
}

}  // namespace wmbls
