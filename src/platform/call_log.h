// The call log's writer: the lines of codec/call_log.h, each appended on
// its own to a file opened for that line and closed again at once (so that
// a log rotated by renaming needs no signal and no copy: the next line
// goes to the new file), or written to standard error, stamped with the
// local time unless standard error is the journal, which stamps it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/call_log.h"

namespace wmbls {

// The settings the launcher hands the module: where its call lines go
// ("-" for standard error; unset, the module writes none and its standard
// error is as it always was), and the caller's address.
inline constexpr char kCallLogVariable[] = "WMBLS_CALL_LOG";
inline constexpr char kCallPeerVariable[] = "WMBLS_CALL_PEER";

class CallLog {
 public:
  virtual ~CallLog() = default;
  // One line, stamped with its own time when it has one, else with now.
  virtual void Write(const CallLine& line) = 0;
};

// The log at `destination`: the path of a file, or "-" for standard error
// (where nothing is written when standard error is the caller's line or
// the connection on standard input or output). A line that cannot be
// appended to the file goes to standard error instead.
std::unique_ptr<CallLog> MakeCallLog(const std::string& destination);

// The log that WMBLS_CALL_LOG names, or nothing when it is unset or empty.
std::unique_ptr<CallLog> CallLogOfEnvironment();

// A call that ends before the module runs (turned away, or the game could
// not be started): its first line and its end at once, of no length.
void WriteShortCall(CallLog& log, const CallLine& call, CallEnding ending,
                    const std::string& cause = "");

// The logs read for the last callers when none are named: each *.log of
// `directory` and its newest rotated copy (*.log.1), those that are there.
std::vector<std::string> CallLogsIn(const std::string& directory);

// A log's text, or standard input's for "-"; nothing, with the system's
// reason in `problem`, when it cannot be read.
std::optional<std::string> ReadCallLog(const std::string& path, std::string& problem);

// The local time now, with its zone's offset.
LogTime LocalLogTime();

// The caller's address and port: the peer of standard input when that is
// a TCP socket (systemd's Accept=yes, inetd), else what socat, websocketd
// (with the web front's proxy in front of it) or OpenSSH tell in the
// environment; empty when none is known.
std::string CallerAddress();

}  // namespace wmbls
