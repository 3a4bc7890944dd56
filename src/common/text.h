// Byte-string helpers shared by every part of both programs: numbers held
// as text, case folding of a to z, blanks, lines and fixed-width fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wmbls {

// The line end of every text, mail and news line.
inline const std::string kCrLf = "\r\n";

// The value of a text: its leading decimal number (blanks skipped, reading
// stops at the first character that cannot continue it); 0 when none.
double ValueOf(std::string_view text);

// Rounds to the nearest whole number, halves to even.
double RoundHalfEven(double value);

// Rounded (halves to even) and converted; raises ModuleError when the value
// does not fit, as a conversion that cannot be done.
int16_t ToInt16(double value);
int32_t ToInt32(double value);

// A number for joining into texts: one leading blank when not negative.
std::string NumberText(double value);
// A number as plain decimal digits, minus sign when negative, no blank.
std::string PlainNumber(double value);

// Letters a to z folded to upper case; every other byte unchanged.
std::string FoldUpper(std::string_view text);
char FoldUpper(char c);

std::string TrimTrailingBlanks(std::string_view text);
std::string TrimLeadingBlanks(std::string_view text);
std::string TrimBlanks(std::string_view text);

// The first `width` characters of text, filled with blanks on the right.
std::string PadField(std::string_view text, int width);
// Minutes and seconds as a clock shows them: "12:05"; seconds of one digit
// get a leading 0.
std::string ClockText(int64_t minutes, int64_t seconds);

// The lines of a text file without their line ends (CR LF, CR or LF).
std::vector<std::string> SplitLines(std::string_view text);
// The same lines as views into `text`.
std::vector<std::string_view> SplitLineViews(std::string_view text);

}  // namespace wmbls
