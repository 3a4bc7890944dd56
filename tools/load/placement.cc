/*
 * Places nodes on other hosts, each given by a process whose namespaces stand for it.
 * ParseNodeHost and CheckNodeHosts vet the ranges, HostNamespaces holds the namespaces open from
 * its construction on, and its Fork starts a child inside them while the load itself stays where
 * it is.
 */
#include "load/placement.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "codec/whole_number.h"
#include "launch/node_files.h"

namespace fs = std::filesystem;

namespace wmbls {
namespace {

int Whole(const std::string& text, const std::string& what) {
  std::optional<int> value = WholeNumber(text);
  if (!value || *value < 1) Fail(what + " is not a number: " + text);
  return *value;
}

// The open descriptor keeps the namespace in being even if the process ends; O_CLOEXEC keeps it
// out of programs a child executes.
int OpenNamespace(pid_t pid, const char* which) {
  std::string path = "/proc/" + std::to_string(pid) + "/ns/" + which;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open " + path + ": " + std::strerror(errno));
  return fd;
}

}  // namespace

NodeHost ParseNodeHost(const std::string& text) {
  // "1-10:4321:/run/a" gives nodes 1 to 10, process 4321 and /run/a. Only the first dash and the
  // first two colons count, so the directory may contain either character.
  size_t dash = text.find('-'), colon = text.find(':'), second = text.find(':', colon + 1);
  if (dash == std::string::npos || colon == std::string::npos || second == std::string::npos ||
      dash > colon)
    Fail("--host takes <first>-<last>:<pid>:<runtime directory>, not " + text);
  NodeHost host;
  host.first = Whole(text.substr(0, dash), "--host's first node");
  host.last = Whole(text.substr(dash + 1, colon - dash - 1), "--host's last node");
  host.pid = Whole(text.substr(colon + 1, second - colon - 1), "--host's process");
  host.runtimeDir = text.substr(second + 1);
  if (host.last < host.first) Fail("--host's last node is before its first: " + text);
  if (host.runtimeDir.empty() || host.runtimeDir[0] != '/')
    Fail("--host's runtime directory is not an absolute path: " + text);
  return host;
}

void CheckNodeHosts(const std::vector<NodeHost>& hosts, int nodes) {
  for (size_t i = 0; i < hosts.size(); ++i) {
    if (hosts[i].last > nodes)
      Fail("--host places node " + std::to_string(hosts[i].last) + " of " + std::to_string(nodes));
    // Two ranges with both ends included overlap when each starts no later than the other ends:
    // 1-10 and 10-20 share node 10, 1-10 and 11-20 share none.
    for (size_t j = 0; j < i; ++j)
      if (hosts[i].first <= hosts[j].last && hosts[j].first <= hosts[i].last)
        Fail("two --host ranges share nodes");
  }
}

HostNamespaces::HostNamespaces(const NodeHost& host) : host_(host) {
  pid_ = OpenNamespace(host.pid, "pid_for_children");
  net_ = OpenNamespace(host.pid, "net");
  uts_ = OpenNamespace(host.pid, "uts");
  mount_ = OpenNamespace(host.pid, "mnt");
  // Kept so that Fork can undo its change of PID namespace.
  ownPid_ = open("/proc/self/ns/pid", O_RDONLY | O_CLOEXEC);
  if (ownPid_ < 0) Fail(std::string("cannot open /proc/self/ns/pid: ") + std::strerror(errno));
}

HostNamespaces::~HostNamespaces() {
  for (int fd : {pid_, net_, uts_, mount_, ownPid_})
    if (fd >= 0) close(fd);
}

// The path as that process sees it, reached from here: /tmp/a for process 4321 is
// /proc/4321/root/tmp/a. The leading slash is dropped because joining an absolute path would
// replace the left side.
fs::path HostNamespaces::Seen(const fs::path& path) const {
  return fs::path("/proc/" + std::to_string(host_.pid) + "/root") / path.relative_path();
}

pid_t HostNamespaces::Fork() const {
  // The PID namespace is the children's: this process's own is set back
  // at once.
  if (setns(pid_, CLONE_NEWPID) != 0)
    Fail(std::string("cannot enter the host's PID namespace: ") + std::strerror(errno));
  pid_t pid = fork();
  // Saved because the setns below may overwrite errno before a failed fork is reported.
  int forkError = errno;
  // True for the parent and for a failed fork alike, so the namespace is set back before either
  // outcome is dealt with.
  if (pid != 0) {
    if (setns(ownPid_, CLONE_NEWPID) != 0)
      Fail(std::string("cannot return to the load's PID namespace: ") + std::strerror(errno));
    if (pid < 0) Fail(std::string("fork: ") + std::strerror(forkError));
    return pid;
  }
  // Only the child gets here, so joining these three leaves the load's own network, host name and
  // mounts alone.
  for (auto [fd, kind] : {std::pair{net_, CLONE_NEWNET}, std::pair{uts_, CLONE_NEWUTS},
                          std::pair{mount_, CLONE_NEWNS}}) {
    if (setns(fd, kind) != 0) {
      std::string problem = std::string("wmbls_load: cannot join the host's namespaces: ") +
                            std::strerror(errno) + "\n";
      // The child ends with _exit instead of Fail: an exception would unwind through its copy of
      // the load's stack and run the parent's cleanup a second time.
      if (write(STDERR_FILENO, problem.data(), problem.size()) < 0) _exit(127);
      _exit(127);
    }
  }
  return 0;
}

}  // namespace wmbls
