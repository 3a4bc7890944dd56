// The visit's lines in the call log, when the launcher asked for them
// (see platform/call_log.h): the call coming in once the caller's game name
// is known, and the end with how the call ended and how long it lasted.
// Without a log each of these does nothing.
#pragma once

#include <optional>
#include <string>

#include "codec/call_log.h"

namespace wmbls {

class CallLog;
struct Visit;

// Makes the visit a call of `log`, begun now, on the board in `board`
// (the host directory) from `peer`; `startTime` stamps its first line.
void StartCall(Visit& visit, CallLog& log, const std::string& board, const std::string& peer,
               const LogTime& startTime);

// The call's first line, once the caller's game name has been looked up
// in the name list (empty when the name list has none).
void AnnounceCall(Visit& visit);

// How the call ends. The first ending noted counts, but an error counts
// over whatever was noted before it (a failure on the way out).
void NoteCallEnding(Visit& visit, CallEnding ending, const std::string& cause = "");

// The ending of a lost line: a hang-up, or a stop signal of the sysop's
// or the system's.
CallEnding LostLineEnding();

// A report for the sysop that the local screen did not show (the
// console's own, such as the monitor's socket refused).
void LogReport(Visit& visit, const std::string& text);

// The call's last line, after its first when that is not out yet.
void EndCall(Visit& visit);

}  // namespace wmbls
