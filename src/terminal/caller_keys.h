// The caller's keys as the input routines take them, one byte at a time.
//
// Bytes read from the line but not used (what followed an Enter in one
// group) come first, before the line's own. A line feed or NUL right after
// a carriage return is dropped: modern terminals send CR LF or CR NUL for
// one Enter.
#pragma once

#include <string_view>

namespace wmbls {

struct Session;

// Whether a key from the caller is waiting.
bool CallerKeyWaiting(Session& visit);

// The next key from the caller; only when one is waiting.
char TakeCallerKey(Session& visit);

// Puts keys taken but not used back, in front of what is waiting.
void HoldCallerKeys(Session& visit, std::string_view keys);

}  // namespace wmbls
