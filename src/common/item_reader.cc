/*
 * Walks through the text with one position that only moves forward. Both readers first call AtEnd,
 * which also skips to the start of the next item, then take the item and let SkipSeparator step
 * over what ended it.
 */
#include "common/item_reader.h"

#include "common/error.h"
#include "common/text.h"

namespace wmbls {
namespace {
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
}  // namespace

void ItemReader::SkipSpace() {
  while (pos_ < text_.size() && (text_[pos_] == ' ' || IsLineEnd(text_[pos_]))) ++pos_;
}

// Not a pure test: it moves the position past blanks and line ends. Ctrl-Z counts as the end only
// where an item would start.
bool ItemReader::AtEnd() {
  SkipSpace();
  return pos_ >= text_.size() || text_[pos_] == '\x1a';
}

// After an item: blanks, then at most one comma or one line end.
void ItemReader::SkipSeparator() {
  while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  if (pos_ >= text_.size()) return;
  char separator = text_[pos_];
  // One separator at most is taken, so "a,,b" gives an empty item between the commas, while blank
  // lines vanish in SkipSpace.
  if (separator != ',' && separator != '\r' && separator != '\n') return;
  ++pos_;
  if (separator == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
}

std::string ItemReader::NextText() {
  if (AtEnd()) RaiseError("Input past end of file");
  std::string item;
  if (text_[pos_] == '"') {
    size_t close = text_.find('"', pos_ + 1);
    // Without a closing quote the item runs to the end of the text, line ends included.
    size_t end = close == std::string::npos ? text_.size() : close;
    item = text_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = close == std::string::npos ? text_.size() : close + 1;
    // Anything up to the separator after the closing quote is dropped.
    while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) ++pos_;
  } else {
    size_t end = text_.find_first_of(",\r\n", pos_);
    if (end == std::string::npos) end = text_.size();
    item = TrimTrailingBlanks(std::string_view(text_).substr(pos_, end - pos_));
    pos_ = end;
  }
  SkipSeparator();
  return item;
}

double ItemReader::NextNumber() {
  if (AtEnd()) RaiseError("Input past end of file");
  // The blank must end the item here, because ValueOf skips blanks: "25 0" passed whole would read
  // as 250.
  size_t end = text_.find_first_of(", \r\n", pos_);
  if (end == std::string::npos) end = text_.size();
  double value = ValueOf(std::string_view(text_).substr(pos_, end - pos_));
  pos_ = end;
  SkipSeparator();
  return value;
}

}  // namespace wmbls
