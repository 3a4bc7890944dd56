/*
 * Carries each node's visit from start to end, on the one Call slot in calls_ that the node
 * reuses. StartVisit fills the slot and launches the module, Accept or the pipes give it a line,
 * and ReadOutput feeds what arrives to the caller. Kill, HangUp and CheckStalls only cut a visit
 * short: the slot stays taken until Reap collects the process and Ended judges it, frees the
 * patient and may start the next visit.
 */
#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "load/load.h"
#include "load/processes.h"

namespace wmbls {

// The visits as the load keeps them: each started, its line read and
// answered, its fate carried out and its end told.
int Load::FreePatient() {
  // Draws again until the patient is not busy, so at least one must be free or this does not
  // return.
  for (;;) {
    int patient = Draw(random_, 1, options_.patients);
    if (!busy_[static_cast<size_t>(patient)]) return patient;
  }
}

void Load::StartVisit(int node, bool settling, int patient) {
  Call& call = calls_[static_cast<size_t>(node)];
  int timer = call.timer;
  // Resetting the slot clears the last visit's flags; the timer descriptor is carried over because
  // it belongs to the node, not to the visit.
  call = Call();
  call.node = node;
  call.timer = timer;
  call.settling = settling;
  call.patient = patient != 0 ? patient : FreePatient();
  busy_[static_cast<size_t>(call.patient)] = true;
  lastNode_[static_cast<size_t>(call.patient)] = node;
  // Only this host's entry goes; kills on other hosts stay noted.
  killedOn_[static_cast<size_t>(call.patient)].erase(HostNumber(node));
  caller_.Plan(call);
  const HostNamespaces* host = HostOf(node);
  // This process writes the node's files through the host's mount, while StartModule gets the
  // plain path because its child is already inside that mount namespace.
  ReadyPatient(host != nullptr ? host->Seen(world_) : world_, node, call.patient);
  if (options_.tcp) DropStaleConnections(listeners_[node].first);

  std::map<std::string, std::string> env = {
      {"WMBLS_COM1",
       options_.tcp ? "tcp:127.0.0.1:" + std::to_string(listeners_[node].second) : "stdio"},
      {"WMBLS_RUNTIME_DIR", host != nullptr ? host->host().runtimeDir : (world_ / "run").string()}};
  call.started = call.lastProgress = LoadClock::now();
  ModuleLine line;
  call.pid = StartModule(world_, node, env, options_.tcp, line, host);
  ++figures_.visits;
  if (!options_.tcp) {
    call.toModule = line.toModule;
    call.fromModule = line.fromModule;
    Watch(call.fromModule, kOutput, node);
  }
}

void Load::Accept(Call& call) {
  int fd = accept4(listeners_[call.node].first, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  // A connection that comes after the line was cut is refused here, since CloseLine has cleared
  // `listening`.
  if (!call.running() || call.fromModule >= 0 || !call.listening) {
    close(fd);
    return;
  }
  call.toModule = call.fromModule = fd;
  Watch(fd, kOutput, call.node);
}

void Load::CloseLine(Call& call) const {
  if (call.fromModule >= 0) {
    // Removed explicitly, as a child between fork and exec may still hold a copy that would keep
    // the registration alive after the close.
    epoll_ctl(epoll_, EPOLL_CTL_DEL, call.fromModule, nullptr);
    close(call.fromModule);
  }
  if (call.toModule >= 0 && call.toModule != call.fromModule) close(call.toModule);
  call.toModule = call.fromModule = -1;
  call.listening = false;
}

void Load::Reap() {
  signalfd_siginfo info{};
  // Several ended children may share one signal, so the signals are drained first and wait4 then
  // runs until nobody is left.
  while (read(childrenFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
  }
  for (;;) {
    int status = 0;
    rusage usage{};
    pid_t pid = wait4(-1, &status, WNOHANG, &usage);
    if (pid <= 0) return;
    for (Call& call : calls_)
      if (call.pid == pid) Ended(call, status, usage);
  }
}

void Load::Ended(Call& call, int status, const rusage& usage) {
  CloseLine(call);
  // The next visit on this node uses the same timer, and a kill still pending would hit it.
  itimerspec off{};
  timerfd_settime(call.timer, 0, &off, nullptr);
  call.pid = -1;
  busy_[static_cast<size_t>(call.patient)] = false;
  // Tested before the exit status, because a killed process never exits with 0; a hung-up one
  // still must.
  bool killed = call.fired && IsKill(call.fate);
  lastCut_[static_cast<size_t>(call.patient)] = call.fired;
  if (killed) {
    ++figures_.killed;
    killedOn_[static_cast<size_t>(call.patient)].insert(HostNumber(call.node));
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Problem(Describe(call) + " ended with wait status " + std::to_string(status));
  } else if (!call.fired && !call.left) {
    Problem(Describe(call) + " ended before its caller left");
  } else if (call.fired) {
    ++figures_.hungUp;
  } else if (!call.settling) {
    figures_.cpu.Add(CpuSeconds(usage));
    if (call.pssKiB > 0) figures_.pss.Add(call.pssKiB);
  }
  if (call.settling) {
    NextSettling(call.node);
  } else if (startMore_) {
    StartVisit(call.node, false);
  }
}

void Load::Kill(Call& call) {
  if (!call.running() || call.fired) return;
  call.fired = true;
  kill(call.pid, SIGKILL);
  CloseLine(call);
}

void Load::HangUp(Call& call) {
  if (!call.running() || call.fired) return;
  call.fired = true;
  CloseLine(call);
}

void Load::KillWithin(Call& call, double window) {
  if (call.armed || call.fired) return;
  call.armed = true;
  double delay = std::uniform_real_distribution<double>(0, window)(random_);
  itimerspec when{};
  // A zero time would disarm the timer, hence the added nanosecond: a delay of 1.5 s becomes 1 s
  // and 500000001 ns.
  auto nanoseconds = static_cast<long>(delay * 1e9) + 1;
  when.it_value.tv_sec = nanoseconds / 1000000000;
  when.it_value.tv_nsec = nanoseconds % 1000000000;
  timerfd_settime(call.timer, 0, &when, nullptr);
}

void Load::TimerFired(Call& call) {
  uint64_t expirations = 0;
  // A failed read means no expiry is left to act on.
  if (read(call.timer, &expirations, sizeof expirations) < 0) return;
  Kill(call);
}

// A visit that shows nothing new for 30 seconds is stuck.
void Load::CheckStalls() {
  auto now = LoadClock::now();
  for (Call& call : calls_) {
    if (!call.running() || now - call.lastProgress < std::chrono::seconds(30)) continue;
    Problem(Describe(call) +
            (call.fired ? " did not end after its caller hung up" : " stopped answering"));
    call.fired = true;
    call.fate = Fate::kKillAtKey;  // counted with the kills: it may have left what they leave
    kill(call.pid, SIGKILL);
    CloseLine(call);
    // Gives the process another 30 seconds to be reaped before it is reported again.
    call.lastProgress = now;
  }
}

void Load::ReadOutput(Call& call) {
  // An event of the last visit's line, closed since it was reported.
  if (call.fromModule < 0) return;
  char buffer[8192];
  for (;;) {
    ssize_t n = read(call.fromModule, buffer, sizeof buffer);
    if (n > 0) {
      caller_.Take(call, std::string_view(buffer, static_cast<size_t>(n)));
      if (call.fromModule < 0) return;  // hung up while answering
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    CloseLine(call);  // the module closed its end: the visit is ending
    return;
  }
}

}  // namespace wmbls
