// The caller's keys as the input routines take them.
//
// Every look for a key reads what the line has waiting, a bounded amount
// per look, into what the module holds. The module holds at most
// kMostCallerBytesHeld bytes not yet taken, as a serial port's receive
// buffer does: what arrives while that much is held is dropped and counted
// for the sysop's report, so that a paste without end neither grows the
// module nor keeps it busy; keys typed at a human pace never come near the
// bound. A line feed or NUL right after a carriage return is dropped:
// modern terminals send CR LF or CR NUL for one Enter.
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

struct CallerLine;

// The most bytes of the caller's input the module holds untaken.
constexpr size_t kMostCallerBytesHeld = 4096;

// The most bytes one look reads from the line.
constexpr size_t kMostCallerBytesPerLook = 512;

// How long the rest of an escape sequence may take to follow its ESC.
constexpr double kSequencePause = 0.05;

// An escape sequence that stands for no key of the PC keyboard.
inline const std::string kUnknownCallerKey(2, '\0');

// Looks at the line once; whether a key from the caller is waiting.
bool CallerKeyWaiting(CallerLine& line);

// The next key from the caller, or empty when none is waiting. Waits (with
// safe points) at most kSequencePause for the rest of an escape sequence.
std::string TakeCallerKey(CallerLine& line);

// Looks at the line once more and keeps all that is held for the next
// reader: the keys that came together with an Enter outlast the flush of
// the next line's start.
void GatherCallerKeys(CallerLine& line);

// Discards what the caller typed ahead: what is held (but for the keys
// gathered after an Enter) and what the line has waiting, in bounded work.
void FlushCallerKeys(CallerLine& line);

// The sysop's line about the input this visit dropped, or empty when it
// dropped none.
std::string DroppedInputReport(const CallerLine& line);

}  // namespace wmbls
