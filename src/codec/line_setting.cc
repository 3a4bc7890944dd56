#include "codec/line_setting.h"

#include <algorithm>
#include <cctype>

namespace wmbls {
namespace {

constexpr char kForms[] = "a device path, stdio, fd:<N> or tcp:<host>:<port>";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

LineSetting Bad(const std::string& name, const std::string& value, const std::string& why) {
  LineSetting setting;
  setting.problem = name + "=\"" + value + "\": " + why;
  return setting;
}

}  // namespace

LineSetting ParseLineSetting(const std::string& name, const std::string& value) {
  LineSetting setting;
  if (value.empty()) return Bad(name, value, std::string("empty; expected ") + kForms);
  if (value == "stdio") {
    setting.kind = LineSetting::Kind::kStdio;
    return setting;
  }
  size_t colon = value.find(':');
  size_t slash = value.find('/');
  if (colon == std::string::npos || (slash != std::string::npos && slash < colon)) {
    setting.kind = LineSetting::Kind::kDevice;
    setting.path = value;
    return setting;
  }
  std::string kind = value.substr(0, colon);
  std::string rest = value.substr(colon + 1);
  if (kind == "fd") {
    if (!AllDigits(rest)) return Bad(name, value, "fd: needs a descriptor number, as in fd:3");
    setting.kind = LineSetting::Kind::kDescriptor;
    setting.fd = std::stoi(rest);
    return setting;
  }
  if (kind == "tcp") {
    // The port follows the last colon, so that a bracketed IPv6 address
    // keeps its own colons.
    size_t last = rest.rfind(':');
    std::string host = last == std::string::npos ? "" : rest.substr(0, last);
    std::string port = last == std::string::npos ? "" : rest.substr(last + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
      host = host.substr(1, host.size() - 2);
    if (host.empty() || !AllDigits(port) || std::stoi(port) < 1 || std::stoi(port) > 65535)
      return Bad(name, value,
                 "tcp: needs a host and a port from 1 to 65535, as in tcp:127.0.0.1:5000");
    setting.kind = LineSetting::Kind::kTcp;
    setting.host = host;
    setting.port = port;
    return setting;
  }
  return Bad(name, value, "unknown kind of line \"" + kind + ":\"; expected " + kForms);
}

LineCoding ReadLineCoding(const EnvLookup& env) {
  LineCoding coding;
  std::optional<std::string> telnet = env ? env("WMBLS_TELNET") : std::nullopt;
  std::optional<std::string> charset = env ? env("WMBLS_CHARSET") : std::nullopt;
  if (telnet && !telnet->empty() && *telnet != "0") {
    if (*telnet == "1")
      coding.telnet = true;
    else
      coding.problem = "WMBLS_TELNET=\"" + *telnet + "\": expected 1 (telnet) or 0";
  }
  if (charset && !charset->empty()) {
    std::string named = Lower(*charset);
    if (named == "utf-8" || named == "utf8")
      coding.utf8 = true;
    else if (named != "cp437")
      coding.problem = "WMBLS_CHARSET=\"" + *charset + "\": expected utf-8 or cp437";
  }
  return coding;
}

}  // namespace wmbls
