// Hands one caller, connected on standard input and output, to the module
// on a free node of a host game: the front for telnet callers (started by
// systemd socket activation, inetd or socat for each connection) and for
// SSH callers (an OpenSSH ForceCommand).
//
//   wmbls-launch [--telnet] [--charset utf-8|cp437] [--nodes FIRST-LAST]
//                [--caller NAME] [--minutes N] [--log FILE] [--program PATH]
//                <host dir> <module dir>
//
// A node is free when no visit holds its lock file NODE.<n>.LCK in the host
// directory. The launcher takes the lock, writes the node's files as the
// host game would (QUORVEX.<n> copied from QUORVEX.CFG, MODEM.<n> naming the
// caller on COM1, TimeLeft.<n>) and becomes  wmbls N<n> #<module dir>  with
// COM1 on standard input and output (in telnet mode with --telnet, in UTF-8
// with --charset utf-8). The
// lock's descriptor goes with it, so the node stays busy until the visit's
// processes have all ended, however they end.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/item_reader.h"
#include "common/text.h"
#include "node_files.h"
#include "platform/launch.h"
#include "platform/process.h"
#include "program/host_files.h"

namespace fs = std::filesystem;

namespace wmbls {
namespace {

struct Options {
  bool telnet = false;
  std::string charset;  // empty: as the environment says
  int firstNode = 1;
  int lastNode = 8;
  std::string caller;
  int minutes = kMinutesPerVisit;
  std::string log;
  std::string program;
  fs::path hostDir;
  std::string moduleDir;
};

int NumberArgument(const std::string& text, const std::string& what) {
  size_t used = 0;
  int value = -1;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || value < 0) Fail(what + " must be a number, not \"" + text + "\"");
  return value;
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  std::vector<std::string> places;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 == args.size()) Fail(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--telnet") {
      options.telnet = true;
    } else if (arg == "--charset") {
      options.charset = value();
    } else if (arg == "--nodes") {
      const std::string& range = value();
      size_t dash = range.find('-');
      options.firstNode = NumberArgument(range.substr(0, dash), "the first node");
      options.lastNode = dash == std::string::npos
                             ? options.firstNode
                             : NumberArgument(range.substr(dash + 1), "the last node");
      if (options.firstNode < 1 || options.lastNode < options.firstNode || options.lastNode > 999)
        Fail("--nodes takes FIRST-LAST, from 1 to 999");
    } else if (arg == "--caller") {
      options.caller = value();
    } else if (arg == "--minutes") {
      options.minutes = NumberArgument(value(), "--minutes");
    } else if (arg == "--log") {
      options.log = value();
    } else if (arg == "--program") {
      options.program = value();
    } else if (arg.rfind("--", 0) == 0) {
      Fail("unknown option " + arg);
    } else {
      places.push_back(arg);
    }
  }
  if (places.size() != 2) Fail("a host directory and a module directory are needed");
  options.hostDir = fs::absolute(places[0]);
  options.moduleDir = fs::absolute(places[1]).string();
  if (options.moduleDir.back() != '/') options.moduleDir += '/';
  if (options.program.empty()) options.program = ProgramDirectory() + "/wmbls";
  return options;
}

// The node's files, as the host game writes them before a visit.
void ReadyNode(const Options& options, int node) {
  const fs::path& host = options.hostDir;
  std::string caller = options.caller;
  if (caller.empty()) {
    ItemReader modem(ReadWhole(host / ModemFileName(0)));
    if (modem.AtEnd()) Fail(ModemFileName(0) + " names no caller");
    caller = modem.NextText();
  }
  WriteWhole(host / HostConfigName(node), ReadWhole(host / HostConfigName(0)));
  WriteNodeFiles(host, node, caller, 1, options.minutes);
}

int Launch(const Options& options) {
  if (!options.log.empty()) {
    std::string problem = SendErrorsTo(options.log);
    if (!problem.empty()) Fail(problem);
  }
  for (int node = options.firstNode; node <= options.lastNode; ++node) {
    std::string lock = (options.hostDir / ("NODE." + std::to_string(node) + ".LCK")).string();
    if (TryLockFile(lock) < 0) continue;
    ReadyNode(options, node);
    std::map<std::string, std::string> env = {{"WMBLS_COM1", "stdio"},
                                              {"WMBLS_TELNET", options.telnet ? "1" : "0"}};
    if (!options.charset.empty()) env["WMBLS_CHARSET"] = options.charset;
    Fail(BecomeProgram(options.program, {"N" + std::to_string(node), "#" + options.moduleDir},
                       options.hostDir.string(), env));
  }
  WriteOutput("\r\nEvery node is busy. Please call again later.\r\n");
  std::cerr << "wmbls-launch: every node from " << options.firstNode << " to " << options.lastNode
            << " is busy\n";
  return 0;
}

}  // namespace
}  // namespace wmbls

int main(int argc, char** argv) {
  try {
    return wmbls::Launch(wmbls::ParseOptions(std::vector<std::string>(argv + 1, argv + argc)));
  } catch (const std::exception& error) {
    std::cerr << "wmbls-launch: " << error.what() << "\n";
    wmbls::WriteOutput("\r\nThe game cannot be started just now.\r\n");
    return 1;
  }
}
