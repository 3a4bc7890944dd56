/*
 * Finds the current directory and writes text to the standard streams, handing the writing to
 * WriteAll.
 */
#include "platform/process.h"

#include <unistd.h>

#include <climits>

#include "platform/write_all.h"

namespace wmbls {

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  // When the path cannot be had, "." still serves for relative use.
  if (getcwd(buffer, sizeof buffer) == nullptr) return ".";
  return buffer;
}

void WriteErrorLine(const std::string& line) { WriteAll(STDERR_FILENO, line + "\n"); }

void WriteOutputLine(const std::string& line) { WriteAll(STDOUT_FILENO, line + "\n"); }

void WriteOutput(const std::string& text) { WriteAll(STDOUT_FILENO, text); }

}  // namespace wmbls
