#include "testing/host/shop_fixture.h"

#include "terminal/colour_text.h"

namespace wmbls {

const std::string kAnyKeyPrompt =
    std::string(24, ' ') + "`%\xAE`7\xAE`8\xAEPresS AnY KeY To ContinuE\xAF`7\xAF`%\xAF";
const std::string kAfterAnyKey = "`7" + std::string(35, '\b') + "\r\n";
const std::string kOtherSexMenu =
    "      `9(`!1`9) A Romantic Card\r\n"
    "      `9(`!2`9) A Red Rose\r\n"
    "      `9(`!3`9) A Cool Balloon\r\n"
    "      `9(`!4`9) One Dozen Roses\r\n"
    "      `9(`!0`9) Nothing (cancel)\r\n";

std::string Ansi(const std::string& colourText) { return ConvertColourCodes(colourText); }

KeyLog& KeyLog::Type(const std::string& key) {
  run_.world
      .Do([this] {
        marks_.push_back(run_.Sent().size());
        locations_.push_back(run_.visit.label.shopPlace);
      })
      .Caller(key);
  return *this;
}

KeyLog& KeyLog::Type(std::initializer_list<std::string> keys) {
  for (const std::string& key : keys) Type(key);
  return *this;
}

std::string KeyLog::After(size_t n) const {
  size_t start = marks_.at(n);
  size_t end = n + 1 < marks_.size() ? marks_[n + 1] : run_.Sent().size();
  return run_.Sent().substr(start, end - start);
}

}  // namespace wmbls
