// The process's surroundings.
#pragma once

#include <string>

#include "platform/signals.h"

namespace wmbls {

// The current directory, where the host game starts the module.
std::string CurrentDirectory();

// One line, with its line end, on standard error: the reports a program
// leaves for a sysop once its terminal is restored.
void WriteErrorLine(const std::string& line);
// One line, with its line end, on standard output.
void WriteOutputLine(const std::string& line);
// `text` as it is on standard output (for a caller there who cannot be
// served).
void WriteOutput(const std::string& text);

}  // namespace wmbls
