// Sending to the caller without letting a caller who stops reading hold the
// node: the timer keeps running while the line holds the bytes back, and a
// line that takes nothing for two minutes counts as a lost carrier.
#pragma once

#include <string_view>

namespace wmbls {

struct CallerLine;

// Seconds a line may take no byte before it counts as a lost carrier.
constexpr double kStalledLineSeconds = 120;

// Sends all of `bytes` to the caller, waiting with safe points (the timer
// runs, and its time-up ends the visit) while the line holds them back.
// Throws CarrierLost when the line is hung up or takes nothing for
// kStalledLineSeconds. Once the visit ends on a stalled line, what is left
// to send (the goodbye) goes only as far as the line takes it at once.
void SendToCaller(CallerLine& line, std::string_view bytes);

}  // namespace wmbls
