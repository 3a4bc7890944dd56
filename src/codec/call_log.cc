/*
 * Writes the lines of the call log and reads them back. FormatCallLine joins the stamp, the kind
 * of line and its key=value fields, and Value quotes what Words could not otherwise split again.
 * ParseCallLine goes the other way: Words cuts the line, a leading time and any words before the
 * kind are passed over, and then each known key fills its member of the CallLine. One table of
 * endings serves both directions. The time functions do their own calendar arithmetic on 64-bit
 * counts of days and seconds, without the system's time zone, and no function here keeps state
 * between calls.
 */
#include "codec/call_log.h"

#include <array>
#include <utility>
#include <vector>

#include "codec/cp437.h"

namespace wmbls {
namespace {

// Both directions search this table, so each word must stand here once. An ending without a row
// would be written as "error" and read back as kError. The size is given by hand: with fewer than
// 10 rows the rest would be filled with null names, which CallEndingNamed would then compare.
constexpr std::array<std::pair<CallEnding, const char*>, 10> kEndings = {{
    {CallEnding::kLeft, "left"},
    {CallEnding::kHungUp, "hung-up"},
    {CallEnding::kTimeUp, "time-up"},
    {CallEnding::kIdle, "idle"},
    {CallEnding::kCutOff, "cut-off"},
    {CallEnding::kBusy, "busy"},
    {CallEnding::kAlreadyInside, "already-inside"},
    {CallEnding::kUnknownCaller, "unknown-caller"},
    {CallEnding::kRefused, "refused"},
    {CallEnding::kError, "error"},
}};

constexpr char kUnknown[] = "-";

// The blank and the double quote must stay out of this set: Words ends a bare value at a blank and
// takes a leading quote as the start of a quoted value. Bytes above 127 are not in it either, so a
// name with an accent is quoted.
bool Bare(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_./:@+,-").find(c) != std::string_view::npos;
}

// A value of the line: bare when it can be, else quoted; "-" when empty.
std::string Value(std::string_view text) {
  if (text.empty()) return kUnknown;
  // A text that is itself "-" is quoted, which lets ParseCallLine tell it from the bare "-" of an
  // unknown value.
  bool bare = text != kUnknown;
  for (char c : text) bare = bare && Bare(c);
  if (bare) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// A path or an address as it is, but for control characters, shown as "?".
std::string Shown(std::string_view text) {
  std::string shown(text);
  // A line break in a path would otherwise end the log line early. Without the cast, where char is
  // signed, bytes from 0x80 up would be negative, count as below 0x20 and turn UTF-8 paths into
  // question marks.
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

// `value` in decimal with leading zeros to `width` digits.
std::string Padded(int64_t value, size_t width) {
  // A longer number is never cut: 100 at width 2 stays "100". A minus sign would count as a digit,
  // so the offset and the durations are made non-negative before they come here.
  std::string digits = std::to_string(value);
  return digits.size() >= width ? digits : std::string(width - digits.size(), '0') + digits;
}

std::string Field(const char* key, std::string_view value) {
  return std::string(" ") + key + "=" + Value(value);
}

// Digits at `at` of `text`, exactly `count` of them.
std::optional<int> Digits(std::string_view text, size_t at, size_t count) {
  // A count of 0 would give the value 0, not nothing, so callers rule out an empty text first.
  // Signs and blanks are refused like letters.
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The words of a line: bare words, and key=value pairs with their values
// unquoted.
struct Word {
  std::string key;  // empty for a bare word
  std::string value;
  bool quoted = false;
};

// Cuts a line at blanks, so that node=3 user="Tess W" gives two pairs, the second marked as
// quoted. The mark is kept because the quotes themselves are gone from the value.
std::optional<std::vector<Word>> Words(std::string_view line) {
  std::vector<Word> words;
  size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    Word word;
    size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '=') ++end;
    if (end < line.size() && line[end] == '=') {
      word.key = std::string(line.substr(at, end - at));
      at = end + 1;
      if (at < line.size() && line[at] == '"') {
        word.quoted = true;
        ++at;
        for (;; ++at) {
          if (at >= line.size()) return std::nullopt;  // a quote never closed
          if (line[at] == '"') break;
          // The byte after a backslash is taken as it stands, so \" does not close the value. A
          // backslash at the very end of the line has nothing to take, and the quote is then found
          // open.
          if (line[at] == '\\' && at + 1 < line.size()) ++at;
          word.value += line[at];
        }
        ++at;
      } else {
        end = at;
        while (end < line.size() && line[end] != ' ') ++end;
        word.value = std::string(line.substr(at, end - at));
        at = end;
      }
    } else {
      word.value = std::string(line.substr(at, end - at));
      at = end;
    }
    words.push_back(std::move(word));
  }
  return words;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // The year is counted from March, with January and February as the last months of the year
  // before. The leap day then falls at the end and shifts no other month.
  year -= month <= 2 ? 1 : 0;
  // Division in C++ rounds toward zero, so a negative year is moved down first: year -1 gives (-1
  // - 399) / 400 = -1, not 0.
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t yearOfEra = year - era * 400;
  // The days of the months before this one, counted from March: for May 14 the month index is 2,
  // (153 * 2 + 2) / 5 = 61 (March and April), and 13 more make 74.
  int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 Gregorian years have 146097 days, and 719468 days lie between March 1 of year 0 and
  // 1970-01-01.
  return era * 146097 + dayOfEra - 719468;
}

// The date of a day counted from 1970-01-01 (the inverse of DaysFromCivil).
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t dayOfEra = days - era * 146097;
  // Takes out the leap days so that each year is 365 long. The last term matters on the final day
  // of the 400 years only: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give
  // 400.
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Undoes the month formula of DaysFromCivil: day 74 gives (370 + 2) / 153 = 2, which is May, and
  // 74 - 61 + 1 is the 14th.
  int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

std::string CallEndingName(CallEnding ending) {
  for (const auto& [which, name] : kEndings)
    if (which == ending) return name;
  return "error";
}

std::optional<CallEnding> CallEndingNamed(std::string_view name) {
  for (const auto& [which, word] : kEndings)
    if (name == word) return which;
  return std::nullopt;
}

std::string IsoTime(const LogTime& time) {
  // The sign is written apart from the digits: -330 becomes "-", 330 / 60 = 05 and 330 % 60 = 30.
  int offset = time.utcOffsetMinutes < 0 ? -time.utcOffsetMinutes : time.utcOffsetMinutes;
  return Padded(time.year, 4) + "-" + Padded(time.month, 2) + "-" + Padded(time.day, 2) + "T" +
         Padded(time.hour, 2) + ":" + Padded(time.minute, 2) + ":" + Padded(time.second, 2) +
         (time.utcOffsetMinutes < 0 ? "-" : "+") + Padded(offset / 60, 2) + ":" +
         Padded(offset % 60, 2);
}

std::optional<LogTime> ParseIsoTime(std::string_view text) {
  // 2026-05-14T21:03:07 and then Z, +02:00 or +0200.
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  std::optional<int> year = Digits(text, 0, 4), month = Digits(text, 5, 2),
                     day = Digits(text, 8, 2), hour = Digits(text, 11, 2),
                     minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
  // Second 60 is let through for a leap second; SecondsSinceEpoch then counts it as the first
  // second of the next minute.
  if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 ||
      *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60)
    return std::nullopt;
  LogTime time{*year, *month, *day, *hour, *minute, *second, 0};
  // The length check above leaves at least one character here, so zone[0] exists.
  std::string_view zone = text.substr(19);
  if (zone == "Z") return time;
  if (zone.size() != 5 && zone.size() != 6) return std::nullopt;
  if (zone[0] != '+' && zone[0] != '-') return std::nullopt;
  bool colon = zone.size() == 6;
  if (colon && zone[3] != ':') return std::nullopt;
  // The minutes start at 4 in "+02:00" and at 3 in "+0200".
  std::optional<int> hours = Digits(zone, 1, 2), minutes = Digits(zone, colon ? 4 : 3, 2);
  if (!hours || !minutes || *minutes > 59) return std::nullopt;
  time.utcOffsetMinutes = (zone[0] == '-' ? -1 : 1) * (*hours * 60 + *minutes);
  return time;
}

int64_t SecondsSinceEpoch(const LogTime& time) {
  // The offset is subtracted to reach UTC: 21:03:07 at +02:00 is 19:03:07. Lines from different
  // zones can so be compared.
  return DaysFromCivil(time.year, time.month, time.day) * 86400 + time.hour * 3600 +
         time.minute * 60 + time.second - static_cast<int64_t>(time.utcOffsetMinutes) * 60;
}

LogTime LogTimeAt(int64_t secondsSinceEpoch, int utcOffsetMinutes) {
  int64_t local = secondsSinceEpoch + static_cast<int64_t>(utcOffsetMinutes) * 60;
  // Rounds down for instants before 1970 too: local second -1 is day -1, which leaves 86399 in the
  // day, or 23:59:59. Plain division would give day 0 and a negative time of day.
  int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  int64_t inDay = local - days * 86400;
  LogTime time;
  CivilFromDays(days, time.year, time.month, time.day);
  time.hour = static_cast<int>(inDay / 3600);
  time.minute = static_cast<int>(inDay / 60 % 60);
  time.second = static_cast<int>(inDay % 60);
  time.utcOffsetMinutes = utcOffsetMinutes;
  return time;
}

std::string DurationText(int64_t seconds) {
  // A negative length is written as 0:00:00, since ParseDuration would refuse a minus sign.
  if (seconds < 0) seconds = 0;
  return std::to_string(seconds / 3600) + ":" + Padded(seconds / 60 % 60, 2) + ":" +
         Padded(seconds % 60, 2);
}

std::optional<int64_t> ParseDuration(std::string_view text) {
  // Hours may have one digit or more, so the rest is placed from the first colon: in "0:06:33" it
  // is at 1, the second must be at 4 and the length must be 7.
  size_t first = text.find(':');
  if (first == std::string_view::npos || first == 0 || text.size() != first + 6 ||
      text[first + 3] != ':')
    return std::nullopt;
  std::optional<int> hours = Digits(text, 0, first), minutes = Digits(text, first + 1, 2),
                     seconds = Digits(text, first + 4, 2);
  if (!hours || !minutes || !seconds || *minutes > 59 || *seconds > 59) return std::nullopt;
  return static_cast<int64_t>(*hours) * 3600 + *minutes * 60 + *seconds;
}

std::string FormatCallLine(const CallLine& line, const std::optional<LogTime>& stamp) {
  std::string text = stamp ? IsoTime(*stamp) + " " : "";
  text += line.kind == CallLine::Kind::kIn    ? "call in"
          : line.kind == CallLine::Kind::kEnd ? "call end"
                                              : "report";
  text += Field("board", Shown(line.board));
  text += Field("node", line.node ? std::to_string(*line.node) : "");
  // A report names no caller, so user, game and peer are left out even when they are set. The
  // texts from the host go through Cp437ToUtf8, the board and the peer through Shown.
  if (line.kind == CallLine::Kind::kReport) return text + Field("text", Cp437ToUtf8(line.text));
  text += Field("user", Cp437ToUtf8(line.user));
  text += Field("game", Cp437ToUtf8(line.game));
  text += Field("peer", Shown(line.peer));
  if (line.kind == CallLine::Kind::kIn) return text;
  text += Field("duration", DurationText(line.seconds));
  text += Field("ended", CallEndingName(line.ending));
  if (line.ending == CallEnding::kError) text += Field("cause", Cp437ToUtf8(line.text));
  return text;
}

std::optional<CallLine> ParseCallLine(std::string_view text) {
  std::optional<std::vector<Word>> words = Words(text);
  if (!words || words->empty()) return std::nullopt;
  CallLine line;
  size_t at = 0;
  // Only the first word can be the time. If it does not parse, it stays in place and is searched
  // for the kind like the others.
  if ((*words)[0].key.empty()) {
    line.time = ParseIsoTime((*words)[0].value);
    if (line.time) at = 1;
  }
  // What stands before the line's own words (the journal's host and
  // program) is passed over; a pair there means no call line.
  bool kindFound = false;
  for (; at < words->size() && !kindFound; ++at) {
    const Word& word = (*words)[at];
    if (!word.key.empty()) return std::nullopt;
    if (word.value == "report") {
      line.kind = CallLine::Kind::kReport;
      kindFound = true;
    } else if (word.value == "call" && at + 1 < words->size() && (*words)[at + 1].key.empty() &&
               ((*words)[at + 1].value == "in" || (*words)[at + 1].value == "end")) {
      line.kind = (*words)[at + 1].value == "in" ? CallLine::Kind::kIn : CallLine::Kind::kEnd;
      kindFound = true;
      // Steps over "in" or "end"; the loop's own step passes "call". A "call" followed by anything
      // else is just a word to pass over.
      ++at;
    }
  }
  if (!kindFound) return std::nullopt;
  bool boardFound = false;
  for (; at < words->size(); ++at) {
    const Word& word = (*words)[at];
    if (word.key.empty()) return std::nullopt;
    std::string value = !word.quoted && word.value == kUnknown ? "" : word.value;
    if (word.key == "board") {
      line.board = value;
      boardFound = true;
    } else if (word.key == "node") {
      if (!value.empty()) {
        // At most five digits are read, so the number cannot overflow an int.
        std::optional<int> node = value.size() <= 5 ? Digits(value, 0, value.size()) : std::nullopt;
        if (!node) return std::nullopt;
        line.node = node;
      }
    } else if (word.key == "user") {
      // User, game and text stay UTF-8 here, while FormatCallLine expects code page 437. Passing a
      // line read back to it again would convert accented letters twice.
      line.user = value;
    } else if (word.key == "game") {
      line.game = value;
    } else if (word.key == "peer") {
      line.peer = value;
    } else if (word.key == "duration") {
      std::optional<int64_t> seconds = ParseDuration(value);
      if (!seconds) return std::nullopt;
      line.seconds = *seconds;
    } else if (word.key == "ended") {
      std::optional<CallEnding> ending = CallEndingNamed(value);
      if (!ending) return std::nullopt;
      line.ending = *ending;
    } else if (word.key == "cause" || word.key == "text") {
      line.text = value;
    }
    // Keys added later are passed over.
  }
  // Board is the one key that must be present; the other members keep their defaults when their
  // keys are missing.
  if (!boardFound) return std::nullopt;
  return line;
}

}  // namespace wmbls
