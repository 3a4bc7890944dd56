// Nodes placed on hosts of their own, as a board's nodes run on several
// machines that share the host game's directory: a range of nodes runs in
// the namespaces of a process of that host (its network, UTS, mount and
// PID namespaces), its node files are written through that host's mount,
// and its monitor sockets go to a runtime directory of that host's own.
// Nodes no range names run here.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace wmbls {

struct NodeHost {
  int first = 0, last = 0;  // the nodes, both included
  pid_t pid = 0;            // a process in the host's namespaces
  std::string runtimeDir;   // the host's own, not on the shared directory
};

// "<first>-<last>:<pid>:<runtime directory>". Throws std::runtime_error
// naming what is wrong.
NodeHost ParseNodeHost(const std::string& text);

// Throws when a range reaches past `nodes` or two ranges share a node.
void CheckNodeHosts(const std::vector<NodeHost>& hosts, int nodes);

// A host's namespaces, held open while the load runs.
class HostNamespaces {
 public:
  explicit HostNamespaces(const NodeHost& host);
  ~HostNamespaces();
  HostNamespaces(const HostNamespaces&) = delete;
  HostNamespaces& operator=(const HostNamespaces&) = delete;

  const NodeHost& host() const { return host_; }
  // An absolute path as the host sees it, through its mount namespace.
  std::filesystem::path Seen(const std::filesystem::path& path) const;
  // fork(2), the child in the host's PID namespace and, once it returns
  // there, in its network, UTS and mount namespaces (or ended with status
  // 127 and a line on its standard error when it cannot join them).
  pid_t Fork() const;

 private:
  NodeHost host_;
  int pid_ = -1, net_ = -1, uts_ = -1, mount_ = -1, ownPid_ = -1;
};

}  // namespace wmbls
