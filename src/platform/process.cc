/*
 * Finds the current directory and writes text to standard output and standard error directly
 * through write, without stdio buffering.
 */
#include "platform/process.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

namespace wmbls {

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return ".";
  return buffer;
}

namespace {

void WriteText(int fd, const std::string& text) {
  size_t done = 0;
  // write may take only part of the text, so the loop goes on from `done` until everything is out.
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to report to
    done += static_cast<size_t>(n);
  }
}

}  // namespace

void WriteErrorLine(const std::string& line) { WriteText(STDERR_FILENO, line + "\n"); }

void WriteOutputLine(const std::string& line) { WriteText(STDOUT_FILENO, line + "\n"); }

void WriteOutput(const std::string& text) { WriteText(STDOUT_FILENO, text); }

}  // namespace wmbls
