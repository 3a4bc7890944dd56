// Money and experience, which the player record keeps as decimal text,
// held as numbers while the visit changes them.
#pragma once

#include <string>

namespace wmbls {

// A number of the caller's record: its value, read once from the field's
// text (its leading decimal number; text that is not a number counts as
// 0), and the text the record is written with: the field as it was read
// until the value changes, then the value in plain decimal digits.
class DecimalField {
 public:
  DecimalField() = default;
  explicit DecimalField(std::string asRead);

  double Value() const { return value_; }
  void Add(double amount);
  std::string Text() const;

 private:
  double value_ = 0;
  bool changed_ = false;
  std::string asRead_;
};

}  // namespace wmbls
