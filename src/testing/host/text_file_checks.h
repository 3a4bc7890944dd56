// Checks that the tests of the shipped files and of the demo host share:
// reading a file's bytes, its line ends, and the text a line shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "terminal/colour_text.h"
#include "testing/platform/file_modes.h"

namespace wmbls {

// Every line ends in CR LF, the last one included.
inline void ExpectCrLfLines(const std::string& file) {
  std::string text = FileBytes(file);
  ASSERT_FALSE(text.empty()) << file;
  EXPECT_TRUE(text.ends_with("\r\n")) << file;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << file << " byte " << i;
    }
    if (text[i] == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << file << " byte " << i;
    }
  }
}

inline std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// The characters a line shows: no sequences, no colour codes.
inline std::string VisibleText(const std::string& line) {
  std::string plain;
  std::string converted = ConvertColourCodes(line);
  for (size_t i = 0; i < converted.size(); ++i) {
    if (converted[i] == '\x1b') {
      size_t end =
          converted.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 1);
      i = end == std::string::npos ? converted.size() : end;
      continue;
    }
    plain += converted[i];
  }
  return plain;
}

// Whether `text` is 1 to `most` decimal digits.
inline bool AllDigits(const std::string& text, size_t most) {
  return !text.empty() && text.size() <= most &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace wmbls
