// The module's processes as make load starts them: the load's own host,
// the node's files readied for the next caller, the program started on a
// line of pipes or on a tcp: port of ours.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>

#include "load/options.h"
#include "load/placement.h"

namespace wmbls {

// The load's own host, laid out by the demo host's generator in the new
// directory --world names, or in a new one under TMPDIR.
std::filesystem::path LayOutLoadHost(const LoadOptions& options);

// As the host game does before a visit: the node's files name the caller,
// and a new day clears the caller's gift-a-day mark. `world` is the
// load's host as the node's host sees it.
void ReadyPatient(const std::filesystem::path& world, int node, int patient);

// A listening port on the loopback for the node: its descriptor and port.
std::pair<int, int> OpenNodeListener(int node);

// A connection a killed visit made before we took it is not the next one's.
void DropStaleConnections(int listener);

struct ModuleLine {
  int toModule = -1, fromModule = -1;  // both -1 on a tcp: line
};

// The module started on the node, its errors appended to its log; on a
// stdio line `line` gets our ends of its pipes (non-blocking reads). On the
// host `host`, when there is one.
pid_t StartModule(const std::filesystem::path& world, int node,
                  const std::map<std::string, std::string>& env, bool tcp, ModuleLine& line,
                  const HostNamespaces* host);

}  // namespace wmbls
