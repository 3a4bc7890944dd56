#include "load/processes.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "gamedata/player_record.h"
#include "launch/node_files.h"
#include "load/load_host.h"
#include "platform/launch.h"

namespace fs = std::filesystem;

namespace wmbls {
namespace {

std::string Error() { return std::strerror(errno); }

void WriteErrors(const std::string& text) {
  if (write(STDERR_FILENO, text.data(), text.size()) < 0) return;
}

}  // namespace

fs::path LayOutLoadHost(const LoadOptions& options) {
  fs::path world;
  if (!options.world.empty()) {
    world = fs::absolute(options.world);
    if (mkdir(world.c_str(), 0700) != 0) Fail("cannot make " + world.string() + ": " + Error());
  } else {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/wmbls-load-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make " + pattern + ": " + Error());
    world = pattern;
  }
  std::string command = "'" + ProgramDirectory() + "/make_demo_host' --load '" + world.string() +
                        "' '" + WMBLS_SOURCE_DIR + "' " + std::to_string(options.nodes) + " " +
                        std::to_string(options.patients) + " >/dev/null";
  if (std::system(command.c_str()) != 0) Fail("make_demo_host --load failed");
  return world;
}

// The mark is cleared in one write of the record at its place, while no
// visit of theirs runs, and not while a sale or a hand-over of theirs waits
// to be finished at their start (that judges by the shop's markers what
// was made).
void ReadyPatient(const fs::path& world, int node, int patient) {
  // As a host game would, the load tries again when its write fails: on a
  // network file system whose client caches names (make cluster with
  // GlusterFS's defaults) a file another host has just replaced may be
  // found stale for a moment. Only the module's own files are judged.
  for (int attempt = 1;; ++attempt) {
    try {
      WriteNodeFiles(world / "host", node, LoadUserName(patient), 1, kMinutesPerVisit);
      break;
    } catch (const std::runtime_error&) {
      if (attempt == 5) throw;
      usleep(20000);
    }
  }
  for (const char* note : {"SALE.", "HANDED."})
    if (fs::exists(world / "module" / (note + std::to_string(patient)))) return;
  std::string path = (world / "data" / "PLAYERS.DAT").string();
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) Fail("cannot open " + path + ": " + Error());
  char record[kPlayerRecordLength];
  off_t at = static_cast<off_t>(patient - 1) * kPlayerRecordLength;
  constexpr size_t kDayMark = 110 + 13;  // the module area's 14th column
  bool read = pread(fd, record, sizeof record, at) == static_cast<ssize_t>(sizeof record);
  bool written = true;
  if (read && record[kDayMark] != ' ') {
    record[kDayMark] = ' ';
    written = pwrite(fd, record, sizeof record, at) == static_cast<ssize_t>(sizeof record);
  }
  close(fd);
  if (!read || !written) Fail("cannot ready the record of " + LoadPatientName(patient));
}

std::pair<int, int> OpenNodeListener(int node) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    Fail("cannot listen for node " + std::to_string(node) + ": " + Error());
  return {fd, ntohs(address.sin_port)};
}

void DropStaleConnections(int listener) {
  for (;;) {
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    close(fd);
  }
}

pid_t StartModule(const fs::path& world, int node, const std::map<std::string, std::string>& env,
                  bool tcp, ModuleLine& line, const HostNamespaces* host) {
  int toModule[2] = {-1, -1}, fromModule[2] = {-1, -1};
  if (!tcp && (pipe2(toModule, O_CLOEXEC) != 0 || pipe2(fromModule, O_CLOEXEC) != 0))
    Fail("pipe: " + Error());
  std::string log = (world / "logs" / ("node" + std::to_string(node) + ".log")).string();
  std::string program = ProgramDirectory() + "/wmbls";
  std::string module = (world / "module").string() + "/";
  pid_t pid = host != nullptr ? host->Fork() : fork();
  if (pid < 0) Fail("fork: " + Error());
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    int errors = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    int null = open("/dev/null", O_RDWR);
    dup2(tcp ? null : toModule[0], STDIN_FILENO);
    dup2(tcp ? null : fromModule[1], STDOUT_FILENO);
    dup2(errors, STDERR_FILENO);
    std::string problem = BecomeProgram(program, {"N" + std::to_string(node), "#" + module},
                                        (world / "host").string(), env);
    WriteErrors("wmbls_load: " + problem + "\n");
    _exit(127);
  }
  if (!tcp) {
    close(toModule[0]);
    close(fromModule[1]);
    line.toModule = toModule[1];
    line.fromModule = fromModule[0];
    fcntl(line.fromModule, F_SETFL, O_NONBLOCK);
  }
  return pid;
}

}  // namespace wmbls
