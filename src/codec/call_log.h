// The lines of the call log, made and read back: one line when a call
// comes in, one when it ends, and the module's reports for the sysop in
// between, each naming the board and the node:
//
//   2026-05-14T21:03:07+02:00 call in board=/srv/quorvex node=3 user="Tess Whitfield" game="Tessa
//   Tumble" peer=203.0.113.5:40112 2026-05-14T21:04:10+02:00 report board=/srv/quorvex node=3
//   text="Sysop: ..." 2026-05-14T21:09:40+02:00 call end board=/srv/quorvex node=3 user="Tess
//   Whitfield" game="Tessa Tumble" peer=203.0.113.5:40112 duration=0:06:33 ended=left
//
// The time leads unless the journal stamps the line itself. A value is
// written as it is when it holds only letters, digits and "_./:@+,-",
// else in double quotes with "\" before a quote or a backslash; "-" alone
// is a value that is not known.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wmbls {

// How a call ended.
enum class CallEnding {
  kLeft,           // the caller left the shop
  kHungUp,         // the line was lost
  kTimeUp,         // the caller's time ran out
  kIdle,           // two minutes without a key
  kCutOff,         // a stop signal: the sysop or the system ended the visit
  kBusy,           // turned away: every node was busy
  kAlreadyInside,  // turned away: the player is inside on another node
  kUnknownCaller,  // turned away: the BBS user has no game name
  kRefused,        // turned away: a wrong name or password at each try of the login
  kError,          // the visit or its start failed; the cause says why
};

// The word of the log for an ending ("left", "hung-up", "time-up", "idle",
// "cut-off", "busy", "already-inside", "unknown-caller", "refused", "error"),
// and back.
std::string CallEndingName(CallEnding ending);
std::optional<CallEnding> CallEndingNamed(std::string_view name);

// A local time with the offset of its zone from UTC.
struct LogTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int utcOffsetMinutes = 0;
  bool operator==(const LogTime&) const = default;
};

// ISO 8601 with the zone: "2026-05-14T21:03:07+02:00".
std::string IsoTime(const LogTime& time);
// The same, also with the offset as "+0200" or "Z" (as journalctl writes).
std::optional<LogTime> ParseIsoTime(std::string_view text);
// The same instant in seconds since 1970, for ordering and for the start of
// a call from its end and its length.
int64_t SecondsSinceEpoch(const LogTime& time);
// The local time of an instant in a zone `utcOffsetMinutes` from UTC.
LogTime LogTimeAt(int64_t secondsSinceEpoch, int utcOffsetMinutes);

// "H:MM:SS", and back.
std::string DurationText(int64_t seconds);
std::optional<int64_t> ParseDuration(std::string_view text);

struct CallLine {
  enum class Kind { kIn, kEnd, kReport };
  Kind kind = Kind::kIn;
  std::optional<LogTime> time;  // when read back, or when given to be written
  std::string board;            // the host directory, canonical
  std::optional<int> node;      // none when the call got none
  // The BBS user and the game name, as the host's files hold them (code
  // page 437, written as UTF-8); the game name is empty until it is known.
  std::string user;
  std::string game;
  std::string peer;     // the caller's address and port, empty when not known
  int64_t seconds = 0;  // the end's: how long the call lasted
  CallEnding ending = CallEnding::kLeft;
  // The end's cause of an error, or the report's text (code page 437).
  std::string text;
};

// The line, without a line end: stamped with `stamp` when given.
std::string FormatCallLine(const CallLine& line, const std::optional<LogTime>& stamp);

// A line of the call log read back, with its time when it leads the line;
// also a line of the journal shown with its own time in front
// ("journalctl -o short-iso": the time, the host and the program, then the
// line). Nothing for any other line. Texts come back as UTF-8.
std::optional<CallLine> ParseCallLine(std::string_view text);

}  // namespace wmbls
