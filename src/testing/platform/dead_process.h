// A process id that no process has any more, for the names of temporary
// files that a killed process left, and those names.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/temporary_file.h"

namespace wmbls {

inline pid_t DeadProcess() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// The name of a temporary of `fileName` that process `pid` of this host
// wrote.
inline std::string TemporaryOfProcess(const std::string& fileName, pid_t pid) {
  TemporaryOwner owner = ThisTemporaryOwner();
  owner.pid = pid;
  return TemporaryName(fileName, owner, 0x5eed1e55u);
}

}  // namespace wmbls
