// Whether the host game knows a BBS user, looked up before a node is taken
// as the module looks it up at its start: the user's line in NAMELIST.DAT
// of the data directory that record 6 of QUORVEX.CFG names.
#pragma once

#include <string>

namespace wmbls {

class Disk;

struct NameListAnswer {
  enum class Kind {
    kKnown,
    kUnknown,   // not in the name list, or the name list cannot be read
    kNoConfig,  // QUORVEX.CFG cannot be read
  } kind = Kind::kKnown;
  std::string report;  // for the sysop, naming the user and the file
};

// Looks `user` up on `disk`, whose current directory is the host's.
NameListAnswer LookUpCaller(Disk& disk, const std::string& user);

}  // namespace wmbls
