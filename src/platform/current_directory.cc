/*
 * Asks the system for the working directory; a failed getcwd gives empty text.
 */
#include "platform/current_directory.h"

#include <unistd.h>

#include <climits>

namespace wmbls {

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return {};
  return buffer;
}

}  // namespace wmbls
