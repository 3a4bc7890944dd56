// What the visit tells the sysop's monitors about itself.
#pragma once

#include "platform/visit_status.h"

namespace wmbls {

struct CallerLine;

// The node, the caller's names, where the caller is (before the title
// "starting", then "title", "outside", "counter", "buying", and "chat"
// while the sysop chats), the time left and how long the current wait for
// a key has lasted.
VisitStatus StatusOf(const CallerLine& line);

// Hands StatusOf(line.line) to the console.
void PublishStatus(CallerLine& line);

}  // namespace wmbls
