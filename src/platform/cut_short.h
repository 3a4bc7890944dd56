// The ways a visit is cut short from outside it: the caller's line lost, a
// stop signal, a wait for a lock broken off by either. None of them is an
// error of the module or of its files, so none is a std::exception: a
// catch of errors (FileError, ModuleError, std::exception) lets them pass,
// and only the top of the visit, which ends it as on a lost line, catches
// them, by this base.
#pragma once

#include <string>
#include <utility>

namespace wmbls {

class CutShort {
 public:
  virtual ~CutShort() = default;
};

// Raised when a wait for a lock is broken off because a stop signal came or
// the caller's line was lost: the visit is ending, and the step is not an
// error of the files. Why() says which lock and why, for a test or a log.
class LockWaitBrokenOff : public CutShort {
 public:
  explicit LockWaitBrokenOff(std::string why) : why_(std::move(why)) {}
  const std::string& Why() const { return why_; }

 private:
  std::string why_;
};

}  // namespace wmbls
