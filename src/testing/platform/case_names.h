// Names for the cases of parameterised tests, made from what each case is
// about, so that the test list reads as a list of cases.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace wmbls {

// `text` with every character that a test name cannot hold left out.
inline std::string NamePart(const std::string& text) {
  std::string name;
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) name += c;
  }
  return name.empty() ? "Empty" : name;
}

// A fraction as a name part: 0.34 gives "0_34".
inline std::string FractionPart(double fraction) {
  std::string text = std::to_string(std::round(fraction * 1000) / 1000);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  for (char& c : text) {
    if (c == '.') c = '_';
    if (c == '-') c = 'm';
  }
  return text;
}

// The name generator of a parameterised test whose cases have a Label
// (found beside the case's type): the case's index, then its label, so
// that two cases with one label stay apart. A PrintTo beside Label makes
// the test list show the label in place of the case's bytes.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return std::to_string(info.index) + "_" + Label(info.param);
}

// For the tests of a file that is missing (true) or cut short (false).
inline std::string MissingOrShortName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Missing" : "Short";
}

}  // namespace wmbls
