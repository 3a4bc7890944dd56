// Putting the terminal and the line back however the program ends.
#pragma once

namespace wmbls {

// Runs `step` when the program ends: at exit, on std::terminate and on a
// fatal signal (which then goes on to kill the program). The step must be
// async-signal-safe and must do nothing once it has run; steps run in the
// reverse order of their adding. At most eight steps.
void AddRestoreStep(void (*step)());

}  // namespace wmbls
