// What a placed append (Disk::AppendPlaced) leaves in the lock file of the
// file it appends to while it is under way: the place, the data, and the
// note it writes with its text. The lock file is never removed and its
// lock goes with a dead holder, so the next holder finds what a dead one
// left and finishes it.
//
// The text is one header line with the length of what follows, then four
// lines of the place in decimal and the data, the note's path and the
// note's text in hex, each ended by CR LF. A pointer cut short by a failed
// write does not parse.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace wmbls {

struct PlacedAppend {
  int64_t at = 0;  // the file's length when the data was placed
  std::string data;
  std::string notePath;  // as the disk names it to itself (resolved)
  std::string noteText;
};

std::string PlacedAppendText(const PlacedAppend& placed);
std::optional<PlacedAppend> ParsePlacedAppend(const std::string& text);

// What to append to finish the pointer `left` in a lock file, before
// anything else is done under that lock: the data, when the file is still
// `length` long (the place) and the note, as `readNote` finds it (nothing:
// missing), holds exactly the noted text; else nothing (the note was never
// written, or was settled or removed since, or the data is there already).
// Either way the pointer is to be cleared then.
std::optional<std::string> DataToFinish(
    const std::string& left, int64_t length,
    const std::function<std::optional<std::string>(const std::string&)>& readNote);

}  // namespace wmbls
