/*
 * Settles where the monitor's sockets live, checks that the directory is private to its user, and
 * names and lists the sockets in it. A socket's name joins a node number to a board id, which is a
 * hash of the board directory's path. The path should go through CanonicalDirectory before
 * BoardId, or two spellings of one directory get different ids. NodeSocketPath writes the names
 * that NodeSockets reads back.
 */
#include "platform/runtime_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/serial_device.h"

namespace wmbls {
namespace {

std::string OctalMode(mode_t mode) {
  char text[8];
  // The mask leaves at most four octal digits, so the text fits; 0750 is shown as "0750".
  snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Twelve hex digits are 48 bits, the width BoardId folds its hash to; the name parser demands
// exactly this length.
constexpr size_t kBoardIdLength = 12;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The node and board of a socket's name "node<digits>-<board id>", or
// nothing.
std::optional<NodeSocket> SocketOfName(const std::string& name) {
  if (name.compare(0, 4, "node") != 0) return std::nullopt;
  size_t dash = name.find('-', 4);
  if (dash == std::string::npos) return std::nullopt;
  std::string digits = name.substr(4, dash - 4);
  std::string board = name.substr(dash + 1);
  // Five digits at most keep the node within an int. In "node3-0123456789ab" the dash is at 5, so
  // the digits are "3" and the board is the twelve characters after it.
  if (digits.empty() || digits.size() > 5 || board.size() != kBoardIdLength) return std::nullopt;
  NodeSocket socket;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    socket.node = socket.node * 10 + (c - '0');
  }
  for (char c : board)
    if (!IsHexDigit(c)) return std::nullopt;
  socket.boardId = board;
  return socket;
}

}  // namespace

std::string MonitorDirectory() {
  // A variable that is set but empty counts as not set, and the next choice is tried.
  if (std::optional<std::string> own = SystemEnv("WMBLS_RUNTIME_DIR"); own && !own->empty())
    return *own;
  if (std::optional<std::string> xdg = SystemEnv("XDG_RUNTIME_DIR"); xdg && !xdg->empty())
    return *xdg + "/wmbls";
  // The user's number in the name keeps users who share /tmp apart.
  return "/tmp/wmbls-" + std::to_string(geteuid());
}

std::string CheckMonitorDirectory(const std::string& directory, bool create, bool rootMayUseAny) {
  // A directory already there is no failure here; the checks below decide whether it will do.
  if (create && mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
    return "cannot make the monitor directory " + directory + ": " + std::strerror(errno);
  struct stat found {};
  // lstat does not follow a link, so a link in the directory's place is refused even when it leads
  // to a good directory.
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
  // 077 covers each group and other bit: 0700 passes, while 0710 leaves 010 and is refused.
  if ((found.st_mode & 077) != 0)
    return "the monitor directory " + directory + " has mode " + OctalMode(found.st_mode) +
           ": group and others must have no access (chmod 700 it)";
  return {};
}

bool MonitorDirectoryMissing(const std::string& directory) {
  struct stat found {};
  // Only ENOENT counts as missing; a directory that cannot be reached for lack of permission does
  // not.
  return lstat(directory.c_str(), &found) != 0 && errno == ENOENT;
}

std::string CanonicalDirectory(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string canonical = real;
  free(real);
  struct stat found {};
  if (stat(canonical.c_str(), &found) != 0) return {};
  if (!S_ISDIR(found.st_mode)) {
    // Callers can read errno after an empty answer, but stat succeeded here and set no reason, so
    // one is given.
    errno = ENOTDIR;
    return {};
  }
  return canonical;
}

// FNV-1a over the directory's bytes, folded to 48 bits.
std::string BoardId(const std::string& canonicalDirectory) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : canonicalDirectory) {
    // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
    // change the id.
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001b3ULL;
  }
  // The top 16 bits are mixed into the lowest 16 before the mask drops them, so they still count
  // in the id.
  hash ^= hash >> 48;
  char text[kBoardIdLength + 1];
  snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(hash & 0xFFFFFFFFFFFFULL));
  return text;
}

std::string NodeSocketPath(const std::string& directory, int node, const std::string& boardId) {
  return directory + "/node" + std::to_string(node) + "-" + boardId;
}

// Goes by names alone: a listed entry need not be a socket or have a listener. A directory that
// cannot be opened gives an empty list.
std::vector<NodeSocket> NodeSockets(const std::string& directory) {
  std::vector<NodeSocket> sockets;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return sockets;
  while (dirent* entry = readdir(dir))
    if (std::optional<NodeSocket> socket = SocketOfName(entry->d_name)) {
      socket->path = directory + "/" + entry->d_name;
      sockets.push_back(*socket);
    }
  closedir(dir);
  // readdir promises no order; sorting by node, then board id, keeps the list steady between
  // calls.
  std::sort(sockets.begin(), sockets.end(), [](const NodeSocket& a, const NodeSocket& b) {
    return a.node != b.node ? a.node < b.node : a.boardId < b.boardId;
  });
  return sockets;
}

}  // namespace wmbls
