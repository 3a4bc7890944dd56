// Placeholder until the terminal renderer lands: run without a screen.
#include "platform/console.h"

namespace wmbls {

std::unique_ptr<Console> MakeTerminalConsole() { return nullptr; }

}  // namespace wmbls
