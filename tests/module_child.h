// A program run as a child process in a fixture's host directory, for the
// tests that drive the programs whole: its standard error is collected, and
// it is killed if the test ends before it does.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/output_reader.h"

namespace wmbls {

// A wait status of a normal exit with code 0; -1 (no exit seen) is not.
bool EndedWell(int status);

class ModuleChild {
 public:
  ModuleChild() = default;
  ~ModuleChild();
  ModuleChild(const ModuleChild&) = delete;
  ModuleChild& operator=(const ModuleChild&) = delete;

  // Starts `argv` (argv[0] the program's path) in `hostDir`, which ends in
  // a slash, with WMBLS_RUNTIME_DIR at its own monitor/ so that tests that
  // run at the same time on node 0 do not meet there. `prepare` runs in the
  // child just before the exec. With `onPty` the child's standard input and
  // output are a new 25x80 pseudo-terminal, whose master side is returned
  // to the caller to own; otherwise -1.
  int Start(std::vector<std::string> argv, const std::string& hostDir,
            const std::function<void()>& prepare, bool onPty);

  // The wait status once the child has ended, or -1 after `seconds`. Each
  // round `pump` is given 10 ms to read the test's own descriptors; a few
  // more rounds after the exit collect what was still on the way.
  int Ended(double seconds, const std::function<void(int ms)>& pump);

  // The child's process id while it runs, or -1.
  pid_t pid() const { return pid_; }
  // Sends `signal` to the child while it runs.
  void Signal(int signal) const;
  // Kills the child and waits for it, if it still runs.
  void Kill();

  // Reads what standard error has ready, without waiting.
  void PumpErrors() { errors_.Pump(0); }
  const std::string& errors() const { return errors_.text; }

 private:
  pid_t pid_ = -1;
  OutputReader errors_;
};

}  // namespace wmbls
