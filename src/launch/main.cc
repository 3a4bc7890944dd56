// Hands one caller, connected on standard input and output, to the module
// on a free node of a host game: the front for telnet callers (started by
// systemd socket activation, inetd or socat for each connection) and for
// SSH callers (an OpenSSH ForceCommand).
//
//   wmbls-launch [--telnet] [--charset utf-8|cp437] [--nodes FIRST-LAST]
//                [--caller NAME | --login FILE [--login-time SECONDS] [--board NAME]]
//                [--minutes N] [--log FILE] [--program PATH] <host dir> <module dir>
//   wmbls-launch --help | --version
//
// With --login the caller first logs in as one of the BBS users of the
// callers file (login.h), before any node is taken; else the caller is the
// BBS user of --caller or of MODEM.CFG. A BBS user the host's name list does
// not know is told so, and no node is taken either.
//
// A node is free when no visit holds its lock file NODE.<n>.LCK in the host
// directory. The launcher takes the lock, writes the node's files as the
// host game would (QUORVEX.<n> copied from QUORVEX.CFG, MODEM.<n> naming the
// caller on COM1, TimeLeft.<n>) and becomes  wmbls N<n> #<module dir>  with
// COM1 on standard input and output (in telnet mode with --telnet, in UTF-8
// with --charset utf-8). The
// lock's descriptor goes with it, so the node stays busy until the visit's
// processes have all ended, however they end.
//
// Exit status: 0 when the call ended in order before the visit (every node
// busy, a BBS user the game does not know, a login refused, given up or
// hung up) and for --help and --version, 1 when the game could not be
// started (the callers file among it), 2 for a command line it does not
// take.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/whole_number.h"
#include "common/host_config.h"
#include "common/item_reader.h"
#include "common/text.h"
#include "launch/known_caller.h"
#include "launch/launch_call.h"
#include "launch/login_call.h"
#include "launch/node_files.h"
#include "platform/disk.h"
#include "platform/launch.h"
#include "platform/process.h"
#include "platform/safe_files.h"
#include "session/node_file_names.h"

#ifndef WMBLS_VERSION
#define WMBLS_VERSION "unknown"
#endif

namespace fs = std::filesystem;

namespace wmbls {
namespace {

constexpr char kUsage[] =
    "usage: wmbls-launch [--telnet] [--charset utf-8|cp437] [--nodes FIRST-LAST]\n"
    "                    [--caller NAME | --login FILE [--login-time SECONDS] [--board NAME]]\n"
    "                    [--minutes N] [--log FILE] [--program PATH] <host dir> <module dir>\n"
    "       wmbls-launch --help | --version";

constexpr char kDefaultBoard[] = "The Wimblestall of Glimmerfold";

// A command line the launcher does not take.
struct Misuse : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] void Misused(const std::string& what) { throw Misuse(what); }

struct Options {
  enum class Action { kLaunch, kHelp, kVersion } action = Action::kLaunch;
  bool telnet = false;
  std::string charset;  // empty: as the environment says
  int firstNode = 1;
  int lastNode = 8;
  std::string caller;
  std::string login;  // the callers file
  int loginSeconds = 60;
  std::string board = kDefaultBoard;
  int minutes = kMinutesPerVisit;
  std::string log;
  std::string program;
  fs::path hostDir;
  std::string moduleDir;
};

int NumberArgument(const std::string& text, const std::string& what) {
  std::optional<int> value = WholeNumber(text);
  if (!value || *value < 0) Misused(what + " must be a number, not \"" + text + "\"");
  return *value;
}

// The longest BBS user name taken: a line of the name list gives it
// whole, with room for the "~" and the game name beside it.
constexpr size_t kLongestCallerName = 80;

// The name goes into the modem file as one item of one line: no line ends
// or other control characters, and no quote to end the quoted form early.
// The module looks it up in the name list, which can hold it only as the
// text before a line's first "~", without blanks at either end.
const std::string& CallerArgument(const std::string& name) {
  if (name.empty()) Misused("--caller needs a name");
  if (name.size() > kLongestCallerName)
    Misused("--caller takes a name of at most " + std::to_string(kLongestCallerName) +
            " characters, as a line of NAMELIST.DAT holds it");
  for (unsigned char c : name)
    if (c < 32 || c == 127 || c == '"')
      Misused("--caller takes a name without quotes or control characters");
  if (name.find('~') != std::string::npos)
    Misused("--caller takes a name without \"~\", which ends the name in NAMELIST.DAT");
  if (name.front() == ' ' || name.back() == ' ')
    Misused("--caller takes a name without blanks at its ends, as NAMELIST.DAT holds it");
  return name;
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  std::vector<std::string> places;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 == args.size()) Misused(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--help" || arg == "--version") {
      options.action = arg == "--help" ? Options::Action::kHelp : Options::Action::kVersion;
      return options;
    }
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
      // Node 0 is the host's local one, whose files the launcher reads.
      if (options.firstNode < 1 || options.lastNode < options.firstNode ||
          options.lastNode > kHighestNode)
        Misused("--nodes takes FIRST-LAST within 1-" + std::to_string(kHighestNode) +
                ": the module reads " + std::to_string(kNodeDigits) +
                " digits of its node number, and node 0 is the local one");
    } else if (arg == "--caller") {
      options.caller = CallerArgument(value());
    } else if (arg == "--login") {
      options.login = value();
      if (options.login.empty()) Misused("--login needs a file");
    } else if (arg == "--login-time") {
      options.loginSeconds = NumberArgument(value(), "--login-time");
      if (options.loginSeconds < 1) Misused("--login-time takes at least 1 second");
    } else if (arg == "--board") {
      options.board = value();
    } else if (arg == "--minutes") {
      options.minutes = NumberArgument(value(), "--minutes");
    } else if (arg == "--log") {
      options.log = value();
    } else if (arg == "--program") {
      options.program = value();
    } else if (arg.rfind("--", 0) == 0) {
      Misused("unknown option " + arg);
    } else {
      places.push_back(arg);
    }
  }
  if (places.size() != 2) Misused("a host directory and a module directory are needed");
  // With a login the caller names the BBS user; a second name would be a
  // guess at which one counts.
  if (!options.login.empty() && !options.caller.empty())
    Misused("--caller and --login cannot both be given: with --login each caller logs in");
  options.hostDir = fs::absolute(places[0]);
  options.moduleDir = fs::absolute(places[1]).string();
  if (options.moduleDir.back() != '/') options.moduleDir += '/';
  if (options.program.empty()) options.program = ProgramDirectory() + "/wmbls";
  return options;
}

// The BBS user the caller plays as: --caller, else the host's own.
std::string CallerName(Disk& host, const Options& options) {
  if (!options.caller.empty()) return options.caller;
  ItemReader modem(host.ReadFile(ModemFileName(0)));
  if (modem.AtEnd()) Fail(ModemFileName(0) + " names no caller");
  return modem.NextText();
}

// The call's BBS user, when it can be known, for a call the launcher ends
// (a caller who logs in is named once logged in).
void NameCaller(const Options& options, LaunchCall& call) {
  if (!options.login.empty()) return;
  try {
    std::unique_ptr<Disk> host = MakeSystemDisk(options.hostDir.string());
    call.NameUser(CallerName(*host, options));
  } catch (const std::exception&) {
    // The call's lines name no user; the caller was turned away all the same.
  }
}

// The node's files, as the host game writes them before a visit, each
// replaced whole; a link another user planted in their place is refused.
void ReadyNode(Disk& host, const Options& options, int node, const std::string& caller) {
  host.Replace(HostConfigName(node), host.ReadFile(HostConfigName(0)));
  host.Replace(ModemFileName(node), ModemFileText(caller, 1));
  host.Replace(TimeLeftFileName(node), TimeLeftText(options.minutes, 0));
}

// Whether the host's name list knows the caller; the caller is told when it
// does not. A QUORVEX.CFG that cannot be read is a game that cannot start.
bool KnownToTheGame(Disk& host, const std::string& caller) {
  NameListAnswer answer = LookUpCaller(host, caller);
  if (answer.kind == NameListAnswer::Kind::kNoConfig) Fail(answer.report);
  if (answer.kind == NameListAnswer::Kind::kKnown) return true;
  WriteErrorLine("wmbls-launch: " + answer.report);
  WriteOutput("\r\nThe game does not know you yet.\r\n");
  return false;
}

// The directories must be there for the visit to read and write in, and
// no other user may write in them; a launcher that cannot take a lock
// there has no busy node to speak of.
void CheckDirectory(const std::string& what, const std::string& path) {
  std::string problem = DirectoryProblem(path);
  if (!problem.empty()) Fail("cannot use the " + what + " " + path + ": " + problem);
}

// The data directory that the host configuration names (record 6), or
// nothing when the configuration cannot be read: copying it then fails
// with its own report.
std::string DataDirectory(Disk& host, const Options& options) {
  try {
    std::string record = ReadConfigRecords(host, HostConfigName(0), 6)[5];
    return record.empty() ? std::string() : ResolvePath(options.hostDir.string(), record);
  } catch (const std::exception&) {
    return {};
  }
}

// One line in the log for the directories whose files other users can
// reach: the players' money, gifts and mail are in them. Not refused, as
// the host game may need them so.
void WarnOfOpenDirectories(const std::vector<std::pair<std::string, std::string>>& directories) {
  std::string open;
  for (const auto& [what, path] : directories) {
    if (path.empty()) continue;
    std::string problem = OpenToOthers(path);
    if (problem.empty()) continue;
    open += open.empty() ? "the " : ", the ";
    open += what;
    open += " ";
    open += problem;
  }
  if (!open.empty())
    WriteErrorLine("wmbls-launch: warning: other users may read the players' files in " + open);
}

int HandOver(const Options& options, LaunchCall& call);

int Launch(const Options& options) {
  if (options.action == Options::Action::kHelp) {
    WriteOutputLine(kUsage);
    return 0;
  }
  if (options.action == Options::Action::kVersion) {
    WriteOutputLine("wmbls-launch " WMBLS_VERSION);
    return 0;
  }
  if (!options.log.empty()) {
    std::string problem = SendErrorsTo(options.log);
    if (!problem.empty()) Fail(problem);
  }
  // The call's lines go where the reports go; the module writes them once
  // it has the call, the launcher when it ends the call itself.
  LaunchCall call(options.log, options.hostDir.string(), options.caller);
  try {
    return HandOver(options, call);
  } catch (const std::exception& error) {
    WriteErrorLine(std::string("wmbls-launch: ") + error.what());
    NameCaller(options, call);
    call.End(CallEnding::kError, error.what());
    WriteOutput(kCannotStart);
    return 1;
  }
}

int HandOver(const Options& options, LaunchCall& call) {
  CheckDirectory("host directory", options.hostDir.string());
  CheckDirectory("module directory", options.moduleDir);
  std::unique_ptr<Disk> host = MakeSystemDisk(options.hostDir.string());
  std::string data = DataDirectory(*host, options);
  if (!data.empty()) CheckDirectory("data directory", data);
  std::string caller;
  if (!options.login.empty()) {
    LoginCallOutcome login =
        LogInCaller({options.login, options.telnet, options.charset, options.board,
                     static_cast<double>(options.loginSeconds)});
    if (!login.user) {
      call.End(login.ending, login.cause);
      return login.status;
    }
    caller = *login.user;
  } else {
    caller = CallerName(*host, options);
  }
  call.NameUser(caller);
  if (!KnownToTheGame(*host, caller)) {
    call.End(CallEnding::kUnknownCaller);
    return 0;
  }
  bool faulty = false;  // a node whose lock could not be opened is not busy
  for (int node = options.firstNode; node <= options.lastNode; ++node) {
    std::string lock = (options.hostDir / ("NODE." + std::to_string(node) + ".LCK")).string();
    std::string problem;
    if (TryLockFile(lock, &problem) < 0) {
      if (!problem.empty()) {
        WriteErrorLine("wmbls-launch: node " + std::to_string(node) + ": " + problem);
        faulty = true;
      }
      continue;
    }
    call.TakeNode(node);
    ReadyNode(*host, options, node, caller);
    WarnOfOpenDirectories({{"host directory", options.hostDir.string()},
                           {"data directory", data},
                           {"module directory", options.moduleDir}});
    std::map<std::string, std::string> env = call.ModuleSettings();
    env["WMBLS_COM1"] = "stdio";
    env["WMBLS_TELNET"] = options.telnet ? "1" : "0";
    if (!options.charset.empty()) env["WMBLS_CHARSET"] = options.charset;
    Fail(BecomeProgram(options.program, {"N" + std::to_string(node), "#" + options.moduleDir},
                       options.hostDir.string(), env));
  }
  if (faulty)
    Fail("no node from " + std::to_string(options.firstNode) + " to " +
         std::to_string(options.lastNode) + " could be taken");
  WriteOutput("\r\nEvery node is busy. Please call again later.\r\n");
  WriteErrorLine("wmbls-launch: every node from " + std::to_string(options.firstNode) + " to " +
                 std::to_string(options.lastNode) + " is busy");
  call.End(CallEnding::kBusy);
  return 0;
}

}  // namespace
}  // namespace wmbls

int main(int argc, char** argv) {
  using namespace wmbls;
  try {
    return Launch(ParseOptions(std::vector<std::string>(argv + 1, argv + argc)));
  } catch (const Misuse& error) {
    WriteErrorLine(std::string("wmbls-launch: ") + error.what());
    WriteErrorLine(kUsage);
    WriteOutput(kCannotStart);
    return 2;
  } catch (const std::exception& error) {
    WriteErrorLine(std::string("wmbls-launch: ") + error.what());
    WriteOutput(kCannotStart);
    return 1;
  }
}
