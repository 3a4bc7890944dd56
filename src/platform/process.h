// The process's surroundings.
#pragma once

#include <string>

#include "platform/signals.h"

namespace wmbls {

// The current directory, where the host game starts the module.
std::string CurrentDirectory();

}  // namespace wmbls
