/*
 * Runs a program in a forked child, feeds its terminal line and gathers what it leaves. RunProgram
 * builds the environment and arguments before the fork, then loops over both output pipes and the
 * optional line, where Answer types replies to prompts as they arrive. The loop ends once the
 * child is reaped and both pipes are at their end; a child silent for too long is killed. The
 * injector's log is read last, when the child can add nothing more.
 */
#include "tests/faulted_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/platform/pty_pair.h"

extern char** environ;

namespace wmbls {
namespace {

using Clock = std::chrono::steady_clock;

bool Starts(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The environment of the child: ours without earlier fault settings, and
// the injector's when there is one.
std::vector<std::string> ChildEnvironment(const ProgramRun& run, const std::string& log,
                                          const std::string& line, const std::string& monitor) {
  std::vector<std::string> env;
  // AddressSanitizer otherwise refuses to start when a preloaded library comes before its runtime.
  // Inherited options are joined on with colons, giving for instance
  // "verify_asan_link_order=0:detect_leaks=0".
  std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    // The first prefix has no "=", so it also covers WMBLS_FAULT_AT, WMBLS_FAULT_LOG and the
    // others.
    if (Starts(entry, "WMBLS_FAULT") || Starts(entry, "LD_PRELOAD=") ||
        Starts(entry, "WMBLS_COM1=") || Starts(entry, "WMBLS_RUNTIME_DIR="))
      continue;
    if (Starts(entry, "ASAN_OPTIONS=")) {
      asan += ":" + entry.substr(std::strlen("ASAN_OPTIONS="));
      continue;
    }
    env.push_back(entry);
  }
  env.push_back(asan);
  // A monitor socket directory of its own: runs go side by side on node 0.
  env.push_back("WMBLS_RUNTIME_DIR=" + monitor);
  if (!line.empty()) env.push_back("WMBLS_COM1=" + line);
  if (!run.injector.empty()) {
    env.push_back("LD_PRELOAD=" + run.injector);
    env.push_back("WMBLS_FAULT_LOG=" + log);
    // With an injector but no kind, the log is still named while no fault is asked for.
    if (!run.fault.kind.empty()) {
      env.push_back("WMBLS_FAULT=" + run.fault.kind);
      env.push_back("WMBLS_FAULT_AT=" + std::to_string(run.fault.at));
      if (run.fault.partial) env.push_back("WMBLS_FAULT_PARTIAL=1");
      if (run.fault.sticky) env.push_back("WMBLS_FAULT_STICKY=1");
    }
  }
  return env;
}

// Reads what is there on `fd` into `text`; false at its end.
bool Drain(int fd, std::string& text) {
  char buffer[8192];
  // A single read, which would block on an idle descriptor, so callers poll first. An error counts
  // as the end too.
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) text.append(buffer, static_cast<size_t>(n));
  return n > 0;
}

// Types the replies to the triggers that arrived since `scanned`.
void Answer(const LineScript& script, const std::string& line, size_t& scanned, size_t& command,
            int master) {
  for (;;) {
    size_t best = std::string::npos;
    const std::pair<std::string, std::string>* found = nullptr;
    for (const auto& answer : script.answers) {
      size_t at = line.find(answer.first, scanned);
      // The earliest trigger wins, and on a tie the one listed first. npos is the largest size_t,
      // so a trigger not found never passes this test.
      if (at < best) {
        best = at;
        found = &answer;
      }
    }
    if (found == nullptr) return;
    // Moves only past a trigger that was found, so one split between two reads still matches when
    // its rest arrives.
    scanned = best + found->first.size();
    std::string reply = found->second;
    if (reply == "\x01") {
      // With commands {"b", "e"}, the first two such replies type "b" and "e", the third and later
      // ones "*".
      reply = command < script.commands.size() ? script.commands[command] : "*";
      ++command;
    }
    if (write(master, reply.data(), reply.size()) < 0) return;
  }
}

}  // namespace

RunResult RunProgram(const ProgramRun& run) {
  RunResult result;
  char logName[] = "/tmp/wmbls-faults-XXXXXX";
  int logFd = mkstemp(logName);
  if (logFd < 0) std::abort();
  close(logFd);
  char monitorName[] = "/tmp/wmbls-monitor-XXXXXX";
  if (mkdtemp(monitorName) == nullptr) std::abort();
  PtyPair pty;
  std::vector<std::string> env =
      ChildEnvironment(run, logName, run.withLine ? pty.slavePath() : std::string(), monitorName);
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  // These pointers lead into the strings of env, which must stay unchanged until the exec.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = run.args;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int outPipe[2], errPipe[2];
  // Close-on-exec keeps children of parallel runs from holding these write ends, which would delay
  // the end of file here. The dup2 copies in the child lose the flag.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) std::abort();
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  // Only async-signal-safe calls between fork and exec: the tests run
  // several of these at once from threads.
  pid_t pid = fork();
  if (pid == 0) {
    dup2(null, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // Comes before the exec, so a relative args[0] is looked up from run.directory.
    if (chdir(run.directory.c_str()) != 0) _exit(120);
    execve(argv[0], argv.data(), envp.data());
    _exit(121);
  }
  close(null);
  close(outPipe[1]);
  close(errPipe[1]);
  if (pid < 0) std::abort();

  int master = run.withLine ? pty.master() : -1;
  // A slave side held open here too, so that the master never reads as
  // hung up before the program opens the line or after it closes it.
  int slave = run.withLine ? open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  size_t scanned = 0, command = 0;
  bool outOpen = true, errOpen = true, lineOpen = master >= 0;
  auto lastOutput = Clock::now();
  bool ended = false;
  while (!ended || outOpen || errOpen) {
    pollfd fds[3] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {master, POLLIN, 0}};
    // poll skips negative descriptors and leaves their revents at 0.
    fds[0].fd = outOpen ? outPipe[0] : -1;
    fds[1].fd = errOpen ? errPipe[0] : -1;
    fds[2].fd = lineOpen ? master : -1;
    // The short timeout lets the checks below run even when the child is silent.
    int ready = poll(fds, 3, 20);
    if (ready > 0) {
      if (fds[0].revents != 0 && !Drain(outPipe[0], result.out)) outOpen = false;
      if (fds[1].revents != 0 && !Drain(errPipe[0], result.errors)) errOpen = false;
      if (fds[2].revents != 0) {
        size_t before = result.line.size();
        if (!Drain(master, result.line)) lineOpen = false;
        if (result.line.size() > before) {
          lastOutput = Clock::now();
          Answer(run.script, result.line, scanned, command, master);
        }
      }
      if (fds[0].revents != 0 || fds[1].revents != 0) lastOutput = Clock::now();
    }
    if (!ended) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        result.status = status;
      } else if (std::chrono::duration<double>(Clock::now() - lastOutput).count() >
                 run.quietSeconds) {
        // If the child exits just before the kill, its own status is kept: hung is then true and
        // killed false.
        result.hung = true;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ended = true;
        result.status = status;
      }
    }
  }
  if (lineOpen) {
    // The rest of what the program sent before it ended.
    pollfd p{master, POLLIN, 0};
    // The slave still open here keeps the master from hanging up, so the loop stops when nothing
    // is waiting.
    while (poll(&p, 1, 0) > 0 && Drain(master, result.line)) {
    }
  }
  close(outPipe[0]);
  close(errPipe[0]);
  if (slave >= 0) close(slave);
  // Also true for a run killed above as hung; look at hung to tell the two apart.
  result.killed = WIFSIGNALED(result.status) && WTERMSIG(result.status) == SIGKILL;

  std::ifstream log(logName);
  for (std::string entry; std::getline(log, entry);) {
    if (entry.find(" FAULT ") != std::string::npos) {
      // With several such entries, faultedCall keeps the last.
      result.faulted = true;
      result.faultedCall = entry;
    }
    result.calls.push_back(entry);
  }
  unlink(logName);
  std::error_code ignored;
  std::filesystem::remove_all(monitorName, ignored);
  return result;
}

}  // namespace wmbls
