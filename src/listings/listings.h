// The patient listing and the caller's own statistics.
#pragma once

#include <string>

namespace wmbls {

struct CallerLine;
struct CallerRecord;
struct GameFiles;
struct StuffTables;

// Every player, sorted by experience, a page at a time.
void ShowPatientListing(CallerLine& line, GameFiles& files);
// The caller's own values as the module holds them.
void ShowOwnStats(CallerLine& line, CallerRecord& caller, const StuffTables& stuff,
                  const std::string& currencyName);
// A weapon or defence code as a table index 1..12; the code is upper-cased
// in place.
int LetterIndex(std::string& code);

}  // namespace wmbls
