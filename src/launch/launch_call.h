// The launcher's side of the call log: the call as the launcher knows it
// (the board, the BBS user, the caller's address, and the node once one is
// taken), its two lines when the launcher ends the call itself, and the
// settings that have the module write them when it takes the call over.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "codec/call_log.h"
#include "platform/call_log.h"

namespace wmbls {

class LaunchCall {
 public:
  // The call of the caller on standard input to the board in `hostDir`, as
  // the BBS user `user` (empty when not known); its lines go to `logPath`
  // (where the launcher's --log sends the reports) or, when that is empty,
  // to standard error.
  LaunchCall(const std::string& logPath, const std::string& hostDir, const std::string& user);

  void TakeNode(int node) { call_.node = node; }
  void NameUser(const std::string& user) { call_.user = user; }

  // The call ended by the launcher: turned away, or not started (`cause`).
  void End(CallEnding ending, const std::string& cause = "");

  // What the module is handed so that it writes the call's lines itself.
  std::map<std::string, std::string> ModuleSettings() const;

 private:
  std::string destination_;  // "-" for standard error, else an absolute path
  std::unique_ptr<CallLog> log_;
  CallLine call_;
};

}  // namespace wmbls
