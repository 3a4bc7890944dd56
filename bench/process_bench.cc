// The module as the host game runs it: a whole process for a local visit
// on the sysop's terminal that leaves at once (a key at the title, "*"
// outside the shop), against the cost of starting any program at all.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "testing/host/host_fixture.h"

namespace wmbls {
namespace {

struct Finished {
  int status = -1;
  std::string output;  // what the program wrote on its terminal
};

// Runs `program` with `tail` in `directory` on a fresh pseudo-terminal in
// raw mode, with `keys` typed ahead, and reads its terminal until it ends.
Finished RunOnTerminal(const std::string& program, const std::string& tail,
                       const std::string& directory, const std::string& keys) {
  termios raw{};
  cfmakeraw(&raw);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, &raw, &size);
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(120);
    if (tail.empty()) {
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    } else {
      execl(program.c_str(), program.c_str(), "N0", tail.c_str(), static_cast<char*>(nullptr));
    }
    _exit(121);
  }
  Finished done;
  if (pid < 0) return done;
  if (!keys.empty() && write(master, keys.data(), keys.size()) < 0) done.output = "(keys lost)";
  char buffer[16384];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      done.output.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the program and its terminal are gone
    }
  }
  close(master);
  waitpid(pid, &done.status, 0);
  return done;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool EndedWell(const Finished& run) {
  return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
}

void BM_ProcessTrue(benchmark::State& state) {
  HostFixture host;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Finished run = RunOnTerminal("/bin/true", "", host.hostDir, "");
    state.SetIterationTime(Seconds(start));
    if (!EndedWell(run)) state.SkipWithError("/bin/true did not end well");
  }
}

void BM_ProcessLocalVisit(benchmark::State& state) {
  HostFixture host;
  host.WriteModem("Bob Jones", 0, 1);
  std::string binary = std::string(WMBLS_BINARY_DIR) + "/wmbls";
  for (auto _ : state) {
    // Every visit starts with the same minutes left.
    host.WriteTimeLeft("25\r\n0\r\n");
    auto start = std::chrono::steady_clock::now();
    Finished run = RunOnTerminal(binary, "#" + host.moduleDir, host.hostDir, "x*");
    state.SetIterationTime(Seconds(start));
    // The screen is drawn only when the module waits, and the keys were
    // there before the title: the shop's prompt is what the sysop sees.
    if (!EndedWell(run) || run.output.find("Your Command?") == std::string::npos) {
      state.SkipWithError("the visit did not reach the shop and leave");
      break;
    }
  }
}

}  // namespace

BENCHMARK(BM_ProcessTrue)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessLocalVisit)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace wmbls
