/*
 * Turns a placed append into the text kept in a lock file and back, and decides what the next
 * holder of the lock must still append. Fields other than the place travel as hex, so CR LF inside
 * the data cannot be taken for a line end. DataToFinish relies on the strict parse: a text that
 * does not read back whole yields nothing to append.
 */
#include "platform/placed_append.h"

#include <string_view>
#include <vector>

#include "codec/hex.h"

namespace wmbls {
namespace {

constexpr std::string_view kHeader = "WMBLS PLACED ";
constexpr std::string_view kEnd = "\r\n";

// A whole number in decimal, and nothing else.
std::optional<int64_t> Decimal(std::string_view digits) {
  // Eighteen digits stay below the int64_t limit, so the sum cannot overflow; a sign or a space
  // fails the digit test.
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::string PlacedAppendText(const PlacedAppend& placed) {
  std::string body = std::to_string(placed.at);
  for (const std::string* field : {&placed.data, &placed.notePath, &placed.noteText}) {
    body += kEnd;
    body += Hex(*field);
  }
  body += kEnd;
  // The length counts the last CR LF too. Place 9, data "hi", path "N" and no note text make 3 + 6
  // + 4 + 2 = 15 bytes.
  return std::string(kHeader) + std::to_string(body.size()) + std::string(kEnd) + body;
}

std::optional<PlacedAppend> ParsePlacedAppend(const std::string& text) {
  std::string_view rest = text;
  if (rest.substr(0, kHeader.size()) != kHeader) return std::nullopt;
  rest.remove_prefix(kHeader.size());
  size_t end = rest.find(kEnd);
  if (end == std::string_view::npos) return std::nullopt;
  std::optional<int64_t> length = Decimal(rest.substr(0, end));
  rest.remove_prefix(end + kEnd.size());
  // An exact match refuses both a text cut short and one with bytes after it.
  if (!length || static_cast<size_t>(*length) != rest.size()) return std::nullopt;
  std::vector<std::string> lines;
  while (!rest.empty()) {
    end = rest.find(kEnd);
    if (end == std::string_view::npos) return std::nullopt;
    lines.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + kEnd.size());
  }
  if (lines.size() != 4) return std::nullopt;
  PlacedAppend placed;
  std::optional<int64_t> at = Decimal(lines[0]);
  std::optional<std::string> data = Unhex(lines[1]), note = Unhex(lines[2]),
                             noteText = Unhex(lines[3]);
  if (!at || !data || !note || !noteText || note->empty()) return std::nullopt;
  placed.at = *at;
  placed.data = *data;
  placed.notePath = *note;
  placed.noteText = *noteText;
  return placed;
}

std::optional<std::string> DataToFinish(
    const std::string& left, int64_t length,
    const std::function<std::optional<std::string>(const std::string&)>& readNote) {
  std::optional<PlacedAppend> placed = ParsePlacedAppend(left);
  if (!placed || placed->at != length) return std::nullopt;
  std::optional<std::string> note = readNote(placed->notePath);
  if (!note || *note != placed->noteText) return std::nullopt;
  return placed->data;
}

}  // namespace wmbls
