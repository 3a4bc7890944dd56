// The scripted caller of make load: it reads what the module shows on its
// line and answers as a caller would, buying, talking and listing as its
// plan says, as fast as the prompts come, and notes in the journal what it
// bought. What the load does to the visit (a kill, a hang-up) it asks of
// the visit's keeper at the moments its fate names.
#pragma once

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "load/call.h"
#include "load/figures.h"
#include "load/ledger.h"
#include "load/options.h"

namespace wmbls {

// What the caller asks of whoever keeps the visit's process.
class VisitKeeper {
 public:
  virtual ~VisitKeeper() = default;
  virtual void Kill(Call& call) = 0;
  // A kill within `window` seconds from now, at a moment drawn at random.
  virtual void KillWithin(Call& call, double window) = 0;
  virtual void HangUp(Call& call) = 0;
  virtual void Problem(const std::string& what) = 0;
};

class ScriptedCaller {
 public:
  ScriptedCaller(const LoadOptions& options, std::mt19937_64& random, LoadJournal& journal,
                 LoadFigures& figures, VisitKeeper& keeper);

  // What the visit will do and what the load will do to it.
  void Plan(Call& call);
  // Bytes the module wrote on the visit's line.
  void Take(Call& call, std::string_view bytes);

 private:
  int FreshRecipient(int buyer);
  void Type(Call& call, char key);
  Purchase* Buying(Call& call);
  void React(Call& call);
  void Command(Call& call);
  void Confirm(Call& call);
  void Pay(Call& call);
  void Answer(Call& call);

  const LoadOptions& options_;
  std::mt19937_64& random_;
  LoadJournal& journal_;
  LoadFigures& figures_;
  VisitKeeper& keeper_;
  std::vector<std::vector<bool>> used_;  // [buyer][recipient]: bought once already
  double saleDelay_ = 0.002;             // seconds from paying to the sale told
};

}  // namespace wmbls
