/*
 * Picks the directory that holds the per-node sockets, checks who owns it and who may enter it,
 * and turns node numbers into socket paths and back. Failures come back as text for the sysop, and
 * an empty string means the directory passed. The listing goes by file names alone and opens no
 * socket.
 */
#include "platform/runtime_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/serial_device.h"

namespace wmbls {
namespace {

std::string OctalMode(mode_t mode) {
  char text[8];
  // The mask leaves at most four octal digits, which fit the buffer with their terminator: a
  // directory open to its group may read "0750".
  snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The node of a socket's name "node<digits>", or nothing.
std::optional<int> NodeOfName(const char* name) {
  if (std::strncmp(name, "node", 4) != 0) return std::nullopt;
  const char* digits = name + 4;
  size_t length = std::strlen(digits);
  // Five digits at most keep the value at 99999 or below, so the sum cannot overflow an int. A
  // bare "node" names no socket.
  if (length == 0 || length > 5) return std::nullopt;
  int node = 0;
  for (const char* c = digits; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return std::nullopt;
    node = node * 10 + (*c - '0');
  }
  return node;
}

}  // namespace

std::string MonitorDirectory() {
  if (std::optional<std::string> own = SystemEnv("WMBLS_RUNTIME_DIR"); own && !own->empty())
    return *own;
  if (std::optional<std::string> xdg = SystemEnv("XDG_RUNTIME_DIR"); xdg && !xdg->empty())
    return *xdg + "/wmbls";
  return "/tmp/wmbls-" + std::to_string(geteuid());
}

std::string CheckMonitorDirectory(const std::string& directory, bool create, bool rootMayUseAny) {
  // A directory that is already there is no error here; the checks below judge it like any other.
  if (create && mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
    return "cannot make the monitor directory " + directory + ": " + std::strerror(errno);
  // lstat looks at the entry itself, so a symbolic link fails the directory test even when it
  // points to a good directory.
  struct stat found {};
  if (lstat(directory.c_str(), &found) != 0) {
    if (errno == EACCES)
      return "cannot reach the monitor directory " + directory +
             ": permission denied (the visits of another user cannot be watched)";
    return "no monitor directory " + directory + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(found.st_mode)) return "the monitor directory " + directory + " is not a directory";
  if (found.st_uid != geteuid() && !(rootMayUseAny && geteuid() == 0))
    return "the monitor directory " + directory + " belongs to user " +
           std::to_string(found.st_uid) + ", not to user " + std::to_string(geteuid());
  // One bit for group or others is enough to refuse: 0750 & 077 leaves 050, while 0700 leaves 0.
  if ((found.st_mode & 077) != 0)
    return "the monitor directory " + directory + " has mode " + OctalMode(found.st_mode) +
           ": group and others must have no access (chmod 700 it)";
  return {};
}

bool MonitorDirectoryMissing(const std::string& directory) {
  struct stat found {};
  return lstat(directory.c_str(), &found) != 0 && errno == ENOENT;
}

std::string NodeSocketPath(const std::string& directory, int node) {
  return directory + "/node" + std::to_string(node);
}

std::vector<int> NodeSockets(const std::string& directory) {
  std::vector<int> nodes;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return nodes;
  while (dirent* entry = readdir(dir))
    if (std::optional<int> node = NodeOfName(entry->d_name)) nodes.push_back(*node);
  closedir(dir);
  // readdir gives entries in no set order, so the ascending order comes from this sort.
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

}  // namespace wmbls
