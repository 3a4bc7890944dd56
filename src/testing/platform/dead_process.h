// A process id that no process has any more, for the names of temporary
// files that a killed process left.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wmbls {

inline pid_t DeadProcess() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

}  // namespace wmbls
