#include "codec/telnet.h"

#include <algorithm>

namespace wmbls {
namespace {

using namespace telnet;

// The options this server takes on for itself, and those it lets the
// other side take on.
bool WantLocal(uint8_t option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}
bool WantRemote(uint8_t option) { return option == kSuppressGoAhead || option == kBinary; }

void Say(std::string& out, uint8_t verb, uint8_t option) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

}  // namespace

TelnetDecoder::TelnetDecoder() {
  std::fill(std::begin(local_), std::end(local_), kOff);
  std::fill(std::begin(remote_), std::end(remote_), kOff);
}

std::string TelnetDecoder::Opening() {
  std::string out;
  for (uint8_t option : {kEcho, kSuppressGoAhead}) {
    local_[option] = kAsked;
    Say(out, kWill, option);
    if (option == kSuppressGoAhead) {
      remote_[option] = kAsked;
      Say(out, kDo, option);
    }
  }
  local_[kBinary] = kAsked;
  Say(out, kWill, kBinary);
  remote_[kBinary] = kAsked;
  Say(out, kDo, kBinary);
  return out;
}

std::string TelnetDecoder::Feed(std::string_view bytes, std::string& replies) {
  std::string data;
  for (unsigned char byte : bytes) {
    switch (step_) {
      case Step::kData:
        if (byte == kIac)
          step_ = Step::kCommand;
        else
          data += static_cast<char>(byte);
        break;
      case Step::kCommand:
        if (byte == kIac) {  // IAC IAC: the data byte 255
          data += static_cast<char>(byte);
          step_ = Step::kData;
        } else if (byte >= kWill && byte <= kDont) {
          verb_ = byte;
          step_ = Step::kOption;
        } else if (byte == kSb) {
          step_ = Step::kSub;
        } else {  // NOP, GA, AYT, BRK and the others: nothing to do
          step_ = Step::kData;
        }
        break;
      case Step::kOption:
        Negotiate(verb_, byte, replies);
        step_ = Step::kData;
        break;
      case Step::kSub:  // nothing asked for takes a subnegotiation
        if (byte == kIac) step_ = Step::kSubIac;
        break;
      case Step::kSubIac:
        // IAC IAC is a 255 inside it; IAC SE ends it, and so does IAC with
        // anything else, so that a broken peer cannot swallow the rest of
        // the session.
        step_ = byte == kIac ? Step::kSub : Step::kData;
        break;
    }
  }
  return data;
}

// Answers follow the rule that a request for the state an option is
// already in, or the confirmation of one's own request, gets no answer, so
// no two ends can answer each other for ever. DO and DONT are about this
// side's options (answered WILL or WONT), WILL and WONT about the other's
// (answered DO or DONT).
void TelnetDecoder::Negotiate(uint8_t verb, uint8_t option, std::string& replies) {
  bool aboutLocal = verb == kDo || verb == kDont;
  bool turnOn = verb == kDo || verb == kWill;
  OptionState& state = aboutLocal ? local_[option] : remote_[option];
  bool wanted = aboutLocal ? WantLocal(option) : WantRemote(option);
  uint8_t yes = aboutLocal ? kWill : kDo;
  uint8_t no = aboutLocal ? kWont : kDont;
  if (turnOn) {
    if (state == kOn) return;
    if (state == kAsked) {  // the answer to our own request
      state = kOn;
      return;
    }
    state = wanted ? kOn : kOff;
    Say(replies, wanted ? yes : no, option);
    return;
  }
  if (state == kOff) return;
  bool wasOn = state == kOn;
  state = kOff;  // a refusal of our request needs no answer
  if (wasOn) Say(replies, no, option);
}

std::string TelnetDecoder::Escape(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (char c : data) {
    out += c;
    if (static_cast<uint8_t>(c) == kIac) out += c;
  }
  return out;
}

}  // namespace wmbls
