#include "launch/launch_call.h"

#include <filesystem>
#include <system_error>

namespace wmbls {

namespace fs = std::filesystem;

LaunchCall::LaunchCall(const std::string& logPath, const std::string& hostDir,
                       const std::string& user)
    // The module runs in the host directory: a relative log is made whole.
    : destination_(logPath.empty() ? "-" : fs::absolute(logPath).string()),
      log_(MakeCallLog(destination_)) {
  // The board by its canonical host directory, as the visits name it.
  std::error_code error;
  fs::path board = fs::canonical(hostDir, error);
  call_.board = error ? fs::absolute(hostDir).lexically_normal().string() : board.string();
  call_.user = user;
  call_.peer = CallerAddress();
}

void LaunchCall::End(CallEnding ending, const std::string& cause) {
  WriteShortCall(*log_, call_, ending, cause);
}

std::map<std::string, std::string> LaunchCall::ModuleSettings() const {
  return {{kCallLogVariable, destination_}, {kCallPeerVariable, call_.peer}};
}

}  // namespace wmbls
