// One run of a real program (build/wmbls or build/setup) with the fault
// injector of tools/faults/ preloaded: its files, its caller's line on a
// pseudo-terminal answered by a script of prompts, and what it left.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace wmbls {

// The fault of a run: none, or the Nth counted call of the injector.
struct Fault {
  std::string kind;  // "kill", "enospc" or "eio"; empty: no fault
  long at = 0;
  bool partial = false;  // a faulted write writes half its bytes first
  bool sticky = false;   // every write, flush and close after it fails too
};

// Answers on the caller's line: each time `trigger` arrives, `reply` is
// typed. A reply of "\x01" types the next of `commands` instead ("*" when
// none is left).
struct LineScript {
  std::vector<std::pair<std::string, std::string>> answers;
  std::vector<std::string> commands;
};

struct ProgramRun {
  std::vector<std::string> args;  // args[0] is the program
  std::string directory;          // where it starts
  std::string injector;           // the preloaded library; empty: none
  Fault fault;
  bool withLine = false;  // WMBLS_COM1 names a pseudo-terminal
  LineScript script;
  double quietSeconds = 8;  // no output this long and still running: hung
};

struct RunResult {
  int status = -1;  // the wait status
  bool hung = false;
  bool killed = false;  // ended by SIGKILL (the injector's kill)
  std::string line;     // what the caller received
  std::string out, errors;
  // The injector's log: one line per counted call.
  std::vector<std::string> calls;
  bool faulted = false;     // the fault was reached
  std::string faultedCall;  // its log line
};

RunResult RunProgram(const ProgramRun& run);

}  // namespace wmbls
