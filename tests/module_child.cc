/*
 * Forks a program with its standard error on a pipe and, on request, its input and output on a new
 * pseudo-terminal, then polls it to its end. Start keeps the pipe's read end in errors_, which
 * Ended drains between its looks at waitpid. Wherever the child is reaped pid_ goes back to -1, so
 * that a later Signal or Kill cannot reach a process that has since been given the same id.
 */
#include "tests/module_child.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace wmbls {

bool EndedWell(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

int ModuleChild::Start(std::vector<std::string> argv, const std::string& hostDir,
                       const std::function<void()>& prepare, bool onPty) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  std::string runtimeDir = hostDir + "monitor";
  int errorPipe[2];
  if (pipe(errorPipe) != 0) std::abort();
  int master = -1;
  if (onPty) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master, nullptr, nullptr, &size);
  } else {
    pid_ = fork();
  }
  if (pid_ == 0) {
    // The signals as a program started from a login shell has them, however
    // the tests were started (a shell's background job ignores SIGINT and
    // SIGQUIT, nohup SIGHUP): the tests send them.
    for (int number = 1; number < NSIG; ++number)
      if (number != SIGKILL && number != SIGSTOP) std::signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // forkpty has put the terminal on descriptor 2 as well, so standard error is moved to the pipe
    // after the fork.
    dup2(errorPipe[1], 2);
    close(errorPipe[0]);
    close(errorPipe[1]);
    if (chdir(hostDir.c_str()) != 0) _exit(120);
    setenv("WMBLS_RUNTIME_DIR", runtimeDir.c_str(), 1);
    prepare();
    execv(args[0], args.data());
    _exit(121);
  }
  // While the parent held this write end too, the pipe would never report its end, even with the
  // child gone.
  close(errorPipe[1]);
  errors_.fd = errorPipe[0];
  EXPECT_GT(pid_, 0) << "fork";
  return master;
}

int ModuleChild::Ended(double seconds, const std::function<void(int ms)>& pump) {
  auto start = SteadyClock::now();
  while (SecondsSince(start) < seconds) {
    pump(10);
    errors_.Pump(0);
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      for (int i = 0; i < 5; ++i) {
        pump(10);
        errors_.Pump(0);
      }
      return status;
    }
  }
  return -1;
}

ModuleChild::~ModuleChild() {
  Kill();
  if (errors_.fd >= 0) close(errors_.fd);
}

void ModuleChild::Signal(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

void ModuleChild::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace wmbls
