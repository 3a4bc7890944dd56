// The sysop's monitor: who is on, and watching a node's visit on a
// terminal of the sysop's, with its status line and the sysop's chat.
//   wmbls-monitor            who is on
//   wmbls-monitor <node>     watch the node; Ctrl-] leaves it
// --board <host directory> picks one board where several run visits.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "monitor/attach.h"
#include "monitor/last_callers.h"
#include "monitor/who_is_on.h"
#include "platform/process.h"
#include "platform/runtime_dir.h"
#include "platform/signals.h"

namespace {

constexpr char kUsage[] =
    "usage: wmbls-monitor            who is on, one line per running visit\n"
    "       wmbls-monitor <node>     watch the node's visit (Ctrl-] leaves it)\n"
    "       wmbls-monitor --last [N] the last N callers (10) from the call log\n"
    "       --board <host directory> only that board's visits or callers (and its nodes\n"
    "                                busy on other hosts, even with no visit here)\n"
    "       --log <file>             with --last: the log to read (- for standard input;\n"
    "                                as often as needed), else /var/log/wmbls/*.log{,.1}\n"
    "       wmbls-monitor --help | --version\n"
    "The visits' sockets are looked for in $WMBLS_RUNTIME_DIR when it is set (the packaged\n"
    "units set /run/wmbls), else in $XDG_RUNTIME_DIR/wmbls, else in /tmp/wmbls-<uid>:\n"
    "run the monitor as the visits' user, with their WMBLS_RUNTIME_DIR.";

bool ParseNode(const std::string& text, int& node) {
  if (text.empty() || text.size() > 5) return false;
  node = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    node = node * 10 + (c - '0');
  }
  return true;
}

// Takes "--board <dir>" or "--board=<dir>" out of the arguments; false
// when it lacks its directory.
bool TakeBoard(int& argc, char** argv, std::string& board) {
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    int taken = 0;
    if (argument == "--board") {
      if (i + 1 >= argc) return false;
      board = argv[i + 1];
      taken = 2;
    } else if (argument.rfind("--board=", 0) == 0) {
      board = argument.substr(8);
      taken = 1;
    } else {
      continue;
    }
    if (board.empty()) return false;
    for (int j = i; j + taken <= argc; ++j) argv[j] = argv[j + taken];
    argc -= taken;
    return true;
  }
  return true;
}

// Takes "--last [N]" and each "--log <file>" out of the arguments; false
// when they are given wrongly.
bool TakeLast(int& argc, char** argv, bool& last, size_t& count, std::vector<std::string>& logs) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--last") {
      last = true;
      int number = 0;
      if (i + 1 < argc && ParseNode(argv[i + 1], number)) {
        if (number == 0) return false;
        count = static_cast<size_t>(number);
        ++i;
      }
    } else if (argument == "--log") {
      if (i + 1 >= argc || std::string(argv[i + 1]).empty()) return false;
      logs.emplace_back(argv[++i]);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return logs.empty() || last;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace wmbls;
  std::string boardGiven;
  bool last = false;
  size_t count = 10;
  std::vector<std::string> logs;
  if (!TakeBoard(argc, argv, boardGiven) || !TakeLast(argc, argv, last, count, logs) ||
      (last && argc > 1)) {
    WriteErrorLine(kUsage);
    return 2;
  }
  if (argc > 2) {
    WriteErrorLine(kUsage);
    return 2;
  }
  std::string argument = argc == 2 ? argv[1] : "";
  if (argument == "--help" || argument == "-h") {
    WriteOutputLine(kUsage);
    return 0;
  }
  if (argument == "--version") {
    WriteOutputLine("wmbls-monitor " WMBLS_VERSION);
    return 0;
  }
  int node = 0;
  if (argc == 2 && !ParseNode(argument, node)) {
    WriteErrorLine(kUsage);
    return 2;
  }
  // The board by its canonical host directory, as the visits name it.
  std::string board;
  if (!boardGiven.empty()) {
    board = CanonicalDirectory(boardGiven);
    if (board.empty()) {
      WriteErrorLine("wmbls-monitor: no host directory " + boardGiven + ": " +
                     std::strerror(errno) + ".");
      return 1;
    }
  }
  if (last) return ShowLastCallers(logs, count, board);
  InstallStopSignals();
  std::string directory = MonitorDirectory();
  std::string problem = CheckMonitorDirectory(directory, false, true);
  if (argc == 1) {
    // No visit here: a board asked for may still have nodes busy on other
    // hosts.
    bool missing = MonitorDirectoryMissing(directory);
    if (missing && board.empty()) {
      WriteOutputLine("No visits are running in " + directory + ".");
      return 0;
    }
    if (!missing && !problem.empty()) {
      WriteErrorLine("wmbls-monitor: " + problem + ".");
      return 1;
    }
    return ShowWhoIsOn(directory, board);
  }
  if (!problem.empty()) {
    WriteErrorLine("wmbls-monitor: " + problem + ".");
    return 1;
  }
  return AttachToNode(directory, node, board);
}
