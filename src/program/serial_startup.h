// Reading the modem file and opening the caller's line.
#pragma once

namespace wmbls {

struct Visit;

// Reads the nine items of the modem file, opens the port, and ends the
// program when a FOSSIL driver does not answer.
void OpenSerialLink(Visit& visit);

}  // namespace wmbls
