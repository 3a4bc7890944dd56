/*
 * Converts between numbers and text and cuts byte strings into fields and lines, without keeping
 * any state. Number output goes through PlainNumber, and the whole-number conversions share one
 * rounding and range check. Letters are folded by byte value, so the locale has no effect.
 */
#include "common/text.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "common/error.h"

namespace wmbls {

// Blanks are skipped even between digits, so "1 2" gives 12. A second point or any other character
// stops the reading: "1.2.3" gives 1.2.
double ValueOf(std::string_view text) {
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  skipBlanks();
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  double value = 0;
  bool fraction = false;
  double scale = 1;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ') continue;
    if (c == '.' && !fraction) {
      fraction = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (fraction) {
      scale /= 10;
      // For "12.5" the whole part is 12 and the scale falls to 0.1, adding 0.5.
      value += (c - '0') * scale;
    } else {
      value = value * 10 + (c - '0');
    }
  }
  return negative ? -value : value;
}

// Relies on the default floating-point rounding mode, which takes halves to even.
double RoundHalfEven(double value) { return std::nearbyint(value); }

namespace {
template <typename T>
T ToWhole(double value, const char* what) {
  double rounded = RoundHalfEven(value);
  // The range is tested after rounding: -32768.4 fits 16 bits, 32767.5 becomes 32768 and does not.
  // Written as a negated test so that NaN, which fails every comparison, is refused too.
  if (!(rounded >= std::numeric_limits<T>::min() && rounded <= std::numeric_limits<T>::max()))
    RaiseError(std::string("Overflow converting to ") + what);
  return static_cast<T>(rounded);
}
}  // namespace

int16_t ToInt16(double value) { return ToWhole<int16_t>(value, "a 16-bit integer"); }
int32_t ToInt32(double value) { return ToWhole<int32_t>(value, "a 32-bit integer"); }

std::string PlainNumber(double value) {
  // Whole numbers are always written in digits, never with an exponent, so
  // that a value too wide for its field is seen to be too wide.
  char text[400];
  if (std::isfinite(value) && value == std::floor(value)) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
    std::snprintf(text, sizeof text, "%.15g", value);
  }
  std::string result = text;
  // ValueOf("-") yields a negative zero, which would otherwise print with its sign.
  if (result == "-0") result = "0";
  return result;
}

std::string NumberText(double value) {
  std::string plain = PlainNumber(value);
  return plain[0] == '-' ? plain : " " + plain;
}

char FoldUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string FoldUpper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = FoldUpper(c);
  return result;
}

std::string TrimTrailingBlanks(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

std::string TrimLeadingBlanks(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return std::string(text.substr(start));
}

std::string TrimBlanks(std::string_view text) {
  return TrimTrailingBlanks(TrimLeadingBlanks(text));
}

std::string PadField(std::string_view text, int width) {
  // A negative width must stop here, since the cast below would turn it into a huge size.
  if (width <= 0) return {};
  std::string result(text.substr(0, static_cast<size_t>(width)));
  result.resize(static_cast<size_t>(width), ' ');
  return result;
}

std::string ClockText(int64_t minutes, int64_t seconds) {
  std::string secondsText = std::to_string(seconds);
  if (secondsText.size() == 1) secondsText = "0" + secondsText;
  return std::to_string(minutes) + ":" + secondsText;
}

// The views point into the caller's text and are valid only as long as it is. A line end at the
// very end adds no empty line: "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string_view> SplitLineViews(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    lines.push_back(text.substr(start, end - start));
    if (end == text.size()) break;
    start = end + 1;
    // CR LF is one line end; without this step it would give an extra empty line.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string_view> views = SplitLineViews(text);
  return std::vector<std::string>(views.begin(), views.end());
}

}  // namespace wmbls
