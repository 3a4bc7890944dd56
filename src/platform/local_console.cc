// Which console the sysop has, when the caller's line may be on the
// process's own standard input and output.
#include <sys/stat.h>
#include <unistd.h>

#include "codec/line_setting.h"
#include "platform/console.h"
#include "platform/serial_device.h"

namespace wmbls {
namespace {

bool SameFile(int a, int b) {
  struct stat first {};
  struct stat second {};
  if (fstat(a, &first) != 0 || fstat(b, &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether any of WMBLS_COM1 to WMBLS_COM4 puts a line on `fd`'s file.
bool LineIsOn(int fd) {
  for (int com = 1; com <= 4; ++com) {
    std::optional<std::string> value = SystemEnv("WMBLS_COM" + std::to_string(com));
    if (!value || value->empty()) continue;
    LineSetting setting = ParseLineSetting("", *value);
    if (setting.kind == LineSetting::Kind::kStdio &&
        (SameFile(fd, STDIN_FILENO) || SameFile(fd, STDOUT_FILENO)))
      return true;
    if (setting.kind == LineSetting::Kind::kDescriptor && SameFile(fd, setting.fd)) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<Console> MakeLocalConsole() {
  if (!LineIsOn(STDIN_FILENO) && !LineIsOn(STDOUT_FILENO))
    if (std::unique_ptr<Console> console = MakeTerminalConsole()) return console;
  return MakeHeadlessConsole();
}

bool StandardErrorIsTheLine() { return LineIsOn(STDERR_FILENO); }

}  // namespace wmbls
