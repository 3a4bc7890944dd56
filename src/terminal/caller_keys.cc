/*
 * Merges put-back bytes and bytes from the line into one queue; checking for a key may itself read
 * the line and drop the tail of an Enter, so taking a key goes through that check.
 */
#include "terminal/caller_keys.h"

#include <string>

#include "session/session.h"

namespace wmbls {
namespace {

bool EndsAnEnter(char c) { return c == '\n' || c == '\0'; }

}  // namespace

bool CallerKeyWaiting(Session& visit) {
  std::string& held = visit.callerKeysHeld;
  for (;;) {
    if (held.empty()) {
      if (!visit.io.serial.CharWaiting()) return false;
      held.push_back(static_cast<char>(visit.io.serial.ReadChar()));
    }
    if (!(visit.afterCarriageReturn && EndsAnEnter(held.front()))) return true;
    held.erase(0, 1);
    // Clearing the flag limits the drop to one byte: CR LF LF gives an Enter and then a line feed.
    visit.afterCarriageReturn = false;
  }
}

char TakeCallerKey(Session& visit) {
  if (!CallerKeyWaiting(visit)) return '\0';
  std::string& held = visit.callerKeysHeld;
  char key = held.front();
  held.erase(0, 1);
  visit.afterCarriageReturn = key == '\r';
  return key;
}

void HoldCallerKeys(Session& visit, std::string_view keys) {
  if (keys.empty()) return;
  visit.callerKeysHeld.insert(0, keys);
  // The first of them was looked at once already and is not dropped again.
  visit.afterCarriageReturn = false;
}

}  // namespace wmbls
