// Money and experience are kept in the player record as decimal text.
#pragma once

#include <string>

namespace wmbls {

// Adds `amount` to the value of the field (text that is not a number counts
// as 0) and writes the sum back as plain decimal digits.
void AddToDecimalField(std::string& field, double amount);

}  // namespace wmbls
