// make load: many callers at once, each a scripted caller on the module's
// own line (its standard input and output through pipes, or a tcp: line to
// a port of ours, as a BBS opens one for a visit), buying, talking and
// listing as fast as the prompts come, with visits killed (SIGKILL) and
// hung up at random. Afterwards every patient whose last visit was killed
// or hung up calls once more, briefly, so that the sales and hand-overs the
// module finishes at a start are finished; then the host's files are checked against what the
// callers did (ledger.h), and the caller's side figures are printed: key to echo, gifts and visits
// per second, CPU and memory (PSS) per visit.
//
//   wmbls_load [--nodes N] [--seconds S] [--line stdio|tcp] [--patients P]
//              [--kills PERCENT] [--hangups PERCENT] [--seed N] [--keep]
//              [--expect-every-kind] [--world DIR]
//              [--host FIRST-LAST:PID:RUNTIME_DIR]...
//
// The host is laid out by make_demo_host --load in the new directory DIR,
// or in a new one under TMPDIR, removed at the end unless --keep (or a
// failure) keeps it. Each --host runs nodes FIRST to LAST on another host:
// in the namespaces of process PID, their files written through its mount,
// their sockets in RUNTIME_DIR (placement.h); the host's directory is then
// one all hosts see at the same path. Before the load the costs of the
// module's file calls there are measured (file_costs.h). Exit
// status 0 when conservation holds and every visit ended as its caller
// meant; 1 otherwise.
//
// The parts: options.h (the command line), load.h (the event loop and the
// processes' keeper), processes.h (starting the module on a node),
// caller.h (the scripted caller), figures.h (the samples and the report),
// placement.h (nodes on other hosts), file_costs.h (the file calls' cost).
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "load/load.h"
#include "load/options.h"
#include "load/processes.h"

namespace fs = std::filesystem;

namespace wmbls {
namespace {

int Main(const std::vector<std::string>& args) {
  LoadOptions options = ParseLoadOptions(args);
  if (options.seed == 0)
    options.seed = static_cast<uint64_t>(LoadClock::now().time_since_epoch().count() % 2147483647);
  // The module's line settings come from the load alone.
  std::vector<std::string> inherited;
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (std::strncmp(*variable, "WMBLS_", 6) == 0)
      inherited.emplace_back(*variable, std::strcspn(*variable, "="));
  for (const std::string& name : inherited) unsetenv(name.c_str());
  signal(SIGPIPE, SIG_IGN);

  fs::path world = LayOutLoadHost(options);
  int status = 1;
  {
    Load load(options, world);
    load.Run();
    status = load.Report();
  }
  if (status == 0 && !options.keep) fs::remove_all(world);
  return status;
}

}  // namespace
}  // namespace wmbls

int main(int argc, char** argv) {
  try {
    return wmbls::Main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "wmbls_load: " << error.what() << "\n";
    return 1;
  }
}
