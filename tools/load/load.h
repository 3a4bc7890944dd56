// The event loop of make load: one process watching every node's line,
// timer and child at once (epoll), starting a visit on a node as soon as
// the last one there ended, carrying out the kills and hang-ups its
// scripted callers ask for, and after the load the short visits that
// finish what the cut ones left. The loop is load.cc, the keeping of each
// visit visits.cc.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "load/call.h"
#include "load/caller.h"
#include "load/figures.h"
#include "load/ledger.h"
#include "load/options.h"
#include "load/placement.h"

namespace wmbls {

class Load : public VisitKeeper {
 public:
  Load(const LoadOptions& options, const std::filesystem::path& world);

  void Run();
  // The figures and the check of the host's files: the exit status.
  int Report();

  void Kill(Call& call) override;
  void KillWithin(Call& call, double window) override;
  void HangUp(Call& call) override;
  void Problem(const std::string& what) override { problems_.push_back(what); }

 private:
  enum Source : uint32_t { kOutput = 1, kListener = 2, kTimer = 3, kChildren = 4 };

  void Watch(int fd, Source source, int node) const;
  void SetUpEvents();
  int Running() const;
  void Pump(LoadClock::time_point until, bool startMore);
  int FreePatient();
  void StartVisit(int node, bool settling, int patient = 0);
  void Accept(Call& call);
  void CloseLine(Call& call) const;
  void Reap();
  void Ended(Call& call, int status, const rusage& usage);
  void TimerFired(Call& call);
  void CheckStalls();
  void ReadOutput(Call& call);
  void Settle();
  void NextSettling(int node);
  // The host a node runs on (nothing: here), and its number: 0 here, else
  // one more than its range's place in the options.
  const HostNamespaces* HostOf(int node) const;
  int HostNumber(int node) const { return hostOfNode_[static_cast<size_t>(node)]; }

  const LoadOptions& options_;
  std::filesystem::path world_;
  std::mt19937_64 random_;
  LoadJournal journal_;
  LoadFigures figures_;
  ScriptedCaller caller_;
  std::vector<bool> busy_, lastCut_;              // lastCut_: the last visit was killed or hung up
  std::vector<Call> calls_;                       // by node; [0] unused
  std::map<int, std::pair<int, int>> listeners_;  // node: descriptor, port
  std::vector<std::unique_ptr<HostNamespaces>> hosts_;
  std::vector<int> hostOfNode_;  // by node
  std::vector<int> lastNode_;    // by patient: the node of their last visit
  // By patient: the hosts on which a visit of theirs was killed since their
  // last start there (it may have left temporaries only a start there
  // removes).
  std::vector<std::set<int>> killedOn_;
  std::vector<std::vector<int>> settling_;  // by node: the patients still to call there
  int epoll_ = -1, childrenFd_ = -1;
  bool startMore_ = true;
  std::vector<std::string> problems_;
};

}  // namespace wmbls
