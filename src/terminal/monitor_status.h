// What the visit tells the sysop's monitors about itself.
#pragma once

#include "platform/visit_status.h"

namespace wmbls {

struct Session;

// The node, the caller's names, where the caller is (before the title
// "starting", then "title", "outside", "counter", "buying", and "chat"
// while the sysop chats), the time left and how long the current wait for
// a key has lasted.
VisitStatus StatusOf(const Session& visit);

// Hands StatusOf(visit) to the console.
void PublishStatus(Session& visit);

}  // namespace wmbls
