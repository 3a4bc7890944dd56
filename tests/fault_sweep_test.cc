// The crash and fault sweep on the real programs: build/wmbls and
// build/setup run with the fault injector preloaded, which kills the
// process before its Nth file call or makes that call fail (ENOSPC, EIO),
// for N = 1, 2, ... until the run makes fewer calls. After each run the
// files are checked as the next visit reads them, and then a normal run
// must go as usual.
//
// The quick form (the kill at every call of the visit) runs with the other
// tests; WMBLS_FULL_SWEEP=1 (what `make faults` sets) runs every kind for
// the visit and for setup's install and remove, and prints the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include "common/text.h"
#include "gamedata/delivery_scan.h"
#include "gamedata/player_file.h"
#include "testing/host/host_fixture.h"
#include "tests/faulted_process.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

const std::string kInjector = WMBLS_FAULTS_LIBRARY;
const std::string kWmbls = std::string(WMBLS_BINARY_DIR) + "/wmbls";
const std::string kSetup = std::string(WMBLS_BINARY_DIR) + "/setup";

bool FullSweep() {
  const char* full = std::getenv("WMBLS_FULL_SWEEP");
  return full != nullptr && std::string(full) == "1";
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Names of files left by an unfinished replacement under `root`.
std::vector<std::string> Temporaries(const std::string& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().filename().string();
    if (Contains(name, ".tmp-")) found.push_back(name);
  }
  return found;
}

// What one faulted run and the normal run after it found; each problem is
// a line naming the run and what was wrong.
struct RunReport {
  Fault fault;
  bool reached = false;          // the run got to its Nth call
  bool completed = false;        // it ended by itself, as normal
  bool reportedFailure = false;  // it told of the failure (standard error)
  bool salePending = false;      // delivered, and paid at the next start
  bool shownAgain = false;       // a delivery shown by the run and again by the next

  bool temporaryLeft = false;  // by the faulted run, before the next one
  std::string call;            // the faulted call
  std::map<std::string, std::vector<std::string>> problems;  // by check
};

void NoteTemporaries(const std::vector<std::string>& names, const std::string& when,
                     RunReport& report) {
  std::vector<std::string>& found = report.problems["no temporary left"];
  for (const std::string& name : names) {
    std::string what = when;
    what += " left ";
    what += name;
    found.push_back(what);
  }
}

// ---------------------------------------------------------------------------
// The visit: Bobby buys Alice a rose, talks to Glitch, who hands him the
// card Dana left, the brick Carl left and Alice's invitation (he accepts
// the card and the invitation), answers the survey, and leaves.

constexpr int kPrice = 300;  // a gift at Bobby's level 3
const std::string kSold = "Glitch is only too happy to sell you the item";
const std::string kCardHandedOver = "Glitch gives you a romantic card";
const std::string kDanasCard =
    "4\r\nDana\r\n1\r\n1\r\n`3Glitch gives you a romantic card, a gift from Dana`3.\r\n";
const std::string kBobbysDeliveries =
    kDanasCard + "3\r\nCarl\r\n2\r\n1\r\n`2Glitch throws a brick at you, from Carl`2.\r\n" +
    "2\r\nAlice\r\n3\r\nG\r\n`3Alice`3 invites you to a night of FUN in her room.\r\n";

// What handing each of Bobby's deliveries over gives: the first line of the
// mail or news it writes, in the file it writes to.
struct Given {
  std::string sender, file, line;
};
const std::vector<Given> kGiven = {
    {"4", "data/MAIL.4", "`0Bobby`0 was very happy to get the card you sent."},
    {"3", "data/MAIL.3", "`#Glitch hit Bobby`# in the head with the brick you bought."},
    {"2", "data/MAIL.2", "`3You awoke in the night to find Bobby`3 sliding into bed with"},
    {"2", "data/NEWS.TXT", "`@!!! `!Bobby`3 got laid by `!Alice`3 today."}};
const std::string kExperienceBefore = "500", kExperienceAfter = "950";  // 3 x 150 for the night

void LayOutVisitHost(HostFixture& host) {
  host.WritePlayers({MakePlayer("Bobby", "M", 3), MakePlayer("Alice", "F", 5),
                     MakePlayer("Carl", "M", 7), MakePlayer("Dana", "F", 4)});
  host.WriteNameList({"Bob Jones~Bobby", "Alice Smith~Alice", "Carl Kent~Carl", "Dana Ross~Dana"});
  host.Write(host.moduleDir + "GLITCH.DAT",
             "1\r\nWhat colour is a red rose?\r\nRed\r\nBlue\r\nPlaid\r\n");
  host.Write(host.moduleDir + "FLIRT.1", kBobbysDeliveries);
}

ProgramRun VisitRunOf(const HostFixture& host, const Fault& fault, bool injector) {
  ProgramRun run;
  run.args = {kWmbls, "N0", "#" + host.moduleDir};
  run.directory = host.hostDir;
  run.injector = injector ? kInjector : "";
  run.fault = fault;
  run.withLine = true;
  run.script.answers = {{"PresS AnY KeY", "k"},
                        // The prompts outside, at the counter, in the gift menu.
                        {"SE\x1b[1;36;40m*", "\x01"},
                        {"BELTG\x1b[1;36;40mR", "\x01"},
                        {"1234\x1b[1;36;40m0", "2"},
                        // The name field drawn and the line's cursor shown.
                        {std::string(16, '\b') + "\xDE\b", "ali\r"},
                        {"(Y/N)", "Y"},
                        {"Will you pay that? (Y/n)", "Y"},
                        {"Happily accept the gift", "1"},
                        {"'s room right now", "1"},
                        {"----->", "1"}};
  run.script.commands = {"E", "B", "T", "R", "*"};
  return run;
}

// The lines a normal visit leaves in each mail box, to tell whole lines.
struct VisitReference {
  std::string playersBefore;
  std::set<std::string> mailLines;
  size_t calls = 0;
};

int BobbysDeliveries(const HostFixture& host) {
  std::string path = host.moduleDir + "FLIRT.2";
  if (!host.Exists(path)) return 0;
  int count = 0;
  for (const Delivery& d : ScanDeliveries(host.Read(path)).deliveries) count += d.sender == 1;
  return count;
}

// The senders of the deliveries still waiting for Bobby.
std::set<int> WaitingFrom(const HostFixture& host) {
  std::string path = host.moduleDir + "FLIRT.1";
  std::set<int> senders;
  if (!host.Exists(path)) return senders;
  for (const Delivery& d : ScanDeliveries(host.Read(path)).deliveries) senders.insert(d.sender);
  return senders;
}

size_t TimesIn(const HostFixture& host, const std::string& file, const std::string& line) {
  std::string path = host.RootDir() + file;
  if (!host.Exists(path)) return 0;
  std::vector<std::string> lines = Lines(host.Read(path));
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// Each of Bobby's deliveries given at most once, and, with `settled` (after
// a normal visit), exactly once; one not given is still waiting for him or
// being handed over.
void CheckGiven(const HostFixture& host, const std::string& when, bool settled, RunReport& report) {
  std::set<int> waiting = WaitingFrom(host);
  bool handing = host.Exists(host.moduleDir + "HANDED.1");
  for (const Given& given : kGiven) {
    size_t times = TimesIn(host, given.file, given.line);
    if (times > 1)
      report.problems["given once"].push_back(when + ": " + given.line + " " +
                                              std::to_string(times) + " times");
    bool waits = waiting.count(std::stoi(given.sender)) > 0;
    if (times == 0 && (settled || (!waits && !handing)))
      report.problems["no delivery lost"].push_back(when + ": never given: " + given.line);
    if (settled && waits)
      report.problems["no delivery lost"].push_back(when + ": still waiting: " + given.line);
  }
  PlayerRecord bobby = ParsePlayerRecord(host.PlayerBytes(1));
  if (bobby.experience != kExperienceAfter && (settled || bobby.experience != kExperienceBefore))
    report.problems["given once"].push_back(when + ": experience " + bobby.experience);
  // The card up, the brick down: back at 0 once both are given.
  if (settled && bobby.moduleArea[17] != '0')
    report.problems["given once"].push_back(when + ": popularity " + bobby.moduleArea[17]);
}

int MoneyOf(const HostFixture& host) {
  return std::atoi(ParsePlayerRecord(host.PlayerBytes(1)).moneyOnHand.c_str());
}

// The images of Bobby's record that a run wrote whole, from the injector's
// log of its positioned writes.
std::set<std::string> RecordImages(const std::vector<std::string>& calls) {
  std::set<std::string> images;
  const std::string mark = "/PLAYERS.DAT @0 ";
  for (const std::string& call : calls) {
    size_t at = call.find(mark);
    if (!Contains(call, " pwrite ") || at == std::string::npos) continue;
    std::string hex = call.substr(at + mark.size(), 2 * kPlayerRecordLength);
    if (hex.size() != 2 * kPlayerRecordLength) continue;
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2)
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    images.insert(bytes);
  }
  return images;
}

// The files as the next visit reads them. Bobby's record must be one that
// was written whole: the one before, or one of `images`.
void CheckVisitFiles(const HostFixture& host, const VisitReference& ref, const std::string& when,
                     const std::set<std::string>& images, RunReport& report) {
  auto problem = [&](const std::string& check, const std::string& what) {
    report.problems[check].push_back(when + ": " + what);
  };
  std::string players = host.Read(host.dataDir + "PLAYERS.DAT");
  if (players.size() != ref.playersBefore.size()) {
    problem("whole records", "PLAYERS.DAT has " + std::to_string(players.size()) + " bytes");
  } else {
    if (players.substr(240) != ref.playersBefore.substr(240))
      problem("whole records", "another player's record changed");
    PlayerRecord before = ParsePlayerRecord(ref.playersBefore.substr(0, 240));
    PlayerRecord now = ParsePlayerRecord(players.substr(0, 240));
    // What the visit changes: the money, the experience, the markers, the
    // inside mark.
    before.moneyOnHand = now.moneyOnHand;
    before.experience = now.experience;
    before.moduleArea = now.moduleArea;
    before.statusFlags = now.statusFlags;
    if (PlayerRecordBytes(before) != PlayerRecordBytes(now))
      problem("whole records", "Bobby's record has fields out of place");
    std::string record = players.substr(0, kPlayerRecordLength);
    if (!images.empty() && record != ref.playersBefore.substr(0, kPlayerRecordLength) &&
        !images.count(record))
      problem("whole records", "Bobby's record is not one written whole (torn)");
    int money = std::atoi(now.moneyOnHand.c_str());
    if (money != 1000 && money != 1000 - kPrice && money != 1000 - 2 * kPrice)
      problem("whole records", "Bobby's money reads " + now.moneyOnHand);
  }
  for (const std::string& flirt : std::vector<std::string>{"FLIRT.1", "FLIRT.2"}) {
    std::string path = host.moduleDir + flirt;
    if (host.Exists(path) && !ScanDeliveries(host.Read(path)).damage.empty())
      problem("whole deliveries", flirt + " holds a broken record");
  }
  for (const std::string& box :
       std::vector<std::string>{"MAIL.2", "MAIL.3", "MAIL.4", "NEWS.TXT"}) {
    std::string path = host.dataDir + box;
    if (!host.Exists(path)) continue;
    std::string mail = host.Read(path);
    if (!mail.empty() && mail.substr(mail.size() - std::min<size_t>(2, mail.size())) != "\r\n")
      problem("whole lines", box + " ends in a torn line");
    for (const std::string& line : Lines(mail)) {
      if (ref.mailLines.count(line)) continue;
      std::string what = box + " holds \"";
      what += line;
      problem("whole lines", what + "\"");
    }
  }
  std::string timeLeft = host.Read(host.hostDir + "TimeLeft.0");
  if (timeLeft != "25\r\n0\r\n" &&
      !std::regex_match(timeLeft, std::regex(" [0-9]+ \r\n [0-9]+ \r\n")))
    problem("whole lines", "TimeLeft.0 holds \"" + timeLeft + "\"");
  for (const auto& entry : fs::directory_iterator(host.moduleDir)) {
    if (entry.path().extension() == ".LCK" && fs::file_size(entry.path()) != 0)
      problem("whole lines", "lock file " + entry.path().filename().string() + " is not empty");
  }
}

VisitReference ReferenceVisit() {
  HostFixture host;
  LayOutVisitHost(host);
  VisitReference ref;
  ref.playersBefore = host.Read(host.dataDir + "PLAYERS.DAT");
  RunResult normal = RunProgram(VisitRunOf(host, Fault{}, true));
  EXPECT_TRUE(WIFEXITED(normal.status) && WEXITSTATUS(normal.status) == 0) << normal.errors;
  EXPECT_TRUE(Contains(normal.line, kSold)) << normal.line;
  EXPECT_TRUE(Contains(normal.line, kCardHandedOver)) << normal.line;
  EXPECT_TRUE(WaitingFrom(host).empty());
  RunReport given;
  CheckGiven(host, "the normal visit", true, given);
  for (const auto& [check, found] : given.problems)
    for (const std::string& what : found) ADD_FAILURE() << check << ": " << what;
  EXPECT_EQ(BobbysDeliveries(host), 1);
  EXPECT_EQ(MoneyOf(host), 1000 - kPrice);
  for (const std::string& box :
       std::vector<std::string>{"MAIL.2", "MAIL.3", "MAIL.4", "NEWS.TXT"}) {
    EXPECT_TRUE(host.Exists(host.dataDir + box)) << box;
    for (const std::string& line : Lines(host.Read(host.dataDir + box))) ref.mailLines.insert(line);
  }
  ref.calls = normal.calls.size();
  if (std::getenv("WMBLS_SWEEP_CALLS") != nullptr)
    for (const std::string& call : normal.calls) std::cout << call << "\n";
  return ref;
}

RunReport FaultedVisit(const VisitReference& ref, const Fault& fault) {
  RunReport report;
  report.fault = fault;
  HostFixture host;
  LayOutVisitHost(host);
  std::string when = fault.kind + " at call " + std::to_string(fault.at);
  RunResult dead = RunProgram(VisitRunOf(host, fault, true));
  report.reached = dead.faulted;
  report.call = dead.faultedCall;
  report.completed = !dead.killed && !dead.hung;
  report.reportedFailure = !dead.errors.empty();
  if (dead.hung) report.problems["ends"].push_back(when + ": the visit hung");
  if (!dead.killed && !(WIFEXITED(dead.status) && WEXITSTATUS(dead.status) == 0))
    report.problems["ends"].push_back(when + ": ended with status " + std::to_string(dead.status));
  std::set<std::string> images = RecordImages(dead.calls);
  CheckVisitFiles(host, ref, when, images, report);

  bool sold = Contains(dead.line, kSold);
  int delivered = BobbysDeliveries(host);
  bool paid = MoneyOf(host) == 1000 - kPrice;
  if (sold && delivered == 0) report.problems["sold => delivered"].push_back(when);
  if (paid && delivered == 0) report.problems["paid => delivered"].push_back(when);
  // A gift delivered and not yet paid for is one whose sale is pending,
  // to be paid for at Bobby's next start.
  report.salePending = host.Exists(host.moduleDir + "SALE.1");
  if (delivered == 1 && !paid && !report.salePending)
    report.problems["delivered => paid"].push_back(when + ": delivered, no sale pending");
  bool handedOver = Contains(dead.line, kCardHandedOver);
  CheckGiven(host, when, false, report);
  report.temporaryLeft = !Temporaries(host.RootDir()).empty();

  // The next visit, as usual, buying again and talking to Glitch again.
  std::string after = when + ", the next visit";
  RunResult next = RunProgram(VisitRunOf(host, Fault{}, true));
  if (next.hung || !WIFEXITED(next.status) || WEXITSTATUS(next.status) != 0 || !next.errors.empty())
    report.problems["next run as usual"].push_back(after + ": " + next.errors);
  std::set<std::string> nextImages = RecordImages(next.calls);
  images.insert(nextImages.begin(), nextImages.end());
  CheckVisitFiles(host, ref, after, images, report);
  NoteTemporaries(Temporaries(host.RootDir()), after, report);
  // Every gift of Bobby's in the file is paid for, each once.
  int unpaid = BobbysDeliveries(host) - (1000 - MoneyOf(host)) / kPrice;
  if (unpaid != 0)
    report.problems["delivered => paid"].push_back(after + ": " + std::to_string(unpaid) +
                                                   " gifts not paid for");
  for (const std::string pending : {"SALE.1", "HANDED.1"}) {
    if (!host.Exists(host.moduleDir + pending)) continue;
    std::string what = after + ": ";
    what += pending;
    report.problems["nothing left pending"].push_back(what);
  }
  report.shownAgain = handedOver && Contains(next.line, kCardHandedOver);
  CheckGiven(host, after, true, report);
  return report;
}

// ---------------------------------------------------------------------------
// setup's install and remove from the command line.

struct SetupHost {
  TempDir root;
  std::string hostDir = root.path() + "quorvex/";
  SetupHost() {
    fs::create_directories(hostDir);
    Write("IGM.DAT", "Other IGM\r\nC:\\OTHER\\OTHER.EXE\r\n");
    std::string config;
    for (const std::string& record :
         {std::string("QUORVEX HOST"), hostDir + "NEWS.TXT", std::string("r3"), std::string("r4"),
          std::string("r5"), hostDir}) {
      config += record + std::string(80 - record.size(), ' ');
    }
    Write("QUORVEX.CFG", config);
    Write("NEWS.TXT", "`2Yesterday's news\r\n");
    // The module directory an install names, with its files.
    fs::create_directories(root.path() + "wmbls");
    for (const char* file : {"WMBLS.EXE", "WIMBLEST.ANS", "INVENTS.DAT", "GLITCH.DAT"})
      std::fclose(std::fopen((root.path() + "wmbls/" + file).c_str(), "wb"));
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::FILE* file = std::fopen((hostDir + name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  std::string Read(const std::string& name) const {
    std::string bytes;
    std::FILE* file = std::fopen((hostDir + name).c_str(), "rb");
    if (file == nullptr) return "<missing>";
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
  }
};

ProgramRun SetupRunOf(const SetupHost& host, const std::string& verb, const Fault& fault,
                      bool injector) {
  ProgramRun run;
  run.args = {kSetup, verb, host.hostDir};
  if (verb == "install") run.args.push_back("wmbls/");  // from run.directory
  run.directory = host.root.path();
  run.injector = injector ? kInjector : "";
  run.fault = fault;
  return run;
}

struct SetupReference {
  std::string list[2], news[2];  // before and after the change
  size_t calls = 0;
};

// The files before and after a normal install (or remove, from installed).
SetupReference ReferenceSetup(const std::string& verb) {
  SetupHost host;
  if (verb == "remove") RunProgram(SetupRunOf(host, "install", Fault{}, false));
  SetupReference ref;
  ref.list[0] = host.Read("IGM.DAT");
  ref.news[0] = host.Read("NEWS.TXT");
  RunResult normal = RunProgram(SetupRunOf(host, verb, Fault{}, true));
  EXPECT_TRUE(WIFEXITED(normal.status) && WEXITSTATUS(normal.status) == 0) << normal.errors;
  ref.list[1] = host.Read("IGM.DAT");
  ref.news[1] = host.Read("NEWS.TXT");
  EXPECT_NE(ref.list[0], ref.list[1]);
  EXPECT_NE(ref.news[0], ref.news[1]);
  ref.calls = normal.calls.size();
  return ref;
}

RunReport FaultedSetup(const std::string& verb, const SetupReference& ref, const Fault& fault) {
  RunReport report;
  report.fault = fault;
  SetupHost host;
  if (verb == "remove") RunProgram(SetupRunOf(host, "install", Fault{}, false));
  std::string when = verb + ", " + fault.kind + " at call " + std::to_string(fault.at);
  RunResult dead = RunProgram(SetupRunOf(host, verb, fault, true));
  report.reached = dead.faulted;
  report.call = dead.faultedCall;
  report.completed = !dead.killed && !dead.hung;
  report.reportedFailure = !dead.errors.empty();
  bool ok = WIFEXITED(dead.status) && WEXITSTATUS(dead.status) == 0;
  if (dead.hung) report.problems["ends"].push_back(when + ": hung");
  std::string list = host.Read("IGM.DAT"), news = host.Read("NEWS.TXT");
  if (list != ref.list[0] && list != ref.list[1])
    report.problems["IGM.DAT old or new"].push_back(when + ": " + list);
  if (news != ref.news[0] && news != ref.news[1])
    report.problems["news old or whole entry"].push_back(when + ": " + news);
  // What it said it did, it did; what it did not do, it said.
  bool saidList = Contains(dead.out, verb == "install" ? "Installed" : "Removed");
  if (saidList && list != ref.list[1])
    report.problems["told => done"].push_back(when + ": told of a change not made");
  if (Contains(dead.out, "Told the news") && news != ref.news[1])
    report.problems["told => done"].push_back(when + ": told of news not written");
  if (ok && (list != ref.list[1] || news != ref.news[1]))
    report.problems["told => done"].push_back(when + ": succeeded without doing it all");
  if (!dead.killed && !ok && dead.errors.empty())
    report.problems["told => done"].push_back(when + ": failed without a word");
  report.temporaryLeft = !Temporaries(host.root.path()).empty();

  std::string after = when + ", run again";
  RunResult next = RunProgram(SetupRunOf(host, verb, Fault{}, false));
  if (!WIFEXITED(next.status) || WEXITSTATUS(next.status) != 0 || !next.errors.empty())
    report.problems["next run as usual"].push_back(after + ": " + next.errors);
  if (host.Read("IGM.DAT") != ref.list[1])
    report.problems["IGM.DAT old or new"].push_back(after + ": not the new list");
  news = host.Read("NEWS.TXT");
  if (news != ref.news[0] && news != ref.news[1])
    report.problems["news old or whole entry"].push_back(after + ": " + news);
  NoteTemporaries(Temporaries(host.root.path()), after, report);
  if (host.Read("IGM.TMP") != "<missing>")
    report.problems["no temporary left"].push_back(after + ": IGM.TMP");
  return report;
}

// ---------------------------------------------------------------------------
// Sweeping, in parallel, and the table.

// Runs `faulted` for N = 1 .. calls + 2 with each kind, several at once.
std::vector<RunReport> Sweep(size_t calls, const std::vector<Fault>& kinds,
                             const std::function<RunReport(const Fault&)>& faulted,
                             size_t step = 1) {
  std::vector<Fault> faults;
  for (const Fault& kind : kinds) {
    for (size_t n = 1; n <= calls + 2; n += step) {
      Fault fault = kind;
      fault.at = static_cast<long>(n);
      faults.push_back(fault);
    }
  }
  std::vector<RunReport> reports(faults.size());
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i = next++; i < faults.size(); i = next++) reports[i] = faulted(faults[i]);
  };
  unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 12u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  return reports;
}

const std::vector<std::string> kChecks = {"ends",
                                          "whole records",
                                          "whole deliveries",
                                          "whole lines",
                                          "sold => delivered",
                                          "paid => delivered",
                                          "delivered => paid",
                                          "given once",
                                          "no delivery lost",
                                          "nothing left pending",
                                          "IGM.DAT old or new",
                                          "news old or whole entry",
                                          "told => done",
                                          "no temporary left",
                                          "next run as usual"};

std::string KindName(const Fault& fault) {
  return fault.kind + (fault.partial ? ", half a write" : "") + (fault.sticky ? ", stays" : "");
}

// One row per kind: how many runs, faults reached, and what each check found.
void PrintTable(const std::string& program, size_t calls, const std::vector<RunReport>& reports) {
  std::map<std::string, std::vector<const RunReport*>> byKind;
  for (const RunReport& r : reports) byKind[KindName(r.fault)].push_back(&r);
  std::cout << "\n" << program << ": " << calls << " file calls swept\n";
  std::printf("  %-26s %5s %7s %8s %9s %8s %6s %6s\n", "fault", "runs", "reached", "reported",
              "sale pend", "shown 2x", "temps", "lost");
  for (const auto& [kind, runs] : byKind) {
    size_t reached = 0, reported = 0, early = 0, twice = 0, temps = 0, lost = 0;
    for (const RunReport* r : runs) {
      reached += r->reached;
      reported += r->reached && r->fault.kind != "kill" && r->reportedFailure;
      early += r->salePending;
      twice += r->shownAgain;
      temps += r->temporaryLeft;
      for (const auto& [check, found] : r->problems) lost += found.size();
    }
    std::printf("  %-26s %5zu %7zu %8zu %9zu %8zu %6zu %6zu\n", kind.c_str(), runs.size(), reached,
                reported, early, twice, temps, lost);
  }
  for (const std::string& check : kChecks) {
    size_t found = 0;
    for (const RunReport& r : reports) {
      auto it = r.problems.find(check);
      if (it != r.problems.end()) found += it->second.size();
    }
    std::printf("    %-26s %zu\n", check.c_str(), found);
  }
  for (const RunReport& r : reports) {
    if (std::getenv("WMBLS_SWEEP_CALLS") != nullptr && r.reached && r.fault.kind != "kill" &&
        !r.reportedFailure)
      std::cout << "  failed without a report: " << r.call << "\n";
  }
}

void ExpectNoProblems(const std::vector<RunReport>& reports) {
  for (const RunReport& r : reports) {
    for (const auto& [check, found] : r.problems)
      for (const std::string& what : found) ADD_FAILURE() << check << ": " << what;
  }
}

// The sweep reached every call: the runs past the last call ran unfaulted.
void ExpectWholeSweep(const std::vector<RunReport>& reports, size_t calls) {
  for (const RunReport& r : reports) {
    bool within = static_cast<size_t>(r.fault.at) <= calls;
    EXPECT_EQ(r.reached, within) << KindName(r.fault) << " at " << r.fault.at << " " << r.call;
    if (!within) {
      EXPECT_TRUE(r.completed) << KindName(r.fault) << " at " << r.fault.at;
    }
  }
}

// The kill reached the steps where a sale or a hand-over was pending.
void ExpectPendingStepsReached(const std::vector<RunReport>& reports) {
  size_t sales = 0;
  for (const RunReport& r : reports) sales += r.fault.kind == "kill" && r.salePending;
  EXPECT_GT(sales, 0u);
}

TEST(FaultSweep, AVisitKilledAtEachOfItsFileCallsLosesNothing) {
  if (FullSweep()) GTEST_SKIP() << "the whole sweep runs every kind";
  VisitReference ref = ReferenceVisit();
  ASSERT_GT(ref.calls, 10u);
  std::vector<RunReport> reports = Sweep(
      ref.calls, {Fault{"kill"}}, [&](const Fault& fault) { return FaultedVisit(ref, fault); });
  ExpectNoProblems(reports);
  ExpectWholeSweep(reports, ref.calls);
  ExpectPendingStepsReached(reports);
}

TEST(FaultSweep, AnInstallKilledAtEachOfItsFileCallsLeavesTheOldOrTheNewFiles) {
  if (FullSweep()) GTEST_SKIP() << "the whole sweep runs every kind";
  SetupReference ref = ReferenceSetup("install");
  ASSERT_GT(ref.calls, 5u);
  std::vector<RunReport> reports = Sweep(ref.calls, {Fault{"kill"}}, [&](const Fault& fault) {
    return FaultedSetup("install", ref, fault);
  });
  ExpectNoProblems(reports);
  ExpectWholeSweep(reports, ref.calls);
}

TEST(FaultSweep, Full) {
  if (!FullSweep()) GTEST_SKIP() << "WMBLS_FULL_SWEEP=1 (make faults) runs the whole sweep";
  // A death; a disk that fills part way through a write and stays full; a
  // single failing call.
  const std::vector<Fault> kinds = {Fault{"kill"}, Fault{"enospc", 0, true, true}, Fault{"eio"}};
  VisitReference ref = ReferenceVisit();
  std::vector<RunReport> visit =
      Sweep(ref.calls, kinds, [&](const Fault& fault) { return FaultedVisit(ref, fault); });
  PrintTable("wmbls: a whole visit", ref.calls, visit);
  ExpectNoProblems(visit);
  ExpectWholeSweep(visit, ref.calls);
  ExpectPendingStepsReached(visit);
  for (const std::string verb : {"install", "remove"}) {
    SetupReference setupRef = ReferenceSetup(verb);
    std::vector<RunReport> setup = Sweep(setupRef.calls, kinds, [&](const Fault& fault) {
      return FaultedSetup(verb, setupRef, fault);
    });
    PrintTable("setup " + verb, setupRef.calls, setup);
    ExpectNoProblems(setup);
    ExpectWholeSweep(setup, setupRef.calls);
  }
}

// ---------------------------------------------------------------------------
// Two installers at once on one host directory. Each pair of `wmbls-setup`
// runs starts together; afterwards the two reports, IGM.DAT and the news
// must be those of the two runs one after the other, in one order or the
// other: each run's report true, one entry at most, one news entry per
// change, in the order of the changes.

struct SetupPair {
  const char* label;
  bool installedBefore;
  std::string verbs[2];
};

const SetupPair kSetupPairs[] = {
    {"two installs", false, {"install", "install"}},
    {"install and remove, not installed", false, {"install", "remove"}},
    {"install and remove, installed", true, {"install", "remove"}},
    {"two removes", true, {"remove", "remove"}},
};

// What a run says of the list in each case.
std::string SetupSays(const std::string& verb, bool installed) {
  if (verb == "install") return installed ? "is already installed" : "Installed ";
  return installed ? "Removed " : "was not found";
}

struct PairOutcome {
  std::string says[2];
  std::string list, news;
};

// The two runs of `pair` one after the other, `first` first.
PairOutcome Serially(const SetupPair& pair, int first, const SetupReference& install,
                     const SetupReference& remove) {
  const std::string opened = install.news[1].substr(install.news[0].size());
  const std::string closed = remove.news[1].substr(remove.news[0].size());
  PairOutcome outcome;
  bool installed = pair.installedBefore;
  outcome.news = installed ? remove.news[0] : install.news[0];
  for (int i : {first, 1 - first}) {
    const std::string& verb = pair.verbs[i];
    outcome.says[i] = SetupSays(verb, installed);
    if (verb == "install" && !installed) outcome.news += opened;
    if (verb == "remove" && installed) outcome.news += closed;
    installed = verb == "install";
  }
  outcome.list = installed ? install.list[1] : install.list[0];
  return outcome;
}

struct PairReport {
  std::string problem;  // empty when the pair went as one run after the other
  int first = -1;       // the run that went first
};

PairReport RunPairAtOnce(const SetupPair& pair, const SetupReference& install,
                         const SetupReference& remove) {
  SetupHost host;
  if (pair.installedBefore) RunProgram(SetupRunOf(host, "install", Fault{}, false));
  RunResult results[2];
  {
    std::thread second(
        [&] { results[1] = RunProgram(SetupRunOf(host, pair.verbs[1], {}, false)); });
    results[0] = RunProgram(SetupRunOf(host, pair.verbs[0], Fault{}, false));
    second.join();
  }
  PairReport report;
  std::string list = host.Read("IGM.DAT"), news = host.Read("NEWS.TXT");
  for (const RunResult& r : results) {
    if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0 || !r.errors.empty())
      report.problem += "a run failed: " + r.errors + "; ";
  }
  for (int first : {0, 1}) {
    PairOutcome expected = Serially(pair, first, install, remove);
    if (Contains(results[0].out, expected.says[0]) && Contains(results[1].out, expected.says[1]) &&
        list == expected.list && news == expected.news) {
      report.first = first;
      break;
    }
  }
  if (report.first < 0) {
    report.problem += "not as one after the other: [" + results[0].out + "] [" + results[1].out +
                      "] IGM.DAT [" + list + "] news [" + news + "]";
  }
  if (!Temporaries(host.root.path()).empty() || host.Read("IGM.TMP") != "<missing>")
    report.problem += " a temporary file was left";
  return report;
}

// `rounds` pairs of each kind, a few pairs at a time.
void RunSetupPairs(int rounds) {
  const SetupReference install = ReferenceSetup("install");
  const SetupReference remove = ReferenceSetup("remove");
  for (const SetupPair& pair : kSetupPairs) {
    std::vector<PairReport> reports(static_cast<size_t>(rounds));
    std::atomic<size_t> next{0};
    auto worker = [&] {
      for (size_t i = next++; i < reports.size(); i = next++)
        reports[i] = RunPairAtOnce(pair, install, remove);
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u); ++t)
      pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();
    int wrong = 0, firstWon = 0;
    for (const PairReport& r : reports) {
      if (!r.problem.empty()) {
        ++wrong;
        ADD_FAILURE() << pair.label << ": " << r.problem;
      }
      firstWon += r.first == 0;
    }
    std::cout << "two installers at once, " << pair.label << ": " << rounds << " pairs, "
              << firstWon << " with the first run first, " << wrong << " wrong\n";
  }
}

TEST(FaultSweep, TwoInstallersAtOnceEachTellTheTruth) {
  if (FullSweep()) GTEST_SKIP() << "the whole sweep runs a hundred pairs of each";
  RunSetupPairs(5);
}

TEST(FaultSweep, TwoInstallersAtOnceFull) {
  if (!FullSweep()) GTEST_SKIP() << "WMBLS_FULL_SWEEP=1 (make faults) runs the hundred pairs";
  RunSetupPairs(100);
}

}  // namespace
}  // namespace wmbls
