// Where the visits offer their screens to the sysop's monitor: one socket
// per node in a directory that only the user running the module can enter.
#pragma once

#include <string>
#include <vector>

namespace wmbls {

// $WMBLS_RUNTIME_DIR when set, else $XDG_RUNTIME_DIR/wmbls, else
// /tmp/wmbls-<uid>. The visits and the monitor find it by this one rule.
std::string MonitorDirectory();

// Empty when `directory` is fit for the sockets: a directory (not a link)
// owned by the effective user, with no access for group or others. With
// `create` a missing directory is made, mode 0700 (its parent must exist).
// Otherwise the text that tells the sysop what is wrong. With
// `rootMayUseAny`, root may use a directory of any owner (to watch the
// visits of another user).
std::string CheckMonitorDirectory(const std::string& directory, bool create,
                                  bool rootMayUseAny = false);

// True when nothing is at `directory` (no visit has made it yet).
bool MonitorDirectoryMissing(const std::string& directory);

// Several boards (host game directories) may run visits as one user, each
// with its own nodes: a board is named by its host directory in canonical
// form, and its sockets by a short id made from that.

// `path` as an absolute path without links, "." or ".."; empty (with errno
// set) when it does not name a directory.
std::string CanonicalDirectory(const std::string& path);

// Twelve hexadecimal digits, the same for the same canonical directory.
std::string BoardId(const std::string& canonicalDirectory);

// The socket of one node of a board in `directory`: "node<n>-<board id>".
std::string NodeSocketPath(const std::string& directory, int node, const std::string& boardId);

struct NodeSocket {
  int node = 0;
  std::string boardId;
  std::string path;
};

// The node sockets in `directory`, by node and then board id.
std::vector<NodeSocket> NodeSockets(const std::string& directory);

}  // namespace wmbls
