// The caller's keys as the input routines take them.
//
// Bytes are read from the line only as keys are taken, and never more than
// a serial port's receive buffer ahead of them: what the module holds of
// the caller's input stays bounded however fast the caller sends, and the
// rest waits in the line. A line feed or NUL right after a carriage return
// is dropped: modern terminals send CR LF or CR NUL for one Enter.
//
// An escape sequence that the caller's terminal sends for a cursor or
// function key is one key: CSI (ESC [, parameters, a final byte from 64 to
// 126) or SS3 (ESC O and one byte), arriving together or with its rest
// within kSequencePause of the ESC. It reads as the PC key it stands for
// (character 0 and the scan code, as a local key without a character), or
// kUnknownCallerKey; either is a key that no prompt takes as a command. An
// ESC that nothing follows in time is the Escape key.
#pragma once

#include <cstddef>
#include <string>

namespace wmbls {

struct Session;

// The most bytes the module reads ahead of the keys it has taken.
constexpr size_t kMostCallerBytesHeld = 4096;

// How long the rest of an escape sequence may take to follow its ESC.
constexpr double kSequencePause = 0.05;

// An escape sequence that stands for no key of the PC keyboard.
inline const std::string kUnknownCallerKey(2, '\0');

// Whether a key from the caller is waiting.
bool CallerKeyWaiting(Session& visit);

// The next key from the caller, or empty when none is waiting. Waits (with
// safe points) at most kSequencePause for the rest of an escape sequence.
std::string TakeCallerKey(Session& visit);

// Reads what the line has waiting into what the module holds, up to
// kMostCallerBytesHeld: the keys that came together with the last one stay
// for the next reader, even past a flush of the line's input.
void GatherCallerKeys(Session& visit);

}  // namespace wmbls
