/*
 * Adds to a number held as text; negative amounts subtract.
 */
#include "shop/decimal_field.h"

#include "common/text.h"

namespace wmbls {

void AddToDecimalField(std::string& field, double amount) {
  field = PlainNumber(ValueOf(field) + amount);
}

}  // namespace wmbls
