// Reads a text file as a free-format list of items, the way the host game
// writes its modem file, time-left file and item tables: leading blanks
// and line ends are skipped, an item ends at a comma or a line end, and a
// text item in double quotes may hold commas.
#pragma once

#include <string>
#include <string_view>

namespace wmbls {

class ItemReader {
 public:
  explicit ItemReader(std::string text) : text_(std::move(text)) {}

  // True when no further item can be read.
  bool AtEnd();
  // The next text item; raises ModuleError past the end of the file.
  std::string NextText();
  // The next number item, which also ends at a blank; raises ModuleError
  // past the end of the file.
  double NextNumber();

 private:
  void SkipSpace();
  void SkipSeparator();
  std::string text_;
  size_t pos_ = 0;
};

}  // namespace wmbls
