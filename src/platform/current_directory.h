// The directory the program was started in.
#pragma once

#include <string>

namespace wmbls {

// The process's current working directory, or "" when it cannot be found
// (relative names then resolve against "." as before).
std::string CurrentDirectory();

}  // namespace wmbls
