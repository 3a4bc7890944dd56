#include "terminal/colour_text.h"

#include "codec/pc_colours.h"
#include "session/caller_line.h"
#include "session/line_output.h"
#include "terminal/screen_writer.h"

namespace wmbls {
namespace {

int CodeColour(char code) {
  if (code >= '1' && code <= '9') return code - '0';
  switch (code) {
    case '0':
      return 10;
    case '!':
      return 11;
    case '@':
      return 12;
    case '#':
      return 13;
    case '$':
      return 14;
    case '%':
      return 15;
    default:
      return 7;
  }
}

}  // namespace

std::string ColourSequence(int foreground, int background) {
  // f is the ANSI colour, 8 added for the bright ones.
  int f =
      (foreground >= 1 && foreground <= 15) ? (foreground & 8) + SwapColourOrder(foreground) : 0;
  int b = (background >= 1 && background <= 7) ? SwapColourOrder(background) : 0;
  int intensity = f >= 8 ? 1 : 0;
  int parameter = f >= 8 ? 22 + f : 30 + f;
  return "\x1b[" + std::to_string(intensity) + ";" + std::to_string(parameter) + ";" +
         std::to_string(40 + b) + "m";
}

std::string ConvertColourCodes(std::string_view text) {
  // Each code is replaced in one left-to-right pass; the sequences put in
  // hold no backtick, so this equals searching again from the start.
  std::string out;
  out.reserve(text.size() + 16);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '`' && i + 1 < text.size()) {
      out += ColourSequence(CodeColour(text[i + 1]), 0);
      i += 2;
    } else if (text[i] == '`') {
      ++i;  // a lone backtick at the very end shows nothing
    } else {
      out += text[i++];
    }
  }
  return out;
}

void ShowText(CallerLine& line, std::string_view text) {
  CheckCarrier(line);
  std::string converted = ConvertColourCodes(text);
  if (converted.empty()) return;
  SendToCaller(line, converted);
  LocalScreenWrite(line, converted);
}

void SetColour(CallerLine& line, int foreground, int background) {
  ShowText(line, ColourSequence(foreground, background));
}

std::string PlainName(std::string_view text) {
  std::string d(text);
  d += ' ';
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '`') {
      d[i] = '*';
      d[i + 1] = '*';
    }
  }
  std::string result;
  for (char c : d)
    if (c != '*') result += c;
  return result;
}

}  // namespace wmbls
