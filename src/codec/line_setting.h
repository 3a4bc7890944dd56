// What a WMBLS_COMn value names as the caller's line, and how the bytes on
// it are coded (WMBLS_TELNET, WMBLS_CHARSET).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace wmbls {

// The value of an environment variable, or nothing when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

struct LineSetting {
  enum class Kind {
    kDevice,      // a terminal device path
    kStdio,       // "stdio": standard input and output
    kDescriptor,  // "fd:<N>": a descriptor handed to the process
    kTcp,         // "tcp:<host>:<port>": a connection to a server
    kBad,         // none of these; `problem` says why
  };
  Kind kind = Kind::kBad;
  std::string path;  // kDevice
  int fd = -1;       // kDescriptor
  std::string host;  // kTcp
  std::string port;  // kTcp
  std::string problem;
};

// `value` is what `name` holds (a WMBLS_COMn variable, or the default
// device). A value with a colon before any slash names a kind of line;
// anything else is a device path.
LineSetting ParseLineSetting(const std::string& name, const std::string& value);

struct LineCoding {
  bool telnet = false;  // WMBLS_TELNET=1
  bool utf8 = false;    // WMBLS_CHARSET=utf-8
  std::string problem;  // a value that is neither of the known ones
};

// WMBLS_TELNET: unset, empty, 0 or 1. WMBLS_CHARSET: unset, empty, cp437
// or utf-8 (case ignored, "utf8" too).
LineCoding ReadLineCoding(const EnvLookup& env);

}  // namespace wmbls
