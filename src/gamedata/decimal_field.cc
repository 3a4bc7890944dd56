/*
 * Parses the text once; the first Add, even of 0, switches Text from the kept text to formatted
 * digits.
 */
#include "gamedata/decimal_field.h"

#include <utility>

#include "common/text.h"

namespace wmbls {

// value_ must stay declared before asRead_, so that the text is parsed before it is moved from.
DecimalField::DecimalField(std::string asRead)
    : value_(ValueOf(asRead)), asRead_(std::move(asRead)) {}

void DecimalField::Add(double amount) {
  value_ += amount;
  changed_ = true;
}

std::string DecimalField::Text() const { return changed_ ? PlainNumber(value_) : asRead_; }

}  // namespace wmbls
