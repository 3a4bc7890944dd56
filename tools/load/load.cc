/*
 * Drives the visits of every node from one epoll loop. The constructor sizes the tables, records
 * the players' starting state and registers the descriptors; Run then starts a visit on each node,
 * pumps events until the time is up, lets the running visits end and settles the cut ones. Report
 * reads the figures and journal this leaves, so it belongs after Run. Nodes and patients count
 * from 1, hence the extra entry in each table.
 */
#include "load/load.h"

#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "launch/node_files.h"
#include "load/file_costs.h"
#include "load/processes.h"

namespace fs = std::filesystem;

namespace wmbls {
namespace {

std::string Error() { return std::strerror(errno); }

// Packs both values into the 64 bits epoll hands back: the source in the high half, the node in
// the low half. A timer (3) on node 5 becomes 0x300000005, which Pump takes apart again.
uint64_t Key(uint32_t source, int node) {
  return (uint64_t{source} << 32) | static_cast<uint32_t>(node);
}

}  // namespace

Load::Load(const LoadOptions& options, const fs::path& world)
    : options_(options),
      world_(world),
      random_(options.seed),
      caller_(options, random_, journal_, figures_, *this) {
  journal_.patients = options.patients;
  // Must be read before the first visit changes the file, as the check measures money and
  // popularity from this copy.
  journal_.playersBefore = ReadWhole(world / "data" / "PLAYERS.DAT");
  busy_.assign(static_cast<size_t>(options.patients) + 1, false);
  lastCut_.assign(static_cast<size_t>(options.patients) + 1, false);
  calls_.resize(static_cast<size_t>(options.nodes) + 1);
  lastNode_.assign(static_cast<size_t>(options.patients) + 1, 0);
  killedOn_.resize(static_cast<size_t>(options.patients) + 1);
  settling_.resize(static_cast<size_t>(options.nodes) + 1);
  hostOfNode_.assign(static_cast<size_t>(options.nodes) + 1, 0);
  for (const NodeHost& host : options.hosts) {
    // The size after this push is the host's number, so nodes of the first host get 1 and 0 is
    // left to mean here. HostOf takes the 1 off again.
    hosts_.push_back(std::make_unique<HostNamespaces>(host));
    for (int node = host.first; node <= host.last; ++node)
      hostOfNode_[static_cast<size_t>(node)] = static_cast<int>(hosts_.size());
    fs::create_directories(host.runtimeDir);
    fs::permissions(host.runtimeDir, fs::perms::owner_all);
  }
  fs::create_directories(world / "logs");
  fs::create_directories(world / "run");
  fs::permissions(world / "run", fs::perms::owner_all);
  SetUpEvents();
  // Measured while no visit is running, so the load's own file traffic does not enter these
  // figures.
  figures_.fileCosts = DescribeFileCosts(MeasureFileCosts(world / "host", 40));
}

void Load::Run() {
  std::cout << "The load starts: " << options_.nodes << " nodes for " << options_.seconds << " s"
            << std::endl;
  auto start = LoadClock::now();
  // The seconds are a double, so they are cast to the clock's own unit before being added to a
  // time point.
  auto deadline = start + std::chrono::duration_cast<LoadClock::duration>(
                              std::chrono::duration<double>(options_.seconds));
  for (int node = 1; node <= options_.nodes; ++node) StartVisit(node, false);
  while (LoadClock::now() < deadline) Pump(deadline, true);
  figures_.loadSeconds = Seconds(LoadClock::now() - start);
  // Copied now because sales made while the last visits finish still raise figures_.sales.
  figures_.salesInLoad = figures_.sales;
  // The visits under way finish their round.
  auto drain = LoadClock::now() + std::chrono::seconds(60);
  while (Running() > 0 && LoadClock::now() < drain) Pump(drain, false);
  for (Call& call : calls_)
    if (call.running()) Problem(Describe(call) + " had not ended a minute after the load");
  while (Running() > 0) Pump(LoadClock::now() + std::chrono::seconds(5), false);
  // The whole time less the load's part: 63.5 s in all after a load of 60.2 s gives 3.3 s.
  figures_.drainSeconds = Seconds(LoadClock::now() - start) - figures_.loadSeconds;
  // No call is running any more, so each node's line is free for a settling visit.
  Settle();
}

int Load::Report() { return ReportLoad(options_, world_, figures_, journal_, problems_); }

void Load::Watch(int fd, Source source, int node) const {
  epoll_event event{};
  // Level-triggered: a descriptor that is not emptied is reported again by the next Pump, so a
  // handler need not take everything at once.
  event.events = EPOLLIN;
  event.data.u64 = Key(source, node);
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) Fail("epoll: " + Error());
}

void Load::SetUpEvents() {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  sigset_t children;
  sigemptyset(&children);
  sigaddset(&children, SIGCHLD);
  // SIGCHLD has to be blocked for signalfd to receive it, and before the first child starts, or an
  // early exit would go unnoticed.
  sigprocmask(SIG_BLOCK, &children, nullptr);
  childrenFd_ = signalfd(-1, &children, SFD_NONBLOCK | SFD_CLOEXEC);
  if (epoll_ < 0 || childrenFd_ < 0) Fail("cannot watch the visits: " + Error());
  Watch(childrenFd_, kChildren, 0);
  for (int node = 1; node <= options_.nodes; ++node) {
    Call& call = calls_[static_cast<size_t>(node)];
    call.node = node;
    call.timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (call.timer < 0) Fail("timerfd: " + Error());
    Watch(call.timer, kTimer, node);
    if (options_.tcp) {
      // A port of our own for each node, as the BBS opens one for a visit.
      listeners_[node] = OpenNodeListener(node);
      Watch(listeners_[node].first, kListener, node);
    }
  }
}

int Load::Running() const {
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [](const Call& call) { return call.running(); }));
}

// Makes one wait and handles at most 64 events; others stay ready for the next call. Callers loop,
// testing their own condition between calls.
void Load::Pump(LoadClock::time_point until, bool startMore) {
  startMore_ = startMore;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - LoadClock::now());
  // With 250 ms left it waits 250, with 5 s left 1000, and with the time past 0. The cap of a
  // second lets CheckStalls run even when no line has anything to say.
  int timeout = static_cast<int>(std::clamp<int64_t>(left.count(), 0, 1000));
  epoll_event events[64];
  int ready = epoll_wait(epoll_, events, 64, timeout);
  // An interrupted wait is no failure: ready is -1, the loop below is skipped and the caller tries
  // again.
  if (ready < 0 && errno != EINTR) Fail("epoll_wait: " + Error());
  for (int i = 0; i < ready; ++i) {
    auto source = static_cast<Source>(events[i].data.u64 >> 32);
    auto node = static_cast<int>(events[i].data.u64 & 0xffffffffu);
    // Child events carry node 0, so they pick the unused entry calls_[0], which Reap is not given.
    Call& call = calls_[static_cast<size_t>(node)];
    switch (source) {
      case kOutput:
        ReadOutput(call);
        break;
      case kListener:
        Accept(call);
        break;
      case kTimer:
        TimerFired(call);
        break;
      case kChildren:
        Reap();
        break;
    }
  }
  CheckStalls();
}

// Each patient whose last visit was killed or hung up calls again, on the
// node of that visit, and leaves at once: what a start of the module
// finishes is finished before the check, that node's time-left file
// included. A patient with a visit killed on another host since their last
// start there calls on that host as well, since only a start there removes
// what that visit left.
void Load::Settle() {
  auto queue = [this](int node, int patient) {
    settling_[static_cast<size_t>(node)].push_back(patient);
    ++figures_.settled;
  };
  for (int patient = 1; patient <= options_.patients; ++patient) {
    // A copy, so that the erase below leaves killedOn_ as it is. For a patient last cut on node 3
    // of host 1 and killed on hosts 1 and 2, node 3 serves host 1 and only host 2 remains for the
    // loop.
    std::set<int> hosts = killedOn_[static_cast<size_t>(patient)];
    if (lastCut_[static_cast<size_t>(patient)]) {
      int node = lastNode_[static_cast<size_t>(patient)];
      queue(node, patient);
      hosts.erase(HostNumber(node));
    }
    for (int host : hosts) {
      // Finds the host's node with the shortest queue, to spread the calls; 0 means none found
      // yet, and a tie goes to the lower node.
      int least = 0;
      for (int node = 1; node <= options_.nodes; ++node)
        if (HostNumber(node) == host &&
            (least == 0 || settling_[static_cast<size_t>(node)].size() <
                               settling_[static_cast<size_t>(least)].size()))
          least = node;
      queue(least, patient);
    }
  }
  for (int node = 1; node <= options_.nodes; ++node) NextSettling(node);
  auto limit = LoadClock::now() + std::chrono::seconds(60);
  while (Running() > 0 && LoadClock::now() < limit) Pump(limit, false);
  for (Call& call : calls_)
    if (call.running()) {
      Problem(Describe(call) + ": a short visit after the load did not end");
      // Without the kill, the wait that follows could go on for ever, as it has no time limit.
      kill(call.pid, SIGKILL);
    }
  while (Running() > 0) Pump(LoadClock::now() + std::chrono::seconds(5), false);
}

void Load::NextSettling(int node) {
  std::vector<int>& waiting = settling_[static_cast<size_t>(node)];
  if (waiting.empty()) return;
  int patient = waiting.back();
  // Taken off the queue before the visit starts, so that the next call for this node finds the
  // next patient.
  waiting.pop_back();
  StartVisit(node, true, patient);
}

const HostNamespaces* Load::HostOf(int node) const {
  int host = HostNumber(node);
  return host == 0 ? nullptr : hosts_[static_cast<size_t>(host - 1)].get();
}

}  // namespace wmbls
